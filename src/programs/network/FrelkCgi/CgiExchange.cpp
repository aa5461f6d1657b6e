/*
 * Turns the parameter text of one web request into a complete response. Respond splits and decodes
 * the text, lets the extension append its reply after a plain text header, and replaces the whole
 * response by an error when the command is unknown or an exception is thrown.
 */
#include "programs/network/FrelkCgi/CgiExchange.h"

#include <algorithm>
#include <exception>

#include "foundation/HexDigits.h"

namespace {

constexpr const char* kPlainTextHeader = "Content-Type: text/plain\r\n\r\n";

// The byte of the escape "%XY" at the position, or -1 when there is none.
int EscapedByteAt(std::string_view text, size_t position) {
    // An escape cut short at the end of the text, such as "%4", is no escape and stays as it is
    // written.
    if (text[position] != '%' || position + 2 >= text.size()) {
        return -1;
    }
    const int high = ParseHexDigit(text[position + 1]);
    const int low = ParseHexDigit(text[position + 2]);
    // "%2B" gives 2 * 16 + 11 = 43, the plus sign, which DecodeParameter then appends without
    // turning it into a blank.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

void DecodeParameter(std::string_view text, TextString& out) {
    out.Clear();
    for (size_t position = 0; position < text.size(); ++position) {
        if (const int escaped = EscapedByteAt(text, position); escaped >= 0) {
            out.AppendChar(static_cast<char>(escaped));
            position += 2;
        } else {
            out.AppendChar(text[position] == '+' ? ' ' : text[position]);
        }
    }
}

void WriteError(const char* status, const char* text, TextString& response) {
    // Assigns rather than appends, so a header or partial reply already in the response is
    // dropped.
    response = "Status: ";
    response.Append(status);
    response.Append("\r\n");
    response.Append(kPlainTextHeader);
    response.Append(text);
    response.AppendChar('\n');
}

}  // namespace

void CgiExchange::SplitParameters(std::string_view text, TextString& command,
                                  std::vector<TextString>& parameters) {
    parameters.clear();
    size_t start = 0;
    for (bool first = true;; first = false) {
        // Splitting goes before decoding, so an escaped "%26" stays inside its parameter:
        // "Get&a&x%26y" gives the command Get with "a" and "x&y". An empty text gives an empty
        // command and no parameters, while a trailing "&" adds one empty parameter.
        const size_t end = std::min(text.find('&', start), text.size());
        DecodeParameter(text.substr(start, end - start),
                        first ? command : parameters.emplace_back());
        if (end == text.size()) {
            return;
        }
        start = end + 1;
    }
}

void CgiExchange::Respond(FrelkCgiExtension& extension, std::string_view parameterText,
                          TextString& response) {
    TextString command;
    std::vector<TextString> parameters;
    SplitParameters(parameterText, command, parameters);
    // Set before Handle, which appends its reply lines behind it.
    response = kPlainTextHeader;
    try {
        if (!extension.Handle(command.GetView(), parameters, response)) {
            WriteError("400 Bad Request", "Unknown command", response);
        }
    } catch (const std::exception& failure) {
        // No thread or no memory for the link: this request fails, the server goes on.
        WriteError("500 Internal Server Error", failure.what(), response);
    }
}

void CgiExchange::RefuseTooLarge(TextString& response) {
    WriteError("413 Payload Too Large", "Request too large", response);
}
