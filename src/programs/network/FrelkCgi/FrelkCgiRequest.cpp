/*
 * Turns a web request's token into a key and three strings, and turns reply strings into scrambled
 * lines under that same key. ReadToken has to come first, because it sets the key that both
 * Unscramble and Scramble start their stream from. The two directions share one stream state,
 * which each call restarts, so a call leaves nothing behind that the next one needs. A second,
 * wider generator supplies the seed of each scrambled text.
 */
#include "programs/network/FrelkCgi/FrelkCgiRequest.h"

#include "foundation/HexDigits.h"
#include "foundation/TextItem.h"

namespace {

// Positions of the key's hexadecimal digits in a token, most significant first.
constexpr int kKeyDigitPositions[] = {7, 5, 3, 1};
constexpr const char* kControlFieldPrefix = "FRELKCGI_";
constexpr std::string_view kTrailer = "IR";
constexpr int kSeedLength = 2;

// The value of the hexadecimal digits among the characters, others skipped.
unsigned HexValueOf(std::string_view characters) {
    // Shifts four bits per digit found, so "1F" gives 31 while "G7" and "7G" both give 7.
    unsigned value = 0;
    for (const char c : characters) {
        const int digit = ParseHexDigit(c);
        if (digit >= 0) {
            value = value * 16 + static_cast<unsigned>(digit);
        }
    }
    return value;
}

}  // namespace

void DecodeHexPairs(std::string_view hexText, TextString& bytes) {
    // Rounds up so that a lone last character still gets its byte: five characters give three
    // bytes, the third being 0.
    bytes.SetLength(static_cast<int>((hexText.size() + 1) / 2), false);
    char* out = bytes.GetBuffer();
    for (size_t position = 0; position < hexText.size(); position += 2) {
        const bool lone = position + 1 == hexText.size();
        *out++ = static_cast<char>(lone ? 0 : HexValueOf(hexText.substr(position, 2)));
    }
}

FrelkCgiRequest::FrelkCgiRequest(int64_t seconds) : generatorState(static_cast<uint32_t>(seconds)) {
    // Two values are dropped, so the first seed that Scramble draws is the third value after the
    // time.
    NextGeneratorValue();
    NextGeneratorValue();
}

void FrelkCgiRequest::SetKey(uint16_t value) {
    key = value;
    keyValid = true;
}

bool FrelkCgiRequest::ReadToken(std::string_view token) {
    if (token.size() < static_cast<size_t>(kMinimumTokenLength)) {
        return false;
    }
    // A header of x4x3x2x1x, where x is a free byte, collects the digits 1234 and so the key
    // 0x1234.
    char digits[std::size(kKeyDigitPositions)];
    for (size_t index = 0; index < std::size(kKeyDigitPositions); ++index) {
        digits[index] = token[kKeyDigitPositions[index]];
    }
    // The key must be set before the payload is unscrambled, and it stays set if that fails, so a
    // refusal can still be answered in scrambled lines.
    SetKey(static_cast<uint16_t>(HexValueOf(std::string_view(digits, std::size(digits)))));
    StringList strings;
    if (!Unscramble(token.substr(kTokenHeaderLength), strings)) {
        return false;
    }
    // The strings are taken by position; those after the third are ignored.
    TextString* targets[] = {&identifier, &tokenPassword, &controlFieldName};
    const ListItem* item = strings.GetFirst();
    for (TextString* target : targets) {
        target->Clear();
        if (item != nullptr) {
            target->Assign(static_cast<const TextItem*>(item)->GetText());
            item = item->GetNext();
        }
    }
    // The prefix goes on before the change of case, so a suffix "ops" becomes FRELKCGI_OPS and an
    // empty one leaves the prefix alone.
    controlFieldName.Prepend(kControlFieldPrefix);
    controlFieldName.MakeUpper();
    return true;
}

bool FrelkCgiRequest::Unscramble(std::string_view hexText, StringList& strings) {
    strings.Clear();
    TextString bytes;
    DecodeHexPairs(hexText, bytes);
    const std::string_view input = bytes.GetView();
    if (input.size() < static_cast<size_t>(kSeedLength)) {
        return false;
    }
    // For key 0x1234 the stream starts at 0x63DD.
    streamState = key ^ kMask;
    // The two seed bytes are read in separate statements because each call advances the stream;
    // swapping them would give another seed.
    const uint8_t high = static_cast<uint8_t>(input[0]) ^ NextStreamByte();
    const uint8_t low = static_cast<uint8_t>(input[1]) ^ NextStreamByte();
    streamState = static_cast<uint16_t>(high << 8 | low);
    TextString current;
    for (const char scrambled : input.substr(kSeedLength)) {
        const char plain = static_cast<char>(static_cast<uint8_t>(scrambled) ^ NextStreamByte());
        if (plain != '\0') {
            current.AppendChar(plain);
            continue;
        }
        strings.AddString(current);
        current.Clear();
    }
    // What follows the last zero byte must be exactly the trailer, so a wrong key or a cut text
    // normally fails here. A text with only the trailer succeeds with an empty list.
    if (current.GetView() != kTrailer) {
        strings.Clear();
        return false;
    }
    return true;
}

void FrelkCgiRequest::Scramble(const StringList& strings, TextString& hexText) {
    hexText.Clear();
    if (!keyValid) {
        return;
    }
    streamState = key ^ kMask;
    const uint32_t seed = NextGeneratorValue();
    hexText.AppendChar(static_cast<char>((seed >> 24) ^ NextStreamByte()));
    hexText.AppendChar(static_cast<char>(((seed >> 16) & 0xFF) ^ NextStreamByte()));
    // Only the upper half of the generator value is used, the same 16 bits just written as the two
    // seed bytes, so the reader arrives at the same state.
    streamState = static_cast<uint16_t>(seed >> 16);
    const auto appendScrambled = [&](std::string_view plain) {
        for (const char c : plain) {
            hexText.AppendChar(static_cast<char>(static_cast<uint8_t>(c) ^ NextStreamByte()));
        }
    };
    for (const ListItem* item = strings.GetFirst(); item != nullptr; item = item->GetNext()) {
        appendScrambled(static_cast<const TextItem*>(item)->text.GetView());
        // The length of 1 takes in the literal's ending zero byte; without it the view would be
        // empty and the strings would run together.
        appendScrambled(std::string_view("", 1));
    }
    appendScrambled(kTrailer);
    // Up to here the text holds raw bytes, which may include zeros.
    hexText.HexEncode();
}

void FrelkCgiRequest::AppendReplyLine(const StringList& strings, TextString& reply) {
    TextString hexText;
    Scramble(strings, hexText);
    reply.AppendBytes(kReplyLinePrefix.data(), static_cast<int>(kReplyLinePrefix.size()));
    reply.Append(hexText);
    reply.AppendChar('\n');
}

uint8_t FrelkCgiRequest::NextStreamByte() {
    // The product is computed in 32 bits without overflow and cut to 16. From state 0 the next
    // state is 0x3619 and the byte returned is 0x36.
    streamState = static_cast<uint16_t>(streamState * 49069u + 13849u);
    return static_cast<uint8_t>(streamState >> 8);
}

uint32_t FrelkCgiRequest::NextGeneratorValue() {
    generatorState = 907633385u - generatorState * 72411u;
    return generatorState;
}
