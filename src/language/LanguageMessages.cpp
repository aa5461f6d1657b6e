#include "language/LanguageMessages.h"

namespace language_messages {

TextString Fill(const char* message, std::string_view value) {
    static constexpr std::string_view kMarker = "*1*";
    const std::string_view text(message);
    TextString filled;
    std::size_t start = 0;
    for (std::size_t marker = text.find(kMarker); marker != std::string_view::npos;
         marker = text.find(kMarker, start)) {
        filled.AppendBytes(text.data() + start, static_cast<int32_t>(marker - start));
        filled.AppendBytes(value.data(), static_cast<int32_t>(value.size()));
        start = marker + kMarker.size();
    }
    filled.AppendBytes(text.data() + start, static_cast<int32_t>(text.size() - start));
    return filled;
}

}  // namespace language_messages
