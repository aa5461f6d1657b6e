/*
 * Ends the program with a message that names the keyword, and generates a Perform that does only
 * this for each class in the .def list. UNBUILT must be defined before that include, which expands
 * it once per entry.
 */
#include "engine/UnbuiltStatement.h"

#include "foundation/NationalText.h"
#include "foundation/ParameterText.h"
#include "language/Actions.h"

void StopUnbuiltStatement(Action& action, const char* keyword) {
    static const NationalText notAvailable("Statement not available in this build: *1*");
    ParameterText message(notAvailable.GetText().GetText());
    message.ReplaceParameter(1, keyword);
    action.StopProgramWithError(message.GetText().GetText());
}

// The Perform of every procedure class that grammar/unbuilt_statements.def lists.
#define UNBUILT(identifier, keyword)                               \
    void identifier::Perform(ActionEnvironment& /*environment*/) { \
        StopUnbuiltStatement(*this, keyword);                      \
    }
#include "engine/grammar/unbuilt_statements.def"
#undef UNBUILT
