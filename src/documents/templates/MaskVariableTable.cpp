/*
 * Stores the variables of a scope in a list and replaces their patterns in a text by their values.
 * Each pattern is kept ready with its variable, so RecomputePatterns must run after a change of
 * prefix or suffix and before the next Substitute.
 */
#include "documents/templates/MaskVariableTable.h"

#include <memory>

#include "documents/templates/MaskOutput.h"
#include "documents/templates/MaskValues.h"
#include "documents/templates/MaskVariable.h"

MaskVariable& MaskVariableTable::Set(const TextString& name, const TextString& value,
                                     const TextString* prefix, const TextString* suffix) {
    MaskVariable* variable = Find(name);
    if (variable == nullptr) {
        auto created = std::make_unique<MaskVariable>();
        created->name = name;
        created->name.MakeUpper();
        variable = variables.AppendItem(std::move(created));
    }
    variable->value = value;
    // With "<" and ">" a variable city gets the pattern "<CITY>". Without both, an existing
    // pattern stays and a new variable has none until RecomputePatterns runs.
    if (prefix != nullptr && suffix != nullptr) {
        variable->pattern = *prefix;
        variable->pattern.Append(variable->name);
        variable->pattern.Append(*suffix);
    }
    return *variable;
}

MaskVariable* MaskVariableTable::Find(const TextString& name) const {
    for (ListItem* item = variables.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* variable = static_cast<MaskVariable*>(item);
        if (variable->name.IsEqual(name, false)) {
            return variable;
        }
    }
    return nullptr;
}

void MaskVariableTable::RecomputePatterns(const TextString& prefix, const TextString& suffix) {
    for (ListItem* item = variables.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* variable = static_cast<MaskVariable*>(item);
        variable->pattern = prefix;
        variable->pattern.Append(variable->name);
        variable->pattern.Append(suffix);
    }
}

void MaskVariableTable::Substitute(TextString& text) const {
    for (ListItem* item = variables.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto* variable = static_cast<const MaskVariable*>(item);
        // A variable without a pattern is passed over, as there is nothing to search for. The text
        // changes as the loop goes on: a pattern inside an inserted value is replaced too if its
        // variable was created later, but not if it was created earlier.
        if (variable->pattern.IsNotEmpty() && text.Find(variable->pattern, 0, false) >= 0) {
            text.Replace(variable->pattern, variable->value, false);
        }
    }
}

void MaskVariableTable::Write(MaskOutput& output) const {
    TextString line;
    for (ListItem* item = variables.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto* variable = static_cast<const MaskVariable*>(item);
        // AppendSourceText only appends, so the reused line must be emptied for each variable.
        line.Clear();
        MaskValues::AppendSourceText(line, variable->name);
        line.Append(": ");
        MaskValues::AppendSourceText(line, variable->value);
        output.WriteLine(line);
    }
}
