#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/TextString.h"
#include "programs/network/FrelkCgi/FrelkCgiExtension.h"

// One web request to the extension, whichever server interface (CGI or FastCGI) brought it:
// its parameter text "Command&token[&data]", the query string or a POST body, becomes the
// whole HTTP response that the program writes back.
class CgiExchange {
public:
    // The longest parameter text served; a longer request is refused before it is read.
    static constexpr size_t kMaxParameterLength = 1 << 20;

    // Splits the text at each "&" into the command and its parameters, each with its
    // percent escapes decoded and "+" read as a blank.
    static void SplitParameters(std::string_view text, TextString& command,
                                std::vector<TextString>& parameters);
    // Headers and body: the reply lines as plain text, 400 for an unknown command, 500 when
    // the request cannot be carried out (no thread, no memory).
    static void Respond(FrelkCgiExtension& extension, std::string_view parameterText,
                        TextString& response);
    // 413 for a parameter text longer than kMaxParameterLength.
    static void RefuseTooLarge(TextString& response);
};
