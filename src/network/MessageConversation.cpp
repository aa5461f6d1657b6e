/*
 * Carries out one request and reply over a connection while the calling thread waits in its own
 * message loop. Run turns system errors into text around Converse, which looks up the host,
 * connects, composes the request once connected and hands back the first message that arrives. The
 * returned text starts as "OK" and is replaced by the reason when the exchange ends otherwise.
 * Cancel works through a flag and a command posted to the running thread.
 */
#include "network/MessageConversation.h"

#include <arpa/inet.h>

#include <system_error>
#include <vector>

#include "network/GetIpErrorMessage.h"
#include "network/IpConnectionClient.h"
#include "network/IpNotifyTarget.h"
#include "network/SilenceTimer.h"
#include "platform/sockets/Ipv4Address.h"
#include "platform/sockets/SocketError.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr std::uint32_t kNotifyMessage = 40002;
constexpr std::uint32_t kCancelCommand = 40003;
constexpr std::uint64_t kReplyTimer = 40004;
// The windowing library's idle message, which the loop skips.
constexpr std::uint32_t kIdleMessage = 874;
const TextString kCancelled = "Server closed network connection";

// Notifications of an ended conversation that were queued before its socket closed must not
// reach the next one; every other message stays queued, in its order.
void DropStaleNotifications(platform::MessageLoop& loop) {
    std::vector<platform::Message> kept;
    platform::Message message;
    // The queue is emptied completely before anything is posted back; posting inside this loop
    // would make it meet the same messages again and never end.
    while (loop.PeekMessage(message, true)) {
        const bool stale =
            message.message == kNotifyMessage ||
            (message.message == platform::WM_COMMAND && message.wParam == kCancelCommand) ||
            (message.message == platform::WM_TIMER && message.wParam == kReplyTimer);
        if (!stale) {
            kept.push_back(message);
        }
    }
    for (const platform::Message& other : kept) {
        platform::MessageLoop::PostThreadMessage(loop.GetThreadId(), other.message, other.wParam,
                                                 other.lParam);
    }
}

}  // namespace

TextString MessageConversation::Run(const char* host, int port, const Composer& compose,
                                    std::unique_ptr<IpConnectionData>& reply) {
    // Cleared first, so that a failed exchange leaves null and not an earlier reply.
    reply.reset();
    try {
        return Converse(host, port, compose, reply);
    } catch (const std::system_error& error) {
        // The exception has skipped Converse's own clearing of the id; left set, it would let a
        // later Cancel post a command to a thread that is no longer in a conversation.
        runningThread = 0;
        TextString answer;
        GetIpErrorMessage(answer, platform::SocketErrorFromErrno(error.code().value()));
        return answer;
    }
}

