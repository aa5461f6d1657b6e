/*
 * Reads and writes script lines, passing them through a line scrambler while a key is in force.
 * SetKey makes the header due, and the first ReadLine or WriteLine then handles it before any
 * program line. If the first line turns out not to be a header, the codec is dropped, that line is
 * held in pendingLine and the rest is read as plain text. The codec carries its state from line to
 * line, so lines must be coded and decoded once each and in file order. Header values live in a
 * list that owns them, with a map beside it for lookup by name.
 */
#include "engine/ScriptFileReader.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "foundation/ExternalFileException.h"

namespace {

constexpr int32_t kCodecMode =
    LineScrambler::kLineMode | LineScrambler::kPackRuns | LineScrambler::kPrintable;
constexpr int32_t kHeaderLineLength = 8;

constexpr char kIncompleteHeader[] = "Scrambled script file ends inside its header";
constexpr char kTooManyValues[] = "Too many header values for a scrambled script file";
constexpr char kNotRegularFile[] = "Not a regular file";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr int kByteOrderMarkLength = 3;

uint32_t GetLe32(const char* at) {
    // Going through unsigned char avoids sign extension: where char is signed, a byte 0xC8 would
    // otherwise widen to 0xFFFFFFC8 and spoil the higher bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutLe32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first, so 0x18E051C8 is stored as C8 51 E0 18, the order GetLe32
        // expects.
        at[i] = static_cast<char>(value >> (8 * i));
    }
}

// The coder lets carriage returns and line feeds through unscrambled, so a count holding such a
// byte would break the header line in two.
bool HoldsLineEndByte(uint32_t count) {
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(count >> (8 * i));
        if (byte == '\n' || byte == '\r') {
            return true;
        }
    }
    return false;
}

// Leading blanks and tabs, an optional sign and decimal digits; held to the 64-bit range.
int64_t ParseDecimal(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    constexpr uint64_t kLargest = std::numeric_limits<int64_t>::max();
    // The negative range reaches one further: 9223372036854775808 is held to ...807, while the
    // same digits after a minus sign fit exactly.
    const uint64_t limit = negative ? kLargest + 1 : kLargest;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const auto digit = static_cast<uint64_t>(*text - '0');
        // Tested before multiplying, so value * 10 + digit cannot pass the limit or wrap around.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    if (negative) {
        // The lowest value is returned directly, as its magnitude has no positive int64_t to
        // negate.
        return value == kLargest + 1 ? std::numeric_limits<int64_t>::min()
                                     : -static_cast<int64_t>(value);
    }
    return static_cast<int64_t>(value);
}

}  // namespace

void ScriptFileReader::SetKey(int32_t key) {
    if (key == 0) {
        codec.reset();
        headerDone = true;
        return;
    }
    // A fresh scrambler starts the coded stream anew, so the key has to be set again before a file
    // is read or written from its beginning.
    codec = std::make_unique<LineScrambler>(key, kCodecMode);
    headerDone = false;
}

bool ScriptFileReader::ReadLine(TextString& out) {
    if (!headerDone) {
        ReadHeader();
    }
    // The line ReadHeader took while looking for a header is handed out first, or a plain file
    // would lose its first line.
    if (pending) {
        pending = false;
        out = std::move(pendingLine);
        pendingLine.Clear();
        return true;
    }
    if (!codec) {
        return ReadFileLine(out);
    }
    if (!ReadFileLine(workBuffer)) {
        out.Clear();
        return false;
    }
    DecodeWorkBuffer(out);
    return true;
}

bool ScriptFileReader::ReadFileLine(TextString& out) {
    if (!ExternalFile::ReadLine(out)) {
        return false;
    }
    // The mark is looked for only in the first line, before any decoding, so it is also removed
    // ahead of a scrambled header.
    if (GetLineCount() == 1 && out.GetLength() >= kByteOrderMarkLength &&
        std::memcmp(out.GetText(), kByteOrderMark, kByteOrderMarkLength) == 0) {
        out.DeleteLeft(kByteOrderMarkLength);
    }
    return true;
}

