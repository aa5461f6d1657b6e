/*
 * Keeps an event log error message on one line: the constructor and each append run the whole text
 * through the same replacement of breaks and tabs by blanks.
 */
#include "system/NtEventLogException.h"

#include <string>

namespace {

TextString WithoutLineBreaks(const TextString& text) {
    std::string blanked(text.GetText());
    for (char& c : blanked) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    return TextString(blanked.c_str());
}

}  // namespace

NtEventLogException::NtEventLogException(const char* text)
    : message(WithoutLineBreaks(TextString(text))) {}

void NtEventLogException::Append(const char* text) {
    message.Append(text);
    message = WithoutLineBreaks(message);
}
