#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/TextString.h"
#include "platform/sockets/StreamSocket.h"

// One reply of a server that answers each command line with a three-digit code (SMTP, FTP).
// A reply of several lines begins "ddd-" and ends with a line "ddd " of the same code.
struct ServerReply {
    int32_t code = 0;
    std::string firstLine;
    std::string lastLine;
};

// The client side of a line-by-line command conversation: a command goes out as one line
// ended by CR LF, and the caller waits for the server's complete reply before the next one.
// Everything the server sends is bounded: the length of a line, the lines of one reply and the
// time one reply may take.
class CommandConnection {
public:
    static constexpr size_t kMaxLineLength = 4096;
    static constexpr int32_t kMaxReplyLines = 1000;
    static constexpr int kDefaultTimeoutMs = 60000;

    enum class Failure { None, Network, Closed, TimedOut, BadReply, LineBreak };

    void SetTimeout(int milliseconds) { timeoutMs = milliseconds; }
    // What every wait also ends on, as a network failure (null: nothing); it must outlive them.
    void SetStop(platform::WaitObject* stop) { socket.SetStop(stop); }
    // False with the error text of the socket layer ("The network could not make the
    // connection", "Invalid host address", ...).
    bool Connect(const char* host, int port, TextString& error);
    // A command holding CR or LF is not sent (Failure::LineBreak): a text from a script must
    // never become a second command.
    Failure SendCommand(std::string_view command);
    Failure SendBytes(std::string_view bytes);
    Failure ReadReply(ServerReply& reply);
    // Waits for the reply at most the milliseconds given (0: takes only what has come).
    Failure ReadReply(ServerReply& reply, int waitMs);
    void Close();
    // The connection's socket: for its local address, or to take over a connected descriptor.
    platform::StreamSocket& Socket() { return socket; }

private:
    Failure ReadLine(std::string& line, int64_t deadlineMs);
    Failure Fill(int64_t deadlineMs);

    platform::StreamSocket socket;
    std::string input;
    size_t offset = 0;
    int timeoutMs = kDefaultTimeoutMs;
};
