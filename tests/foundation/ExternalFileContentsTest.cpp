/*
 * Runs ExternalFile against real files, devices and a FIFO, in three groups: text access line by
 * line, binary access at a position, and operations that handle a whole file in one call. An
 * object can be reopened in another mode without being closed first, and the tests rely on the
 * earlier opening being ended properly. Failures arrive as ExternalFileException, whose text and
 * file name are compared where they matter. Locks are tested with several objects on the same
 * path, and results are mostly checked by reading the file back independently of the class.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ExternalFile.h"
#include "support/BlockedThread.h"
#include "support/TempDirectory.h"
#include "support/TextBytes.h"
#include "support/ThrownFileError.h"

namespace {

using namespace std::chrono_literals;

// Starts at the current position and leaves the file open at its end, so a caller can still check
// the line count or a further read.
std::vector<std::string> ReadAllLines(ExternalFile& file) {
    std::vector<std::string> lines;
    TextString line;
    while (file.ReadLine(line)) {
        lines.push_back(Bytes(line));
    }
    return lines;
}

// ---- Text files ----

TEST(ExternalFileText, WritesLinesWithLineFeedsAndReadsThemBack) {
    TempDirectory tree;
    ExternalFile file(tree.Path("out.txt").c_str());
    // The first flag allows an existing file to be written, the second adds to its end instead of
    // emptying it.
    file.OpenOutput(false, false, false);
    file.WriteLine("first");
    file.WriteLine("");
    file.WriteLine("third");
    EXPECT_EQ(file.GetLineCount(), 3);
    EXPECT_NE(file.GetTextFileHandle(), 0);
    file.CloseText();
    EXPECT_EQ(file.GetTextFileHandle(), 0);
    EXPECT_EQ(tree.Read("out.txt"), "first\n\nthird\n");

    file.OpenOutput(true, true, false);
    file.WriteLine("more");
    // FinishText closes the file as well, and throws "File not open" if no text file is open.
    file.FinishText();
    EXPECT_EQ(file.GetTextFileHandle(), 0);
    EXPECT_EQ(tree.Read("out.txt"), "first\n\nthird\nmore\n");

    // A device takes each line as it is written, so the line's write tells its failure.
    ExternalFile full("/dev/full");
    full.OpenOutput(true, false, false);
    const ExternalFileException error = Thrown([&] { full.WriteLine("line"); });
    EXPECT_STREQ(error.GetErrorText(), "No space left on device");
    EXPECT_STREQ(error.GetFileName(), "/dev/full");
    full.CloseText();

    file.OpenOutput(true, false, false);
    file.WriteLine("new");
    // Switches from output to input without a close between them, so the line just written must
    // have reached the file before reading starts.
    file.OpenInput(false);
    EXPECT_EQ(ReadAllLines(file), std::vector<std::string>{"new"});
}

TEST(ExternalFileText, OutputWithoutReplaceRefusesAnExistingFile) {
    TempDirectory tree;
    const std::string path = tree.Write("f.txt", "keep\n");
    // Asking to append does not count as permission to touch an existing file; without the first
    // flag both variants are refused.
    for (const bool append : {false, true}) {
        ExternalFile file(path.c_str());
        const ExternalFileException error = Thrown([&] { file.OpenOutput(false, append, false); });
        EXPECT_STREQ(error.GetErrorText(), "Cannot open file for output. File already exists.");
        EXPECT_STREQ(error.GetFileName(), path.c_str());
    }
    EXPECT_EQ(tree.Read("f.txt"), "keep\n");
}

// Output goes into a device or a FIFO as it is (they refuse to be cut); a read-only file, which
// even the superuser may not write, is refused as the system refuses it to other users.
TEST(ExternalFileText, OutputHonoursWhatTheFileIs) {
    TempDirectory tree;
    const std::string fifo = tree.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reading end has to exist first, since opening a FIFO for writing waits for a reader.
    // O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    for (const std::string& path : {std::string("/dev/null"), fifo}) {
        ExternalFile file(path.c_str());
        file.OpenOutput(true, false, false);
        file.WriteLine("line");
        file.CloseText();
    }
    // Zero-filled, so the 5 bytes read are followed by a terminator for the string comparison.
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "line\n");
    close(reader);

    const std::string readOnly = tree.Write("ro.txt", "keep\n");
    ExternalFile(readOnly.c_str()).SetReadOnly(true);
    for (const bool append : {false, true}) {
        ExternalFile file(readOnly.c_str());
        const ExternalFileException error = Thrown([&] { file.OpenOutput(true, append, false); });
        EXPECT_STREQ(error.GetErrorText(), "Permission denied");
    }
    EXPECT_EQ(tree.Read("ro.txt"), "keep\n");
}

TEST(ExternalFileText, OperationsOnAClosedFile) {
    TempDirectory tree;
    const std::string path = tree.Write("f.txt", "x\n");
    ExternalFile file(path.c_str());
    TextString line;
    // The file exists but was not opened, so the error has to come from the state of the object
    // and not from the file system.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { file.WriteLine("x"); }, [&] { file.ReadLine(line); },
             [&] { file.ReadRawLine(line); }}) {
        const ExternalFileException error = Thrown(operation);
        EXPECT_STREQ(error.GetErrorText(), "File not open");
        EXPECT_STREQ(error.GetFileName(), path.c_str());
    }
    // The check for an open file comes before the arguments are used, so the null buffer is not
    // reached.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { file.ReadBinary(nullptr, 1); }, [&] { file.WriteBinary("x", 1); },
             [&] { file.SeekBinary(0); }, [&] { file.GetBinaryPosition(); },
             [&] { file.RewindBinary(); }, [&] { file.SeekBinaryToEnd(); },
             [&] { file.ReadBinaryText(line, 4); }}) {
        EXPECT_STREQ(Thrown(operation).GetErrorText(), "Binary file not open");
    }
    EXPECT_STREQ(Thrown([&] { file.FinishText(); }).GetErrorText(), "File not open");
    // Opening binary closes the text file.
    file.OpenInput(false);
    file.OpenBinary(ExternalFile::kBinaryReadOnly, false);
    EXPECT_STREQ(Thrown([&] { file.ReadLine(line); }).GetErrorText(), "File not open");

    const ExternalFileException missing =
        Thrown([&] { ExternalFile(tree.Path("none").c_str()).OpenInput(false); });
    // Builds the expected message from the system's own text for ENOENT. errno is set right before
    // the call because the calls above may have changed it.
    errno = ENOENT;
    TextString text;
    GetLastErrorText(text);
    EXPECT_STREQ(missing.GetErrorText(), text.GetText());
}

TEST(ExternalFileText, FormFeedsSplitLines) {
    TempDirectory tree;
    ExternalFile file(tree.Write("ff.txt", "a\fb\fc\nx\r\r\nlast").c_str());
    file.OpenInput(false);
    // Form feeds end "a" and "b", the line feed ends "c", both carriage returns before the next
    // line feed are dropped, and "last" counts without a terminator: 5 lines.
    EXPECT_EQ(ReadAllLines(file), (std::vector<std::string>{"a", "b", "c", "x", "last"}));
    EXPECT_EQ(file.GetLineCount(), 5);

    // At the end: false, out emptied, count unchanged.
    TextString line("stale");
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "");
    EXPECT_EQ(file.GetLineCount(), 5);

    file.SetKeepFormFeeds(true);
    file.OpenInput(false);
    // The form feeds now stay inside the first line, which leaves 3 lines; carriage returns at the
    // line end are still removed.
    EXPECT_EQ(ReadAllLines(file), (std::vector<std::string>{"a\fb\fc", "x", "last"}));
}

TEST(ExternalFileText, LineLongerThanTheLimitIsAnErrorNamingIt) {
    TempDirectory tree;
    // The first line has exactly 10 bytes before its terminator and still fits, so "\r\n" does not
    // count towards the limit.
    const std::string path = tree.Write("long.txt", "0123456789\r\n" + std::string(300, 'x'));
    ExternalFile file(path.c_str());
    file.SetMaxLineLength(10);
    file.OpenInput(false);
    TextString line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "0123456789");
    const ExternalFileException error = Thrown([&] { file.ReadLine(line); });
    EXPECT_STREQ(error.GetErrorText(), "Line 2 is longer than 10 bytes");
    EXPECT_STREQ(error.GetFileName(), path.c_str());
}

TEST(ExternalFileText, RawLinesLeaveThePushedBackRestInPlace) {
    TempDirectory tree;
    ExternalFile file(tree.Write("ff.txt", "a\fb\nnext\nthird\n").c_str());
    file.OpenInput(false);
    TextString line;
    // Returns "a" and keeps "b" back for the next ReadLine.
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "a");
    // Reads past the kept "b" straight from the file, so "next" comes out before it.
    ASSERT_TRUE(file.ReadRawLine(line));
    EXPECT_STREQ(line.GetText(), "next");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "b");
    EXPECT_TRUE(file.SkipLine());
    EXPECT_FALSE(file.SkipLine());
    // "a", "next", "b" and the skipped "third" each count once; the failed skip at the end adds
    // nothing.
    EXPECT_EQ(file.GetLineCount(), 4);
}

TEST(ExternalFileText, LocksKeepWritersOutAndRetriesWait) {
    TempDirectory tree;
    const std::string path = tree.Write("locked.txt", "x\n");
    auto holder = std::make_unique<ExternalFile>(path.c_str());
    holder->OpenOutput(true, true, false);

    // Readers share with readers but not with a writer.
    ExternalFile reader(path.c_str());
    EXPECT_THROW(reader.OpenInput(false), ExternalFileException);
    reader.SetRetryDelay(1ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(reader.OpenInput(true), ExternalFileException);
    // The bound is far above the 1 ms delay, so giving up after a single wait would fail here.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 15ms);

    reader.SetRetryDelay(50ms);
    // The holder lets go while the reader waits between its tries.
    std::thread release([&, readerThread = CurrentThreadId()] {
        EXPECT_TRUE(WaitUntilThreadBlocks(readerThread, 20s));
        holder.reset();
    });
    EXPECT_NO_THROW(reader.OpenInput(true));
    release.join();

    ExternalFile secondReader(path.c_str());
    EXPECT_NO_THROW(secondReader.OpenBinary(ExternalFile::kBinaryReadOnly, false));
    ExternalFile writer(path.c_str());
    // Two readers hold the file at this point, so an opening for update must be refused.
    EXPECT_THROW(writer.OpenBinary(ExternalFile::kBinaryUpdate, false), ExternalFileException);
    // Whole-file reads share with everyone.
    TextString bytes;
    // Needs no opening, so it works on the object whose OpenBinary has just failed; a length of 0
    // reads to the end.
    writer.ReadBytes(bytes, 0, 0);
    EXPECT_STREQ(bytes.GetText(), "x\n");
}

// ---- Binary files ----

TEST(ExternalFileBinary, SeekBeyondTheEndFillsWithZeros) {
    TempDirectory tree;
    ExternalFile file(tree.Path("b.bin").c_str());
    file.OpenBinary(ExternalFile::kBinaryCreate, false);
    // The seek itself extends the file: the length is 5000 before anything is written.
    file.SeekBinary(5000);
    EXPECT_EQ(file.GetBinaryPosition(), 5000);
    EXPECT_EQ(file.GetBinaryLength(), 5000);
    file.WriteBinary("end", 3);
    EXPECT_EQ(file.GetBinaryLength(), 5003);
    file.CloseBinary();
    EXPECT_EQ(tree.Read("b.bin"), std::string(5000, '\0') + "end");

    file.OpenBinary(ExternalFile::kBinaryUpdate, false);
    file.SeekBinary(10);
    EXPECT_EQ(file.GetBinaryPosition(), 10);
    EXPECT_EQ(file.GetBinaryLength(), 5003);
    file.WriteBinary("mid", 3);
    file.WriteBinaryText(TextString(""));
    EXPECT_EQ(file.SeekBinaryToEnd(), 5003);
    file.RewindBinary();
    char buffer[4] = {};
    EXPECT_EQ(file.ReadBinary(buffer, 4), 4);
    // 3 bytes written as "mid" plus 4 read. The 3 bytes of "end" belong to the previous opening
    // and are not included.
    EXPECT_EQ(file.GetBytesTransferred(), 7);
    file.CloseBinary();
    EXPECT_EQ(file.GetBinaryLength(), 0);
    EXPECT_EQ(tree.Read("b.bin").substr(10, 3), "mid");
}

TEST(ExternalFileBinary, ReadsStopAtTheRecordedLength) {
    TempDirectory tree;
    const std::string path = tree.Write("b.bin", std::string("ab\0cd", 5));
    // The length is passed explicitly, because the zero byte would otherwise end the string after
    // "ab".
    ExternalFile file(path.c_str());
    file.OpenBinary(ExternalFile::kBinaryReadOnly, false);
    TextString out;
    file.ReadBinaryText(out, 100);
    EXPECT_EQ(Bytes(out), std::string("ab\0cd", 5));
    // Nothing is left to read, so 0 is returned and the null buffer stays untouched.
    EXPECT_EQ(file.ReadBinary(nullptr, 10), 0);
    file.ReadBinaryText(out, 10);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(file.GetBytesTransferred(), 5);
}

TEST(ExternalFileBinary, ModesCreateKeepOrRequireTheFile) {
    TempDirectory tree;
    const std::string path = tree.Path("m.bin");
    // Update must not create the missing file, or the read-only opening that follows would
    // succeed.
    EXPECT_THROW(ExternalFile(path.c_str()).OpenBinary(ExternalFile::kBinaryUpdate, false),
                 ExternalFileException);
    EXPECT_THROW(ExternalFile(path.c_str()).OpenBinary(ExternalFile::kBinaryReadOnly, false),
                 ExternalFileException);

    ExternalFile file(path.c_str());
    file.OpenBinary(ExternalFile::kBinaryAppend, false);
    file.WriteBinary("12", 2);
    // Reopens without a close; appending starts behind the 2 bytes already written.
    file.OpenBinary(ExternalFile::kBinaryAppend, false);
    EXPECT_EQ(file.GetBinaryPosition(), 2);
    file.WriteBinary("34", 2);
    // Create empties a file that exists, here one holding "1234".
    file.OpenBinary(ExternalFile::kBinaryCreate, false);
    EXPECT_EQ(file.GetBinaryLength(), 0);
    file.WriteBinary("5", 1);
    file.CloseBinary();
    EXPECT_EQ(tree.Read("m.bin"), "5");
}

// ---- Whole-file operations ----

TEST(ExternalFileWhole, ReadAndWriteByteRanges) {
    TempDirectory tree;
    ExternalFile file(tree.Path("new/dir/w.bin").c_str());
    // The last flag creates the missing directories "new/dir"; the one before it chooses appending
    // over replacing.
    file.WriteBytes(TextString("0123"), false, true);
    TextString tail;
    // The literal is split because an octal escape takes up to three digits: "\056" would be a
    // single character. The length is 1 + 1 + 5 = 7 bytes, zero byte included.
    tail.AssignBytes(
        "4\0"
        "56789",
        7);
    file.WriteBytes(tail, true, false);
    EXPECT_EQ(tree.Read("new/dir/w.bin"), std::string("01234\0"
                                                      "56789",
                                                      11));

    // The file has 11 bytes. A length of 0 or below reads to the end, a length that is too large
    // is cut there, and an offset at or behind the end gives an empty result without an error.
    const struct {
        int offset;
        int length;
        std::string expected;
    } cases[] = {
        {2, 3, "234"},
        {8, 0, "789"},
        {8, 2000000000, "789"},
        {11, 0, ""},
        {20, 5, ""},
        {0, -1,
         std::string("01234\0"
                     "56789",
                     11)},
    };
    for (const auto& c : cases) {
        TextString out("stale");
        file.ReadBytes(out, c.offset, c.length);
        EXPECT_EQ(Bytes(out), c.expected) << c.offset << "," << c.length;
    }

    file.WriteBytes(TextString("x"), false, false);
    EXPECT_EQ(tree.Read("new/dir/w.bin"), "x");

    TextString out("stale");
    EXPECT_THROW(ExternalFile(tree.Path("none").c_str()).ReadBytes(out, 0, 0),
                 ExternalFileException);
    // A failed read empties the output too, so no old text is taken for file contents.
    EXPECT_EQ(out.GetLength(), 0);
}

TEST(ExternalFileWhole, TranslateBytesMapsAndCounts) {
    TempDirectory tree;
    // Longer than one block, so a change in the second block is written at its own place.
    std::string contents = std::string(30000, '-') + "ab-ba";
    contents[5] = 'a';
    const std::string path = tree.Write("t.txt", contents);
    ExternalFile file(path.c_str());
    // With no bytes to map, whether the list is empty or null, nothing is counted.
    EXPECT_EQ(file.TranslateBytes("", "x", false), 0);
    EXPECT_EQ(file.TranslateBytes(nullptr, "x", false), 0);
    // The last flag only counts: one 'a' at offset 5 and four letters in "ab-ba" make 5, and the
    // file stays as it was.
    EXPECT_EQ(file.TranslateBytes("ab", "x", true), 5);
    EXPECT_EQ(tree.Read("t.txt"), contents);
    // The second list is shorter than the first, so 'a' becomes 'x' and 'b', which has no partner,
    // becomes a space.
    EXPECT_EQ(file.TranslateBytes("ab", "x", false), 5);
    std::string expected = std::string(30000, '-') + "x - x";
    expected[5] = 'x';
    EXPECT_EQ(tree.Read("t.txt"), expected);

    // A byte listed twice takes its last mapping.
    EXPECT_EQ(file.TranslateBytes("xx", "yz", false), 3);
    EXPECT_EQ(tree.Read("t.txt").substr(30000), "z - z");
}

TEST(ExternalFileWhole, TruncateKeepsWholeLines) {
    TempDirectory tree;
    std::string lines;
    for (int i = 0; i < 100; ++i) {
        lines += "line " + std::string(1, static_cast<char>('0' + i % 10)) + "\r\n";  // 8 bytes
    }
    lines += "part";
    const struct {
        int keep;
        bool fromEnd;
        bool wholeLines;
        std::string expected;
    } cases[] = {
        {100, true, true, lines.substr(712)},  // the first line that starts in the range is dropped
        {100, true, false, lines.substr(lines.size() - 100)},
        {20, false, true, lines.substr(0, 14)},  // "line 0\r\nline 1"
        {20, false, false, lines.substr(0, 20)},
        {3, false, true, ""},
        {0, true, true, ""},
        {-5, false, false, ""},
        {5000, true, true, lines},
        {static_cast<int>(lines.size()), true, true, lines},  // all of it: nothing to drop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        const std::string path = tree.Write("log.txt", lines);
        // The mode is set explicitly so that the check below shows it survives the replacement of
        // the contents.
        chmod(path.c_str(), 0640);
        ExternalFile(path.c_str()).Truncate(c.keep, c.fromEnd, c.wholeLines);
        EXPECT_EQ(tree.Read("log.txt"), c.expected);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
    }
}

// Limits the size of files the process writes for the life of the object; a write beyond
// it fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        // Ignored before the limit drops, since the default action of SIGXFSZ ends the process.
        previousAction = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the limit is lifted before the signal gets its former action
        // back.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousAction);
    }
    // A copy would restore the limit and the signal action a second time, possibly while another
    // object still needs them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousAction)(int) = SIG_DFL;
};

TEST(ExternalFileWhole, TruncateLeavesTheFileWholeWhenItCannotBeReplaced) {
    TempDirectory tree;
    const std::string path = tree.Write("dir/log.txt", "one\ntwo\nthree\n");
    // Writers are kept out while the file is rewritten, so a locked file is left alone.
    ExternalFile holder(path.c_str());
    // A reader's lock is enough to keep Truncate out, as it needs the file to itself.
    holder.OpenInput(false);
    EXPECT_THROW(ExternalFile(path.c_str()).Truncate(5, true, true), ExternalFileException);
    holder.CloseText();

    // A write that fails halfway (here at a file size limit, which binds every user) leaves
    // the old contents: they are replaced only once the new ones are complete.
    {
        // The new contents "three\n" take 6 bytes, so writing them fails at the third. The limit
        // ends with this block, before the Truncate that has to succeed.
        const FileSizeLimit limit(3);
        EXPECT_THROW(ExternalFile(path.c_str()).Truncate(7, true, true), ExternalFileException);
    }
    EXPECT_EQ(tree.Read("dir/log.txt"), "one\ntwo\nthree\n");
    // The last 7 of 14 bytes start at the line feed that ends "two", so the first whole line is
    // "three".
    ExternalFile(path.c_str()).Truncate(7, true, true);
    EXPECT_EQ(tree.Read("dir/log.txt"), "three\n");
}

TEST(ExternalFileWhole, OpenFilePathIsAbsolute) {
    TempDirectory tree;
    const std::string path = tree.Write("p.txt", "x");
    // The relative name below is resolved against the working directory, which therefore has to be
    // the temporary one.
    ASSERT_EQ(chdir(tree.Path().c_str()), 0);
    ExternalFile file("./p.txt");
    // The path is already available before any opening, as long as the file exists; for a missing
    // file it is empty.
    EXPECT_STREQ(file.GetOpenFilePath(), path.c_str());
    file.OpenInput(false);
    EXPECT_STREQ(file.GetOpenFilePath(), path.c_str());
    file.OpenBinary(ExternalFile::kBinaryReadOnly, false);
    EXPECT_STREQ(file.GetOpenFilePath(), path.c_str());
    EXPECT_STREQ(ExternalFile("none").GetOpenFilePath(), "");
}

}  // namespace
