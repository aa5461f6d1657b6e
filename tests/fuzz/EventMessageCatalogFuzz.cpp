// Feeds arbitrary bytes to the event log's message catalog: as a catalog file, looked up for a
// few message IDs, and as a message template formatted with a few insertion strings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "system/EventMessageCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const std::string file = "/tmp/frelk-catalog-fuzz-" + std::to_string(getpid());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::string messageTemplate;
    for (const uint32_t id : {0u, 1u, 0x40000002u}) {
        EventMessageCatalog::FindTemplate(file, id, messageTemplate);
    }
    const std::vector<TextString> strings{TextString("one"), TextString("two")};
    EventMessageCatalog::Format(bytes, strings);
    return 0;
}
