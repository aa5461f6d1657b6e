// Feeds arbitrary bytes to the path parser of the file class, in both path styles: the path and
// a base path separated by the first line feed. Nothing touches the file system.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ExternalFile.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void FuzzPath(const std::string& path, const std::string& base, bool windowsStyle) {
    ExternalFile file;
    if (windowsStyle) {
        file.SetSeparators('\\', ':');
    }
    file.SetFileName(path.c_str());
    const std::string directory = file.GetDirectoryPath();
    const std::string fullName = file.GetFullName();
    Check(fullName.compare(0, directory.size(), directory) == 0);
    Check(fullName.size() == directory.size() + std::strlen(file.GetName()));
    if (!windowsStyle) {
        // Only '/' is written, and the written path parses back to the same components.
        Check(fullName.find('\\') == std::string::npos);
        if (!fullName.empty() && fullName[0] != '"' && fullName.front() != ' ' &&
            fullName.back() != ' ' && fullName.back() != '\t' && fullName.front() != '\t') {
            ExternalFile again(fullName.c_str());
            Check(again.GetComponentCount() == file.GetComponentCount());
            Check(fullName == again.GetFullName());
        }
    }
    file.GetRootText();
    file.GetNameWithoutExtension();
    file.GetExtension();
    file.HasWildcards();
    file.NameMatches(base.c_str());
    file.LastComponentMatches(base.c_str());
    const int count = file.GetComponentCount();
    file.SetComponent(count % 5, base.c_str());
    Check(std::strcmp(file.GetComponent(count % 5), base.c_str()) == 0);
    file.SetDefaultDirectory(base.c_str());
    file.GetFullName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string path = input.substr(0, split).c_str();
    const std::string base = split == std::string::npos ? "" : input.substr(split + 1).c_str();
    FuzzPath(path, base, false);
    FuzzPath(path, base, true);
    return 0;
}
