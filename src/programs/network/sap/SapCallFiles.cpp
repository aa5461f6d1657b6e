/*
 * Makes temporary files for values and deletes them when the object is destroyed. A binary value
 * passes through StartBinaryValue, AppendBinaryBytes and TakeBinaryValue, while AddFileVariable
 * makes a closed file that FileOf finds by variable name. Names given to callers stay in
 * madeFiles, so the files last only as long as this object.
 */
#include "programs/network/sap/SapCallFiles.h"

#include <algorithm>
#include <cstdio>

#include "foundation/ExternalFile.h"
#include "platform/dispatch/AsciiCase.h"

SapCallFiles::SapCallFiles() = default;

SapCallFiles::~SapCallFiles() {
    binaryFile.reset();
    for (const std::string& name : madeFiles) {
        std::remove(name.c_str());
    }
}

void SapCallFiles::StartBinaryValue(int64_t count) {
    DropBinaryValue();
    auto file = std::make_unique<ExternalFile>();
    binaryFileName = CreateTempFile(*file);
    binaryFile = std::move(file);
    // A negative count becomes 0, and the file then stays empty.
    bytesToCome = std::max<int64_t>(count, 0);
}

void SapCallFiles::AppendBinaryBytes(const char* bytes, size_t size) {
    if (!binaryFile) {
        return;
    }
    // Bytes past the announced count are dropped: with 10 to come, a block of 16 writes 10 and
    // later blocks write none.
    const int64_t written = std::min(bytesToCome, static_cast<int64_t>(size));
    binaryFile->WriteBinary(bytes, static_cast<int>(written));
    bytesToCome -= written;
}

std::string SapCallFiles::TakeBinaryValue() {
    if (!binaryFile) {
        return {};
    }
    binaryFile->CloseBinary();
    binaryFile.reset();
    return std::move(binaryFileName);
}

std::string SapCallFiles::AddFileVariable(std::string_view variableName) {
    ExternalFile file;
    std::string fileName = CreateTempFile(file);
    file.CloseBinary();
    fileVariables.push_back({std::string(variableName), fileName});
    return fileName;
}

const std::string* SapCallFiles::FileOf(std::string_view variableName) const {
    // When a name was added twice, the earlier file is found.
    for (const FileVariable& variable : fileVariables) {
        if (platform::EqualsIgnoringAsciiCase(variable.name, variableName)) {
            return &variable.fileName;
        }
    }
    return nullptr;
}

// Created for binary writing in the private temporary directory, and kept for deletion.
std::string SapCallFiles::CreateTempFile(ExternalFile& file) {
    file.MakeTempName(nullptr);
    std::string name = file.GetFullName();
    // Recorded before the open, so the destructor tries to remove the file however the open ends.
    madeFiles.push_back(name);
    file.OpenBinary(ExternalFile::kBinaryCreate, true);
    return name;
}

void SapCallFiles::DropBinaryValue() {
    // Only closes the unfinished file; its name stays in madeFiles for the destructor.
    if (binaryFile) {
        binaryFile->CloseBinary();
        binaryFile.reset();
    }
}