void ScriptFileReader::ReadHeader() {
    // Values set or read earlier are discarded. The map holds bare pointers into the list, so the
    // two are emptied together.
    valuesByName.clear();
    headerValues.Clear();
    // Set before reading, so that a header that fails is not tried again on the next line.
    headerDone = true;
    if (!codec) {
        return;
    }
    // An empty file has no header and is treated as plain.
    if (!ReadFileLine(workBuffer)) {
        codec.reset();
        return;
    }
    const int32_t count = DecodeHeaderLine();
    if (count < 0) {
        // The work buffer still holds the line as it stands in the file, since decoding does not
        // replace its contents.
        pendingLine = std::move(workBuffer);
        workBuffer.Clear();
        pending = true;
        codec.reset();
        return;
    }
    TextString line;
    for (int32_t i = 0; i < count; ++i) {
        // A valid header line shows that the file is scrambled with this key, so a file that
        // ends before its header does is damaged, not plain.
        if (!ReadFileLine(workBuffer)) {
            codec.reset();
            throw ExternalFileException(GetFullName(), kIncompleteHeader);
        }
        // Every line is decoded, stored or not: the coded stream runs on from line to line.
        DecodeWorkBuffer(line);
        if (!skipHeaderValues) {
            StoreHeaderValue(line);
        }
    }
}

int32_t ScriptFileReader::DecodeHeaderLine() {
    const char* decoded = codec->Decode(workBuffer.GetText(), workBuffer.GetLength());
    // The length is checked before the magic number, so GetLe32 reads only bytes that were
    // decoded.
    if (!codec->IsCoded() || codec->GetResultLength() != kHeaderLineLength ||
        GetLe32(decoded) != kHeaderMagic) {
        return -1;
    }
    const auto count = static_cast<int32_t>(GetLe32(decoded + 4));
    // A count with its top bit set turns negative in the cast and is refused like one above 9999.
    return count >= 0 && count <= kMaxHeaderValues ? count : -1;
}

// "NAME=value", split at the first '=' after the first character; a line without one is passed
// over.
void ScriptFileReader::StoreHeaderValue(const TextString& line) {
    const char* text = line.GetText();
    const int length = line.GetLength();
    // The search starts at the second character, so a name has at least one: "A=1=2" gives A and
    // "1=2", while the filler line "=" gives nothing.
    const auto* equals =
        length > 1
            ? static_cast<const char*>(std::memchr(text + 1, '=', static_cast<size_t>(length - 1)))
            : nullptr;
    if (equals == nullptr) {
        return;
    }
    const auto split = static_cast<int>(equals - text);
    TextString name;
    TextString value;
    name.AssignBytes(text, split);
    value.AssignBytes(equals + 1, length - split - 1);
    SetValue(name.GetText(), value.GetText());
}

void ScriptFileReader::WriteLine(const char* text) {
    // headerDone is set only after the header has been written; if WriteHeader throws, the next
    // call attempts it again.
    if (!headerDone) {
        if (codec) {
            WriteHeader();
        }
        headerDone = true;
    }
    const char* line = text != nullptr ? text : "";
    if (!codec) {
        ExternalFile::WriteLine(line);
        return;
    }
    // The length is checked as size_t, before the cast to 32 bits could cut it short.
    const size_t length = std::strlen(line);
    if (length > static_cast<size_t>(TextString::kMaxLength)) {
        throw std::length_error("line longer than the largest text a string can hold");
    }
    WriteCoded(line, static_cast<int32_t>(length));
}

