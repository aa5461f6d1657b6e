#include "network/IpSimpleConnectionSocket.h"

#include <algorithm>

#include "foundation/DebugTracer.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpSimpleConnectionAsyncSocket.h"
#include "network/IpSimpleConnectionBase.h"
#include "network/IpSimpleConnectionServer.h"
#include "platform/sockets/SocketError.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr const char* kName = "IpSimpleConnectionSocket";
constexpr std::uint64_t kStallTimer = 1;
constexpr std::uint64_t kSendStallTimer = 2;
constexpr const char* kNotTaking = "Network partner does not take the data sent";
// The waits before the looks at what the partner has acknowledged, while only that is waited
// for: the first soon, each next one twice as long, up to the last.
constexpr std::chrono::milliseconds kFirstAcknowledgementPoll{10};
constexpr std::chrono::milliseconds kLastAcknowledgementPoll{100};
// The most given to the coder at a time.
constexpr int kCodedPiece = 64 * 1024;

}  // namespace

IpSimpleConnectionSocket::IpSimpleConnectionSocket() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "IpSimpleConnectionSocket() - start");
}

IpSimpleConnectionSocket::~IpSimpleConnectionSocket() {
    FRELK_TRACE(DebugTracer::kNetwork, kName, "~IpSimpleConnectionSocket() - start");
    if (stallLoop != nullptr) {
        stallLoop->DestroyWindow(stallWindow);
    }
}

void IpSimpleConnectionSocket::Connect(const char* host, int port, std::uint32_t messageId,
                                       platform::WindowHandle window, int blockSize,
                                       platform::ThreadId notifyThread) {
    StartAfresh(messageId, window, blockSize, notifyThread);
    socket = std::make_unique<IpSimpleConnectionAsyncSocket>(nullptr, this);
    output.Reset(socket.get(), blockSize);
    if (!socket->Create()) {
        ReportSocketError(socket->GetLastError());
        return;
    }
    if (port <= 0 || port > 65535) {
        ReportSocketError(platform::WSAEINVAL);
        return;
    }
    if (socket->Connect(host, static_cast<unsigned>(port))) {
        NoteAcknowledgedAtStart();
        connected.store(true, std::memory_order_release);
        notify.Post(IpNotifyTarget::kConnected);
    } else if (socket->GetLastError() != platform::WSAEWOULDBLOCK) {
        ReportSocketError(socket->GetLastError());
    }
}

void IpSimpleConnectionSocket::Accept(IpSimpleConnectionServer& server, std::uint32_t messageId,
                                      platform::WindowHandle window, int blockSize,
                                      platform::ThreadId notifyThread) {
    StartAfresh(messageId, window, blockSize, notifyThread);
    std::unique_ptr<IpSimpleConnectionBase> waiting = server.TakeWaitingConnection();
    if (!waiting) {
        Report("No connection waiting to be accepted", IpNotifyTarget::kError);
        return;
    }
    socket = waiting->TakeSocket();
    accepted = true;
    output.Reset(socket.get(), blockSize);
    connected.store(true, std::memory_order_release);
    bool dataArrived = socket->HasDataArrived();
    socket->Attach(this);
    notify.Post(IpNotifyTarget::kConnected);
    if (dataArrived) {
        notify.Post(IpNotifyTarget::kData);
    } else {
        // A client mostly sends right after connecting: reading now spares a wait for the
        // receive event and the look at the next byte; when nothing is there yet, the
        // receive event still comes.
        ReadOnce();
    }
}

void IpSimpleConnectionSocket::Close() {
    Flush();
    DropSocket();
    connected.store(false, std::memory_order_release);
    input.Reset();
}

void IpSimpleConnectionSocket::SendData(std::unique_ptr<IpConnectionData> message, bool textMode) {
    if (!message) {
        return;
    }
    message->TraceContents("IpSimpleConnectionSocket::SendData");
    if (message->IsEmpty()) {
        return;
    }
    if (accepted && output.QueuedBytes() > kMaxQueuedOutput) {
        Abandon(kNotTaking);
        return;
    }
    // A piece that cannot be coded is dropped with its report; the rest still goes.
    message->WritePieces(textMode, [this](const char* bytes, int length) {
        SendPiece(bytes, length);
        return socket != nullptr && IsConnected();
    });
    Flush();
}

void IpSimpleConnectionSocket::SendData(std::unique_ptr<IpConnectionData> message, bool textMode,
                                        const IpOutputPlacement& placement) {
    output.BeginPlacement(placement);
    SendData(std::move(message), textMode);
    output.EndPlacement();
}

