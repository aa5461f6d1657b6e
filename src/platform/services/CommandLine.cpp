/*
 * Splits a command line in one pass over its characters, keeping the current word, whether a word
 * has begun and whether a quoted part is open.
 */
#include "platform/services/CommandLine.h"

#include "platform/SystemError.h"

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    const auto endWord = [&] {
        if (words.size() == kMaxCommandLineWords) {
            throw SystemError(kErrorInvalidParameter);
        }
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
    };
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == '"') {
            // The text "a""b" gives the word a"b, while "" alone opens and closes a quoted part
            // and leaves an empty word.
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                word.push_back('"');
                ++i;
            } else {
                quoted = !quoted;
            }
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                endWord();
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord) {
        endWord();
    }
    return words;
}

}  // namespace platform
