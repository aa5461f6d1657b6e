/*
 * Pulls the data port and the directory path out of FTP control replies. Each reader makes one
 * pass over the line and keeps nothing between calls. Both leave their output alone when the text
 * does not fit, except that a port of 0 is stored and then refused.
 */
#include "network/ftp/FtpReplyText.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

constexpr size_t kAddressNumbers = 6;
constexpr unsigned kByteLimit = 255;
constexpr unsigned kPortHighByte = 256;
constexpr size_t kCodeLength = 3;

}  // namespace

bool FtpReplyText::ReadPassivePort(std::string_view line, unsigned& port) {
    if (line.size() <= kCodeLength) {
        return false;
    }
    // Skips the reply code, whose digits would otherwise be read as the first number.
    std::string_view text = line.substr(kCodeLength);
    const size_t start = text.find_first_of("0123456789");
    if (start == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(start);
    std::array<unsigned, kAddressNumbers> numbers{};
    size_t at = 0;
    for (size_t index = 0; index < kAddressNumbers; ++index) {
        if (index > 0) {
            if (at >= text.size() || text[at] != ',') {
                return false;
            }
            ++at;
        }
        const size_t digits = at;
        unsigned value = 0;
        // Stops once the value passes 255, so a long run of digits cannot overflow: 2560 ends at
        // 256 and is refused.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= kByteLimit) {
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
        }
        if (at == digits || value > kByteLimit) {
            return false;
        }
        numbers[index] = value;
    }
    // 10,0,0,5,19,137 gives 19 * 256 + 137 = 5001.
    port = numbers[4] * kPortHighByte + numbers[5];
    return port != 0;
}

bool FtpReplyText::ReadQuotedDirectory(std::string_view line, TextString& directory) {
    const size_t open = line.find('"');
    if (open == std::string_view::npos) {
        return false;
    }
    std::string path;
    for (size_t at = open + 1; at < line.size(); ++at) {
        if (line[at] != '"') {
            path += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
            path += '"';
            ++at;
        } else {
            directory.AssignBytes(path.data(), static_cast<int>(path.size()));
            return true;
        }
    }
    // The closing quote never came, so the directory keeps its former text.
    return false;
}