std::unique_ptr<IpConnectionData> IpSimpleConnectionSocket::ReceiveData(bool textMode) {
    std::unique_ptr<IpConnectionData> message = TakeMessage(textMode);
    if (input.Failed()) {
        // A peer that breaks the stream layout cannot be followed any further.
        Abandon("Communication error");
        return nullptr;
    }
    waitingForBytes = message == nullptr;
    everyMessageTaken = message == nullptr;
    if (everyMessageTaken && accepted) {
        WatchForStall();
    }
    if (readingPaused) {
        ResumeReading();
    }
    if (message) {
        message->TraceContents("IpSimpleConnectionSocket::ReceiveData");
    }
    return message;
}

void IpSimpleConnectionSocket::GetPeerName(TextString& address, int& port) const {
    address.Clear();
    port = 0;
    std::string peer;
    unsigned peerPort = 0;
    if (socket && socket->GetPeerName(peer, peerPort)) {
        address = peer.c_str();
        port = static_cast<int>(peerPort);
    }
}

void IpSimpleConnectionSocket::Flush() {
    int32_t error = output.Flush();
    if (error != 0) {
        Break(error);
        return;
    }
    WatchOutput();
}

void IpSimpleConnectionSocket::NotifyWhenSent() {
    notifyWhenSent = true;
    WatchOutput();
}

void IpSimpleConnectionSocket::NotifyWhenAcknowledged() {
    notifyWhenAcknowledged = true;
    acknowledgementPoll = kFirstAcknowledgementPoll;
    WatchOutput();
}

void IpSimpleConnectionSocket::MeasureTakingFrom() {
    if (!socket) {
        return;
    }
    SampleTaking();
    taking.Start(lastSample, acknowledged);
}

void IpSimpleConnectionSocket::RequireTakingRate(const TakingRate::Rule& rule) {
    requiredTaking = rule;
    if (!taking.IsStarted()) {
        MeasureTakingFrom();
    }
}

bool IpSimpleConnectionSocket::IsPartnerGone() const {
    return !socket || socket->GetPeerState().gone;
}

bool IpSimpleConnectionSocket::HasPartnerClosed() const {
    return !socket || socket->GetPeerState().closed;
}

void IpSimpleConnectionSocket::Reset(const char* text) {
    AbandonWithReset(text);
}

void IpSimpleConnectionSocket::OnConnect(int32_t error) {
    if (error != 0) {
        Report("The network could not make the connection", IpNotifyTarget::kError);
        return;
    }
    NoteAcknowledgedAtStart();
    connected.store(true, std::memory_order_release);
    notify.Post(IpNotifyTarget::kConnected);
}

void IpSimpleConnectionSocket::OnReceive(int32_t error) {
    if (error != 0) {
        Report("Network connection closed", IpNotifyTarget::kError);
        return;
    }
    // Unanswered, the event stays off until a read resumes it.
    if (!MayRead()) {
        readingPaused = true;
        return;
    }
    ReadOnce();
}

// A partner that ends its stream may still wait for what is sent to it: the connection can send
// on until its owner closes it.
void IpSimpleConnectionSocket::OnClose(int32_t error) {
    if (error != 0) {
        connected.store(false, std::memory_order_release);
        Report("Network connection closed", IpNotifyTarget::kError);
    } else {
        Report("Partner disconnected the network socket", IpNotifyTarget::kPartnerClosed);
    }
}

bool IpSimpleConnectionSocket::CodeData(const char* bytes, int length, const char*& out,
                                        int& outLength) {
    out = bytes;
    outLength = length;
    return true;
}

bool IpSimpleConnectionSocket::DecodeData(const char* bytes, int length, const char*& out,
                                          int& outLength) {
    out = bytes;
    outLength = length;
    return true;
}

void IpSimpleConnectionSocket::GetLabel(TextString& label) {
    label.Clear();
}

bool IpSimpleConnectionSocket::ValidateLabel(TextString&) {
    return true;
}

// The socket, the input and the connected mark are those of a closed connection already: a
// client closes before it connects again, and a served connection is new.
void IpSimpleConnectionSocket::StartAfresh(std::uint32_t messageId, platform::WindowHandle window,
                                           int blockSize, platform::ThreadId notifyThread) {
    labelSent = false;
    labelAccepted = false;
    readingPaused = false;
    waitingForBytes = true;
    everyMessageTaken = false;
    accepted = false;
    broken = false;
    acknowledged = 0;
    heldAtLastSample = 0;
    lastTaken = {};
    lastSample = std::chrono::steady_clock::now();
    outstandingAtLastSample = false;
    requiredTaking = TakingRate::Rule{};
    taking = TakingRate();
    handedWhenBroken = 0;
    unsentWhenBroken = false;
    acknowledgedAtStart = 0;
    notify.Set(messageId, window, notifyThread);
    readBuffer.resize(static_cast<size_t>(blockSize));
}

