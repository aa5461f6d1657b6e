#include "engine/RegsaveStatement.h"

#include <memory>

#include "engine/ProgramVariable.h"
#include "language/Action.h"
#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"

void RegsaveStatement::Run(Action& action, ProgramEnvironment& /*environment*/) {
    TextString section;
    action.PopText(section);
    // The names lie above the statement's level number, which ends the list; any number of
    // names translates to the same statement.
    while (std::unique_ptr<ProgramValue> value = action.GetProgram()->PopValue()) {
        if (value->GetType() != ProgramValue::kReference) {
            break;
        }
        ProgramValue* bound =
            value->GetSymbol() != nullptr ? value->GetSymbol()->GetVariable() : nullptr;
        if (ProgramVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr) {
            variable->SetProfileSection(section);
        }
    }
}

void RegsaveAction::Perform(ProgramEnvironment& environment) {
    RegsaveStatement::Run(*this, environment);
}
