#pragma once

#include "foundation/TextString.h"

// The filter of the file dialog for files with the extension: "description (*.ext)|*.ext",
// then "|allDescription (*.*)|*.*" when allDescription is a non-empty text, then "||".
void GetBrowseFilter(const char* extension, const char* description, const char* allDescription,
                     TextString& filter);
