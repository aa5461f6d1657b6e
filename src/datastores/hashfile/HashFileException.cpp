/*
 * Builds an exception from the system's last error, using a fixed message when that has no text.
 */
#include "datastores/hashfile/HashFileException.h"

#include "foundation/ExternalFile.h"

HashFileException HashFileException::FromSystemError(const char* fileName) {
    TextString message;
    GetLastErrorText(message);
    return HashFileException(message.IsEmpty() ? "File access error" : message.GetText(), fileName);
}
