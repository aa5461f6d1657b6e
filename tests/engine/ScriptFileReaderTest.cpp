/*
 * Checks that ScriptFileReader reads and writes script files both plain and scrambled with a key.
 * WriteScript and ReadAll take a script to disk and back, while CodedFile builds scrambled files
 * directly with the codec, so that a header can hold values the writer would not produce. A
 * scrambled file has a header line with a magic number and a count, then that many name and value
 * lines, then the program. A file whose header does not decode properly is read as plain lines.
 */
#include "engine/ScriptFileReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/ExternalFileException.h"
#include "foundation/LineScrambler.h"
#include "foundation/TextString.h"
#include "support/TempDirectory.h"

namespace {

constexpr int32_t kKey = 0x1234ABCD;
// Has to match the mode the reader uses, or files from CodedFile would not be recognised as
// scrambled.
constexpr int32_t kCodecMode =
    LineScrambler::kLineMode | LineScrambler::kPackRuns | LineScrambler::kPrintable;

// A line end closes a line and does not open another: "x\n" gives one line, and an empty text
// gives none. Text after the last line end still counts as a line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::vector<std::string> ReadAll(ScriptFileReader& reader) {
    std::vector<std::string> lines;
    reader.OpenInput(false);
    TextString line;
    while (reader.ReadLine(line)) {
        lines.emplace_back(line.GetText(), static_cast<size_t>(line.GetLength()));
    }
    reader.CloseText();
    return lines;
}

std::vector<std::string> ReadAll(const std::string& path, int32_t key) {
    ScriptFileReader reader(path.c_str());
    reader.SetKey(key);
    return ReadAll(reader);
}

// Values are set before the first line is written, because the header goes out together with that
// line. With key 0 the file is plain and the values are not written.
void WriteScript(const std::string& path, int32_t key,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::vector<std::string>& lines) {
    ScriptFileReader writer(path.c_str());
    writer.SetKey(key);
    for (const auto& [name, value] : values) {
        writer.SetValue(name.c_str(), value.c_str());
    }
    writer.OpenOutput(true, false, false);
    for (const std::string& line : lines) {
        writer.WriteLine(line.c_str());
    }
    writer.CloseText();
}

// A scrambled file built directly with the codec: a header line with the given magic and count,
// then the given lines, so that malformed headers can be made.
std::string CodedFile(uint32_t magic, uint32_t count, const std::vector<std::string>& lines) {
    LineScrambler coder(kKey, kCodecMode);
    std::string header;
    for (uint32_t word : {magic, count}) {
        for (int i = 0; i < 4; ++i) {
            // Each word is stored with its lowest byte first, so a count of 10 becomes the bytes
            // 0A 00 00 00.
            header.push_back(static_cast<char>(word >> (8 * i)));
        }
    }
    std::string file;
    auto add = [&](const std::string& bytes) {
        const char* coded = coder.Encode(bytes.data(), static_cast<int32_t>(bytes.size()));
        file.append(coded, static_cast<size_t>(coder.GetResultLength()));
        file.push_back('\n');
    };
    add(header);
    for (const std::string& line : lines) {
        add(line);
    }
    return file;
}

// The empty line and the blanks before the tail comment show that lines come back exactly as
// written.
const std::vector<std::string> kProgram = {"LOG \"first\"", "", "X = 1;  * tail"};

TEST(ScriptFileReaderTest, ScrambledFileReadsBackItsValuesAndLines) {
    TempDirectory directory;
    const std::string path = directory.Path("app.frk");
    WriteScript(path, kKey, {{"program_name", "Demo"}, {" Program_Version ", "2.1"}}, kProgram);

    const std::string raw = ReadFileBytes(path);
    // One header line, two values and three program lines make six lines in the file.
    EXPECT_EQ(SplitLines(raw).size(), 1u + 2u + kProgram.size());
    EXPECT_EQ(raw.find("first"), std::string::npos);

    ScriptFileReader reader(path.c_str());
    reader.SetKey(kKey);
    EXPECT_EQ(ReadAll(reader), kProgram);
    // Names ignore case, and the blanks around " Program_Version " were dropped when it was
    // written and read back.
    EXPECT_STREQ(reader.GetValue("PROGRAM_NAME"), "Demo");
    EXPECT_STREQ(reader.GetValue("program_version"), "2.1");
    EXPECT_STREQ(reader.GetValue("program_release"), "");

    ScriptFileReader probe(path.c_str());
    probe.SetKey(kKey);
    // HasHeader needs no OpenInput before it, and it leaves the header values ready for GetValue.
    EXPECT_TRUE(probe.HasHeader());
    EXPECT_STREQ(probe.GetValue("Program_Name"), "Demo");
}

