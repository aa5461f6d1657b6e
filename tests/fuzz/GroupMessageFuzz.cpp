// Feeds arbitrary bytes, cut into pieces of a size taken from the first byte, to the message
// reassembly and the field-group decoder, and checks that every decoded message encodes and
// decodes to the same code and strings again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "network/ExternalLinkMessage.h"
#include "network/IpMessageAssembler.h"

namespace {

std::vector<std::string> StringsOf(const ExternalLinkMessage& message) {
    std::vector<std::string> strings;
    if (const StringList* list = message.GetList()) {
        for (const ListItem* item = list->GetFirst(); item != nullptr; item = item->GetNext()) {
            const auto& text = static_cast<const TextItem&>(*item).text;
            strings.emplace_back(text.GetText());
        }
    }
    return strings;
}

void CheckRoundTrip(std::unique_ptr<IpConnectionData> data) {
    ExternalLinkMessage decoded;
    TextString error;
    const int32_t code = decoded.Decode(std::move(data), error);
    if (error.IsNotEmpty()) {
        return;
    }
    ExternalLinkMessage again;
    if (again.Decode(decoded.Encode(), error) != code || StringsOf(again) != StringsOf(decoded)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t chunk = 1 + data[0] % 64;
    const auto* input = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    IpMessageAssembler assembler;
    for (size_t position = 0; position < length; position += chunk) {
        const int piece = static_cast<int>(length - position < chunk ? length - position : chunk);
        assembler.Append(input + position, piece);
        while (std::unique_ptr<IpConnectionData> message = assembler.TakeBinary()) {
            CheckRoundTrip(std::move(message));
        }
    }
    return 0;
}
