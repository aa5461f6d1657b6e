// Copies one file into another, writing every byte as two hexadecimal digits (-x) or every
// pair of hexadecimal digits as the byte it stands for (-b).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/CommandLineOptions.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/FrelkBuildInfo.h"
#include "foundation/TextString.h"
#include "programs/console/HexCopier.h"

namespace {

constexpr const char* kProgramName = "FrelkHex";
constexpr const char* kAuthor = "Frelk developers";
constexpr const char* kMakerEmail = "developers@frelk.invalid";
constexpr const char* kRightsNotice = "(C) Frelk developers";

void Write(const char* text) {
    std::fputs(text, stdout);
}

void WriteBanner() {
    Write("\n");
    Write(kProgramName);
    Write(" Version:   ");
    Write(kFrelkVersion);
    Write(" compiled:    ");
    Write(kFrelkBuildTime);
    Write("\n");
    Write("         Author:    ");
    Write(kAuthor);
    Write(", E-mail: ");
    Write(kMakerEmail);
    Write("\n         Copyright: ");
    Write(kRightsNotice);
    Write("\n");
}

// Deletes the one file of that name. The file class's delete would take a name holding '*'
// or '?' as a pattern and remove every file it matches as well.
void DeleteExactly(ExternalFile& file) {
    const char* fullName = file.GetFullName();
    std::error_code error;
    if (!std::filesystem::remove(ExternalFile::SystemPath(fullName), error) && error) {
        throw ExternalFileException(fullName, error.message().c_str());
    }
}

// The rest of the command line after the program name and the options, as written. The
// arguments option's own value cannot serve: when the rest begins with a quoted part, only
// that part survives in it, so an input name with blanks would lose the output name.
TextString GetRawArguments(const CommandLineOptions& options, const char* commandLine) {
    TextString rest(commandLine);
    TextString programName;
    rest.TakeToken(programName, ' ', true, nullptr, nullptr);
    rest.Trim();
    for (;;) {
        const CommandLineOption* option = options.GetFirstOption();
        while (!option->Matches(rest)) {
            option = static_cast<const CommandLineOption*>(option->GetNext());
        }
        if (option->IsArguments()) {
            return rest;
        }
        rest.DeleteLeft(1 + static_cast<int>(std::strlen(option->GetName())));
        rest.Trim();
    }
}

// The absolute form of the file's name, as the name of a missing file is reported.
std::string FullName(ExternalFile& file) {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::absolute(ExternalFile::SystemPath(file.GetFullName()), error);
    return error ? std::string(file.GetFullName()) : path.lexically_normal().string();
}

// Removes an output file that a failed conversion left incomplete.
void RemoveIncomplete(ExternalFile& output) {
    output.CloseBinary();
    std::error_code ignored;
    std::filesystem::remove(ExternalFile::SystemPath(output.GetFullName()), ignored);
}

void WriteCounts(const HexCopier& copier) {
    const std::string counts = "Bytes read: " + std::to_string(copier.GetBytesRead()) +
                               ", bytes written: " + std::to_string(copier.GetBytesWritten()) +
                               "\n";
    Write(counts.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    CommandLineOptions options(true, kProgramName);
    const CommandLineOption* help =
        options.AddFlag("h", "Help, print a description of the options and arguments");
    const CommandLineOption* toHex =
        options.AddFlag("x", "Convert file from binary to hex character format");
    const CommandLineOption* toBinary =
        options.AddFlag("b", "Convert file from hex character to binary format");
    const CommandLineOption* deleteInput =
        options.AddFlag("d", "Delete input file if conversion successful");
    const CommandLineOption* silent =
        options.AddFlag("s", "Silent, no output except for error messages");
    options.AddArguments("inputfile outputfile", "Input file and output file");

    TextString commandLine;
    CommandLineOptions::BuildCommandLine(argc, argv, commandLine);
    TextString error;
    bool noArguments = false;
    if (!options.Parse(commandLine, error, noArguments)) {
        Write(error);
        Write("\n");
        return 1;
    }
    if (!silent->IsSet()) {
        WriteBanner();
    }

    TextString arguments = GetRawArguments(options, commandLine);
    TextString inputName;
    TextString outputName;
    arguments.TakeToken(inputName, ' ', false, nullptr, nullptr);
    arguments.TakeToken(outputName, ' ', false, nullptr, nullptr);
    if (outputName.IsEmpty() || help->IsSet() || noArguments) {
        TextString usage;
        options.GetUsageText(usage);
        Write(usage);
        return 0;
    }

    ExternalFile input(inputName);
    ExternalFile output(outputName);
    bool outputOpened = false;
    bool converted = false;
    try {
        if (!input.FileExists()) {
            Write("Error: Input file ");
            Write(FullName(input).c_str());
            Write(" not found.\n");
            return 1;
        }
        ExternalFile::RequireNamedPath(outputName, platform::NamedPathUse::WriteFile);
        output.CreateDirectoryPath();
        input.OpenBinary(ExternalFile::kBinaryReadOnly, true);
        output.OpenBinary(ExternalFile::kBinaryCreate, true);
        outputOpened = true;
        HexCopier copier(toHex->IsSet()      ? HexCopier::kToHex
                         : toBinary->IsSet() ? HexCopier::kToBinary
                                             : HexCopier::kCopy);
        copier.Copy(input, output);
        converted = true;
        if (!silent->IsSet()) {
            WriteCounts(copier);
        }
        input.CloseBinary();
        output.CloseBinary();
        if (deleteInput->IsSet()) {
            DeleteExactly(input);
        }
    } catch (const ExternalFileException& failure) {
        if (outputOpened && !converted) {
            RemoveIncomplete(output);
        }
        Write("IO error: ");
        Write(failure.GetErrorText());
        Write(" [");
        Write(failure.GetFileName());
        Write("]\n");
        return 1;
    }
    return 0;
}
