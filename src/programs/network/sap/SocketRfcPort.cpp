/*
 * Carries the RFC calls over a socket to the gateway, as length-prefixed frames made of text
 * items. RfcAccept finds the address in the destination file, connects and registers; RfcDispatch
 * reads one message, decodes it into a Call and runs the installed handler, which reaches that
 * Call through currentCall in RfcGetData and RfcSendData. RunCall then looks at what the handler
 * left in the Call and sends an abort if nothing was answered. Closing all connections just raises
 * closeGeneration, which the read and send loops compare with the connection's own number between
 * short waits.
 */
#include "programs/network/sap/SocketRfcPort.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "network/GetIpErrorMessage.h"
#include "platform/sockets/SocketError.h"
#include "platform/text/DecimalReading.h"
#include "programs/network/sap/RfcTable.h"

namespace {

// The first item of a frame tells its kind; IMPORT, EXPORT and TABLE instead open groups of items
// inside a CALL or REPLY.
constexpr const char* kRegister = "REGISTER";
constexpr const char* kAccepted = "OK";
constexpr const char* kRefused = "ERROR";
constexpr const char* kCall = "CALL";
constexpr const char* kCloseRequest = "CLOSE";
constexpr const char* kReply = "REPLY";
constexpr const char* kAbort = "ABORT";
constexpr const char* kImport = "IMPORT";
constexpr const char* kExport = "EXPORT";
constexpr const char* kTable = "TABLE";
constexpr std::string_view kDestinationPrefix = "-D";
constexpr size_t kReadPiece = 64 * 1024;
// The longest line of the destination file, a file of names and addresses.
constexpr int kMaxDestinationLineLength = 64 * 1024;
constexpr unsigned kLargestPort = 65535;

std::string SocketErrorText(int32_t code) {
    TextString text;
    GetIpErrorMessage(text, code);
    return text.GetText();
}

int64_t NowMs() {
    // The steady clock keeps the deadlines right when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ParseCount(const std::string& text, size_t& count) {
    return platform::ReadIntegerDigits(text, count);
}

std::string ParameterValue(const RfcParameter& parameter) {
    if (parameter.type == RfcType::Integer) {
        int32_t value = 0;
        std::memcpy(&value, parameter.address, sizeof value);
        return std::to_string(value);
    }
    // Sent at full field length, trailing blanks included; the bytes are not taken as a
    // null-terminated string.
    return std::string(static_cast<const char*>(parameter.address),
                       static_cast<size_t>(parameter.length));
}

}  // namespace

SocketRfcPort::SocketRfcPort(std::string destinationFile, int messageTimeoutSeconds)
    : destinationFile(std::move(destinationFile)), messageTimeoutSeconds(messageTimeoutSeconds) {}

SocketRfcPort::~SocketRfcPort() = default;

RfcHandle SocketRfcPort::RfcAccept(std::span<const std::string> arguments) {
    std::string destination;
    for (const std::string& argument : arguments) {
        if (argument.starts_with(kDestinationPrefix)) {
            // "-DFRELK" gives "FRELK"; of several such arguments the last one counts.
            destination = argument.substr(kDestinationPrefix.size());
        }
    }
    std::string host;
    unsigned gatewayPort = 0;
    if (!FindGateway(destination, host, gatewayPort)) {
        return 0;
    }
    auto connection = std::make_unique<Connection>();
    // Taken before connecting, so that a close of all connections during the connect or the
    // registration already makes this one stale.
    connection->generation = closeGeneration;
    if (const int32_t error =
            connection->socket.Connect(host.c_str(), gatewayPort, kConnectTimeoutMs)) {
        SetError(SocketErrorText(error));
        return 0;
    }
    RfcFrame registration;
    registration.Add(kRegister).Add(arguments.empty() ? "" : arguments[0]).Add(destination);
    RfcFrame answer;
    // The answer has a time limit here, unlike the wait for calls. Bytes that arrive behind it
    // stay in the connection's input for the first RfcDispatch.
    if (!Send(*connection, registration) ||
        ReadMessage(*connection, answer, false) != ReadResult::Message) {
        return 0;
    }
    const std::vector<std::string>& items = answer.Items();
    if (items.empty() || items[0] != kAccepted) {
        // A refusal carries its reason as the second item, which becomes the last error.
        SetError(items.size() > 1 && items[0] == kRefused ? items[1] : "Registration not accepted");
        return 0;
    }
    const RfcHandle handle = ++lastHandle;
    connections.emplace(handle, std::move(connection));
    return handle;
}

