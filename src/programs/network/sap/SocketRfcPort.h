#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sockets/StreamSocket.h"
#include "programs/network/sap/RfcFrame.h"
#include "programs/network/sap/RfcPort.h"

// The RFC layer of this build: a gateway is a TCP peer that the server program connects to and
// registers at, and that then sends it calls as framed messages (RfcFrame; the messages are
// described in docs/ARCHITECTURE.md). A destination names its gateway in the destination file:
// lines "NAME HOST PORT", '#' starting a comment.
//
// Everything a gateway sends is bounded: the size of one message, the parameters and tables of
// a call, and the time the gateway may send nothing more once a message has begun.
class SocketRfcPort final : public RfcPort {
public:
    static constexpr int kConnectTimeoutMs = 20000;
    static constexpr int kAnswerTimeoutMs = 20000;
    // A gateway that sends nothing more of a message it has begun for this time fails it, and
    // one that takes nothing of a message sent to it for this time fails the send.
    static constexpr int kMessageTimeoutSeconds = 60;
    // How often a wait for the next call, or for the gateway to take a message, looks whether
    // its connection was closed.
    static constexpr int kCloseCheckMs = 200;
    static constexpr size_t kMaxImports = 64;
    static constexpr size_t kMaxTables = 16;

    explicit SocketRfcPort(std::string destinationFile,
                           int messageTimeoutSeconds = kMessageTimeoutSeconds);
    ~SocketRfcPort() override;

    RfcHandle RfcAccept(std::span<const std::string> arguments) override;
    void RfcEnvironment(ErrorHandler handler) override { errorHandler = std::move(handler); }
    int32_t RfcInstallStructure(std::string_view name, std::span<const RfcFieldInfo> fields,
                                RfcTypeHandle& type) override;
    int32_t RfcInstallFunction(std::string_view name, FunctionHandler handler,
                               std::string_view description) override;
    int32_t RfcDispatch(RfcHandle handle) override;
    int32_t RfcGetData(RfcHandle handle, std::span<const RfcParameter> imports,
                       std::span<const RfcTableParameter> tables) override;
    int32_t RfcSendData(RfcHandle handle, std::span<const RfcParameter> exports,
                        std::span<const RfcTableParameter> tables) override;
    void RfcAbort(RfcHandle handle, const char* text) override;
    void RfcClose(RfcHandle handle) override;
    void RfcLastError(RfcErrorInfo& error) override { error = lastError; }

private:
    struct Connection {
        platform::StreamSocket socket;
        std::string input;
        uint64_t generation = 0;
    };
    struct Call {
        std::string function;
        std::map<std::string, std::string, std::less<>> imports;
        std::map<std::string, std::vector<std::string>, std::less<>> tables;
        bool answered = false;
        // The answer could not be sent: the connection cannot go on.
        bool answerFailed = false;
    };
    enum class ReadResult { Message, Closed, Failed };

    // The host and port of the destination's line in the destination file; false, with the
    // error set, when the file names none or cannot be read.
    bool FindGateway(const std::string& destination, std::string& host, unsigned& port);
    Connection* Open(RfcHandle handle);
    // The next message; waitForStart false bounds also the wait for its first byte.
    ReadResult ReadMessage(Connection& connection, RfcFrame& message, bool waitForStart);
    // False, with the error set, when the gateway took nothing of the message for the message
    // time, or the connection broke or was closed.
    bool Send(Connection& connection, const RfcFrame& message);
    bool ReadCall(const RfcFrame& message, Call& call);
    int32_t RunCall(RfcHandle handle, Connection& connection, Call& call);
    int32_t Fail(const char* what, std::string text);
    void SetError(std::string text);

    const std::string destinationFile;
    const int messageTimeoutSeconds;
    ErrorHandler errorHandler;
    RfcErrorInfo lastError;
    std::map<std::string, FunctionHandler, std::less<>> functions;
    std::map<RfcHandle, std::unique_ptr<Connection>> connections;
    RfcHandle lastHandle = 0;
    RfcTypeHandle lastType = 0;
    Call* currentCall = nullptr;
    // RfcClose(kRfcAllConnections) may come from any thread: it only moves this on, and every
    // connection opened before counts as closed from then on.
    std::atomic<uint64_t> closeGeneration{0};
};
