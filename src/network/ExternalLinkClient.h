#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "network/LinkFieldCache.h"
#include "network/LinkRequest.h"

class ExternalLinkMessage;
class ExternalLinkTask;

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
    // How long a request waits for its answer (a sign-on with the connecting before it)
    // without a byte from the host: a host silent for that long fails the request with a
    // time-out text; an answer that keeps coming is waited for to its end.
    static constexpr std::chrono::milliseconds kAnswerWait{60000};

    // The callback owns the lines.
    using FieldChangedCallback = void (*)(void* userData, const TextString& name,
                                          std::unique_ptr<StringList> lines);
    using NoticeCallback = void (*)(void* userData);

    // Starts the link's task; std::system_error when no thread can be made. The answer wait
    // is kAnswerWait but where a test shortens it.
    explicit ExternalLinkClient(std::chrono::milliseconds answerWait = kAnswerWait);
    ~ExternalLinkClient();
    ExternalLinkClient(const ExternalLinkClient&) = delete;
    ExternalLinkClient& operator=(const ExternalLinkClient&) = delete;

    // Any callback may be null.
    void SetCallbacks(void* userData, FieldChangedCallback fieldChanged,
                      NoticeCallback disconnected, NoticeCallback reconnected);
    // Disconnects first when connected. True when the host accepted the sign-on; the error
    // text receives the answer's text. A port of 0 or less means kDefaultPort. With reconnect
    // seconds above 0, a failed or lost connection is tried again every that many seconds.
    // The field values of the sign-on come as field updates, or into the values when given,
    // which then hold them before this returns (a reconnect's come as field updates).
    bool Connect(const char* host, int port, const char* group, const char* password,
                 bool updateMode, int32_t reconnectSeconds, TextString& error,
                 LinkFieldValues* values = nullptr);
    // When connected: closes the connection and ends the reconnecting.
    void Disconnect();
    bool IsConnected() const;
    bool IsUpdateMode() const { return updateMode; }

    // Each failure receives the text of a request that failed (a time-out, a lost connection,
    // a wrong answer), else it is emptied.
    std::unique_ptr<StringList> GetFieldNames(TextString* failure = nullptr);
    std::unique_ptr<StringList> GetField(const char* name, TextString* failure = nullptr);
    void SetField(std::unique_ptr<StringList> lines, const char* name, bool append,
                  TextString* failure = nullptr);
    void SendFieldUpdate(const char* name, std::unique_ptr<StringList> lines, bool checkFirst);
    // False also when the request failed; the failure tells the two apart.
    bool CanUpdateField(const char* name, TextString* failure = nullptr);
    // Outside update mode: replaces the cached lines of the name.
    void StoreField(const char* name, std::unique_ptr<StringList> lines);
    // Disconnects and ends the link's tasks; the client serves no request afterwards.
    void Stop();
    // Any thread, when the owner's program is stopped: the request that waits and every later
    // one fail at once, without reaching the link's task again, which the owner ends (the
    // program's stop removes every task).
    void Cancel();

    std::chrono::milliseconds GetAnswerWait() const { return answerWait; }

    // The link's tasks: the answer to a request (dropped unless that request still waits;
    // answered: the host gave the answer that fits the request, also when it says no), the
    // connected state and the callbacks.
    void Answer(std::uint64_t sequence, bool success, bool answered, const char* text,
                std::unique_ptr<StringList> list = nullptr, LinkFieldValues values = {});
    void SetConnected(bool state);
    // The host has sent a byte, or took what the link sends at that moment: a waiting request
    // waits on.
    void NoteHostSign();
    void NoteHostSign(std::chrono::steady_clock::time_point at);
    void ReportFieldChanged(const TextString& name, std::unique_ptr<StringList> lines);
    void ReportDisconnected();
    void ReportReconnected();

private:
    struct AnswerSlot {
        // The request that waits; 0 while none does.
        std::uint64_t sequence = 0;
        bool answered = false;
        bool success = false;
        bool answeredByHost = false;
        TextString text;
        std::unique_ptr<StringList> list;
        LinkFieldValues values;
    };

    // A callback and the user data, as SetCallbacks left them.
    template <class Callback>
    std::pair<Callback, void*> CallbackUnderLock(const Callback& callback) const {
        std::lock_guard guard(stateLock);
        return {callback, userData};
    }
    // Posts a request (pending number and message) to the task and waits for its answer.
    bool Request(int32_t pending, std::unique_ptr<ExternalLinkMessage> message, TextString& text,
                 std::unique_ptr<StringList>* list, bool* answeredByHost = nullptr);
    // Under the request lock. Waits for the answer of the request, which the task gives within
    // the answer time after the host's last sign; a task that has stopped answering is given
    // a little longer before the wait fails.
    bool PostAndWait(std::unique_ptr<LinkRequest> request, TextString& text,
                     std::unique_ptr<StringList>* list, bool* answeredByHost = nullptr,
                     LinkFieldValues* values = nullptr);
    // Under the answer lock, which the wait releases.
    bool WaitForAnswer(std::unique_lock<std::mutex>& guard);
    std::unique_ptr<StringList> RequestList(int32_t pending,
                                            std::unique_ptr<ExternalLinkMessage> message,
                                            TextString* failure);

    FieldChangedCallback fieldChanged = nullptr;
    NoticeCallback disconnected = nullptr;
    NoticeCallback reconnected = nullptr;
    void* userData = nullptr;
    const std::chrono::milliseconds answerWait;
    ExternalLinkTask* task = nullptr;
    mutable std::mutex stateLock;
    bool connected = false;
    std::mutex requestLock;
    // Set under the request lock once the task is being stopped; requests then fail at once.
    bool stopping = false;
    std::uint64_t lastSequence = 0;
    std::mutex answerLock;
    std::condition_variable answerReady;
    AnswerSlot answer;
    // Set under the answer lock by Cancel.
    bool cancelled = false;
    // When the task last told of a sign of the host, in the steady clock's ticks.
    std::atomic<std::chrono::steady_clock::rep> lastHostSign{0};
    // Read by the owner's other threads (group clients, callbacks) while a Connect sets it.
    std::atomic<bool> updateMode{false};
    LinkFieldCache cache;
};
