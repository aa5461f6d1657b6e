/*
 * Codes the lines of chosen fields and hands other lines back untouched. SelectField comes at each
 * field start: it matches the name against the patterns and, in the byte form, starts a new stream
 * codec that the field's lines then run through in order. The character variants wrap Encode and
 * Decode, and coded results live in two buffers that later calls overwrite.
 */
#include "datastores/objects/FieldCoder.h"

#include <string_view>

#include "foundation/TextEncoding.h"

FieldCoder::FieldCoder(const char* patternText, const StringList* patternLines, const char* keyText,
                       bool passwordForm)
    : passwordForm(passwordForm) {
    const auto addPattern = [this](const TextString& pattern) {
        if (pattern.IsNotEmpty()) {
            // Patterns are held in upper case because SelectField compares them with the
            // upper-case field name.
            patterns.AddString(pattern.GetText())->text.MakeUpper();
        }
    };
    addPattern(TextString(patternText));
    if (patternLines != nullptr) {
        for (ListItem* item = patternLines->GetFirst(); item != nullptr; item = item->GetNext()) {
            addPattern(static_cast<TextItem*>(item)->text);
        }
    }
    if (keyText != nullptr && *keyText != 0) {
        keyNumber = LineScrambler::KeyChecksum(keyText);
    }
}

void FieldCoder::SelectField(const char* fieldName) {
    active = false;
    if (patterns.IsEmpty()) {
        return;
    }
    upperName.Assign(fieldName);
    upperName.MakeUpper();
    for (ListItem* item = patterns.GetFirst(); item != nullptr; item = item->GetNext()) {
        if (upperName.MatchWildcard(static_cast<TextItem*>(item)->GetText(), true)) {
            active = true;
            break;
        }
    }
    // Each selected field begins with a fresh codec, so its coding does not depend on the fields
    // before it.
    if (active && !passwordForm) {
        codec = std::make_unique<LineScrambler>(keyNumber, kStreamMode);
    }
}

const TextString& FieldCoder::Encode(const TextString& text) {
    if (!active || text.IsEmpty()) {
        return text;
    }
    if (passwordForm) {
        LineScrambler::EncodeText(workText, text, keyNumber, true);
    } else {
        const char* coded = codec->Encode(text.GetText(), text.GetLength());
        workText.AssignBytes(coded, codec->GetResultLength());
    }
    return workText;
}

const TextString& FieldCoder::Decode(const TextString& text) {
    if (!active || text.IsEmpty()) {
        return text;
    }
    if (passwordForm) {
        // A text that DecodeText does not accept is passed on as it stands.
        if (!LineScrambler::DecodeText(workText, text, keyNumber)) {
            return text;
        }
    } else {
        const char* plain = codec->Decode(text.GetText(), text.GetLength());
        workText.AssignBytes(plain, codec->GetResultLength());
    }
    return workText;
}

const TextString& FieldCoder::EncodeAsCharacters(const TextString& text) {
    const TextString& coded = Encode(text);
    // Encode returns its argument itself when it codes nothing, so equal addresses mean plain
    // text, which needs no widening.
    if (&coded == &text || passwordForm) {
        return coded;
    }
    characterText.Clear();
    char bytes[4];
    for (int32_t i = 0; i < coded.GetLength(); ++i) {
        const auto byte = static_cast<unsigned char>(coded.GetText()[i]);
        // Byte 0xE9 becomes the character U+00E9, the two bytes C3 A9, while 0x41 stays one byte.
        characterText.AppendBytes(bytes, static_cast<int>(EncodeUtf8Char(byte, bytes)));
    }
    return characterText;
}

const TextString& FieldCoder::DecodeCharacters(const TextString& text) {
    if (!active || passwordForm || text.IsEmpty()) {
        return Decode(text);
    }
    characterText.Clear();
    const std::string_view view(text.GetText(), static_cast<size_t>(text.GetLength()));
    size_t position = 0;
    while (position < view.size()) {
        const size_t start = position;
        const char32_t character = DecodeUtf8Char(view, position);
        // On the way back C3 A9 gives the single byte 0xE9; a character from U+0100 up stands for
        // no coded byte and keeps its own bytes.
        if (character < 256) {
            characterText.AppendChar(static_cast<char>(character));
        } else {
            characterText.AppendBytes(view.data() + start, static_cast<int>(position - start));
        }
    }
    return Decode(characterText);
}
