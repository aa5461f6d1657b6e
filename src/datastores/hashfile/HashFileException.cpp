#include "datastores/hashfile/HashFileException.h"

#include <cerrno>
#include <string>

#include "platform/SystemError.h"

HashFileException HashFileException::FromSystemError(const char* fileName) {
    std::string text = platform::SystemErrorText(platform::SystemErrorFromErrno(errno));
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    TextString message(text.c_str());
    message.Trim();
    return HashFileException(message.IsEmpty() ? "File access error" : message.GetText(), fileName);
}