int32_t SocketRfcPort::RfcInstallStructure(std::string_view, std::span<const RfcFieldInfo>,
                                           RfcTypeHandle& type) {
    // The field list is not needed: table rows travel as plain bytes of the row length, so a new
    // handle is all the caller gets.
    type = ++lastType;
    return kRfcOk;
}

int32_t SocketRfcPort::RfcInstallFunction(std::string_view name, FunctionHandler handler,
                                          std::string_view) {
    // Installing the same name again replaces the handler, as happens when the gateway program
    // installs its function on each connection.
    functions.insert_or_assign(std::string(name), std::move(handler));
    return kRfcOk;
}

int32_t SocketRfcPort::RfcDispatch(RfcHandle handle) {
    Connection* connection = Open(handle);
    if (connection == nullptr) {
        return kRfcClosed;
    }
    RfcFrame message;
    switch (ReadMessage(*connection, message, true)) {
        case ReadResult::Closed:
            return kRfcClosed;
        case ReadResult::Failed:
            // ReadMessage has already set the error text, so the handler is called directly and
            // not through Fail, which would set a new one.
            if (errorHandler) {
                errorHandler("RfcDispatch");
            }
            return kRfcFailure;
        case ReadResult::Message:
            break;
    }
    const std::vector<std::string>& items = message.Items();
    if (!items.empty() && items[0] == kCloseRequest) {
        return kRfcClosed;
    }
    Call call;
    // A call that cannot be decoded ends in failure and not in a refusal.
    if (items.empty() || items[0] != kCall || !ReadCall(message, call)) {
        return Fail("RfcDispatch", "Malformed message from the gateway");
    }
    return RunCall(handle, *connection, call);
}

int32_t SocketRfcPort::RunCall(RfcHandle handle, Connection& connection, Call& call) {
    const auto function = functions.find(call.function);
    if (function == functions.end()) {
        RfcFrame refusal;
        refusal.Add(kAbort).Add("Function " + call.function + " not installed");
        // An unknown function costs the caller its call but not the link, unless the refusal
        // cannot be sent.
        return Send(connection, refusal) ? kRfcNothingToDo : kRfcClosed;
    }
    // Points to the Call on RfcDispatch's stack and is valid just while the handler runs; at other
    // times RfcGetData and RfcSendData fail with "No call in progress".
    currentCall = &call;
    const int32_t result = function->second(handle);
    currentCall = nullptr;
    // The handler may have closed the connection, which can destroy the object behind the
    // reference, so this test precedes any further use of it. The next RfcDispatch then reports
    // kRfcClosed.
    if (Open(handle) == nullptr) {
        return kRfcOk;
    }
    // An answer cut short leaves the gateway in the middle of a message: the link ends.
    if (call.answerFailed) {
        return Fail("RfcDispatch", lastError.message);
    }
    if (call.answered) {
        return kRfcOk;
    }
    RfcFrame failure;
    // The handler returned without answering; the abort keeps the caller from waiting for a reply
    // that will not come.
    failure.Add(kAbort).Add(result != kRfcOk ? lastError.message : "No answer");
    return Send(connection, failure) ? kRfcOk : kRfcClosed;
}

