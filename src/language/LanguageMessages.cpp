/*
 * Holds the one shared message set and fills a value into a message's current text.
 */
#include "language/LanguageMessages.h"

#include <string>

#include "foundation/ParameterText.h"

const LanguageMessages& LanguageMessages::Get() {
    static const LanguageMessages messages;
    return messages;
}

TextString LanguageMessages::Fill(const NationalText& message, std::string_view value) {
    ParameterText text(message.GetText().GetText());
    // The copy adds the terminating null that a string_view need not have.
    text.ReplaceParameter(1, std::string(value).c_str());
    return text.GetText();
}
