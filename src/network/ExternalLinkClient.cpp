/*
 * Turns the owner's calls into requests to a background task and blocks until each is answered,
 * refused or given up. PostAndWait numbers a request, posts it and sleeps; Answer, called with the
 * same number, fills the single answer slot and wakes it. requestLock lets one request through at
 * a time, answerLock guards the slot and the cancel flag, and stateLock guards the connected state
 * and the callbacks. requestLock is taken before answerLock. Outside update mode, field reads and
 * writes use the local cache instead.
 */
#include "network/ExternalLinkClient.h"

#include <chrono>

#include "foundation/MultiTaskingBase.h"
#include "network/ExternalLinkMessage.h"
#include "network/ExternalLinkTask.h"
#include "network/GetIpErrorMessage.h"
#include "network/LinkRequest.h"
#include "platform/sockets/SocketError.h"

namespace {

constexpr int kTimedOut = 10060;
// Beyond the answer time, before a wait gives up on the link's task itself.
constexpr std::chrono::seconds kTaskGrace{10};
const char* const kCannotPost = "Internal system error - cannot send message to background task";
const char* const kNotConnected = "Not connected";

// A null failure means that the caller does not want the text. Success empties it, so a text from
// an earlier call is not taken for a new one.
void SetFailure(TextString* failure, bool success, const TextString& text) {
    if (failure != nullptr) {
        if (success) {
            failure->Clear();
        } else {
            *failure = text;
        }
    }
}

}  // namespace

ExternalLinkClient::ExternalLinkClient(std::chrono::milliseconds answerTime)
    : answerWait(answerTime) {
    auto started = std::make_unique<ExternalLinkTask>(*this);
    // After the release below this is a plain pointer that owns nothing; Stop has the task
    // removed.
    task = started.get();
    MultiTaskingBase::StartUserTask(started.release());
    // Without a started task the pointer is null: Stop then has nothing to do, and PostAndWait
    // fails with kCannotPost.
    if (!task->WaitUntilStarted()) {
        task = nullptr;
    }
}

ExternalLinkClient::~ExternalLinkClient() {
    Stop();
}

void ExternalLinkClient::SetCallbacks(void* data, FieldChangedCallback changed, NoticeCallback lost,
                                      NoticeCallback regained) {
    // The callbacks and their user data change together under the lock, so CallbackUnderLock
    // cannot pair a new callback with old data.
    std::lock_guard guard(stateLock);
    userData = data;
    fieldChanged = changed;
    disconnected = lost;
    reconnected = regained;
}

bool ExternalLinkClient::Connect(const char* host, int port, const char* group,
                                 const char* password, bool update, int32_t reconnectSeconds,
                                 TextString& error, LinkFieldValues* values) {
    if (IsConnected()) {
        Disconnect();
    }
    // Set before the post, so that other threads see the new mode while the sign-on is still under
    // way. A failed sign-on does not set it back.
    updateMode = update;
    auto request = std::make_unique<LinkRequest>();
    request->kind = LinkRequest::Kind::Connect;
    request->connect.host = host;
    request->connect.port = port > 0 ? port : kDefaultPort;
    request->connect.group = group;
    request->connect.password = password;
    request->connect.updateMode = update;
    request->connect.reconnectSeconds = reconnectSeconds;
    request->connect.valuesInAnswer = values != nullptr;
    std::lock_guard guard(requestLock);
    return PostAndWait(std::move(request), error, nullptr, nullptr, values);
}

void ExternalLinkClient::Disconnect() {
    if (!IsConnected()) {
        return;
    }
    auto request = std::make_unique<LinkRequest>();
    request->kind = LinkRequest::Kind::Disconnect;
    // PostAndWait needs a text to fill, but a failed disconnect is not reported to the caller.
    TextString text;
    std::lock_guard guard(requestLock);
    PostAndWait(std::move(request), text, nullptr);
}

bool ExternalLinkClient::IsConnected() const {
    std::lock_guard guard(stateLock);
    return connected;
}

