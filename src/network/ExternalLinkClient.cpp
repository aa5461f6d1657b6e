#include "network/ExternalLinkClient.h"

#include <chrono>

#include "foundation/MultiTaskingBase.h"
#include "network/ExternalLinkMessage.h"
#include "network/ExternalLinkTask.h"
#include "network/GetIpErrorMessage.h"
#include "network/LinkRequest.h"

namespace {

constexpr int kTimedOut = 10060;
const char* const kCannotPost = "Internal system error - cannot send message to background task";

}  // namespace

ExternalLinkClient::ExternalLinkClient() {
    auto started = std::make_unique<ExternalLinkTask>(*this);
    task = started.get();
    MultiTaskingBase::StartUserTask(started.release());
    if (!task->WaitUntilStarted()) {
        task = nullptr;
    }
}

ExternalLinkClient::~ExternalLinkClient() {
    Stop();
}

void ExternalLinkClient::SetCallbacks(void* data, FieldChangedCallback changed, NoticeCallback lost,
                                      NoticeCallback regained) {
    std::lock_guard guard(stateLock);
    userData = data;
    fieldChanged = changed;
    disconnected = lost;
    reconnected = regained;
}

bool ExternalLinkClient::Connect(const char* host, int port, const char* group,
                                 const char* password, bool update, int32_t reconnectSeconds,
                                 TextString& error) {
    if (IsConnected()) {
        Disconnect();
    }
    updateMode = update;
    auto request = std::make_unique<LinkRequest>();
    request->kind = LinkRequest::Kind::Connect;
    request->connect.host = host;
    request->connect.port = port > 0 ? port : kDefaultPort;
    request->connect.group = group;
    request->connect.password = password;
    request->connect.updateMode = update;
    request->connect.reconnectSeconds = reconnectSeconds;
    std::lock_guard guard(requestLock);
    return PostAndWait(std::move(request), error, nullptr);
}

void ExternalLinkClient::Disconnect() {
    if (!IsConnected()) {
        return;
    }
    auto request = std::make_unique<LinkRequest>();
    request->kind = LinkRequest::Kind::Disconnect;
    TextString text;
    std::lock_guard guard(requestLock);
    PostAndWait(std::move(request), text, nullptr);
}

bool ExternalLinkClient::IsConnected() const {
    std::lock_guard guard(stateLock);
    return connected;
}

std::unique_ptr<StringList> ExternalLinkClient::GetFieldNames() {
    if (!updateMode) {
        return cache.GetNames();
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeFieldNamesRequest();
    return RequestList(LinkRequest::kFieldNames, std::move(message));
}

std::unique_ptr<StringList> ExternalLinkClient::GetField(const char* name) {
    if (!updateMode) {
        return cache.GetLines(name);
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeGetField(name);
    return RequestList(LinkRequest::kGetField, std::move(message));
}

void ExternalLinkClient::SetField(std::unique_ptr<StringList> lines, const char* name,
                                  bool append) {
    if (!updateMode) {
        cache.Store(name, *lines, append);
        return;
    }
    if (!CanUpdateField(name)) {
        return;
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeSetField(name, append);
    message->AppendLines(*lines);
    TextString text;
    Request(LinkRequest::kSetField, std::move(message), text, nullptr);
}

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

bool ExternalLinkClient::CanUpdateField(const char* name) {
    if (!updateMode || !IsConnected()) {
        return false;
    }
    auto message = std::make_unique<ExternalLinkMessage>();
    message->MakeCanUpdate(name);
    TextString text;
    return Request(LinkRequest::kCanUpdate, std::move(message), text, nullptr);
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
    Disconnect();
    {
        std::lock_guard guard(requestLock);
        stopping = true;
    }
    MultiTaskingBase::RemoveUserTask(task);
    task = nullptr;
}

void ExternalLinkClient::Answer(bool success, const char* text, std::unique_ptr<StringList> list) {
    std::lock_guard guard(answerLock);
    answer.answered = true;
    answer.success = success;
    answer.text = text;
    answer.list = std::move(list);
    answerReady.notify_all();
}

void ExternalLinkClient::SetConnected(bool state) {
    std::lock_guard guard(stateLock);
    connected = state;
}

void ExternalLinkClient::ReportFieldChanged(const TextString& name,
                                            std::unique_ptr<StringList> lines) {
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
                                 TextString& text, std::unique_ptr<StringList>* list) {
    auto request = std::make_unique<LinkRequest>();
    request->pending = pending;
    request->message = std::move(message);
    std::lock_guard guard(requestLock);
    return PostAndWait(std::move(request), text, list);
}

std::unique_ptr<StringList> ExternalLinkClient::RequestList(
    int32_t pending, std::unique_ptr<ExternalLinkMessage> message) {
    std::unique_ptr<StringList> list;
    TextString text;
    if (IsConnected()) {
        Request(pending, std::move(message), text, &list);
    }
    return list ? std::move(list) : std::make_unique<StringList>();
}

bool ExternalLinkClient::PostAndWait(std::unique_ptr<LinkRequest> request, TextString& text,
                                     std::unique_ptr<StringList>* list) {
    {
        std::lock_guard guard(answerLock);
        answer = AnswerSlot();
    }
    if (task == nullptr || stopping || !task->PostItem(std::move(request))) {
        text = kCannotPost;
        return false;
    }
    std::unique_lock guard(answerLock);
    if (!answerReady.wait_for(guard, std::chrono::milliseconds(kAnswerWaitMilliseconds),
                              [this] { return answer.answered; })) {
        GetIpErrorMessage(text, kTimedOut);
        return false;
    }
    text = answer.text;
    if (list != nullptr) {
        *list = std::move(answer.list);
    }
    answer.list.reset();
    return answer.success;
}
