// The web extension as a program behind a web server: started for one request as a CGI
// program, or serving request after request as a FastCGI program when the server hands it a
// listening socket.

#include <fcgiapp.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

#include "foundation/DecimalNumber.h"
#include "foundation/TextString.h"
#include "programs/network/FrelkCgi/CgiExchange.h"
#include "programs/network/FrelkCgi/ExternalCgiLink.h"
#include "programs/network/FrelkCgi/FrelkCgiExtension.h"
#include "programs/network/FrelkCgi/MachineCgiRegistry.h"

namespace {

// A string_view must not be built from a null pointer, which is what an unset variable gives.
std::string_view OrEmpty(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// A POST request's parameters are its body, any other request's its query string. False when
// the parameter text would be longer than the extension serves.
template <typename ReadBody>
bool ReadParameterText(const char* method, const char* queryString, const char* contentLength,
                       ReadBody&& readBody, TextString& text) {
    if (OrEmpty(method) != "POST") {
        text = queryString;
        return static_cast<size_t>(text.GetLength()) <= CgiExchange::kMaxParameterLength;
    }
    // A POST without a content length counts as an empty body.
    const int32_t length = contentLength != nullptr ? DecimalNumber(contentLength) : 0;
    // Tested before the buffer grows, so a body above 1048576 bytes is refused without being read.
    if (length < 0 || static_cast<size_t>(length) > CgiExchange::kMaxParameterLength) {
        return false;
    }
    text.SetLength(length, false);
    // The body may end early. With 100 bytes announced and 60 read, the text is cut to the 60 that
    // arrived.
    text.SetLength(readBody(text.GetBuffer(), length), true);
    return true;
}

void AnswerRequest(FrelkCgiExtension& extension, bool readable, const TextString& text,
                   TextString& response) {
    if (readable) {
        CgiExchange::Respond(extension, text.GetView(), response);
    } else {
        CgiExchange::RefuseTooLarge(response);
    }
}

int ServeCgi(FrelkCgiExtension& extension) {
    TextString text;
    const bool readable = ReadParameterText(
        std::getenv("REQUEST_METHOD"), std::getenv("QUERY_STRING"), std::getenv("CONTENT_LENGTH"),
        [](char* buffer, int length) {
            return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), stdin));
        },
        text);
    TextString response;
    AnswerRequest(extension, readable, text, response);
    std::fwrite(response.GetText(), 1, static_cast<size_t>(response.GetLength()), stdout);
    // Output is buffered, so a failed write may show only at the flush; the exit code reports it.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int ServeFastCgi(FrelkCgiExtension& extension) {
    if (FCGX_Init() != 0) {
        std::fputs("FrelkCgi: cannot start the FastCGI interface\n", stderr);
        return 1;
    }
    FCGX_Request request;
    // Descriptor 0 is where a FastCGI server hands over the listening socket.
    FCGX_InitRequest(&request, 0, 0);
    // Both texts live across requests and are written anew in each round, so nothing of one
    // request shows in the next.
    TextString text;
    TextString response;
    while (FCGX_Accept_r(&request) >= 0) {
        // The parameters belong to the request now accepted and must not be kept beyond
        // FCGX_Finish_r.
        const auto parameter = [&](const char* name) { return FCGX_GetParam(name, request.envp); };
        const bool readable = ReadParameterText(
            parameter("REQUEST_METHOD"), parameter("QUERY_STRING"), parameter("CONTENT_LENGTH"),
            [&](char* buffer, int length) { return FCGX_GetStr(buffer, length, request.in); },
            text);
        AnswerRequest(extension, readable, text, response);
        FCGX_PutStr(response.GetText(), response.GetLength(), request.out);
        // Ends this response and sends what is still buffered before the next request is accepted.
        FCGX_Finish_r(&request);
    }
    return 0;
}

}  // namespace

int main() {
    // Declared before the extension, which is given it by reference, and so destroyed after it.
    MachineCgiRegistry registry;
    FrelkCgiExtension extension([] { return std::make_unique<ExternalCgiLink>(); }, registry,
                                [] { return static_cast<int64_t>(std::time(nullptr)); });
    // True when the web server started the program for a single request, with no listening socket.
    return FCGX_IsCGI() ? ServeCgi(extension) : ServeFastCgi(extension);
}
