// Feeds arbitrary parameter files to the parameter-file reader and writer. The first three
// lines of the input are the parameter pattern, the group pattern and the comment marker; the
// rest is the file. The first byte's low bits choose the check and no-case flags.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "datastores/KeyHash.h"
#include "datastores/ParameterFile.h"

namespace {

std::string_view TakeLine(std::string_view& input) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

TextString Text(std::string_view bytes) {
    TextString text;
    text.AssignBytes(bytes.data(), static_cast<int>(bytes.size()));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/frelk-parmfuzz-" + std::to_string(::getpid()) + ".ini";
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned flags = size > 0 ? data[0] : 0;
    const TextString parameterPattern = Text(TakeLine(input));
    const TextString groupPattern = Text(TakeLine(input));
    const TextString commentMarker = Text(TakeLine(input));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);

    ParameterFile parameters;
    parameters.SetFileName(path.c_str());
    parameters.SetParameterPattern(parameterPattern);
    parameters.SetGroupPattern(groupPattern);
    parameters.SetCommentMarker(commentMarker);
    parameters.SetCheck(flags & 1);
    parameters.SetNoCase(flags & 2);
    parameters.Define("a", "1", "");
    parameters.Load();
    parameters.GetValue("a", "");
    parameters.SetValue("b", "two words", "g");
    parameters.Write();

    KeyHash hash;
    hash.Start(static_cast<uint32_t>(size));
    hash.Add(reinterpret_cast<const char*>(data), static_cast<int>(size));
    hash.GetBucket();
    return 0;
}