void IpSimpleConnectionSocket::DropSocket() {
    StopStallTimer();
    StopSendStallTimer();
    notifyWhenSent = false;
    notifyWhenAcknowledged = false;
    output.Reset(nullptr, 0);
    socket.reset();
}

// A broken connection keeps the text of its failure: the end of stream that follows a reset is
// no news.
void IpSimpleConnectionSocket::Report(const char* text, int32_t code) {
    if (broken) {
        return;
    }
    errorText = text;
    notify.Post(code);
}

void IpSimpleConnectionSocket::ReportSocketError(int32_t error) {
    if (broken) {
        return;
    }
    GetIpErrorMessage(errorText, error);
    FRELK_TRACE(DebugTracer::kNetwork, kName, "return, message=%s", errorText.GetText());
    notify.Post(IpNotifyTarget::kError);
}

// A partner that has reset the connection takes nothing more: what waits for it goes at once,
// so that the owner releases the connection now instead of after the stall limit. The socket
// itself stays until the owner closes it, as its event may be under way.
void IpSimpleConnectionSocket::Break(int32_t error) {
    ReportSocketError(error);
    if (!broken) {
        handedWhenBroken = output.HandedToSystem();
        unsentWhenBroken = output.Appended() > handedWhenBroken;
    }
    broken = true;
    connected.store(false, std::memory_order_release);
    StopSendStallTimer();
    notifyWhenSent = false;
    notifyWhenAcknowledged = false;
    output.Reset(nullptr, 0);
}

bool IpSimpleConnectionSocket::SendPiece(const char* bytes, int length) {
    if (!socket || !IsConnected()) {
        Report("Network not connected to host", IpNotifyTarget::kError);
        return false;
    }
    const char* coded = nullptr;
    int codedLength = 0;
    if (!labelSent) {
        labelSent = true;
        TextString label;
        GetLabel(label);
        if (label.IsNotEmpty()) {
            if (!CodeData(label.GetText(), label.GetLength(), coded, codedLength)) {
                Report("Error coding transmitted label", IpNotifyTarget::kError);
            } else if (int32_t error = output.Append(coded, codedLength); error != 0) {
                Break(error);
            }
        }
    }
    // A coder keeps the room of the largest piece it coded for the connection's life: a long
    // reply is coded a bounded piece at a time.
    while (length > 0) {
        const int piece = std::min(length, kCodedPiece);
        if (!CodeData(bytes, piece, coded, codedLength)) {
            Report("Error coding transmitted data", IpNotifyTarget::kError);
            return false;
        }
        if (int32_t error = output.Append(coded, codedLength); error != 0) {
            Break(error);
            return false;
        }
        bytes += piece;
        length -= piece;
    }
    return true;
}

bool IpSimpleConnectionSocket::ReadFromSocket() {
    if (!socket) {
        return false;
    }
    int received = socket->Receive(readBuffer.data(), static_cast<int>(readBuffer.size()));
    if (received == 0) {
        Report("Network partner disconnected connection", IpNotifyTarget::kPartnerClosed);
        return false;
    }
    if (received < 0) {
        if (socket->GetLastError() != platform::WSAEWOULDBLOCK) {
            Break(socket->GetLastError());
        }
        return false;
    }
    const char* decoded = nullptr;
    int decodedLength = 0;
    if (!DecodeData(readBuffer.data(), received, decoded, decodedLength)) {
        Report("Communication error", IpNotifyTarget::kError);
        return false;
    }
    input.Append(decoded, decodedLength);
    lastBytesRead = std::chrono::steady_clock::now();
    everyMessageTaken = false;
    return true;
}

std::unique_ptr<IpConnectionData> IpSimpleConnectionSocket::TakeMessage(bool textMode) {
    if (!labelAccepted && !AcceptLabel()) {
        return nullptr;
    }
    return textMode ? input.TakeText() : input.TakeBinary();
}

void IpSimpleConnectionSocket::ResumeReading() {
    if (!MayRead()) {
        return;
    }
    readingPaused = false;
    ReadOnce();
}

bool IpSimpleConnectionSocket::MayRead() const {
    return waitingForBytes || input.QueuedBytes() < kMaxQueuedInput;
}