int32_t SocketRfcPort::RfcGetData(RfcHandle handle, std::span<const RfcParameter> imports,
                                  std::span<const RfcTableParameter> tables) {
    if (currentCall == nullptr || Open(handle) == nullptr) {
        return Fail("RfcGetData", "No call in progress");
    }
    for (const RfcParameter& parameter : imports) {
        const auto found = currentCall->imports.find(parameter.name);
        // An import the caller left out is taken as empty, which gives 0 for an integer and blanks
        // for a character field.
        const std::string value = found != currentCall->imports.end() ? found->second : "";
        if (parameter.type == RfcType::Integer) {
            int32_t number = 0;
            if (!value.empty() && !platform::ReadIntegerDigits(value, number)) {
                return Fail("RfcGetData", "Value of " + std::string(parameter.name) +
                                              " is not a number: " + value);
            }
            std::memcpy(parameter.address, &number, sizeof number);
            continue;
        }
        char* field = static_cast<char*>(parameter.address);
        const size_t length = static_cast<size_t>(parameter.length);
        const size_t copied = std::min(value.size(), length);
        std::memcpy(field, value.data(), copied);
        std::memset(field + copied, ' ', length - copied);
    }
    for (const RfcTableParameter& parameter : tables) {
        // Emptied before the lookup, so a table missing from the call comes out with no rows and
        // not with earlier ones.
        parameter.table->ItFree();
        const auto found = currentCall->tables.find(parameter.name);
        if (found == currentCall->tables.end()) {
            continue;
        }
        for (size_t row = 0; row < found->second.size(); ++row) {
            const std::string& bytes = found->second[row];
            // A longer row would be copied past the end of the appended one. The rows already
            // taken are dropped too, so a failed call leaves no partial table.
            if (bytes.size() > static_cast<size_t>(parameter.rowLength)) {
                parameter.table->ItFree();
                return Fail("RfcGetData", "Row " + std::to_string(row + 1) + " of " +
                                              std::string(parameter.name) + " is longer than " +
                                              std::to_string(parameter.rowLength) + " bytes");
            }
            // A shorter row fills the front of the new one; the rest stays as ItAppLine made it.
            std::memcpy(parameter.table->ItAppLine(), bytes.data(), bytes.size());
        }
    }
    return kRfcOk;
}

int32_t SocketRfcPort::RfcSendData(RfcHandle handle, std::span<const RfcParameter> exports,
                                   std::span<const RfcTableParameter> tables) {
    Connection* connection = Open(handle);
    if (currentCall == nullptr || connection == nullptr) {
        return Fail("RfcSendData", "No call in progress");
    }
    RfcFrame reply;
    reply.Add(kReply);
    for (const RfcParameter& parameter : exports) {
        reply.Add(kExport).Add(parameter.name).Add(ParameterValue(parameter));
    }
    for (const RfcTableParameter& parameter : tables) {
        const int32_t rows = parameter.table->ItFill();
        // The count goes ahead of the rows so that the receiver knows where the table ends:
        // "TABLE", "INFO", "2", then two items of the full row length.
        reply.Add(kTable).Add(parameter.name).Add(std::to_string(rows));
        for (int32_t row = 1; row <= rows; ++row) {
            reply.Add(std::string_view(parameter.table->ItGetLine(row),
                                       static_cast<size_t>(parameter.rowLength)));
        }
    }
    if (!Send(*connection, reply)) {
        // Part of the reply may already be out, so an abort could not follow it; the mark makes
        // RunCall end the link.
        currentCall->answerFailed = true;
        return kRfcFailure;
    }
    currentCall->answered = true;
    return kRfcOk;
}

void SocketRfcPort::RfcAbort(RfcHandle handle, const char* text) {
    if (Connection* connection = Open(handle)) {
        RfcFrame abort;
        abort.Add(kAbort).Add(text);
        // The result does not matter, as the connection is closed next in either case.
        Send(*connection, abort);
    }
    RfcClose(handle);
}

void SocketRfcPort::RfcClose(RfcHandle handle) {
    if (handle == kRfcAllConnections) {
        // The map is left alone: a close of all connections can come from another thread, or from
        // the error handler in the middle of a dispatch, while a Connection is in use. Stale
        // entries are refused by Open and removed when their own handle is closed.
        ++closeGeneration;
        return;
    }
    connections.erase(handle);
}

