/*
 * Builds a file dialog filter from one pattern, used for both display and matching: frk, Programs
 * and All give "Programs (*.frk)|*.frk|All (*.*)|*.*||". The extension comes without its dot.
 */
#include "foundation/BrowseForFile.h"

void GetBrowseFilter(const char* extension, const char* description, const char* allDescription,
                     TextString& filter) {
    TextString pattern("*.");
    pattern.Append(extension);
    filter = description;
    filter.Append(" (");
    filter.Append(pattern);
    filter.Append(")|");
    filter.Append(pattern);
    if (allDescription != nullptr && allDescription[0] != '\0') {
        filter.AppendChar('|');
        filter.Append(allDescription);
        filter.Append(" (*.*)|*.*");
    }
    filter.Append("||");
}