TEST(ScriptFileReaderTest, PlainFilesReadAsThemselvesWithOrWithoutKey) {
    TempDirectory directory;
    const std::vector<std::string> contents = {
        "",
        "x\n",
        "LOG \"a fairly long first line that the decoder looks at\"\nSTOP\n",
        "\n\nlast line without end",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        const std::string path = directory.Write("plain.frk", content);
        // A key does not force decoding: a file without a scrambled header gives the same lines
        // with the key as without it.
        for (int32_t key : {0, kKey}) {
            ScriptFileReader reader(path.c_str());
            reader.SetKey(key);
            EXPECT_EQ(ReadAll(reader), SplitLines(content));
            EXPECT_FALSE(reader.HasHeader());
        }
    }
}

TEST(ScriptFileReaderTest, PlainWritingWithoutKey) {
    TempDirectory directory;
    const std::string path = directory.Path("plain.frk");
    WriteScript(path, 0, {{"ignored", "1"}}, kProgram);
    EXPECT_EQ(ReadFileBytes(path), "LOG \"first\"\n\nX = 1;  * tail\n");
}

TEST(ScriptFileReaderTest, MalformedHeadersMakeTheFilePlain) {
    TempDirectory directory;
    struct Case {
        const char* what;
        uint32_t magic;
        uint32_t count;
    };
    // 10000 is one above the limit, and 0xFFFFFFFF is -1 when read as a signed count.
    for (const Case& malformed :
         {Case{"count above 9999", ScriptFileReader::kHeaderMagic, 10000},
          Case{"negative count", ScriptFileReader::kHeaderMagic, 0xFFFFFFFF},
          Case{"wrong magic", 0x18E051C9, 1}}) {
        SCOPED_TRACE(malformed.what);
        const std::string content = CodedFile(malformed.magic, malformed.count, {"A=1", "LOG 1"});
        const std::string path = directory.Write("bad.frk", content);
        ScriptFileReader reader(path.c_str());
        reader.SetKey(kKey);
        // The rejected header comes back as an ordinary first line, still coded, and "A=1" is not
        // taken as a value.
        EXPECT_EQ(ReadAll(reader), SplitLines(content));
        EXPECT_STREQ(reader.GetValue("A"), "");
    }
}

TEST(ScriptFileReaderTest, HeaderValueLinesAreSplitAtTheFirstEqualsAfterTheName) {
    TempDirectory directory;
    // The count of 4 makes the first four lines values, so only "LOG 1" is program text. "a=b=c"
    // is split at its first equals sign and gives "b=c", while lines without a name or without an
    // equals sign give no value.
    const std::string path = directory.Write(
        "values.frk",
        CodedFile(ScriptFileReader::kHeaderMagic, 4, {"=x", "noequals", "a=b=c", "b=", "LOG 1"}));
    ScriptFileReader reader(path.c_str());
    reader.SetKey(kKey);
    EXPECT_EQ(ReadAll(reader), std::vector<std::string>{"LOG 1"});
    EXPECT_STREQ(reader.GetValue(""), "");
    EXPECT_STREQ(reader.GetValue("a"), "b=c");
    EXPECT_STREQ(reader.GetValue("B"), "");
    EXPECT_STREQ(reader.GetValue("noequals"), "");
}

TEST(ScriptFileReaderTest, HeaderWithoutValuesAndSkippedValues) {
    TempDirectory directory;
    const std::string bare = directory.Write(
        "bare.frk", CodedFile(ScriptFileReader::kHeaderMagic, 0, {"LOG 1", "LOG 2"}));
    EXPECT_EQ(ReadAll(bare, kKey), (std::vector<std::string>{"LOG 1", "LOG 2"}));

    const std::string path = directory.Path("skip.frk");
    WriteScript(path, kKey, {{"program_name", "Demo"}}, kProgram);
    ScriptFileReader reader(path.c_str());
    reader.SetKey(kKey);
    // The values are passed over but not kept; the program still starts at the right line.
    reader.SkipHeaderValues();
    EXPECT_EQ(ReadAll(reader), kProgram);
    EXPECT_STREQ(reader.GetValue("program_name"), "");
}

// The coder passes line-end bytes through unscrambled, so these counts hold a byte that would
// split the header line.
TEST(ScriptFileReaderTest, HeaderCountsHoldingLineEndBytesRoundTrip) {
    TempDirectory directory;
    // 10 and 13 are line feed and carriage return in the lowest byte of the count, and 0x0A00,
    // which is 2560, puts a line feed in the second byte.
    for (int count : {10, 13, 0x0A00}) {
        SCOPED_TRACE(count);
        std::vector<std::pair<std::string, std::string>> values;
        for (int i = 0; i < count; ++i) {
            values.emplace_back("v" + std::to_string(i), std::to_string(i * 7));
        }
        const std::string path = directory.Path("many.frk");
        WriteScript(path, kKey, values, kProgram);
        ScriptFileReader reader(path.c_str());
        reader.SetKey(kKey);
        EXPECT_EQ(ReadAll(reader), kProgram);
        EXPECT_STREQ(reader.GetValue("V0"), "0");
        // The last value shows that the whole header was read: for 10 values, v9 holds 63.
        EXPECT_EQ(reader.GetInt32(("v" + std::to_string(count - 1)).c_str()), (count - 1) * 7);
    }
}