std::unique_ptr<StringList> ExternalLinkClient::GetFieldNames(TextString* failure) {
    SetFailure(failure, true, TextString());
    if (!updateMode) {
        return cache.GetNames();
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeFieldNamesRequest();
    return RequestList(LinkRequest::kFieldNames, std::move(message), failure);
}

std::unique_ptr<StringList> ExternalLinkClient::GetField(const char* name, TextString* failure) {
    SetFailure(failure, true, TextString());
    if (!updateMode) {
        return cache.GetLines(name);
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeGetField(name);
    return RequestList(LinkRequest::kGetField, std::move(message), failure);
}

void ExternalLinkClient::SetField(std::unique_ptr<StringList> lines, const char* name, bool append,
                                  TextString* failure) {
    SetFailure(failure, true, TextString());
    if (!updateMode) {
        cache.Store(name, *lines, append);
        return;
    }
    // The host is asked first, so a write takes two requests, and another thread's request may
    // come between them. A refusal returns with the failure empty, because CanUpdateField counts
    // it as an answer.
    if (!CanUpdateField(name, failure)) {
        return;
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeSetField(name, append);
    message->AppendLines(*lines);
    TextString text;
    const bool success = Request(LinkRequest::kSetField, std::move(message), text, nullptr);
    SetFailure(failure, success, text);
}

// Waits for the host's answer like the other requests but drops the result, so the caller does not
// learn of a failure.
void ExternalLinkClient::SendFieldUpdate(const char* name, std::unique_ptr<StringList> lines,
                                         bool checkFirst) {
    if (!updateMode) {
        cache.Store(name, *lines, false);
        return;
    }
    if (!IsConnected() || (checkFirst && !CanUpdateField(name))) {
        return;
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeUpdatedData(name);
    message->AppendLines(*lines);
    TextString text;
    Request(LinkRequest::kUpdatedData, std::move(message), text, nullptr);
}

// A refusal is an answer: only a request that got no fitting answer is a failure.
bool ExternalLinkClient::CanUpdateField(const char* name, TextString* failure) {
    SetFailure(failure, true, TextString());
    // Nothing is asked here, so the failure stays empty.
    if (!updateMode || !IsConnected()) {
        return false;
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeCanUpdate(name);
    TextString text;
    bool answered = false;
    const bool updatable =
        Request(LinkRequest::kCanUpdate, std::move(message), text, nullptr, &answered);
    // The failure follows answered, not updatable: a host that says no gives false with an empty
    // failure, a time-out gives false with its text.
    SetFailure(failure, answered, text);
    return updatable;
}

void ExternalLinkClient::StoreField(const char* name, std::unique_ptr<StringList> lines) {
    if (!updateMode) {
        cache.Store(name, *lines, false);
    }
}

void ExternalLinkClient::Stop() {
    if (task == nullptr) {
        return;
    }
    // Must come before stopping is set, which would make the disconnect request fail too.
    Disconnect();
    {
        // Taking the request lock waits for a request under way to finish. Later ones then see
        // stopping and do not post to the task removed below.
        std::lock_guard guard(requestLock);
        stopping = true;
    }
    MultiTaskingBase::RemoveUserTask(task);
    task = nullptr;
}

void ExternalLinkClient::Cancel() {
    // Takes only the answer lock: the waiting request holds the request lock for its whole wait,
    // and WaitForAnswer releases the answer lock while it sleeps. The flag is not reset, so the
    // client stays cancelled.
    std::lock_guard guard(answerLock);
    cancelled = true;
    answerReady.notify_all();
}

void ExternalLinkClient::Answer(std::uint64_t sequence, bool success, bool answered,
                                const char* text, std::unique_ptr<StringList> list,
                                LinkFieldValues values) {
    std::lock_guard guard(answerLock);
    // Drops answers that come too late or twice. If request 7 has timed out, the slot holds 0 or a
    // later number, and an answer to 7 must not be taken for the answer to 8.
    if (sequence == 0 || sequence != answer.sequence || answer.answered) {
        return;
    }
    answer.answered = true;
    answer.success = success;
    answer.answeredByHost = answered;
    answer.text = text;
    answer.list = std::move(list);
    answer.values = std::move(values);
    answerReady.notify_all();
}

void ExternalLinkClient::SetConnected(bool state) {
    std::lock_guard guard(stateLock);
    connected = state;
}

void ExternalLinkClient::ReportFieldChanged(const TextString& name,
                                            std::unique_ptr<StringList> lines) {
    // The member goes in by reference so that it is read under the lock. The callback itself runs
    // after the lock is released and may therefore call IsConnected or SetCallbacks.
    const auto [callback, data] = CallbackUnderLock(fieldChanged);
    if (callback != nullptr) {
        callback(data, name, std::move(lines));
    }
}

void ExternalLinkClient::ReportDisconnected() {
    const auto [callback, data] = CallbackUnderLock(disconnected);
    if (callback != nullptr) {
        callback(data);
    }
}

void ExternalLinkClient::ReportReconnected() {
    const auto [callback, data] = CallbackUnderLock(reconnected);
    if (callback != nullptr) {
        callback(data);
    }
}

bool ExternalLinkClient::Request(int32_t pending, std::unique_ptr<ExternalLinkMessage> message,
                                 TextString& text, std::unique_ptr<StringList>* list,
                                 bool* answeredByHost) {
    auto request = std::make_unique<LinkRequest>();
    request->pending = pending;
    request->message = std::move(message);
    std::lock_guard guard(requestLock);
    return PostAndWait(std::move(request), text, list, answeredByHost);
}

std::unique_ptr<StringList> ExternalLinkClient::RequestList(
    int32_t pending, std::unique_ptr<ExternalLinkMessage> message, TextString* failure) {
    std::unique_ptr<StringList> list;
    // Stands when there is no connection and Request is skipped; otherwise PostAndWait replaces
    // it.
    TextString text(kNotConnected);
    const bool success = IsConnected() && Request(pending, std::move(message), text, &list);
    SetFailure(failure, success, text);
    // The caller gets a list in every case, so an empty one may mean a failure; only the failure
    // text tells.
    return list ? std::move(list) : std::make_unique<StringList>();
}

void ExternalLinkClient::NoteHostSign() {
    NoteHostSign(std::chrono::steady_clock::now());
}

// Only a later sign moves the last one.
void ExternalLinkClient::NoteHostSign(std::chrono::steady_clock::time_point at) {
    const auto sign = at.time_since_epoch().count();
    auto last = lastHostSign.load();
    // A failed exchange reloads last, so the loop ends once this sign is stored or another thread
    // has stored one at least as late.
    while (sign > last && !lastHostSign.compare_exchange_weak(last, sign)) {
    }
}

// False when neither an answer nor a cancel came within the answer time and the grace after
// the host's last sign.
bool ExternalLinkClient::WaitForAnswer(std::unique_lock<std::mutex>& guard) {
    // Starts the time afresh, so that a long quiet spell before this request does not count
    // against it.
    NoteHostSign();
    const auto limit = answerWait + kTaskGrace;
    for (;;) {
        const std::chrono::steady_clock::time_point lastSign{
            std::chrono::steady_clock::duration(lastHostSign.load())};
        // The wait releases the answer lock while it sleeps, which lets Answer and Cancel in; the
        // condition is tested again after each wake-up.
        if (answerReady.wait_until(guard, lastSign + limit,
                                   [this] { return answer.answered || cancelled; })) {
            return true;
        }
        // A sign that came during the sleep moves the limit. With 60 s and the 10 s grace, a wait
        // begun at 0 ends at 70 s, but a sign at 50 s extends it to 120 s.
        if (lastHostSign.load() == lastSign.time_since_epoch().count()) {
            return false;
        }
    }
}

bool ExternalLinkClient::PostAndWait(std::unique_ptr<LinkRequest> request, TextString& text,
                                     std::unique_ptr<StringList>* list, bool* answeredByHost,
                                     LinkFieldValues* values) {
    // The request lock held by the caller guards the counter. Numbers start at 1, which leaves 0
    // to mean that no request waits.
    request->sequence = ++lastSequence;
    if (answeredByHost != nullptr) {
        *answeredByHost = false;
    }
    std::unique_lock guard(answerLock);
    if (cancelled) {
        GetIpErrorMessage(text, platform::WSAEINTR);
        return false;
    }
    // The slot is made ready before the post, and the lock is held until the wait begins, so even
    // an immediate answer finds its number here.
    answer = AnswerSlot();
    answer.sequence = request->sequence;
    // Posted under the answer lock: a Cancel, after which the task may be gone, comes before
    // or after the post, never during it.
    if (task == nullptr || stopping || !task->PostItem(std::move(request))) {
        answer.sequence = 0;
        text = kCannotPost;
        return false;
    }
    if (!WaitForAnswer(guard)) {
        // With the number cleared, an answer that still comes is dropped.
        answer.sequence = 0;
        GetIpErrorMessage(text, kTimedOut);
        return false;
    }
    // The wait also ends on a cancel. If an answer came as well, it is used.
    if (!answer.answered) {
        answer.sequence = 0;
        GetIpErrorMessage(text, platform::WSAEINTR);
        return false;
    }
    answer.sequence = 0;
    text = answer.text;
    if (list != nullptr) {
        *list = std::move(answer.list);
    }
    // Frees a list the caller did not ask for instead of keeping it until the next request.
    answer.list.reset();
    if (values != nullptr) {
        *values = std::move(answer.values);
    }
    answer.values.clear();
    if (answeredByHost != nullptr) {
        *answeredByHost = answer.answeredByHost;
    }
    // False here can also be the host's refusal; answeredByHost tells it from a request that got
    // no fitting answer.
    return answer.success;
}
