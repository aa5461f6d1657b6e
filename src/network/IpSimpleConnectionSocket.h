#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "network/IpMessageAssembler.h"
#include "network/IpNotifyTarget.h"
#include "network/IpOutputQueue.h"
#include "network/TakingRate.h"
#include "platform/tasking/Message.h"

class IpSimpleConnectionAsyncSocket;
class IpSimpleConnectionServer;

namespace platform {
class MessageLoop;
}

// One TCP connection that carries typed messages, outgoing (Connect) or accepted (Accept). It
// never blocks and never throws: what happens is posted to its owner as a notification, and
// the error text tells what went wrong. Every call belongs to the thread that connected or
// accepted it.
//
// What the partner can make it hold is bounded: it stops reading while more than
// kMaxQueuedInput bytes wait to be taken as messages (the partner's sends then wait in the
// system's buffers), except for one read after each take that found no whole message in them
// (a message larger than the bound still comes in); and on an accepted connection, a
// message to send while more than kMaxQueuedOutput bytes of earlier ones are still unsent
// closes the connection, as the partner does not read; and an accepted connection whose
// partner has sent part of a message and nothing more for kStalledMessageLimit is closed (one
// that is idle between messages stays, and so does one whose owner has not taken every whole
// message yet or whose reading is paused at the bound). A connection whose partner takes
// nothing of what waits to be sent for that time, neither from the queue nor from the system's
// buffer, is closed too (with a reset where its owner requires a rate); so is one that takes
// less than a rate its owner requires (a LISTEN reply), with a reset. The bytes that wait to be
// sent may count in a budget shared with other connections, and wait in a temporary file where it
// says so. A send or receive that fails (the partner reset the connection) breaks it: it is no
// longer connected, and what waited to be sent is dropped at once, so that its owner releases it
// without waiting for that limit.
class IpSimpleConnectionSocket {
public:
    static constexpr size_t kMaxQueuedInput = 1024 * 1024;
    static constexpr size_t kMaxQueuedOutput = 1024 * 1024;
    static constexpr std::chrono::milliseconds kStalledMessageLimit{60000};
    static constexpr const char* kTakesTooSlowly = "Network partner takes the data sent too slowly";

    IpSimpleConnectionSocket();
    virtual ~IpSimpleConnectionSocket();
    IpSimpleConnectionSocket(const IpSimpleConnectionSocket&) = delete;
    IpSimpleConnectionSocket& operator=(const IpSimpleConnectionSocket&) = delete;

    void Connect(const char* host, int port, std::uint32_t messageId, platform::WindowHandle window,
                 int blockSize, platform::ThreadId notifyThread);
    void Accept(IpSimpleConnectionServer& server, std::uint32_t messageId,
                platform::WindowHandle window, int blockSize, platform::ThreadId notifyThread);
    void Close();

    // Takes the message, also when it cannot be sent.
    void SendData(std::unique_ptr<IpConnectionData> message, bool textMode);
    // The same, with what the system does not take at once waiting as the placement says.
    void SendData(std::unique_ptr<IpConnectionData> message, bool textMode,
                  const IpOutputPlacement& placement);
    // Before the connection is made: the budget in which the bytes waiting to be sent count.
    void SetOutputBudget(std::shared_ptr<IpOutputBudget> budget) {
        output.SetBudget(std::move(budget));
    }
    // The next complete message, or null.
    std::unique_ptr<IpConnectionData> ReceiveData(bool textMode);
    void GetPeerName(TextString& address, int& port) const;
    void Flush();
    // Posts kSent once everything sent so far has gone to the system, at once when nothing
    // waits; once for each call.
    void NotifyWhenSent();
    // Posts kAcknowledged once everything sent so far has gone to the system and the partner
    // has acknowledged it, once for each call: what the system still holds unacknowledged can
    // be lost (a system that ends the connection as it keeps it after a close, a reset). An
    // owner that closes only after its last write waits for this. The system has no event for
    // it: the socket looks, soon at first and then every tenth of a second.
    void NotifyWhenAcknowledged();
    // The partner's taking of what is sent from now on is judged from here (see TakingRate): a
    // reply begins. Before the reply is sent.
    void MeasureTakingFrom();
    // From now on, while what was sent waits to go out or to be acknowledged and the owner waits
    // for it, a partner that fails the rule, judged since the last MeasureTakingFrom (or now),
    // is abandoned with a reset ("Network partner takes the data sent too slowly").
    void RequireTakingRate(const TakingRate::Rule& rule);

    const TextString& GetErrorText() const { return errorText; }
    // Bytes of the messages sent that the system has not taken yet.
    size_t GetUnsentBytes() const { return output.QueuedBytes(); }
    // Everything sent has gone to the system and the partner has acknowledged it.
    bool IsEverythingAcknowledged() const;
    // The same, also once the connection has ended (the partner closed or reset it since):
    // every byte sent reached the partner, which acknowledged it. False when bytes were still
    // unsent or unacknowledged as it ended, and once the connection has been abandoned.
    bool HasPartnerAcknowledgedEverything() const;
    // The last moment the partner was seen taking what was sent: an earlier look found bytes
    // waiting for it (in the queue or unacknowledged in the system's buffer), and a later one
    // found it had acknowledged more. The sign is dated at the earlier look, as the bytes may
    // have been taken any time after it; what a look finds acknowledged although no look before
    // saw it waiting (a question the system took and the partner acknowledged at once) is no
    // sign of the partner's life.
    std::chrono::steady_clock::time_point LastTakingSign();
    // Ends the connection at once with a reset: the partner learns that what it got is cut.
    void Reset(const char* text);
    bool IsConnected() const { return connected.load(std::memory_order_acquire); }
    // The partner has reset the connection (or it is closed on both sides): nothing sent
    // reaches anyone. A partner that has only ended its sending is not gone.
    bool IsPartnerGone() const;
    // The partner has closed its side of the connection (or is gone), whether or not its
    // notice has been handled yet.
    bool HasPartnerClosed() const;
    void SetNotifyParameter(std::int64_t parameter) { notify.SetParameter(parameter); }
    // In place of kStalledMessageLimit, before the connection is accepted.
    void SetStalledMessageLimit(std::chrono::milliseconds limit) { stalledMessageLimit = limit; }