// The file is opened and read as the program's other named files are: a FIFO's writer, and a
// device's next line, are waited for only until the thread's stop, and no line is longer than
// the bound, whatever the file gives.
bool SocketRfcPort::FindGateway(const std::string& destination, std::string& host, unsigned& port) {
    try {
        ExternalFile file(destinationFile.c_str());
        file.OpenInput(false);
        file.SetKeepFormFeeds(true);
        file.SetMaxLineLength(kMaxDestinationLineLength);
        TextString line;
        while (file.ReadLine(line)) {
            const std::string text = line.GetText();
            // Text from "#" on is a comment; without one, find gives npos and substr keeps the
            // whole line. "FRELK gw 3300 # main" leaves the words FRELK, gw and 3300.
            std::istringstream words(text.substr(0, text.find('#')));
            std::string name;
            std::string portText;
            // Lines with fewer than three words are passed over like those of other destinations.
            // The host is overwritten on the way, so it has a meaning only when the result is
            // true.
            if (!(words >> name >> host >> portText) || name != destination) {
                continue;
            }
            if (platform::ReadIntegerDigits(portText, port) && port >= 1 && port <= kLargestPort) {
                return true;
            }
            // The first line with the name decides: a bad port there is an error, even if a later
            // line has a good one.
            SetError("Destination " + destination + " in " + destinationFile +
                     " names no port from 1 to 65535: " + portText);
            return false;
        }
    } catch (const ExternalFileException& error) {
        SetError("Cannot read " + destinationFile + ": " + error.GetErrorText());
        return false;
    }
    SetError("Destination " + destination + " not found in " + destinationFile);
    return false;
}

SocketRfcPort::Connection* SocketRfcPort::Open(RfcHandle handle) {
    const auto found = connections.find(handle);
    // A connection from before the last close of all connections counts as absent, though its
    // entry may still exist.
    if (found == connections.end() || found->second->generation != closeGeneration) {
        return nullptr;
    }
    return found->second.get();
}

SocketRfcPort::ReadResult SocketRfcPort::ReadMessage(Connection& connection, RfcFrame& message,
                                                     bool waitForStart) {
    // With waitForStart there is no limit until a message begins, since a call may come at any
    // time; 0 stands for no deadline.
    const int64_t answerDeadline = waitForStart ? 0 : NowMs() + kAnswerTimeoutMs;
    int64_t messageDeadline = 0;
    std::string& input = connection.input;
    for (;;) {
        // The input is looked at before the socket, because one receive may have brought several
        // messages. A complete one is returned even if the connections have been closed meanwhile.
        if (input.size() >= RfcFrame::kLengthBytes) {
            const uint32_t length = RfcFrame::PayloadLength(input.data());
            // Checked as soon as the length is in, so that an oversized message is refused without
            // gathering its bytes.
            if (length > RfcFrame::kMaxPayloadBytes) {
                SetError("Message from the gateway too long");
                return ReadResult::Failed;
            }
            const size_t total = RfcFrame::kLengthBytes + length;
            if (input.size() >= total) {
                const bool decoded =
                    message.Decode(std::string_view(input).substr(RfcFrame::kLengthBytes, length));
                // Removed after decoding, which reads from this buffer; what stays is the
                // beginning of the next message.
                input.erase(0, total);
                if (!decoded) {
                    SetError("Malformed message from the gateway");
                    return ReadResult::Failed;
                }
                return ReadResult::Message;
            }
        }
        // Starts once part of a message is there. Each receive sets it back to 0, so with a limit
        // of 30 s a piece every 20 s is accepted for as long as it takes.
        if (messageDeadline == 0 && !input.empty()) {
            messageDeadline = NowMs() + messageTimeoutSeconds * int64_t{1000};
        }
        if (connection.generation != closeGeneration) {
            return ReadResult::Closed;
        }
        if (messageDeadline != 0 && NowMs() >= messageDeadline) {
            SetError("Gateway sent nothing more of the message for " +
                     std::to_string(messageTimeoutSeconds) + " s");
            return ReadResult::Failed;
        }
        // Unlike the message limit this one is not extended by arriving bytes: the whole answer
        // has to be in by then.
        if (answerDeadline != 0 && NowMs() >= answerDeadline) {
            SetError(SocketErrorText(platform::WSAETIMEDOUT));
            return ReadResult::Failed;
        }
        char piece[kReadPiece];
        size_t received = 0;
        const int32_t error =
            connection.socket.Receive(piece, sizeof piece, received, kCloseCheckMs);
        // The short receive time-out is no error; it brings the loop back to the close and
        // deadline checks above.
        if (error == platform::WSAETIMEDOUT) {
            continue;
        }
        if (error != 0) {
            SetError(SocketErrorText(error));
            return ReadResult::Failed;
        }
        // Zero bytes without an error mean that the peer has closed. Inside a message that is a
        // failure, while between messages it is a normal end that RfcDispatch does not report to
        // the error handler.
        if (received == 0 && !input.empty()) {
            SetError("Connection closed by the gateway inside a message");
            return ReadResult::Failed;
        }
        if (received == 0) {
            SetError("Connection closed by the gateway");
            return ReadResult::Closed;
        }
        input.append(piece, received);
        // The limit runs from the gateway's last byte: a message that keeps coming is taken.
        messageDeadline = 0;
    }
}