void ScriptFileReader::WriteHeader() {
    const int32_t count = headerValues.GetCount();
    if (count > kMaxHeaderValues) {
        throw ExternalFileException(GetFullName(), kTooManyValues);
    }
    // Readers pass over lines without a name, so nameless filler lines move the count past
    // values that the coder could not keep on one line.
    auto written = static_cast<uint32_t>(count);
    // A count of 10 (0x0A) is written as 11. For 2560 (0x0A00) the second byte is the trouble, so
    // the count climbs to 2816 (0x0B00), with 256 fillers.
    while (HoldsLineEndByte(written)) {
        ++written;
    }
    char header[kHeaderLineLength];
    PutLe32(header, kHeaderMagic);
    PutLe32(header + 4, written);
    WriteCoded(header, kHeaderLineLength);
    TextString line;
    for (ListItem* item = headerValues.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto* value = static_cast<const ScriptHeaderValue*>(item);
        line.Assign(value->GetName());
        line.AppendChar('=');
        line.Append(value->GetValue());
        WriteCoded(line.GetText(), line.GetLength());
    }
    // The reader takes exactly as many lines as the header announces, so without the fillers it
    // would swallow program lines.
    for (auto filler = static_cast<uint32_t>(count); filler < written; ++filler) {
        WriteCoded("=", 1);
    }
}

void ScriptFileReader::WriteCoded(const char* bytes, int32_t length) {
    // The result length belongs to this Encode call, so it is read before the codec is used again.
    const char* coded = codec->Encode(bytes, length);
    workBuffer.AssignBytes(coded, codec->GetResultLength());
    ExternalFile::WriteLine(workBuffer.GetText());
}

void ScriptFileReader::DecodeWorkBuffer(TextString& out) {
    const char* decoded = codec->Decode(workBuffer.GetText(), workBuffer.GetLength());
    out.AssignBytes(decoded, codec->GetResultLength());
}

void ScriptFileReader::OpenScript() {
    const char* fullName = GetFullName();
    std::error_code error;
    const auto type = std::filesystem::status(SystemPath(fullName), error).type();
    // The status follows symbolic links, so a link to a regular file is accepted. If the query
    // itself fails, the decision is left to OpenInput.
    if (!error && type != std::filesystem::file_type::regular) {
        throw ExternalFileException(fullName, kNotRegularFile);
    }
    OpenInput(false);
}

bool ScriptFileReader::HasHeader() {
    try {
        OpenScript();
        TextString line;
        // ReadLine brings in the header, and drops the codec when there is none; what remains of
        // the codec is the answer. Header values read on the way are kept unless they are skipped.
        ReadLine(line);
        CloseText();
    } catch (const ExternalFileException&) {
        CloseText();
        codec.reset();
        return false;
    }
    // Without a key set beforehand this is false. After true, the header counts as done and the
    // codec has moved on, so SetKey must come before the file is read again.
    return codec != nullptr;
}

ScriptHeaderValue* ScriptFileReader::FindValue(const char* name) const {
    TextString wanted(name);
    // The map's keys are normalised names, so " Title" and "TITLE" find the same value.
    ScriptHeaderValue::NormalizeName(wanted);
    const auto found = valuesByName.find(std::string(wanted.GetText()));
    return found != valuesByName.end() ? found->second : nullptr;
}

const char* ScriptFileReader::GetValue(const char* name) const {
    const ScriptHeaderValue* value = FindValue(name);
    return value != nullptr ? value->GetValue() : "";
}

void ScriptFileReader::SetValue(const char* name, const char* text) {
    ScriptHeaderValue* value = FindValue(name);
    // A repeated name replaces the text and keeps its place in the list; in a file with duplicates
    // the last one wins.
    if (value != nullptr) {
        value->SetValue(text);
        return;
    }
    auto* added = headerValues.AppendItem(std::make_unique<ScriptHeaderValue>(name, text));
    // The key is the name as the item keeps it, not the argument, or FindValue would miss it.
    valuesByName.emplace(added->GetName(), added);
}

int64_t ScriptFileReader::GetInt64(const char* name) const {
    return ParseDecimal(GetValue(name));
}

void ScriptFileReader::SetInt64(const char* name, int64_t value) {
    TextString text;
    text.AppendInt64(value);
    SetValue(name, text.GetText());
}

int32_t ScriptFileReader::GetInt32(const char* name) const {
    const int64_t value = GetInt64(name);
    // Clamped rather than cut: 3000000000 reads as 2147483647, where a plain cast would give a
    // negative number.
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

bool ScriptFileReader::GetBool(const char* name) const {
    return GetInt64(name) != 0;
}