    // Events of the asynchronous socket.
    void OnConnect(int32_t error);
    void OnReceive(int32_t error);
    void OnClose(int32_t error);

protected:
    // The coded form of one outgoing piece; the result stays the hook's until its next call.
    virtual bool CodeData(const char* bytes, int length, const char*& out, int& outLength);
    virtual bool DecodeData(const char* bytes, int length, const char*& out, int& outLength);
    // This side's label, empty for none.
    virtual void GetLabel(TextString& label);
    // Checks the peer's label against the received bytes and removes the label's bytes from
    // their front.
    virtual bool ValidateLabel(TextString& received);

private:
    void StartAfresh(std::uint32_t messageId, platform::WindowHandle window, int blockSize,
                     platform::ThreadId notifyThread);
    void NoteAcknowledgedAtStart();
    void DropSocket();
    void Report(const char* text, int32_t code);
    void ReportSocketError(int32_t error);
    // A send or receive has failed: the connection is broken.
    void Break(int32_t error);
    bool SendPiece(const char* bytes, int length);
    bool ReadFromSocket();
    std::unique_ptr<IpConnectionData> TakeMessage(bool textMode);
    // Reads on after a pause once the queued input has room, or holds no whole message.
    void ResumeReading();
    bool MayRead() const;
    // Reads one block and tells the owner; a read beyond the bound uses up the leave that the
    // last take gave.
    void ReadOnce();
    bool AcceptLabel();
    void Abandon(const char* text);
    // Abandons with a reset.
    void AbandonWithReset(const char* text);
    // After a take that found no whole message: watches a message under way for a stall.
    void WatchForStall();
    void OnStallTimer();
    void StopStallTimer();
    // After each flush: tells a waiting owner that everything went out (or was acknowledged),
    // or watches the partner's taking of what still waits.
    void WatchOutput();
    void SetOutputTimer(std::chrono::milliseconds interval);
    // The partner fails the rule its owner requires.
    bool IsTakingTooSlowly() const;
    void OnSendStallTimer();
    void StopSendStallTimer();
    // Looks at the bytes the partner has acknowledged and notes a sign of its taking.
    void SampleTaking();
    platform::MessageLoop& TimerLoop();
    // A stall timer has run out: abandons the connection with the text when the partner has
    // given no sign since the last one for the limit (with a reset where the owner requires a
    // rate of the output), else sets the timer for the rest, or for the next sample when that
    // comes first.
    void AbandonIfSilent(std::chrono::steady_clock::time_point lastSign, const char* text,
                         std::uint64_t timer, bool& timerSet,
                         std::chrono::milliseconds sampleInterval);
    // How often the partner's taking of the output is looked at: often enough that a partner
    // that takes a little within the limit is seen to.
    std::chrono::milliseconds TakingSampleInterval() const;
    void StopTimer(std::uint64_t timer, bool& timerSet);

    TextString errorText;
    std::atomic<bool> connected{false};
    std::unique_ptr<IpSimpleConnectionAsyncSocket> socket;
    IpNotifyTarget notify;
    IpOutputQueue output;
    std::vector<char> readBuffer;
    IpMessageAssembler input;
    bool labelSent = false;
    bool labelAccepted = false;
    // The last receive event was left unanswered, as the queued input was full.
    bool readingPaused = false;
    // The last take found no whole message, and no read has been made for it beyond the
    // bound yet.
    bool waitingForBytes = true;
    bool accepted = false;
    // A send or receive has failed; nothing more is reported.
    bool broken = false;
    // The owner's last take found no whole message, and nothing has been read since.
    bool everyMessageTaken = false;
    std::chrono::milliseconds stalledMessageLimit = kStalledMessageLimit;
    std::chrono::steady_clock::time_point lastBytesRead;
    // The stall timers' window on the loop of the socket's thread, made when first needed.
    platform::MessageLoop* stallLoop = nullptr;
    platform::WindowHandle stallWindow = 0;
    bool stallTimerSet = false;
    bool sendStallTimerSet = false;
    bool notifyWhenSent = false;
    bool notifyWhenAcknowledged = false;
    // The wait before the next look at the acknowledged bytes while only they are waited for.
    std::chrono::milliseconds acknowledgementPoll{0};
    // The bytes the partner had acknowledged at the last sample, which only grow, the last sign
    // of its taking, and the time of the last sample and whether it found bytes waiting for the
    // partner.
    std::uint64_t acknowledged = 0;
    std::uint64_t heldAtLastSample = 0;
    std::chrono::steady_clock::time_point lastTaken;
    std::chrono::steady_clock::time_point lastSample;
    bool outstandingAtLastSample = false;
    // The rule the owner requires (a rate of 0: none) and the partner's taking since the
    // reply began.
    TakingRate::Rule requiredTaking;
    TakingRate taking;
    // What the queue had handed to the system, and whether bytes given to it had not gone yet
    // (waiting, or left behind by the send that failed), when the partner broke the connection
    // (which empties the queue).
    std::uint64_t handedWhenBroken = 0;
    bool unsentWhenBroken = false;
    // The system's count of acknowledged bytes as the connection was made.
    std::uint64_t acknowledgedAtStart = 0;
};
