/*
 * Keeps a group's parameters in creation order and finds them by key through a separate index.
 */
#include "datastores/ParameterGroup.h"

Parameter* ParameterGroup::FindParameter(const std::string& key) {
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

Parameter& ParameterGroup::AddParameter(const std::string& key, const TextString& name,
                                        const TextString& value, const TextString& defaultValue) {
    Parameter& parameter = parameters.emplace_back();
    parameter.name = name;
    parameter.value = value;
    parameter.defaultValue = defaultValue;
    // List elements never move, so the pointer stays good as parameters are added.
    index.emplace(key, &parameter);
    return parameter;
}