void IpSimpleConnectionSocket::ReadOnce() {
    const bool beyondBound = input.QueuedBytes() >= kMaxQueuedInput;
    if (ReadFromSocket()) {
        if (beyondBound) {
            waitingForBytes = false;
        }
        notify.Post(IpNotifyTarget::kData);
    }
}

void IpSimpleConnectionSocket::Abandon(const char* text) {
    Report(text, IpNotifyTarget::kError);
    DropSocket();
    connected.store(false, std::memory_order_release);
}

void IpSimpleConnectionSocket::AbandonWithReset(const char* text) {
    if (socket) {
        socket->Abort();
    }
    Abandon(text);
}

// Runs the label check on the bytes gathered so far, until it succeeds once.
bool IpSimpleConnectionSocket::AcceptLabel() {
    std::string& pending = input.PendingInput();
    if (pending.empty()) {
        return false;
    }
    TextString received;
    received.AssignBytes(pending.data(), static_cast<int>(pending.size()));
    if (!ValidateLabel(received)) {
        pending.clear();
        Report("Label validation error", IpNotifyTarget::kError);
        return false;
    }
    pending.assign(received.GetText(), static_cast<size_t>(received.GetLength()));
    if (pending.empty()) {
        return false;
    }
    labelAccepted = true;
    return true;
}

void IpSimpleConnectionSocket::WatchForStall() {
    if (!input.HasMessageUnderWay()) {
        StopStallTimer();
        return;
    }
    if (stallTimerSet || !socket) {
        return;
    }
    stallTimerSet = TimerLoop().SetTimer(stallWindow, kStallTimer,
                                         static_cast<std::uint32_t>(stalledMessageLimit.count()));
}

platform::MessageLoop& IpSimpleConnectionSocket::TimerLoop() {
    if (stallLoop == nullptr) {
        stallLoop = &platform::MessageLoop::Current();
        stallWindow = stallLoop->CreateWindow([this](const platform::Message& message) {
            if (message.message != platform::WM_TIMER) {
                return;
            }
            if (message.wParam == kSendStallTimer) {
                OnSendStallTimer();
            } else {
                OnStallTimer();
            }
        });
    }
    return *stallLoop;
}

// A partner whose bytes wait unread, or whose whole messages wait for the owner, has not
// stalled: the watch starts again at the owner's next take that finds no whole message.
void IpSimpleConnectionSocket::OnStallTimer() {
    StopStallTimer();
    if (!socket || readingPaused || !everyMessageTaken || !input.HasMessageUnderWay()) {
        return;
    }
    AbandonIfSilent(lastBytesRead, "Network partner stopped inside a message", kStallTimer,
                    stallTimerSet, stalledMessageLimit);
}

void IpSimpleConnectionSocket::StopStallTimer() {
    StopTimer(kStallTimer, stallTimerSet);
}

void IpSimpleConnectionSocket::AbandonIfSilent(std::chrono::steady_clock::time_point lastSign,
                                               const char* text, std::uint64_t timer,
                                               bool& timerSet,
                                               std::chrono::milliseconds sampleInterval) {
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - lastSign);
    if (silent >= stalledMessageLimit) {
        // A partner held to a rate learns by the reset that what it got is cut.
        if (timer == kSendStallTimer && requiredTaking.leastRate > 0) {
            AbandonWithReset(text);
        } else {
            Abandon(text);
        }
        return;
    }
    const auto next = std::min(stalledMessageLimit - silent, sampleInterval);
    timerSet = stallLoop->SetTimer(stallWindow, timer, static_cast<std::uint32_t>(next.count()));
}

std::chrono::milliseconds IpSimpleConnectionSocket::TakingSampleInterval() const {
    constexpr int kSamplesPerLimit = 60;
    return std::max(stalledMessageLimit / kSamplesPerLimit, std::chrono::milliseconds(1));
}

void IpSimpleConnectionSocket::StopTimer(std::uint64_t timer, bool& timerSet) {
    if (timerSet) {
        stallLoop->KillTimer(stallWindow, timer);
        timerSet = false;
    }
}

bool IpSimpleConnectionSocket::IsEverythingAcknowledged() const {
    return socket && output.QueuedBytes() == 0 && socket->GetUnacknowledgedBytes() == 0;
}

