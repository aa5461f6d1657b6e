/*
 * Holds a line-by-line command conversation over a stream socket. Commands leave through
 * SendBytes, and replies come back through ReadReply, which takes one line after another from
 * ReadLine; ReadLine calls Fill whenever the buffered input holds no complete line. Both share
 * input and offset: bytes before offset have been handed out, bytes from it on still wait and may
 * already belong to a later reply. Connect empties this buffer, so nothing left from an earlier
 * conversation is read as a reply in the new one.
 */
#include "network/CommandConnection.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "network/GetIpErrorMessage.h"
#include "platform/sockets/SocketError.h"
#include "platform/text/DecimalReading.h"

namespace {

constexpr size_t kReadSize = 4096;
constexpr size_t kCodeLength = 3;

// The steady clock keeps a change of the system time from moving a deadline.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The three digits that start a reply line, followed by nothing, a blank or a '-'.
bool ReadCode(const std::string& line, int32_t& code) {
    // The length is tested first because the later tests read the first characters. "250", "250
    // OK" and "250-more" pass; "25" and "2500" do not.
    if (line.size() < kCodeLength ||
        !std::all_of(line.begin(), line.begin() + kCodeLength,
                     [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > kCodeLength && line[kCodeLength] != ' ' && line[kCodeLength] != '-')) {
        return false;
    }
    int64_t number = 0;
    platform::ReadIntegerText(std::string_view(line).substr(0, kCodeLength), 0, 999, number);
    code = static_cast<int32_t>(number);
    return true;
}

// "ddd " or "ddd" alone with the code of the reply's first line.
bool EndsReply(const std::string& line, const std::string& first) {
    // A line shorter than the code compares unequal. After "250-a", the lines "250" and "250 b"
    // end the reply, while "250-c" and "251 d" do not.
    return line.compare(0, kCodeLength, first, 0, kCodeLength) == 0 &&
           (line.size() == kCodeLength || line[kCodeLength] == ' ');
}

}  // namespace

bool CommandConnection::Connect(const char* host, int port, TextString& error) {
    input.clear();
    offset = 0;
    const int32_t code = socket.Connect(host, static_cast<unsigned>(port), timeoutMs);
    if (code == platform::WSAEINVAL) {
        GetIpErrorMessage(error, code);
        return false;
    }
    if (code != 0) {
        error = "The network could not make the connection";
        return false;
    }
    return true;
}

CommandConnection::Failure CommandConnection::SendCommand(std::string_view command) {
    // Tested before anything is sent, so a refused command leaves the conversation as it was.
    if (command.find_first_of("\r\n") != std::string_view::npos) {
        return Failure::LineBreak;
    }
    std::string line(command);
    line += "\r\n";
    return SendBytes(line);
}

CommandConnection::Failure CommandConnection::SendBytes(std::string_view bytes) {
    const int32_t code = socket.SendAll(bytes.data(), bytes.size(), timeoutMs);
    if (code == platform::WSAETIMEDOUT) {
        return Failure::TimedOut;
    }
    return code == 0 ? Failure::None : Failure::Network;
}

CommandConnection::Failure CommandConnection::ReadReply(ServerReply& reply) {
    return ReadReply(reply, timeoutMs);
}

CommandConnection::Failure CommandConnection::ReadReply(ServerReply& reply, int waitMs) {
    // One deadline covers the whole reply, so a server that sends line by line cannot stretch the
    // wait: of 60000 ms, a first line after 59000 leaves 1000 for all the rest.
    const int64_t deadline = NowMs() + waitMs;
    std::string line;
    if (const Failure failure = ReadLine(line, deadline); failure != Failure::None) {
        return failure;
    }
    if (!ReadCode(line, reply.code)) {
        return Failure::BadReply;
    }
    // From here on a failure leaves code and firstLine set, with lastLine still as the caller
    // passed it. In a reply of one line the loop does not run and both lines are the same.
    reply.firstLine = line;
    for (int32_t count = 1; !EndsReply(line, reply.firstLine); ++count) {
        // The count is the number of lines read so far, so a reply may have 1000 lines if the last
        // of them ends it.
        if (count == kMaxReplyLines) {
            return Failure::BadReply;
        }
        if (const Failure failure = ReadLine(line, deadline); failure != Failure::None) {
            return failure;
        }
    }
    reply.lastLine = line;
    return Failure::None;
}

// The input stays until the next connect starts afresh.
void CommandConnection::Close() {
    socket.Close();
}

// A line ends with LF; a CR before it is dropped.
CommandConnection::Failure CommandConnection::ReadLine(std::string& line, int64_t deadlineMs) {
    // Counts the bytes after offset already searched for LF. It is a count and not a position
    // because Fill moves the waiting bytes to the front.
    size_t scanned = 0;
    for (;;) {
        const size_t end = input.find('\n', offset + scanned);
        if (end != std::string::npos) {
            // For "250 OK\r\n" at offset 0, end is 7 and the length 6. The test against offset
            // keeps an empty line from looking at the byte before it.
            const size_t length =
                end > offset && input[end - 1] == '\r' ? end - 1 - offset : end - offset;
            if (length > kMaxLineLength) {
                return Failure::BadReply;
            }
            line.assign(input, offset, length);
            offset = end + 1;
            return Failure::None;
        }
        // A line at the limit may have come up to its CR, with the LF still to come.
        if (input.size() - offset > kMaxLineLength + 1) {
            return Failure::BadReply;
        }
        scanned = input.size() - offset;
        if (const Failure failure = Fill(deadlineMs); failure != Failure::None) {
            return failure;
        }
    }
}

CommandConnection::Failure CommandConnection::Fill(int64_t deadlineMs) {
    input.erase(0, offset);
    offset = 0;
    // Past the deadline, bytes that have come already are still taken.
    const int64_t left = std::max<int64_t>(deadlineMs - NowMs(), 0);
    const size_t kept = input.size();
    input.resize(kept + kReadSize);
    size_t received = 0;
    const int32_t code =
        socket.Receive(input.data() + kept, kReadSize, received, static_cast<int>(left));
    // Cut back to what arrived before the code is looked at, so that no filler bytes stay in the
    // input after a failure.
    input.resize(kept + received);
    if (code == platform::WSAETIMEDOUT) {
        return Failure::TimedOut;
    }
    if (code != 0) {
        return Failure::Network;
    }
    // A receive that succeeds with no bytes means that the server has closed its side.
    return received == 0 ? Failure::Closed : Failure::None;
}