TEST(ScriptFileReaderTest, TooManyHeaderValuesAreRefused) {
    TempDirectory directory;
    const std::string path = directory.Path("huge.frk");
    ScriptFileReader writer(path.c_str());
    writer.SetKey(kKey);
    // The loop includes the limit itself, so it sets one value more than is allowed.
    for (int i = 0; i <= ScriptFileReader::kMaxHeaderValues; ++i) {
        writer.SetInt64(("v" + std::to_string(i)).c_str(), i);
    }
    writer.OpenOutput(true, false, false);
    // Opening succeeds, and the error comes with the first line, when the header is due. Nothing
    // has been written by then, so the file stays empty.
    EXPECT_THROW(writer.WriteLine("LOG 1"), ExternalFileException);
    writer.CloseText();
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(ScriptFileReaderTest, WrongKeyReadsTheCodedLinesAsTheyAre) {
    TempDirectory directory;
    const std::string path = directory.Path("app.frk");
    WriteScript(path, kKey, {{"program_name", "Demo"}}, kProgram);
    ScriptFileReader reader(path.c_str());
    reader.SetKey(kKey + 1);
    // With another key the header line does not decode to a valid header, so the file counts as
    // plain and its coded lines are returned unchanged.
    EXPECT_FALSE(reader.HasHeader());
    EXPECT_EQ(ReadAll(path, kKey + 1), SplitLines(ReadFileBytes(path)));
    EXPECT_STREQ(reader.GetValue("program_name"), "");
}

TEST(ScriptFileReaderTest, DamagedScrambledFilesFailCleanly) {
    TempDirectory directory;
    const std::string path = directory.Path("app.frk");
    WriteScript(path, kKey, {{"a", "1"}, {"b", "2"}}, kProgram);
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(path));

    // Cut inside the header: the header line proves the file scrambled, so this is an error.
    const std::string cut = directory.Write("cut.frk", lines[0] + "\n" + lines[1] + "\n");
    ScriptFileReader truncated(cut.c_str());
    truncated.SetKey(kKey);
    // Opening the cut file raises no error; the missing second value is noticed only when the
    // first line is read.
    truncated.OpenInput(false);
    TextString line;
    try {
        truncated.ReadLine(line);
        ADD_FAILURE() << "no error for a header cut short";
    } catch (const ExternalFileException& error) {
        EXPECT_STREQ(error.GetErrorText(), "Scrambled script file ends inside its header");
    }
    truncated.CloseText();
    // On the same cut file HasHeader answers false instead of throwing.
    ScriptFileReader probe(cut.c_str());
    probe.SetKey(kKey);
    EXPECT_FALSE(probe.HasHeader());

    // Bytes changed in the program lines: the lines decode to something, one per file line.
    std::string damaged;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string copy = lines[i];
        if (i >= 3 && !copy.empty()) {
            // Another printable byte: flipping bits could make a line end and split the line.
            char& middle = copy[copy.size() / 2];
            middle = middle == 'A' ? 'B' : 'A';
        }
        damaged += copy + "\n";
    }
    const std::string changed = directory.Write("changed.frk", damaged);
    EXPECT_EQ(ReadAll(changed, kKey).size(), kProgram.size());
}

TEST(ScriptFileReaderTest, MissingFileHasNoHeader) {
    TempDirectory directory;
    ScriptFileReader reader(directory.Path("missing.frk").c_str());
    reader.SetKey(kKey);
    EXPECT_FALSE(reader.HasHeader());
}

TEST(ScriptFileReaderTest, TypedValues) {
    ScriptFileReader reader;
    // The lowest 64-bit number checks that the sign and all digits survive being kept as text.
    reader.SetInt64("big", std::numeric_limits<int64_t>::min());
    reader.SetBool("on", true);
    reader.SetBool("off", false);
    reader.SetValue("text", " 42abc");
    reader.SetValue("huge", "99999999999999999999");
    reader.SetValue("Text", "-7");  // replaces, names ignore case

    EXPECT_EQ(reader.GetInt64("BIG"), std::numeric_limits<int64_t>::min());
    // A number too large for the type is held at its limit, not cut to its low bits, which would
    // give 0 here.
    EXPECT_EQ(reader.GetInt32("big"), std::numeric_limits<int32_t>::min());
    // Twenty nines are more than 64 bits can hold, so the result is the largest value of each
    // type.
    EXPECT_EQ(reader.GetInt64("huge"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(reader.GetInt32("huge"), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(reader.GetBool("on"));
    EXPECT_FALSE(reader.GetBool("off"));
    EXPECT_FALSE(reader.GetBool("absent"));
    EXPECT_EQ(reader.GetInt32("text"), -7);
    reader.SetValue("text", " 42abc");
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    EXPECT_EQ(reader.GetInt32("text"), 42);
    EXPECT_STREQ(reader.GetValue("on"), "1");
}

}  // namespace