// Sends in parts, waiting briefly for each, so that a close is noticed while the gateway takes
// nothing. On false, part of the message may already have gone out.
bool SocketRfcPort::Send(Connection& connection, const RfcFrame& message) {
    const std::string bytes = message.Encode();
    const int64_t stallMs = messageTimeoutSeconds * int64_t{1000};
    int64_t lastProgress = NowMs();
    for (size_t offset = 0; offset < bytes.size();) {
        if (connection.generation != closeGeneration) {
            SetError("SAP connection closed");
            return false;
        }
        size_t sent = 0;
        const int32_t error = connection.socket.SendSome(
            bytes.data() + offset, bytes.size() - offset, sent, kCloseCheckMs);
        if (error != 0 && error != platform::WSAETIMEDOUT) {
            SetError(SocketErrorText(error));
            return false;
        }
        if (sent > 0) {
            offset += sent;
            // The limit counts from the last bytes taken, so a slow but moving transfer is not cut
            // off, however long the message.
            lastProgress = NowMs();
        } else if (NowMs() - lastProgress >= stallMs) {
            SetError("Gateway took nothing of the message for " +
                     std::to_string(messageTimeoutSeconds) + " s");
            return false;
        }
    }
    return true;
}

// "CALL" function, then any number of "IMPORT" name value and "TABLE" name count row...
bool SocketRfcPort::ReadCall(const RfcFrame& message, Call& call) {
    const std::vector<std::string>& items = message.Items();
    if (items.size() < 2) {
        return false;
    }
    call.function = items[1];
    size_t next = 2;
    while (next < items.size()) {
        const std::string& kind = items[next];
        // An import beyond kMaxImports, or one without both name and value, fails this test and is
        // refused by the next one, as its kind is not TABLE. A repeated name replaces the earlier
        // value.
        if (kind == kImport && next + 2 < items.size() && call.imports.size() < kMaxImports) {
            call.imports.insert_or_assign(items[next + 1], items[next + 2]);
            next += 3;
            continue;
        }
        size_t rows = 0;
        // The count is held against the items left before any row is copied. For CALL, f, TABLE,
        // INFO, 2, r1, r2 there are 7 items and next is 2, so 7 - 2 - 3 leaves 2 and the count
        // fits. The size test ahead of it keeps the subtraction from going below zero.
        if (kind != kTable || next + 2 >= items.size() || call.tables.size() >= kMaxTables ||
            !ParseCount(items[next + 2], rows) || rows > items.size() - next - 3) {
            return false;
        }
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(next + 3);
        call.tables.insert_or_assign(
            items[next + 1],
            std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(rows)));
        next += 3 + rows;
    }
    return true;
}

int32_t SocketRfcPort::Fail(const char* what, std::string text) {
    // Set before the handler runs, because the handler asks for the last error to report it.
    SetError(std::move(text));
    if (errorHandler) {
        errorHandler(what);
    }
    return kRfcFailure;
}

void SocketRfcPort::SetError(std::string text) {
    // Texts can contain values sent by the gateway, so their length is bounded here for all
    // errors.
    if (text.size() > RfcErrorInfo::kMaxMessage) {
        text.resize(RfcErrorInfo::kMaxMessage);
    }
    lastError.message = std::move(text);
}
