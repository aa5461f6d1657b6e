// Feeds arbitrary bytes to what an FTP client reads from a server: the command connection's
// reply reader (over a socket pair that holds the bytes), and every line to the directory
// listing parser and the readers of passive-mode and directory replies.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network/CommandConnection.h"
#include "network/ftp/FtpListParser.h"
#include "network/ftp/FtpReplyText.h"

namespace {

constexpr int kReadTimeoutMs = 1000;
constexpr int64_t kSomeNow = 1700000000;

void ReadReplies(const uint8_t* data, size_t size) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return;
    }
    const bool written = write(pair[1], data, size) == static_cast<ssize_t>(size);
    close(pair[1]);
    if (!written) {
        close(pair[0]);
        return;
    }
    CommandConnection connection;
    connection.SetTimeout(kReadTimeoutMs);
    connection.Socket().Adopt(pair[0]);
    ServerReply reply;
    while (connection.ReadReply(reply) == CommandConnection::Failure::None) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadReplies(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        FtpDirEntry entry;
        FtpListParser::Parse(line, kSomeNow, entry);
        unsigned port = 0;
        FtpReplyText::ReadPassivePort(line, port);
        TextString directory;
        FtpReplyText::ReadQuotedDirectory(line, directory);
        start = end + 1;
    }
    return 0;
}
