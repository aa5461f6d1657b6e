// LISTEN, LISTEN STOP, GETMESSAGE, REPLY and SEND: short text messages between scripts (and
// FrelkSend) over TCP. A failure shows only in the STATUS variable; the program goes on.
#include <memory>

#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "network/IpConnectionData.h"
#include "network/MessageConversation.h"
#include "network/statements/MessageEventData.h"
#include "network/statements/PortOption.h"
#include "network/statements/SocketMessaging.h"

namespace {

constexpr const char* kDefaultHost = "127.0.0.1";

// An empty port text or 0 gives the default.
int32_t ReadPort(const TextString& text, int32_t defaultPort, OptionNumbers& numbers) {
    const int32_t port = PortOption::Read(text, numbers);
    return port == 0 ? defaultPort : port;
}

void SetText(ScriptVariable* variable, const TextString& text) {
    if (variable != nullptr) {
        variable->SetText(text);
    }
}

void AddLines(IpConnectionData& message, ScriptVariable* list) {
    if (list == nullptr) {
        return;
    }
    for (const ListItem* item = list->GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        message.AddText(static_cast<const TextLine*>(item)->GetText());
    }
}

// The LISTEN event whose procedure runs, or null outside one.
MessageEventData* CurrentMessageEvent(ActionEnvironment& environment) {
    return dynamic_cast<MessageEventData*>(environment.GetBackgroundEvents().GetCurrentEventData());
}

void Reply(ActionEnvironment& environment, ScriptVariable* status,
           std::unique_ptr<IpConnectionData> lines) {
    MessageEventData* event = CurrentMessageEvent(environment);
    if (event == nullptr || !event->IsReplyOpen()) {
        SetText(status, "Cannot reply to client now");
        return;
    }
    SetText(status, event->Reply(std::move(lines)));
}

struct SendOptions {
    ScriptVariable* status;
    ScriptVariable* reply;
    TextString host;
    int32_t port;
    TextString key;
    bool simple;
    // A PORT that is not one whole number.
    OptionNumbers numbers;
};

SendOptions TakeSendOptions(ActionEnvironment& environment) {
    SendOptions options{};
    options.status = environment.TakeSlot(OptionIndex::ListenStatusAction);
    options.reply = environment.TakeSlot(OptionIndex::SendReplyAction);
    options.host = environment.TakeText(OptionIndex::SendToAction);
    TextString port;
    port = environment.TakeText(OptionIndex::ListenPortAction);
    options.port = ReadPort(port, MessageConversation::kDefaultPort, options.numbers);
    options.key = environment.TakeText(OptionIndex::ListenKeyAction);
    options.simple = environment.TakeFlag(OptionIndex::SendSimpleAction);
    if (options.host.IsEmpty()) {
        options.host = kDefaultHost;
    }
    return options;
}

// The message starts with the key text unless SIMPLE.
std::unique_ptr<IpConnectionData> StartMessage(const SendOptions& options) {
    auto message = std::make_unique<IpConnectionData>();
    if (!options.simple) {
        message->AddText(options.key);
    }
    return message;
}

void Send(ActionEnvironment& environment, const SendOptions& options,
          const IpConnectionData& message) {
    if (options.numbers.IsRefused()) {
        SetText(options.status, options.numbers.Refusal());
        return;
    }
    std::unique_ptr<IpConnectionData> reply;
    const TextString answer = environment.Family<SocketMessaging>().Send(
        message, options.host.GetText(), options.port, options.simple, reply);
    if (options.reply != nullptr) {
        options.reply->Clear();
        TextString line;
        while (reply != nullptr && !reply->IsEmpty()) {
            reply->GetNextText(line);
            options.reply->AppendLine(line);
        }
    }
    SetText(options.status, answer);
}

}  // namespace