// A partner that has closed or reset the connection since it acknowledged the last byte has
// it all: the system's count of acknowledged bytes stays after the end, where its count of
// bytes held unacknowledged does not say what was lost.
bool IpSimpleConnectionSocket::HasPartnerAcknowledgedEverything() const {
    if (!socket) {
        return false;
    }
    const bool unsent = broken ? unsentWhenBroken : output.QueuedBytes() > 0;
    if (unsent) {
        return false;
    }
    const platform::PeerState state = socket->GetPeerState();
    if (!state.acknowledgedKnown) {
        return !state.gone && socket->GetUnacknowledgedBytes() == 0;
    }
    const std::uint64_t handed = broken ? handedWhenBroken : output.HandedToSystem();
    return state.acknowledged - std::min(state.acknowledged, acknowledgedAtStart) >= handed;
}

// The system's count of an outgoing connection includes the acknowledgement of its opening;
// an accepted one starts at 0, and is not asked.
void IpSimpleConnectionSocket::NoteAcknowledgedAtStart() {
    acknowledgedAtStart = socket ? socket->GetPeerState().acknowledged : 0;
}

std::chrono::steady_clock::time_point IpSimpleConnectionSocket::LastTakingSign() {
    SampleTaking();
    return lastTaken;
}

// The system takes from the queue only once much of its own buffer, which may hold megabytes,
// is free again; what the partner has acknowledged shows every byte it takes. The count of
// bytes handed to the system less those it still holds unacknowledged never shrinks.
void IpSimpleConnectionSocket::SampleTaking() {
    if (!socket) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t handed = output.HandedToSystem();
    const auto held = static_cast<std::uint64_t>(std::max(socket->GetUnacknowledgedBytes(), 0));
    const std::uint64_t taken = handed > held ? handed - held : 0;
    if (taken > acknowledged) {
        if (outstandingAtLastSample) {
            lastTaken = std::max(lastTaken, lastSample);
        }
        acknowledged = taken;
    }
    heldAtLastSample = held;
    outstandingAtLastSample = held > 0 || output.QueuedBytes() > 0;
    lastSample = now;
    // The room the partner's system offers is asked only where a rule judges it.
    const std::uint64_t window =
        requiredTaking.leastRate > 0 && taking.IsStarted() ? socket->GetPeerState().window : 0;
    taking.Note(now, acknowledged, window);
}

void IpSimpleConnectionSocket::WatchOutput() {
    if (output.QueuedBytes() > 0) {
        if (!sendStallTimerSet && socket) {
            SetOutputTimer(TakingSampleInterval());
        }
        return;
    }
    if (notifyWhenSent) {
        notifyWhenSent = false;
        notify.Post(IpNotifyTarget::kSent);
    }
    if (notifyWhenAcknowledged && socket && socket->GetUnacknowledgedBytes() > 0) {
        SetOutputTimer(acknowledgementPoll);
        return;
    }
    StopSendStallTimer();
    if (notifyWhenAcknowledged) {
        notifyWhenAcknowledged = false;
        notify.Post(IpNotifyTarget::kAcknowledged);
    }
}

void IpSimpleConnectionSocket::SetOutputTimer(std::chrono::milliseconds interval) {
    sendStallTimerSet = TimerLoop().SetTimer(stallWindow, kSendStallTimer,
                                             static_cast<std::uint32_t>(interval.count()));
}

bool IpSimpleConnectionSocket::IsTakingTooSlowly() const {
    return requiredTaking.leastRate > 0 && taking.IsTooSlow(requiredTaking);
}

// Looks at the partner's taking of what waits to go out or to be acknowledged: abandons a
// partner that has taken nothing of it for the limit, or fails the rule its owner requires,
// and tells a waiting owner once everything is acknowledged.
void IpSimpleConnectionSocket::OnSendStallTimer() {
    StopSendStallTimer();
    const bool queued = output.QueuedBytes() > 0;
    if (!socket || (!queued && !notifyWhenAcknowledged)) {
        return;
    }
    SampleTaking();
    if (!queued && heldAtLastSample == 0) {
        WatchOutput();
        return;
    }
    if (IsTakingTooSlowly()) {
        AbandonWithReset(kTakesTooSlowly);
        return;
    }
    std::chrono::milliseconds interval = TakingSampleInterval();
    if (!queued) {
        acknowledgementPoll = std::min(acknowledgementPoll * 2, kLastAcknowledgementPoll);
        interval = std::min(interval, acknowledgementPoll);
    }
    AbandonIfSilent(std::max(output.LastProgress(), lastTaken), kNotTaking, kSendStallTimer,
                    sendStallTimerSet, interval);
}

void IpSimpleConnectionSocket::StopSendStallTimer() {
    StopTimer(kSendStallTimer, sendStallTimerSet);
}
