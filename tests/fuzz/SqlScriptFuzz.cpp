// The ODBC table tool splits SQL source text from its editor or a file into statements.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "programs/mornik/MessagePane.h"
#include "programs/mornik/StatementScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mornik::StatementScript script;
    script.SetFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    script.Rewind();
    mornik::MessagePane pane;
    while (script.NextStatement(pane)) {
    }
    static_cast<void>(script.ToText());
    return 0;
}
