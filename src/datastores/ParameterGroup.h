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
    explicit ParameterGroup(const TextString& name) : name_(name) {}
    ParameterGroup(const ParameterGroup&) = delete;
    ParameterGroup& operator=(const ParameterGroup&) = delete;

    const TextString& GetName() const { return name_; }
    bool HasName() const { return name_.IsNotEmpty(); }

    // The comment lines between the group line and its first parameter.
    std::vector<TextString>& GetComments() { return comments_; }
    std::list<Parameter>& GetParameters() { return parameters_; }

    Parameter* FindParameter(const std::string& key);
    // Appends a parameter; the caller has made sure that no parameter has that key.
    Parameter& AddParameter(const std::string& key, const TextString& name, const TextString& value,
                            const TextString& defaultValue);
    // Rebuilds the lookup after the key rule changed; of parameters whose keys now coincide,
    // the first is found.
    template <typename KeyOf>
    void RebuildIndex(KeyOf keyOf) {
        index_.clear();
        for (Parameter& parameter : parameters_) {
            index_.emplace(keyOf(parameter.name), &parameter);
        }
    }

private:
    TextString name_;
    std::vector<TextString> comments_;
    std::list<Parameter> parameters_;
    std::unordered_map<std::string, Parameter*> index_;
};
