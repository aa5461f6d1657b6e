/*
 * Runs the hex converter as a child process on files in a temporary directory and compares its
 * exit code, printed text and output file with expected values. UpperHex computes the expected
 * encoding without the program, so two matching errors in encoding and decoding cannot hide in a
 * round trip. The tests share no files: each makes its own TempDirectory and hands it to
 * RunProgram with the program path and an argument list that starts with the program's name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

const std::string kHex = FRELK_HEX_PROGRAM;
// Compared exactly, blanks and line ends included, so a change to the program's help text has to
// be made here too.
const std::string kUsage =
    "Call the program like this:\n"
    "   FrelkHex -h -x -b -d -s inputfile outputfile\n"
    "where:\n"
    "    -h .... Help, print a description of the options and arguments\n"
    "    -x .... Convert file from binary to hex character format\n"
    "    -b .... Convert file from hex character to binary format\n"
    "    -d .... Delete input file if conversion successful\n"
    "    -s .... Silent, no output except for error messages\n"
    "    inputfile outputfile .... Input file and output file\n";

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every byte value, repeated past two blocks of input so that block boundaries are crossed.
std::string AllByteValues(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        // Because 7 is odd, any 256 consecutive positions hold every value once: 0, 7, 14 and so
        // on, with index 37 giving 259 % 256 = 3.
        bytes[i] = static_cast<char>(i * 7 % 256);
    }
    return bytes;
}

std::string UpperHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 is negative and would give a negative index
        // into kDigits. As unsigned it splits into 14 and 9, giving "E9".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

TEST(FrelkHexTest, HexFormRoundTripsAcrossBlocks) {
    TempDirectory directory;
    // Two blocks of 10240 and a rest of 7 make 20487 bytes; the hex form is twice as long, 40974
    // characters.
    const std::string bytes = AllByteValues(2 * 10240 + 7);
    const std::string input = directory.Write("in.bin", bytes);
    const std::string hex = directory.Path("out dir/sub/out file.hex");

    const ProgramRun toHex = RunProgram(directory, kHex, {"FrelkHex", "-x", input, hex});
    EXPECT_EQ(toHex.exitCode, 0);
    EXPECT_TRUE(EndsWith(toHex.out, "\nBytes read: 20487, bytes written: 40974\n")) << toHex.out;
    EXPECT_EQ(ReadFileBytes(hex), UpperHex(bytes));

    const std::string back = directory.Path("back.bin");
    // The capital letter checks that this option is accepted in either case.
    const ProgramRun toBinary = RunProgram(directory, kHex, {"FrelkHex", "-B", hex, back});
    EXPECT_EQ(toBinary.exitCode, 0);
    EXPECT_TRUE(EndsWith(toBinary.out, "\nBytes read: 40974, bytes written: 20487\n"));
    EXPECT_EQ(ReadFileBytes(back), bytes);
}

TEST(FrelkHexTest, ConvertsSmallFiles) {
    struct Case {
        std::vector<std::string> flags;
        std::string input;
        std::string output;
    } const cases[] = {
        {{"-b"}, "6a4B7", "jK"},         // either case; a last single digit is dropped
        {{"-x"}, "", ""},                // an empty file stays empty
        {{"-b"}, "", ""},                //
        {{"-x"}, "\n\x01", "0A01"},      //
        {{"-b", "-x"}, "ab", "6162"},    // -x wins over -b
        {{}, "as is\r\n", "as is\r\n"},  // neither: an unchanged copy
    };
    // The cases reuse the names in and out, so a run also has to replace what the previous one
    // left: the empty second case fails if the "jK" of the first survives.
    TempDirectory directory;
    for (const Case& test : cases) {
        const std::string input = directory.Write("in", test.input);
        const std::string output = directory.Path("out");
        std::vector<std::string> arguments = {"FrelkHex", "-s"};
        arguments.insert(arguments.end(), test.flags.begin(), test.flags.end());
        arguments.insert(arguments.end(), {input, output});
        const ProgramRun run = RunProgram(directory, kHex, arguments);
        EXPECT_EQ(run.exitCode, 0) << test.input;
        EXPECT_EQ(run.out, "") << test.input;
        EXPECT_EQ(ReadFileBytes(output), test.output) << test.input;
    }
}

TEST(FrelkHexTest, BannerAndCountsUnlessSilent) {
    TempDirectory directory;
    const std::string input = directory.Write("in", "");
    const ProgramRun run =
        RunProgram(directory, kHex, {"FrelkHex", "-x", input, directory.Path("out")});
    // A search with rfind from position 0 can match only at the beginning, which makes this a
    // prefix test.
    EXPECT_EQ(run.out.rfind("\nFrelkHex Version:   4.4 compiled:    ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n         Author:    "), std::string::npos);
    EXPECT_NE(run.out.find(", E-mail: "), std::string::npos);
    EXPECT_NE(run.out.find("\n         Copyright: "), std::string::npos);
    EXPECT_TRUE(EndsWith(run.out, "\nBytes read: 0, bytes written: 0\n"));
    EXPECT_EQ(run.err, "");
}

TEST(FrelkHexTest, UsageWhenAskedOrAnOutputFileIsMissing) {
    TempDirectory directory;
    const std::string input = directory.Write("in", "x");
    // No arguments, a request for help with both files named, and a missing output file all lead
    // to the usage text with exit code 0, not to an error.
    for (const auto& arguments : {std::vector<std::string>{"FrelkHex"},
                                  std::vector<std::string>{"FrelkHex", "-H", input, "out"},
                                  std::vector<std::string>{"FrelkHex", "-x", input}}) {
        const ProgramRun run = RunProgram(directory, kHex, arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.size();
        EXPECT_TRUE(EndsWith(run.out, "Copyright: (C) Frelk developers\n" + kUsage)) << run.out;
    }
    EXPECT_FALSE(Exists(directory.Path("out")));

    // -s drops the banner but not the help that was asked for, so the usage is the whole output.
    const ProgramRun silent = RunProgram(directory, kHex, {"FrelkHex", "-s", "-h"});
    EXPECT_EQ(silent.out, kUsage);
}

TEST(FrelkHexTest, IllegalOptionGivesTheOptionError) {
    TempDirectory directory;
    const ProgramRun run = RunProgram(directory, kHex, {"FrelkHex", "-x", "-y", "in", "out"});
    // The message quotes the command line from the rejected option to its end; the valid -x before
    // it is left out.
    EXPECT_EQ(run.out, "Illegal option starting with: -y in out\n");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(FrelkHexTest, MissingInputIsReportedByItsFullName) {
    TempDirectory directory;
    const std::string relative = "missing-frelkhex-input.bin";
    // Built from the test's own current directory, which the program has to share for the relative
    // cases to match. The "./sub/../" form must be reduced to this same path.
    const std::string inCurrent = (std::filesystem::current_path() / relative).string();
    const struct {
        std::string typed;
        std::string reported;
    } cases[] = {
        {directory.Path("missing.bin"), directory.Path("missing.bin")},
        {directory.Path(""), directory.Path("")},
        {relative, inCurrent},
        {"./sub/../" + relative, inCurrent},
    };
    for (const auto& c : cases) {
        const ProgramRun run =
            RunProgram(directory, kHex, {"FrelkHex", "-s", "-x", c.typed, directory.Path("out")});
        // The error appears on standard output, and -s does not suppress it.
        EXPECT_EQ(run.out, "Error: Input file " + c.reported + " not found.\n");
        EXPECT_EQ(run.exitCode, 1);
    }
    EXPECT_FALSE(Exists(directory.Path("out")));
}

TEST(FrelkHexTest, DeleteRemovesOnlyTheNamedInputAfterSuccess) {
    TempDirectory directory;
    // The question mark is an ordinary character of this name. Taken as a wildcard when deleting,
    // it would match data1.bin as well.
    const std::string named = directory.Write("data?.bin", "x");
    const std::string lookalike = directory.Write("data1.bin", "y");
    const ProgramRun run =
        RunProgram(directory, kHex, {"FrelkHex", "-s", "-d", "-x", named, directory.Path("out")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(directory.Path("out")), "78");
    EXPECT_FALSE(Exists(named));
    EXPECT_TRUE(Exists(lookalike));
}

TEST(FrelkHexTest, CharacterThatIsNoDigitStopsDecodingAndKeepsTheInput) {
    TempDirectory directory;
    // The line end stands at offset 4, counted from zero, after the valid pairs "41" and "42". The
    // run thus fails partway through its input, and -d must not take effect.
    const std::string input = directory.Write("lines.hex", "4142\n4344");
    const ProgramRun run =
        RunProgram(directory, kHex, {"FrelkHex", "-s", "-d", "-b", input, directory.Path("out")});
    EXPECT_EQ(run.out,
              "IO error: Not a hexadecimal digit at offset 4 of the file [" + input + "]\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Exists(input));
    EXPECT_FALSE(Exists(directory.Path("out"))) << "no incomplete output is left behind";
}

TEST(FrelkHexTest, FileErrorIsReportedWithTheFileName) {
    TempDirectory directory;
    const std::string input = directory.Write("in", "x");
    // A regular file in the place of a directory makes opening the output fail whatever the user's
    // permissions are.
    const std::string blocker = directory.Write("file", "");
    const std::string output = blocker + "/out";
    const ProgramRun run = RunProgram(directory, kHex, {"FrelkHex", "-s", "-x", input, output});
    EXPECT_EQ(run.out, "IO error: Not a directory [" + output + "]\n");
    EXPECT_EQ(run.exitCode, 1);
}

// A run that fails before its output is open leaves what stands at the output path: here an
// empty directory, over which no output file can be opened.
TEST(FrelkHexTest, AFailureBeforeTheOutputIsOpenLeavesTheOutputPathAlone) {
    TempDirectory directory;
    const std::string input = directory.Write("in", "x");
    const std::string output = directory.Path("out");
    std::filesystem::create_directory(output);
    const ProgramRun run = RunProgram(directory, kHex, {"FrelkHex", "-s", "-x", input, output});
    EXPECT_EQ(run.out, "IO error: Is a directory [" + output + "]\n");
    EXPECT_EQ(run.exitCode, 1);
    // An empty directory is one that a cleanup could remove, so its survival shows that the failed
    // run did not delete the output path.
    EXPECT_TRUE(std::filesystem::is_directory(output));
}

}  // namespace