TextString MessageConversation::Converse(const char* host, int port, const Composer& compose,
                                         std::unique_ptr<IpConnectionData>& reply) {
    TextString answer("OK");
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    runningThread = loop.GetThreadId();
    // After the thread is known, so that a cancel either sees it or is seen here.
    if (cancelled) {
        runningThread = 0;
        return kCancelled;
    }
    std::string target;
    if (const int32_t error = LookUpHost(host, target)) {
        runningThread = 0;
        // An interrupted lookup is reported as a cancel, not as a network error.
        if (error == platform::WSAEINTR) {
            return kCancelled;
        }
        GetIpErrorMessage(answer, error);
        return answer;
    }
    auto client = std::make_unique<IpConnectionClient>();
    if (simpleMode) {
        client->SetSimpleMode();
    }
    client->SetNotify(0, kNotifyMessage);
    client->Connect(target.c_str(), port, simpleMode ? 0 : kMessagingKey);
    SilenceTimer replyTimer(kReplyTimer);
    // Started before there is a connection, so the wait covers connecting as well as the reply;
    // the connected flag later chooses the time-out text.
    replyTimer.Start(replyWait, replyWait);
    bool connected = false;
    bool done = false;
    platform::Message message;
    while (!done) {
        const int got = loop.GetMessage(message);
        if (got <= 0) {
            // Asked to quit: the conversation ends, the request stays for the thread's loop.
            answer = kCancelled;
            if (got == 0) {
                platform::MessageLoop::PostThreadMessage(loop.GetThreadId(), platform::WM_QUIT,
                                                         message.wParam, 0);
            }
            break;
        }
        if (message.message == kIdleMessage) {
            continue;
        }
        if (message.message == platform::WM_COMMAND && message.wParam == kCancelCommand) {
            answer = kCancelled;
            break;
        }
        if (replyTimer.IsTimer(message)) {
            // A tick is not a time-out by itself: HasRunOut also weighs the last sign of the
            // server taking data, and the loop goes on while it says no.
            if (replyTimer.HasRunOut(client->LastServerTakingSign())) {
                GetTimeOutMessage(answer, connected);
                break;
            }
            continue;
        }
        if (message.message != kNotifyMessage) {
            // Other messages still reach their handlers, so the thread's windows keep working
            // while the caller waits here.
            loop.DispatchMessage(message);
            continue;
        }
        // Noted before Translate, which may return null: data that does not yet make up an event
        // still counts as a sign.
        if (message.wParam == IpNotifyTarget::kData) {
            replyTimer.NoteSign();
        }
        std::unique_ptr<IpConnectionNotification> event = client->Translate(message);
        if (!event) {
            continue;
        }
        switch (event->kind) {
            case IpConnectionNotification::kConnected: {
                connected = true;
                auto outgoing = std::make_unique<IpConnectionData>();
                TextString error;
                // Composed only now, so a connection that fails never calls the composer. When it
                // refuses, its error text becomes the answer and nothing is sent; the break leaves
                // just the switch, and done ends the loop.
                if (!compose(*outgoing, error)) {
                    answer = error;
                    done = true;
                    break;
                }
                client->Send(std::move(outgoing));
                break;
            }
            case IpConnectionNotification::kMessage:
                reply = std::move(event->message);
                // Outside simple mode the closedown must be sent here, while the client still
                // exists, as it is destroyed right after the loop.
                if (!simpleMode) {
                    client->SendClosedown();
                }
                done = true;
                break;
            // Any other event ends the conversation with its own text, whether or not the request
            // has been sent.
            default:
                answer = event->text;
                done = true;
                break;
        }
    }
    replyTimer.Stop();
    // A cancel that reads the id from here on posts nothing, and a command already in the queue
    // goes with the clearing below.
    runningThread = 0;
    // The client goes before the queue is cleared, as while it lives it could post further
    // notifications, which would then reach the next conversation.
    client.reset();
    DropStaleNotifications(loop);
    return answer;
}

// Returns 0 or a socket error. Without a stop, or with a null or empty host, the name is handed on
// unresolved; otherwise it is resolved here, where the stop can interrupt, and target becomes the
// address in dotted form.
int32_t MessageConversation::LookUpHost(const char* host, std::string& target) const {
    target = host != nullptr ? host : "";
    if (stop == nullptr || target.empty()) {
        return 0;
    }
    sockaddr_in address;
    // Port 0 will do, as only the address is taken from the result; the real port goes to Connect.
    if (const int32_t error = platform::ResolveIpv4Address(host, 0, address, stop)) {
        return error;
    }
    char dotted[INET_ADDRSTRLEN];
    target = inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    return 0;
}

void MessageConversation::Cancel() {
    // Set before the id is read, the reverse of Converse's order: when the id is still 0, no
    // command is posted and the flag alone ends the conversation.
    cancelled = true;
    const platform::ThreadId thread = runningThread;
    if (thread != 0) {
        platform::MessageLoop::PostThreadMessage(thread, platform::WM_COMMAND, kCancelCommand, 0);
    }
}
