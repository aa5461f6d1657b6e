#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "datastores/Parameter.h"
#include "foundation/TextString.h"

// A named group of parameters in a parameter file (the unnamed group holds the parameters
// before the first group line). Parameters keep their order of creation and are found through
// a lookup key that the file derives from the name (upper-cased when names ignore case).
class ParameterGroup {
public:
    explicit ParameterGroup(const TextString& name) : name(name) {}
    ParameterGroup(const ParameterGroup&) = delete;
    ParameterGroup& operator=(const ParameterGroup&) = delete;

    const TextString& GetName() const { return name; }
    bool HasName() const { return name.IsNotEmpty(); }

    // The comment lines between the group line and its first parameter.
    std::vector<TextString>& GetComments() { return comments; }
    std::list<Parameter>& GetParameters() { return parameters; }

    Parameter* FindParameter(const std::string& key);
    // Appends a parameter; the caller has made sure that no parameter has that key.
    Parameter& AddParameter(const std::string& key, const TextString& name, const TextString& value,
                            const TextString& defaultValue);
    // Rebuilds the lookup after the key rule changed; of parameters whose keys now coincide,
    // the first is found.
    template <typename KeyOf>
    void RebuildIndex(KeyOf keyOf) {
        index.clear();
        for (Parameter& parameter : parameters) {
            index.emplace(keyOf(parameter.name), &parameter);
        }
    }

private:
    TextString name;
    std::vector<TextString> comments;
    std::list<Parameter> parameters;
    std::unordered_map<std::string, Parameter*> index;
};
