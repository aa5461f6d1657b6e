#pragma once

#include <string>
#include <utility>
#include <vector>

// The text with every placeholder of the list ("{fifo}") replaced by its value.
inline std::string ExpandPlaceholders(
    std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [placeholder, value] : values) {
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}
