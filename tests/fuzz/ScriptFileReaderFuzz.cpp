// Feeds arbitrary file contents to the script reader, read with the engine's key. A second pass
// writes the input's lines as a scrambled script (the first byte's low bits say how many of them
// become header values), checks that the program lines read back unchanged, then damages one
// byte of the file and reads it again.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptFileReader.h"
#include "foundation/ExternalFileException.h"

namespace {

void WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return bytes;
    }
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return bytes;
}

std::vector<std::string> ReadScript(const std::string& path, bool skipValues) {
    std::vector<std::string> lines;
    ScriptFileReader reader(path.c_str());
    reader.SetKey(ScriptFileReader::kEngineScriptKey);
    if (skipValues) {
        reader.SkipHeaderValues();
    }
    try {
        reader.OpenInput(false);
        TextString line;
        while (reader.ReadLine(line)) {
            lines.emplace_back(line.GetText(), static_cast<size_t>(line.GetLength()));
        }
    } catch (const ExternalFileException&) {
    }
    reader.CloseText();
    reader.GetInt32("PROGRAM_VERSION");
    return lines;
}

std::vector<std::string> SplitLines(std::string_view input) {
    std::vector<std::string> lines;
    while (!input.empty()) {
        const size_t end = input.find('\n');
        lines.emplace_back(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return lines;
}

// Carriage returns are dropped by every line reader and a zero byte ends a written line, so only
// lines without them come back byte for byte.
bool SurvivesWriting(const std::string& line) {
    return line.find('\r') == std::string::npos && line.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/frelk-scriptfuzz-" + std::to_string(::getpid()) + ".frk";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool skipValues = size > 0 && (data[0] & 0x80) != 0;

    WriteFile(path, input);
    ReadScript(path, skipValues);

    const std::vector<std::string> lines = SplitLines(input);
    const size_t valueCount = size > 0 ? std::min<size_t>(data[0] & 0x0F, lines.size()) : 0;
    std::vector<std::string> program;
    try {
        ScriptFileReader writer(path.c_str());
        writer.SetKey(ScriptFileReader::kEngineScriptKey);
        for (size_t i = 0; i < valueCount; ++i) {
            writer.SetValue(lines[i].c_str(), lines[i].c_str());
        }
        writer.OpenOutput(true, false, false);
        for (size_t i = valueCount; i < lines.size(); ++i) {
            writer.WriteLine(lines[i].c_str());
            program.push_back(lines[i]);
        }
        writer.CloseText();
    } catch (const ExternalFileException&) {
        return 0;
    }

    const std::vector<std::string> readBack = ReadScript(path, skipValues);
    if (readBack.size() != program.size()) {
        __builtin_trap();
    }
    for (size_t i = 0; i < program.size(); ++i) {
        if (SurvivesWriting(program[i]) && readBack[i] != program[i]) {
            __builtin_trap();
        }
    }

    std::string coded = ReadFile(path);
    if (!coded.empty()) {
        const size_t at = (size > 1 ? data[1] * 131u : 0u) % coded.size();
        coded[at] = static_cast<char>(coded[at] ^ (size > 2 ? data[2] | 1 : 0x5A));
        WriteFile(path, coded);
        ReadScript(path, skipValues);
    }
    return 0;
}
