#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ScriptHeaderValue.h"
#include "foundation/ExternalFile.h"
#include "foundation/LineScrambler.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

// Reads and writes script files in either of their two forms, handing out plain lines:
//
// - plain text;
// - scrambled: every line of the file is the line scrambler's coded form of one input, all of
//   them one coded stream. The first line codes 8 bytes, the magic number and the count of
//   header values (both 32-bit little-endian); that many "NAME=value" lines follow, then the
//   program lines.
//
// A UTF-8 byte-order mark at the start of the file is passed over. With a key set, a file whose
// first line does not decode to such a header is read as plain text from its first line on.
// The path, opening and closing are the base's.
class ScriptFileReader : public ExternalFile {
public:
    // The key the engine reads and writes its own scrambled scripts with.
    static constexpr int32_t kEngineScriptKey = 0x5C2E9A47;
    static constexpr uint32_t kHeaderMagic = 0x18E051C8;
    static constexpr int32_t kMaxHeaderValues = 9999;

    // The longest line of a script file, plain or coded.
    static constexpr int kMaxLineLength = 64 * 1024 * 1024;

    ScriptFileReader() { SetMaxLineLength(kMaxLineLength); }
    explicit ScriptFileReader(const char* path) : ExternalFile(path) {
        SetMaxLineLength(kMaxLineLength);
    }

    // Opens the file for reading. Only a regular file can be a script: a device or a pipe is
    // refused with an ExternalFileException before it is opened, so that it neither blocks nor
    // streams without end.
    void OpenScript();

    // A key other than 0 reads and writes the scrambled form, header first; 0 the plain form.
    void SetKey(int32_t key);
    // The header of the file read next is read over without keeping its values.
    void SkipHeaderValues() { skipHeaderValues = true; }

    // The next plain line; false at the end of the file. File errors are thrown as
    // ExternalFileException, as is a scrambled file that ends inside its header.
    bool ReadLine(TextString& out);
    // Writes one line, preceded by the header when it is due. More than kMaxHeaderValues values
    // cannot be written: the header is refused with an ExternalFileException.
    void WriteLine(const char* text);
    // Opens the file, reads its first line and closes it again: true when the file carries a
    // valid header for the key. File errors give false.
    bool HasHeader();

    // Header values, by names compared without regard to case. An absent value reads as "".
    const char* GetValue(const char* name) const;
    void SetValue(const char* name, const char* text);
    // Numbers are kept as decimal text; a text that is no number reads as 0.
    int64_t GetInt64(const char* name) const;
    void SetInt64(const char* name, int64_t value);
    // GetInt64, held to the 32-bit range.
    int32_t GetInt32(const char* name) const;
    // Kept as 1 or 0; any number but 0 reads as true.
    bool GetBool(const char* name) const;
    void SetBool(const char* name, bool value) { SetInt64(name, value ? 1 : 0); }

private:
    // The next line of the file itself, without the UTF-8 byte-order mark that editors may
    // write before the first line.
    bool ReadFileLine(TextString& out);
    void ReadHeader();
    // The header's count of values when the coded line in the work buffer is a valid header
    // line, else -1.
    int32_t DecodeHeaderLine();
    void StoreHeaderValue(const TextString& line);
    void WriteHeader();
    void WriteCoded(const char* bytes, int32_t length);
    void DecodeWorkBuffer(TextString& out);
    ScriptHeaderValue* FindValue(const char* name) const;

    TextString pendingLine;
    bool pending = false;
    TextString workBuffer;
    std::unique_ptr<LineScrambler> codec;
    bool headerDone = true;
    bool skipHeaderValues = false;
    LinkedList headerValues;
    // The header values by their kept names, so that a long header is read in linear time.
    std::unordered_map<std::string, ScriptHeaderValue*> valuesByName;
};
