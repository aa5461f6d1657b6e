/*
 * Builds a jump target's display name from the translatable step names, using the symbol of a
 * procedure label or the numbers of a local one.
 */
#include "language/LabelOperation.h"

#include "foundation/ParameterText.h"
#include "language/LanguageMessages.h"

TextString LabelOperation::GetName() const {
    const LanguageMessages& messages = LanguageMessages::Get();
    if (symbol != nullptr) {
        ParameterText name(messages.procedureLabelName.GetText().GetText());
        return name.FillParameters(symbol->GetName());
    }
    // Without a symbol the label is local: local number 2 at level 5 fills the untranslated text
    // as "Label: <local-2/5>".
    TextString local;
    local.AppendNumber(localNumber);
    TextString level;
    level.AppendNumber(levelNumber);
    ParameterText name(messages.localLabelName.GetText().GetText());
    return name.FillParameters(local.GetText(), level.GetText());
}
