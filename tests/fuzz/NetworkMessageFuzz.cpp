// Feeds arbitrary bytes to the network message decoders: the binary and the text reassembly,
// with the input cut into pieces of a size taken from the first byte, and the field-group
// decoder on every message that comes out.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/ExternalLinkMessage.h"
#include "network/IpMessageAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    size_t chunk = 1 + data[0] % 64;
    const auto* input = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;

    IpMessageAssembler binary;
    IpMessageAssembler text;
    for (size_t position = 0; position < length; position += chunk) {
        int piece = static_cast<int>(length - position < chunk ? length - position : chunk);
        binary.Append(input + position, piece);
        text.Append(input + position, piece);
        while (std::unique_ptr<IpConnectionData> message = binary.TakeBinary()) {
            IpConnectionData copy = *message;
            copy.GetEncodedSize();
            ExternalLinkMessage decoded;
            TextString error;
            decoded.Decode(std::move(message), error);
            TextString next;
            while (decoded.GetNextString(next)) {
            }
        }
        text.TakeText();
    }
    return 0;
}
