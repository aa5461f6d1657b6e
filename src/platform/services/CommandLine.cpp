#include "platform/services/CommandLine.h"

#include "platform/SystemError.h"

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    const auto end_word = [&] {
        if (words.size() == kMaxCommandLineWords) {
            throw SystemError(kErrorInvalidParameter);
        }
        words.push_back(std::move(word));
        word.clear();
        in_word = false;
    };
    for (size_t i = 0; i < command_line.size(); ++i) {
        const char c = command_line[i];
        if (c == '"') {
            if (quoted && i + 1 < command_line.size() && command_line[i + 1] == '"') {
                word.push_back('"');
                ++i;
            } else {
                quoted = !quoted;
            }
            in_word = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_word) {
                end_word();
            }
        } else {
            word.push_back(c);
            in_word = true;
        }
    }
    if (in_word) {
        end_word();
    }
    return words;
}

}  // namespace platform
