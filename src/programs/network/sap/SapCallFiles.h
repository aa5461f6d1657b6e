#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ExternalFile;

// The temporary files of one forwarded call: the binary value being received from INFO rows,
// and the files into which the control writes the reply values of file variables. Every file
// made is deleted when the call's files go, as they hold the call's data. File errors are
// thrown as ExternalFileException.
class SapCallFiles {
public:
    SapCallFiles();
    ~SapCallFiles();
    SapCallFiles(const SapCallFiles&) = delete;
    SapCallFiles& operator=(const SapCallFiles&) = delete;

    // Drops a value that was not handed over and starts a new one of `count` bytes (0 when
    // negative) in a new file.
    void StartBinaryValue(int64_t count);
    // The first min(bytes still to come, size) bytes go to the value being received; nothing
    // when none is.
    void AppendBinaryBytes(const char* bytes, size_t size);
    // The finished value's file, closed, which is then no longer being received; empty when no
    // value is.
    std::string TakeBinaryValue();
    // An empty file for the reply value of the variable; returns its name.
    std::string AddFileVariable(std::string_view variableName);
    // The reply file of the file variable of that name (without regard to case), or nullptr.
    const std::string* FileOf(std::string_view variableName) const;

private:
    struct FileVariable {
        std::string name;
        std::string fileName;
    };

    std::string CreateTempFile(ExternalFile& file);
    void DropBinaryValue();

    std::vector<std::string> madeFiles;
    std::vector<FileVariable> fileVariables;
    std::unique_ptr<ExternalFile> binaryFile;
    std::string binaryFileName;
    int64_t bytesToCome = 0;
};
