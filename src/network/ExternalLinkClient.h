#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "network/LinkFieldCache.h"

class ExternalLinkMessage;
class ExternalLinkTask;
struct LinkRequest;

// The client end of the field-group conversation: one connection to a group host, signed on
// to one group. Its operations are called on the caller's thread and wait for the link's own
// task, which owns the connection, answers them, receives pushed field updates and reconnects
// by itself; callbacks run on a further task of the link, never on the caller's thread.
//
// In update mode every read and write is a request to the host. Otherwise the host pushes
// every change; names and values then come from a local cache that the owner fills through
// StoreField, writes only change that cache, and no field may be changed on the host.
class ExternalLinkClient {
public:
    static constexpr int kDefaultPort = 5505;
    static constexpr int32_t kCodingKey = 0x6C4B35E;
    // The password a group has until it is given one, and the one sent when none is given.
    static constexpr const char* kDefaultGroupPassword = "Vostrammelgin";
    // How long a request waits for its answer: a host that never answers fails the request
    // with the network's time-out text.
    static constexpr std::uint32_t kAnswerWaitMilliseconds = 60000;

    // The callback owns the lines.
    using FieldChangedCallback = void (*)(void* userData, const TextString& name,
                                          std::unique_ptr<StringList> lines);
    using NoticeCallback = void (*)(void* userData);

    // Starts the link's task; std::system_error when no thread can be made.
    ExternalLinkClient();
    ~ExternalLinkClient();
    ExternalLinkClient(const ExternalLinkClient&) = delete;
    ExternalLinkClient& operator=(const ExternalLinkClient&) = delete;

    // Any callback may be null.
    void SetCallbacks(void* userData, FieldChangedCallback fieldChanged,
                      NoticeCallback disconnected, NoticeCallback reconnected);
    // Disconnects first when connected. True when the host accepted the sign-on; the error
    // text receives the answer's text. A port of 0 or less means kDefaultPort. With reconnect
    // seconds above 0, a failed or lost connection is tried again every that many seconds.
    bool Connect(const char* host, int port, const char* group, const char* password,
                 bool updateMode, int32_t reconnectSeconds, TextString& error);
    // When connected: closes the connection and ends the reconnecting.
    void Disconnect();
    bool IsConnected() const;
    bool IsUpdateMode() const { return updateMode; }

    std::unique_ptr<StringList> GetFieldNames();
    std::unique_ptr<StringList> GetField(const char* name);
    void SetField(std::unique_ptr<StringList> lines, const char* name, bool append);
    void SendFieldUpdate(const char* name, std::unique_ptr<StringList> lines, bool checkFirst);
    bool CanUpdateField(const char* name);
    // Outside update mode: replaces the cached lines of the name.
    void StoreField(const char* name, std::unique_ptr<StringList> lines);
    // Disconnects and ends the link's tasks; the client serves no request afterwards.
    void Stop();

    // The link's tasks: the answer to the waiting request, the connected state and the
    // callbacks.
    void Answer(bool success, const char* text, std::unique_ptr<StringList> list = nullptr);
    void SetConnected(bool state);
    void ReportFieldChanged(const TextString& name, std::unique_ptr<StringList> lines);
    void ReportDisconnected();
    void ReportReconnected();

private:
    struct AnswerSlot {
        bool answered = false;
        bool success = false;
        TextString text;
        std::unique_ptr<StringList> list;
    };

    // A callback and the user data, as SetCallbacks left them.
    template <class Callback>
    std::pair<Callback, void*> CallbackUnderLock(const Callback& callback) const {
        std::lock_guard guard(stateLock);
        return {callback, userData};
    }
    // Posts a request (pending number and message) to the task and waits for its answer.
    bool Request(int32_t pending, std::unique_ptr<ExternalLinkMessage> message, TextString& text,
                 std::unique_ptr<StringList>* list);
    // Under the request lock.
    bool PostAndWait(std::unique_ptr<LinkRequest> request, TextString& text,
                     std::unique_ptr<StringList>* list);
    std::unique_ptr<StringList> RequestList(int32_t pending,
                                            std::unique_ptr<ExternalLinkMessage> message);

    FieldChangedCallback fieldChanged = nullptr;
    NoticeCallback disconnected = nullptr;
    NoticeCallback reconnected = nullptr;
    void* userData = nullptr;
    ExternalLinkTask* task = nullptr;
    mutable std::mutex stateLock;
    bool connected = false;
    std::mutex requestLock;
    // Set under the request lock once the task is being stopped; requests then fail at once.
    bool stopping = false;
    std::mutex answerLock;
    std::condition_variable answerReady;
    AnswerSlot answer;
    // Read by the owner's other threads (group clients, callbacks) while a Connect sets it.
    std::atomic<bool> updateMode{false};
    LinkFieldCache cache;
};