// LISTEN CALL procedure [KEY k] [PORT p] [STATUS s] [SIMPLE]
void ListenAction::Perform(ActionEnvironment& environment) {
    TextString key;
    key = environment.TakeText(OptionIndex::ListenKeyAction);
    TextString port;
    port = environment.TakeText(OptionIndex::ListenPortAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ListenStatusAction);
    const bool simple = environment.TakeFlag(OptionIndex::SendSimpleAction);
    TextString procedure;
    PopText(procedure);
    OptionNumbers numbers;
    const int32_t number = ReadPort(port, MessageConversation::kDefaultPort, numbers);
    if (numbers.IsRefused()) {
        SetText(status, numbers.Refusal());
        return;
    }
    SetText(status, environment.Family<SocketMessaging>().Listen(procedure, number, key, simple));
}

// LISTEN STOP [PORT p]: without a port every listener stops. Without a STATUS, a PORT that is
// not one whole number stops the program.
void ListenStopAction::Perform(ActionEnvironment& environment) {
    TextString port;
    port = environment.TakeText(OptionIndex::ListenPortAction);
    OptionNumbers numbers;
    const int32_t number = ReadPort(port, 0, numbers);
    if (StoppedByRefusal(numbers)) {
        return;
    }
    if (SocketMessaging* messaging = environment.FindFamilyState<SocketMessaging>()) {
        messaging->ListenStop(number);
    }
}

// GETMESSAGE list [STATUS s] [CLIENT c] [PORT p]: the lines of the LISTEN event's message;
// PORT receives the listening port. The message is taken: a second GETMESSAGE finds none.
void GetmessageAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ListenStatusAction);
    ScriptVariable* client = environment.TakeSlot(OptionIndex::GetmessageClientAction);
    ScriptVariable* port = environment.TakeSlot(OptionIndex::GetmessagePortAction);
    ScriptVariable* list = PopReference();
    if (list != nullptr) {
        list->Clear();
    }
    std::unique_ptr<IpConnectionData> message;
    TextString clientAddress;
    int32_t listenPort = 0;
    if (MessageEventData* event = CurrentMessageEvent(environment)) {
        message = event->TakeMessage(clientAddress, listenPort);
    }
    if (message == nullptr) {
        SetText(status, "No data available from client");
        if (client != nullptr) {
            client->Clear();
        }
        return;
    }
    TextString line;
    while (!message->IsEmpty()) {
        message->GetNextText(line);
        if (list != nullptr) {
            list->AppendLine(line);
        }
    }
    SetText(status, "OK");
    SetText(client, clientAddress);
    if (port != nullptr) {
        port->SetInteger(listenPort);
    }
}

// REPLY LIST(list) [STATUS s]
void ReplyListAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ListenStatusAction);
    ScriptVariable* list = PopReference();
    auto lines = std::make_unique<IpConnectionData>();
    AddLines(*lines, list);
    Reply(environment, status, std::move(lines));
}

// REPLY text [STATUS s]
void ReplyExpressionAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ListenStatusAction);
    auto lines = std::make_unique<IpConnectionData>();
    lines->AddText(PopTextInPlace());
    Reply(environment, status, std::move(lines));
}

// SEND LIST(list) [TO host] [PORT p] [KEY k] [REPLY r] [STATUS s] [SIMPLE]
void SendListAction::Perform(ActionEnvironment& environment) {
    const SendOptions options = TakeSendOptions(environment);
    ScriptVariable* list = PopReference();
    std::unique_ptr<IpConnectionData> message = StartMessage(options);
    AddLines(*message, list);
    Send(environment, options, *message);
}

// SEND text [TO host] [PORT p] [KEY k] [REPLY r] [STATUS s] [SIMPLE]
void SendExpressionAction::Perform(ActionEnvironment& environment) {
    const SendOptions options = TakeSendOptions(environment);
    std::unique_ptr<IpConnectionData> message = StartMessage(options);
    message->AddText(PopTextInPlace());
    Send(environment, options, *message);
}
