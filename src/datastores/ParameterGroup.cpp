#include "datastores/ParameterGroup.h"

Parameter* ParameterGroup::FindParameter(const std::string& key) {
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second;
}

Parameter& ParameterGroup::AddParameter(const std::string& key, const TextString& name,
                                        const TextString& value, const TextString& defaultValue) {
    Parameter& parameter = parameters_.emplace_back();
    parameter.name = name;
    parameter.value = value;
    parameter.defaultValue = defaultValue;
    index_.emplace(key, &parameter);
    return parameter;
}
