// Feeds arbitrary bytes to the scrambling codec's decoders: the text decoder, and the stream
// decoder with the mode, key and chunk size taken from the input's first bytes. A second pass
// codes the bytes and decodes them after damaging one coded byte, so that the decoders also see
// valid headers followed by damaged data.
#include <cstddef>
#include <cstdint>

#include "foundation/LineScrambler.h"
#include "foundation/TextString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    int32_t mode = data[0] & 7;
    size_t chunk = 1 + data[1] % 64;
    int32_t key = static_cast<int32_t>(data[2] | data[3] << 8 | data[4] << 16 |
                                       static_cast<uint32_t>(data[5]) << 24);
    const auto* input = reinterpret_cast<const char*>(data + 6);
    size_t length = size - 6;

    TextString coded;
    coded.AssignBytes(input, static_cast<int>(length));
    TextString out;
    LineScrambler::DecodeText(out, coded, key);

    LineScrambler decoder(key, mode);
    for (size_t position = 0; position < length; position += chunk) {
        size_t piece = length - position < chunk ? length - position : chunk;
        decoder.Decode(input + position, static_cast<int32_t>(piece));
    }

    LineScrambler coder(key, mode);
    const char* codedBytes = coder.Encode(input, static_cast<int32_t>(length));
    TextString stream;
    stream.AssignBytes(codedBytes, coder.GetResultLength());
    int damageAt = static_cast<int>(chunk * 131 % static_cast<size_t>(stream.GetLength()));
    stream.SetAt(damageAt, static_cast<char>(stream.GetAt(damageAt) ^ data[1]));
    LineScrambler damagedDecoder(key, mode);
    damagedDecoder.Decode(stream.GetText(), stream.GetLength());

    TextString text;
    if (LineScrambler::EncodeText(text, coded, key, false)) {
        text.SetAt(damageAt % text.GetLength(), static_cast<char>(data[0]));
        LineScrambler::DecodeText(out, text, key);
    }
    return 0;
}
