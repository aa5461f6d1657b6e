#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/StringList.h"
#include "foundation/TextString.h"

// The state of one web request: the key its token carries, the group host and sign-on that the
// registry entry names, the token's password and control field, and the two generators of the
// extension's cipher.
//
// A scrambled text is hexadecimal text (two digits a byte) of: two seed bytes, strings each
// ended by a zero byte, and the trailer "IR". Every byte is XORed with the next byte of a
// 16-bit linear congruential stream, which starts from the key XOR kMask and is re-seeded by
// the two seed bytes.
class FrelkCgiRequest {
public:
    static constexpr uint16_t kMask = 0x71E9;
    // A token is its header (a free byte, then the key's four digits, least significant first,
    // each followed by a free byte) and the scrambled payload.
    static constexpr int kTokenHeaderLength = 9;
    static constexpr int kMinimumTokenLength = kTokenHeaderLength + 1;
    // Every reply line starts so.
    static constexpr std::string_view kReplyLinePrefix = "FFFF ";

    // Seeds the 32-bit generator with the time in seconds.
    explicit FrelkCgiRequest(int64_t seconds);

    // Reads the key from the token's header and unscrambles the payload into identifier,
    // token password and control suffix (missing ones stay empty). False when the token is
    // shorter than kMinimumTokenLength (the key stays invalid) or its payload is rejected
    // (the key is valid from then on).
    bool ReadToken(std::string_view token);
    // Unscrambles hexadecimal text with the request's key into the list (emptied first).
    // False, with the list empty, when the text does not end in the trailer.
    bool Unscramble(std::string_view hexText, StringList& strings);
    // The list as scrambled hexadecimal text; empty while the key is not valid.
    void Scramble(const StringList& strings, TextString& hexText);
    // Appends one reply line: the prefix, the scrambled strings and a line feed.
    void AppendReplyLine(const StringList& strings, TextString& reply);

    bool IsKeyValid() const { return keyValid; }
    uint16_t GetKey() const { return key; }
    void SetKey(uint16_t value);

    TextString host;
    int32_t port = 0;
    TextString groupPassword;
    TextString tokenPassword;
    TextString group;
    TextString controlFieldName;
    TextString identifier;

private:
    uint8_t NextStreamByte();
    uint32_t NextGeneratorValue();

    bool keyValid = false;
    uint32_t generatorState;
    uint16_t streamState = 0;
    uint16_t key = 0;
};

// The bytes of hexadecimal text: two characters make a byte, characters that are not
// hexadecimal digits count for nothing inside their pair, and a lone last character gives 0.
void DecodeHexPairs(std::string_view hexText, TextString& bytes);
