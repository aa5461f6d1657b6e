/*
 * Scans a text once from left to right, copying plain parts and replacing each bracketed reference
 * by the registry value it names. A failed read is caught per reference, so the rest of the text
 * is still expanded.
 */
#include "programs/windowed/frelkapp/RegistryReferences.h"

#include <cstdint>

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryAccessException.h"
#include "foundation/RegistryValue.h"
#include "foundation/TextString.h"

namespace {

std::string Trimmed(std::string_view text) {
    TextString trimmed;
    // The length is passed along because a string_view need not end in a null character.
    trimmed.AssignBytes(text.data(), static_cast<int>(text.size()));
    trimmed.Trim();
    return std::string(trimmed.GetView());
}

// The value's text as a reference inserts it; throws RegistryAccessException when it cannot be
// read.
std::string ReadReference(const std::string& keyPath, const std::string& valueName) {
    RegistryValue value;
    RegistryAccess::QueryValue(keyPath.c_str(), valueName.c_str(), value);
    TextString text;
    switch (value.type) {
        case RegistryValue::kString:
            value.GetText(text);
            return text.GetText();
        case RegistryValue::kExpandString:
            value.GetText(text);
            RegistryAccess::ExpandEnvironmentText(text);
            return text.GetText();
        case RegistryValue::kDword:
            return std::to_string(value.GetNumber());
        // Other types yield an empty text without an error report, unlike a value that cannot be
        // read.
        default:
            return std::string();
    }
}

// The text of one reference, the brackets left out.
std::string ExpandReference(std::string_view reference, const RegistryErrorReport& report) {
    const std::string inner = Trimmed(reference);
    // The last colon separates key and value name, so an earlier one stays part of the key path.
    // For "K\S: v" the key is "K\S" and the trimmed name "v".
    const size_t colon = inner.rfind(':');
    const std::string keyPath = colon == std::string::npos ? inner : inner.substr(0, colon);
    const std::string valueName =
        colon == std::string::npos ? std::string() : Trimmed(inner.substr(colon + 1));
    try {
        return ReadReference(keyPath, valueName);
    } catch (const RegistryAccessException& error) {
        if (report) {
            std::string message = "Error reading registry key [" + keyPath;
            if (!valueName.empty()) {
                message += ":" + valueName;
            }
            report(message + "] - " + error.GetExceptionText());
        }
        return std::string();
    }
}

}  // namespace

std::string ExpandRegistryReferences(std::string_view text, const RegistryErrorReport& report) {
    std::string expanded;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('[', position);
        // A missing '[' also makes close npos, so the single test below covers both missing
        // brackets.
        const size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
        if (close == std::string_view::npos) {
            expanded.append(text.substr(position));
            break;
        }
        // For "A[K:v]B" open is 1 and close is 5: "A" is copied, "K:v" is looked up, and the scan
        // resumes at 6 with "B". Resuming behind the bracket keeps inserted text from being
        // expanded again.
        expanded.append(text.substr(position, open - position));
        expanded += ExpandReference(text.substr(open + 1, close - open - 1), report);
        position = close + 1;
    }
    return expanded;
}
