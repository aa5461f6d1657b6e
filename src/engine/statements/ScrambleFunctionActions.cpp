// ENCRYPT, DECRYPT and XCRYPT: texts scrambled and unscrambled with the system's text codec.

#include <cstdint>
#include <utility>

#include "foundation/LineScrambler.h"
#include "foundation/TextString.h"
#include "language/Actions.h"

namespace {

// The pass code that lets XCRYPT unscramble texts coded with key 0.
constexpr const char* kPassCode = "K5094680";
// The line scrambler's mode for texts that DECRYPT reads as a coded stream.
constexpr int32_t kStreamMode = LineScrambler::kPackRuns | LineScrambler::kPrintable;

}  // namespace

void EncryptAction::Perform(ActionEnvironment& /*environment*/) {
    TextString key;
    PopText(key);
    TextString text;
    PopText(text);
    LineScrambler::EncodeText(text, text, LineScrambler::KeyChecksum(key.GetText()), true);
    PushText(std::move(text));
}

void DecryptAction::Perform(ActionEnvironment& /*environment*/) {
    TextString key;
    PopText(key);
    TextString text;
    PopText(text);
    const int32_t keyNumber = LineScrambler::KeyChecksum(key.GetText());
    TextString plain;
    if (!LineScrambler::DecodeText(plain, text, keyNumber)) {
        LineScrambler scrambler(keyNumber, kStreamMode);
        const char* decoded = scrambler.Decode(text.GetText(), text.GetLength());
        if (scrambler.IsCoded()) {
            plain.AssignBytes(decoded, scrambler.GetResultLength());
        } else {
            plain = std::move(text);
        }
    }
    PushText(std::move(plain));
}

void XcryptAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    TextString code;
    PopText(code);
    if (code.IsEqual(kPassCode, true)) {
        TextString plain;
        LineScrambler::DecodeText(plain, text, 0);
        text = std::move(plain);
    }
    PushText(std::move(text));
}
