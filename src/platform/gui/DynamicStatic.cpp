/*
 * Works out how high a text gets at a given width by walking through it word by word and counting
 * the lines.
 */
#include "platform/gui/DynamicStatic.h"

#include <string_view>

#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kWrapMargin = 30;

}  // namespace

int32_t DynamicStatic::HeightForWidth(const TextMetrics& metrics, int32_t width) const {
    return CountLines(metrics, width) * metrics.TextHeight();
}

int32_t DynamicStatic::CountLines(const TextMetrics& metrics, int32_t width) const {
    const std::string_view all(text);
    int32_t lines = 1;
    size_t lineStart = 0;
    size_t position = 0;
    while (position < all.size()) {
        if (all[position] == '\n') {
            ++lines;
            lineStart = ++position;
            continue;
        }
        size_t wordEnd = all.find_first_of(" \n", position);
        if (wordEnd == std::string_view::npos) {
            wordEnd = all.size();
        }
        const bool overflows =
            metrics.TextWidth(all.substr(lineStart, wordEnd - lineStart)) > width - kWrapMargin;
        position = wordEnd;
        // An overflowing word breaks the line only at a space after it. At a line feed the branch
        // above counts the line, and at the end of the text no new line follows.
        if (overflows && position < all.size() && all[position] == ' ') {
            ++lines;
            lineStart = ++position;
        } else if (position < all.size() && all[position] == ' ') {
            ++position;
        }
    }
    return lines;
}

}  // namespace platform
