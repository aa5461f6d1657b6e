// The CHANGE statements that keep the run's text replacements and apply them to a variable,
// the CHANGES and CHANGEON functions, and TRANSLATE.
#include <algorithm>
#include <array>

#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

// CHANGE ON
void ChangeOnAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).SetChangeOn(true);
}

// CHANGE OFF: the rules stay.
void ChangeOffAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).SetChangeOn(false);
}

// CHANGE RESET: the switch stays.
void ChangeResetAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).ClearChangeRules();
}

// CHANGE REMOVE from
void ChangeRemoveAction::Perform(ActionEnvironment& environment) {
    TextString from;
    PopText(from);
    ProgramEnvironment::Of(environment).RemoveChangeRule(from);
}

// NOCASE of CHANGE from TO to: runs before the statement, for the rule it defines.
void NoCaseAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).SetChangeNoCase(true);
}

// CHANGE from TO to [NOCASE] [IN condition]
void ChangeAction::Perform(ActionEnvironment& environment) {
    TextString condition;
    condition = environment.TakeText(OptionIndex::ChangeInAction);
    TextString to;
    TextString from;
    PopText(to);
    PopText(from);
    ProgramEnvironment::Of(environment).DefineChangeRule(from, to, condition);
}

// CHANGE VAR name [COUNT counter]: the rules applied to every line; the counter gets the number
// of lines they changed.
void ChangeVarAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* counter = environment.TakeSlot(OptionIndex::ChangeCountAction);
    ScriptVariable* variable = PopReference();
    const ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    int32_t changed = 0;
    if (core.HasActiveChangeRules()) {
        TextString text;
        variable->EditLines([&](TextString& line) {
            text = line;
            if (!core.ApplyChangeRules(text) || text.IsEqual(line.GetText())) {
                return false;
            }
            line = text;
            ++changed;
            return true;
        });
    }
    if (counter != nullptr) {
        counter->SetInteger(changed);
    }
}

// CHANGES: the number of rules.
void ChangesAction::Perform(ActionEnvironment& environment) {
    PushInteger(ProgramEnvironment::Of(environment).GetChangeRuleCount());
}

// CHANGEON: whether the rules are applied.
void ChangeonAction::Perform(ActionEnvironment& environment) {
    PushBool(ProgramEnvironment::Of(environment).IsChangeOn());
}

// TRANSLATE name FROM from TO to: character i of from becomes character i of to, as far as both
// texts go; case matters.
void TranslateStmtAction::Perform(ActionEnvironment& /*environment*/) {
    TextString to;
    TextString from;
    PopText(to);
    PopText(from);
    ScriptVariable* variable = PopReference();
    std::array<char, 256> table{};
    std::array<bool, 256> mapped{};
    const int common = std::min(from.GetLength(), to.GetLength());
    if (common == 0) {
        return;
    }
    for (int i = 0; i < common; ++i) {
        const auto c = static_cast<unsigned char>(from.GetAt(i));
        table[c] = to.GetAt(i);
        mapped[c] = true;
    }
    variable->EditLines([&](TextString& line) {
        char* bytes = line.GetBuffer();
        for (int i = 0; i < line.GetLength(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (mapped[c]) {
                bytes[i] = table[c];
            }
        }
        return true;
    });
}
