/*
 * Scans the text from left to right for pairs of percent signs and builds the result piece by
 * piece, each piece checked against the size limit. Values are copied as they are, so a %NAME%
 * inside a value is not expanded again.
 */
#include "platform/registry/EnvironmentExpansion.h"

#include <cstdlib>

#include "platform/SystemError.h"

namespace platform {

namespace {

// getenv would misread a name that holds '=' or a zero byte.
bool IsVariableName(const std::string& name) {
    // The explicit length 2 keeps the zero byte in the set; without it the literal would end at
    // '='.
    return !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string::npos;
}

void Append(std::string& out, std::string_view text) {
    if (out.size() + text.size() > kMaxExpandedBytes) {
        throw SystemError(kErrorInsufficientBuffer);
    }
    out.append(text);
}

}  // namespace

std::string ExpandEnvironmentStrings(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const size_t open = text.find('%');
        const size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string name(text.substr(open + 1, close - open - 1));
        const char* value = IsVariableName(name) ? std::getenv(name.c_str()) : nullptr;
        if (value != nullptr) {
            Append(out, text.substr(0, open));
            Append(out, value);
            text.remove_prefix(close + 1);
        } else {
            // The closing sign may open the next name.
            Append(out, text.substr(0, close));
            // With x unset, "%x%HOME%" first yields "%x" and leaves "%HOME%", which is then
            // expanded.
            text.remove_prefix(close);
        }
    }
    Append(out, text);
    return out;
}

}  // namespace platform
