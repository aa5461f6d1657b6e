/*
 * Splits a command line in one pass, with quoted telling whether blanks separate and inWord
 * whether a word has begun.
 */
#include "platform/process/CommandLineWords.h"

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Set by the quote itself, so that "" yields an empty word.
            inWord = true;
            // Inside quotes, "a""b" gives a"b: the second quote of the pair is skipped.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it; an unclosed quote ends here too.
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace platform
