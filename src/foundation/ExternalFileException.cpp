#include "foundation/ExternalFileException.h"

ExternalFileException::ExternalFileException(const char* fileName, const char* errorText)
    : fileName(fileName), errorText(errorText) {}
