// The registry statements.
#include <memory>

#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"

// REGSAVE <level> name [, name ...] KEY section: binds every named variable to the application
// profile under the section.
void RegsaveAction::Perform(ActionEnvironment& /*environment*/) {
    TextString section;
    PopText(section);
    // The names lie above the statement's level number, which ends the list; any number of
    // names translates to the same statement.
    while (std::unique_ptr<ProgramValue> value = GetProgram()->PopValue()) {
        if (value->GetType() != ProgramValue::kReference) {
            break;
        }
        ProgramValue* bound =
            value->GetSymbol() != nullptr ? value->GetSymbol()->GetVariable() : nullptr;
        if (ScriptVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr) {
            variable->SetProfileSection(section);
        }
    }
}
