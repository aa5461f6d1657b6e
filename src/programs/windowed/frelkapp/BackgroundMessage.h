#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ApplicationEntry;

// A request to the background run, or its error report to the view.
class BackgroundMessage final : public ListItem {
public:
    enum Type : int32_t {
        kError = 0,    // to the view: text is the report
        kStop = 1,     // end the background run
        kExecute = 2,  // run the entry: text is its engine command line
    };

    BackgroundMessage(int32_t type, const char* text) : type(type), text(text) {}

    int32_t type;
    TextString text;
    // For kExecute: the entry to run, held while it runs, and the control file it came from.
    std::shared_ptr<ApplicationEntry> entry;
    std::string controlFileName;
};
