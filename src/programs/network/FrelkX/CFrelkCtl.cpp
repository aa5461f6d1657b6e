/*
 * Implements a scriptable control that sends the caller's named variables to a service broker and
 * takes back the variables of the answer. Scripts select a variable by name and then work on its
 * lines or attach files to it; Call and InputVariables both go through RunRequest and RunExchange.
 * An exchange opens a connection and runs a nested message loop, in which notifications lead
 * through OnNotification to OnMessage. The member exchangeState orders the steps: 0 before the
 * connection stands, 1 after the greeting, 2 once the request is due or sent. The outcome is left
 * in status and resultsReceived, which the public methods turn into a result or a raised error.
 */
#include "programs/network/FrelkX/CFrelkCtl.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/FrelkBuildInfo.h"
#include "network/GetIpErrorMessage.h"
#include "network/IpConnectionDataElement.h"
#include "network/IpMessageAssembler.h"
#include "network/IpNotifyTarget.h"
#include "network/service/ServiceMessage.h"
#include "platform/dispatch/AsciiCase.h"
#include "platform/dispatch/ControlFace.h"
#include "platform/tasking/MessageLoop.h"

using namespace platform;

namespace {

// Thread message by which the connection reports its events; RunExchange tells it from other
// messages by this number and the exchange's serial.
constexpr std::uint32_t kNotifyMessage = 4000;
constexpr std::uint64_t kGuardTimer = 4001;
// The command that ends the wait of an exchange.
constexpr std::uint64_t kEndCommand = 32769;
constexpr int kBlockSize = 4096;
constexpr int32_t kGreeting = 0xCEFD2F;
// Largest file range sent in one request, half of the largest message the assembler takes. A range
// of exactly this size still passes.
constexpr int32_t kMaxFileBytes = static_cast<int32_t>(IpMessageAssembler::kMaxMessageSize / 2);
constexpr const char* kVersion = "4.4";

std::string FileError(const ExternalFileException& failure, const std::string& fileName) {
    std::string text = failure.GetErrorText();
    return text + " [" + fileName + "]";
}

}  // namespace

// Uses the standard waiting times; the other constructor lets a caller choose them.
CFrelkCtl::CFrelkCtl(ComponentModule& module)
    : CFrelkCtl(module, kBrokerFirstDeadline, kGuardMargin) {}

CFrelkCtl::CFrelkCtl(ComponentModule& module, std::chrono::milliseconds brokerFirstDeadline,
                     std::chrono::milliseconds guardMargin)
    : lock(module),
      guardTimer(kGuardTimer),
      brokerFirstDeadline(brokerFirstDeadline),
      guardMargin(guardMargin) {}

// The tracer is shared by the process and may still hold this object as its receiver after
// ActivateTrace, so it has to let go before the object is gone.
CFrelkCtl::~CFrelkCtl() {
    DebugTracer::Process().RemoveReceiver(*this);
}

// Maps the script names to methods; the table is built once, on the first call. A readable and
// writable property has two rows with the same number, such as 2 for Variable, told apart by the
// property-get and property-put kinds. Clients may have stored the numbers, so existing ones must
// not change.
const DispatchTable<CFrelkCtl>& CFrelkCtl::Members() {
    static const DispatchTable<CFrelkCtl> table(
        kProgId,
        {
            {"Reset", 1, DISPATCH_METHOD, 0, &CFrelkCtl::Reset},
            {"Variable", 2, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetVariable},
            {"Variable", 2, DISPATCH_PROPERTYPUT, 0, &CFrelkCtl::PutVariable},
            {"Clear", 3, DISPATCH_METHOD, 0, &CFrelkCtl::Clear},
            {"NextLine", 4, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetNextLine},
            {"NextLine", 4, DISPATCH_PROPERTYPUT, 0, &CFrelkCtl::PutNextLine},
            {"IpAddress", 5, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetIpAddress},
            {"IpAddress", 5, DISPATCH_PROPERTYPUT, 0, &CFrelkCtl::PutIpAddress},
            {"IpPort", 6, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetIpPort},
            {"IpPort", 6, DISPATCH_PROPERTYPUT, 0, &CFrelkCtl::PutIpPort},
            {"Call", 7, DISPATCH_METHOD, 2, &CFrelkCtl::Call},
            {"MoreLines", 8, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetMoreLines},
            {"InputVariables", 9, DISPATCH_METHOD, 4, &CFrelkCtl::InputVariables},
            {"OutputVariables", 10, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetOutputVariables},
            {"LineCount", 11, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetLineCount},
            {"Timeout", 12, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetTimeout},
            {"Timeout", 12, DISPATCH_PROPERTYPUT, 0, &CFrelkCtl::PutTimeout},
            {"Version", 13, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetVersion},
            {"Compiled", 14, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetCompiled},
            {"Copyright", 15, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetCopyright},
            {"Email", 16, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetEmail},
            {"Author", 17, DISPATCH_PROPERTYGET, 0, &CFrelkCtl::GetAuthor},
            {"ReadFile", 18, DISPATCH_METHOD, 3, &CFrelkCtl::ReadFile},
            {"WriteFile", 19, DISPATCH_METHOD, 2, &CFrelkCtl::WriteFile},
            {"ActivateTrace", 20, DISPATCH_METHOD, 1, &CFrelkCtl::ActivateTrace},
        });
    return table;
}

HRESULT CFrelkCtl::OnDraw(ControlCanvas& canvas, const ControlRect& bounds) const {
    DrawControlFace(canvas, bounds, std::string("FrelkX V") + kVersion);
    return S_OK;
}

// Drops the variables with their lines and file settings, but keeps the selected name, address,
// port and timeout.
HRESULT CFrelkCtl::Reset(DispatchCall&) {
    variables.clear();
    return S_OK;
}

HRESULT CFrelkCtl::GetVariable(DispatchCall& call) {
    call.SetResult(variableName);
    return S_OK;
}

// Only selects the name that the later members work on. The variable itself comes into being with
// the first NextLine assignment, ReadFile or WriteFile.
HRESULT CFrelkCtl::PutVariable(DispatchCall& call) {
    return call.Read(call.PutValue(), variableName);
}

// Removes the selected variable as a whole, with its file settings, not just its lines. If there
// is none, nothing happens and the call still succeeds.
HRESULT CFrelkCtl::Clear(DispatchCall&) {
    variables.remove_if([this](const ServiceVariable& variable) {
        return EqualsIgnoringAsciiCase(variable.name, variableName);
    });
    return S_OK;
}

// Reading consumes the line: with lines a and b, the first read gives a and LineCount falls from 2
// to 1. A missing variable and one without lines both give an empty text, so a script has to ask
// MoreLines to tell the end from an empty line.
HRESULT CFrelkCtl::GetNextLine(DispatchCall& call) {
    ServiceVariable* variable = CurrentVariable();
    std::string line;
    if (variable != nullptr && !variable->lines.empty()) {
        line = std::move(variable->lines.front());
        variable->lines.pop_front();
    }
    call.SetResult(std::move(line));
    return S_OK;
}

HRESULT CFrelkCtl::PutNextLine(DispatchCall& call) {
    std::string line;
    // The value is read before the variable is created, so a value that cannot be converted leaves
    // no empty variable behind.
    if (HRESULT r = call.Read(call.PutValue(), line); Failed(r)) {
        return r;
    }
    CreateCurrentVariable().lines.push_back(std::move(line));
    return S_OK;
}

HRESULT CFrelkCtl::GetIpAddress(DispatchCall& call) {
    call.SetResult(ipAddress);
    return S_OK;
}

HRESULT CFrelkCtl::PutIpAddress(DispatchCall& call) {
    return call.Read(call.PutValue(), ipAddress);
}

HRESULT CFrelkCtl::GetIpPort(DispatchCall& call) {
    call.SetResult(ipPort);
    return S_OK;
}

HRESULT CFrelkCtl::PutIpPort(DispatchCall& call) {
    return call.Read(call.PutValue(), ipPort);
}

HRESULT CFrelkCtl::Call(DispatchCall& call) {
    const bool succeeded = RunRequest(call, RequestKind::Call);
    FRELK_TRACE(kTraceCategory, "CFrelkCtl", "Call() end data_received = %d",
                resultsReceived ? 1 : 0);
    return succeeded ? S_OK : call.Raise(status);
}

// Ends a running exchange and keeps later ones from starting, since nothing in these methods sets
// cancelled back. The flag is set before exchangeThread is read, the reverse of the order in
// RunExchange: either that method sees the flag, or this one sees the thread and posts the end
// command.
HRESULT CFrelkCtl::CancelCalls() {
    cancelled = true;
    if (const ThreadId thread = exchangeThread) {
        MessageLoop::PostThreadMessage(thread, WM_COMMAND, kEndCommand, 0);
    }
    return S_OK;
}

HRESULT CFrelkCtl::GetMoreLines(DispatchCall& call) {
    ServiceVariable* variable = CurrentVariable();
    call.SetResult(int32_t{variable != nullptr && !variable->lines.empty() ? 1 : 0});
    return S_OK;
}

HRESULT CFrelkCtl::InputVariables(DispatchCall& call) {
    // Both texts are cleared first because they are handed back even after a failure; the caller
    // then gets empty texts and not those of an earlier request.
    serviceState.clear();
    nameList.clear();
    const bool succeeded = RunRequest(call, RequestKind::Status);
    // Arguments 2 and 3 are outputs, the state of the service and the names of its variables,
    // while RunRequest reads 0 and 1 as service name and password.
    call.Argument(2) = serviceState;
    call.Argument(3) = nameList;
    return succeeded ? S_OK : call.Raise(status);
}

// Joins the names in list order with single blanks, so variables A and B give "A B". It lists
// whatever the control holds at the moment, including variables the script has set itself.
HRESULT CFrelkCtl::GetOutputVariables(DispatchCall& call) {
    std::string names;
    for (const ServiceVariable& variable : variables) {
        if (!names.empty()) {
            names += ' ';
        }
        names += variable.name;
    }
    call.SetResult(std::move(names));
    return S_OK;
}

HRESULT CFrelkCtl::GetLineCount(DispatchCall& call) {
    ServiceVariable* variable = CurrentVariable();
    call.SetResult(static_cast<int32_t>(variable != nullptr ? variable->lines.size() : 0));
    return S_OK;
}

HRESULT CFrelkCtl::GetTimeout(DispatchCall& call) {
    call.SetResult(timeout);
    return S_OK;
}

HRESULT CFrelkCtl::PutTimeout(DispatchCall& call) {
    return call.Read(call.PutValue(), timeout);
}

HRESULT CFrelkCtl::GetVersion(DispatchCall& call) {
    call.SetResult(kVersion);
    return S_OK;
}

HRESULT CFrelkCtl::GetCompiled(DispatchCall& call) {
    call.SetResult(kFrelkBuildTime);
    return S_OK;
}

HRESULT CFrelkCtl::GetCopyright(DispatchCall& call) {
    call.SetResult("Copyright Frelk developers");
    return S_OK;
}

HRESULT CFrelkCtl::GetEmail(DispatchCall& call) {
    call.SetResult("Frelk developers");
    return S_OK;
}

HRESULT CFrelkCtl::GetAuthor(DispatchCall& call) {
    call.SetResult("Frelk developers");
    return S_OK;
}

HRESULT CFrelkCtl::ReadFile(DispatchCall& call) {
    std::string fileName;
    int32_t offset = 0;
    int32_t maximumSize = 0;
    if (HRESULT r = call.Read(call.Argument(0), fileName); Failed(r)) {
        return r;
    }
    if (HRESULT r = call.Read(call.Argument(1), offset); Failed(r)) {
        return r;
    }
    if (HRESULT r = call.Read(call.Argument(2), maximumSize); Failed(r)) {
        return r;
    }
    // The variable is touched only after all three arguments have been read, so a bad argument
    // changes nothing. The file itself is not opened until the request is built.
    ServiceVariable& variable = CreateCurrentVariable();
    variable.inputFile = fileName;
    variable.offset = offset;
    variable.maximumSize = maximumSize;
    // This line is not sent while inputFile is set, as SendRequest then takes the file's bytes. It
    // does make MoreLines give 1 and adds one to LineCount.
    variable.lines.emplace_back();
    return S_OK;
}

HRESULT CFrelkCtl::WriteFile(DispatchCall& call) {
    std::string fileName;
    int32_t append = 0;
    if (HRESULT r = call.Read(call.Argument(0), fileName); Failed(r)) {
        return r;
    }
    if (HRESULT r = call.Read(call.Argument(1), append); Failed(r)) {
        return r;
    }
    // Only notes where the answer is to go; the file is opened by StoreIntoFile when a value for
    // this name arrives.
    ServiceVariable& variable = CreateCurrentVariable();
    variable.outputFile = fileName;
    variable.append = append != 0;
    return S_OK;
}

HRESULT CFrelkCtl::ActivateTrace(DispatchCall& call) {
    int32_t flags = 0;
    if (HRESULT r = call.Read(call.Argument(0), flags); Failed(r)) {
        return r;
    }
    // The lines go to the receiver, never to a ring of this copy of the tracer.
    DebugTracer::Process().SetReceiver(*this);
    DebugTracer::Process().Activate(0, static_cast<uint32_t>(flags));
    return S_OK;
}

// Looks up the selected variable without creating it, so that reading members leave the list as it
// is. Null means there is no such variable.
ServiceVariable* CFrelkCtl::CurrentVariable() {
    for (ServiceVariable& variable : variables) {
        if (EqualsIgnoringAsciiCase(variable.name, variableName)) {
            return &variable;
        }
    }
    return nullptr;
}

ServiceVariable& CFrelkCtl::CreateCurrentVariable() {
    return VariableNamed(variableName);
}

// Finds or creates a variable. Names are compared without regard to ASCII case, so Result and
// RESULT are one variable, which keeps the spelling it was created with.
ServiceVariable& CFrelkCtl::VariableNamed(const std::string& name) {
    for (ServiceVariable& variable : variables) {
        if (EqualsIgnoringAsciiCase(variable.name, name)) {
            return variable;
        }
    }
    ServiceVariable& created = variables.emplace_back();
    created.name = name;
    return created;
}

// Output-file variables stay for the answer, without their lines; the others go.
void CFrelkCtl::RemoveInputVariables() {
    variables.remove_if([](const ServiceVariable& variable) { return !variable.IsOutputFile(); });
    for (ServiceVariable& variable : variables) {
        variable.lines.clear();
    }
}

// Runs one request to its end and tells whether an answer arrived. Success rests on
// resultsReceived alone, so status may hold a text even when this returns true; on false it always
// holds one for the caller to raise.
bool CFrelkCtl::RunRequest(DispatchCall& call, RequestKind kind) {
    if (HRESULT r = call.Read(call.Argument(0), serviceName); Failed(r)) {
        status = "Illegal service name";
        return false;
    }
    if (HRESULT r = call.Read(call.Argument(1), password); Failed(r)) {
        status = "Illegal password";
        return false;
    }
    if (kind == RequestKind::Call) {
        // The password is left out of the trace.
        FRELK_TRACE(kTraceCategory, "CFrelkCtl", "Call(%s,***) start", serviceName.c_str());
    }
    requestKind = kind;
    status.clear();
    resultsReceived = false;
    RunExchange();
    if (resultsReceived) {
        return true;
    }
    // Reached when the exchange ended without a reason of its own, as after CancelCalls or a quit
    // message.
    if (status.empty()) {
        status = "Connection to host aborted";
    }
    return false;
}

// Every request has a connection of its own: the coding and the label check of a link belong
// to one connection.
void CFrelkCtl::RunExchange() {
    MessageLoop& loop = MessageLoop::Current();
    // The thread is published before cancelled is tested. In the other order, a cancel between the
    // two steps would find no thread to post to and the exchange would run on.
    exchangeThread = loop.GetThreadId();
    if (cancelled) {
        exchangeThread = 0;
        return;
    }
    connection =
        std::make_unique<ServiceConnectionSocket>(ServiceConnectionSocket::kCallerLinkKey, false);
    // Each exchange gets a new serial, which its notifications carry in lParam. A late
    // notification of exchange 6 is thus ignored while exchange 7 is running.
    connection->SetNotifyParameter(++exchangeSerial);
    exchangeState = 0;
    exchangeEnded = false;
    // The guard allows for the longer of the two waits plus the margin. With a first deadline of
    // 30 s and a margin of 10 s, a timeout of 60 gives 70 s, and a timeout of 5 gives 40 s. A zero
    // or negative timeout falls back to the first deadline in the same way.
    const std::chrono::milliseconds guard =
        std::max<std::chrono::milliseconds>(std::chrono::seconds(timeout), brokerFirstDeadline) +
        guardMargin;
    guardTimer.Start(guard, kAnswerStallLimit);
    connection->Connect(ipAddress.c_str(), ipPort, kNotifyMessage, 0, kBlockSize,
                        loop.GetThreadId());
    // Messages of the thread that are not this exchange's wait for its end, in their order.
    std::vector<Message> others;
    Message message;
    while (!exchangeEnded) {
        const int got = loop.GetMessage(message);
        if (got <= 0) {
            if (got == 0) {
                // A result of 0 is the quit message. It is kept and posted again below, so that
                // the outer loop of the thread gets to see it; a negative result only ends the
                // wait.
                others.push_back(message);
            }
            break;
        }
        if (message.window != 0) {
            // Messages for windows are dispatched during the wait, so the windows of this thread
            // keep working. Their handlers run inside this call.
            loop.DispatchMessage(message);
        } else if (message.message == kNotifyMessage) {
            if (message.lParam == exchangeSerial) {
                OnNotification(static_cast<int32_t>(message.wParam));
            }
        } else if (message.message == WM_COMMAND && message.wParam == kEndCommand) {
            EndExchange();
        } else if (guardTimer.IsTimer(message)) {
            if (guardTimer.HasRunOut(connection->LastTakingSign())) {
                TextString text;
                // The second argument tells whether the connection had been made, so that a
                // timeout while connecting can be worded differently from one while waiting for an
                // answer.
                GetTimeOutMessage(text, exchangeState > 0);
                status = text.GetText();
                EndExchange();
            }
        } else {
            others.push_back(message);
        }
    }
    guardTimer.Stop();
    exchangeThread = 0;
    // The connection is destroyed only here, after the loop, because EndExchange can run while one
    // of the connection's messages is still being handled.
    connection.reset();
    // Posting these back from inside the loop would make GetMessage return the same messages again
    // and again.
    for (const Message& other : others) {
        MessageLoop::PostThreadMessage(loop.GetThreadId(), other.message, other.wParam,
                                       other.lParam);
    }
}

void CFrelkCtl::OnNotification(int32_t code) {
    switch (code) {
        case IpNotifyTarget::kConnected: {
            exchangeState = 1;
            auto greeting = std::make_unique<IpConnectionData>();
            greeting->AddLong(kGreeting);
            connection->SendData(std::move(greeting), false);
            break;
        }
        case IpNotifyTarget::kData:
            // The bytes of the answer, once the request has gone.
            if (exchangeState == 2) {
                guardTimer.NoteSign();
            }
            // One notification may stand for several complete messages, or for none yet, so
            // messages are taken until there are no more. The test of exchangeEnded keeps anything
            // after the deciding message from being handled.
            while (!exchangeEnded) {
                std::unique_ptr<IpConnectionData> message = connection->ReceiveData(false);
                if (!message) {
                    break;
                }
                OnMessage(*message);
            }
            break;
        case IpNotifyTarget::kError:
        case IpNotifyTarget::kPartnerClosed:
            // An earlier reason is kept, as it says more than the closing of the connection that
            // follows from it.
            if (status.empty()) {
                status = connection->GetErrorText().GetText();
            }
            EndExchange();
            break;
        default:
            break;
    }
}

void CFrelkCtl::OnMessage(IpConnectionData& message) {
    if (exchangeState == 1) {
        const TextString answer = ServiceMessage::ReadText(message);
        // The greeting must be answered with OK before the service name and password are sent; any
        // other text is the host's reason and becomes the status.
        if (answer.GetView() != "OK") {
            exchangeState = 0;
            status = answer.GetText();
            EndExchange();
            return;
        }
        // The state moves on before the request is sent, so that a following message is taken as
        // its answer. If building the request fails, status already holds the reason.
        exchangeState = 2;
        if (!SendRequest()) {
            EndExchange();
        }
        return;
    }
    if (exchangeState == 2) {
        if (requestKind == RequestKind::Call) {
            // Lines set by handlers that ran during the wait are dropped as well, so the answer
            // does not add to leftover input.
            RemoveInputVariables();
        }
        exchangeState = 0;
        const TextString answer = ServiceMessage::ReadText(message);
        if (answer.GetView() != "OK") {
            status = answer.GetText();
        } else {
            if (requestKind == RequestKind::Status) {
                ReadStatusAnswer(message);
            } else {
                ReadCallAnswer(message);
            }
            resultsReceived = true;
        }
        EndExchange();
        return;
    }
    // A message in any other state does not belong to the sequence and ends the exchange.
    if (status.empty()) {
        status = "Cannot communicate with host";
    }
    EndExchange();
}

// A status request has three elements: STATUS, service name and password. A call starts with CALL
// in place of STATUS and adds the timeout, the number of inputs and, for each input, its name, its
// values and an end mark. The order is what the receiver reads by.
bool CFrelkCtl::SendRequest() {
    auto request = std::make_unique<IpConnectionData>();
    request->AddText(requestKind == RequestKind::Call ? "CALL" : "STATUS");
    request->AddText(serviceName.data(), static_cast<int>(serviceName.size()));
    request->AddText(password.data(), static_cast<int>(password.size()));
    if (requestKind == RequestKind::Call) {
        request->AddLong(timeout);
        // The count goes out ahead of the variables, so its condition must match the one in the
        // loop; otherwise the announced number and the variables sent would differ.
        const auto inputs = std::count_if(variables.begin(), variables.end(),
                                          [](const ServiceVariable& v) { return v.IsInput(); });
        request->AddLong(static_cast<int32_t>(inputs));
        for (const ServiceVariable& variable : variables) {
            if (!variable.IsInput()) {
                continue;
            }
            request->AddText(variable.name.data(), static_cast<int>(variable.name.size()));
            if (!variable.inputFile.empty()) {
                if (!AppendInputFile(*request, variable)) {
                    // Nothing has been sent and the variables are still in place, so the script
                    // can correct the file and call again.
                    return false;
                }
            } else {
                for (const std::string& line : variable.lines) {
                    request->AddText(line.data(), static_cast<int>(line.size()));
                }
            }
            request->AddLong(ServiceMessage::kEndOfValue);
        }
        // Runs after the loop, since it removes entries from the list the loop walks through.
        RemoveInputVariables();
    }
    connection->SendData(std::move(request), false);
    return true;
}

// The range of the file from the offset, at most the maximum size (0 or less: to the end),
// as one Bin element.
bool CFrelkCtl::AppendInputFile(IpConnectionData& request, const ServiceVariable& variable) {
    try {
        ExternalFile file(variable.inputFile.c_str());
        file.OpenBinary(ExternalFile::kBinaryReadOnly, true);
        const int64_t size = file.GetSize();
        // An offset outside the file is moved to its nearest end. For 1000 bytes, offset 900 and
        // maximum 200, the length is 100; offset 5000 becomes 1000 and leaves a length of 0, which
        // sends an empty element.
        const int64_t offset = std::clamp<int64_t>(variable.offset, 0, size);
        int64_t length = size - offset;
        if (variable.maximumSize > 0) {
            length = std::min<int64_t>(length, variable.maximumSize);
        }
        // The limit applies to the chosen range and not to the file, so a larger file can be sent
        // in parts by several calls. It also keeps the length within int for the read below.
        if (length > kMaxFileBytes) {
            file.CloseBinary();
            status = "File too large to send [" + variable.inputFile + "]";
            return false;
        }
        std::string bytes(static_cast<size_t>(length), '\0');
        // The offset fits an int, as clamping can only bring the 32-bit value nearer to 0.
        file.SeekBinary(static_cast<int>(offset));
        const int read = length > 0 ? file.ReadBinary(bytes.data(), static_cast<int>(length)) : 0;
        file.CloseBinary();
        // Only the bytes really read are sent, even if the file gave fewer than its size promised;
        // a negative result counts as none.
        request.AddBinary(bytes.data(), std::max(read, 0));
        return true;
    } catch (const ExternalFileException& failure) {
        status = FileError(failure, variable.inputFile);
        return false;
    }
}

void CFrelkCtl::ReadStatusAnswer(IpConnectionData& message) {
    serviceState = ServiceMessage::ReadText(message).GetText();
    const int32_t count = ServiceMessage::ReadLong(message);
    // The announced count is not relied on alone: the loop also stops when the message runs out,
    // and a negative count reads no names.
    for (int32_t index = 0; index < count && !message.IsEmpty(); ++index) {
        if (!nameList.empty()) {
            nameList += ' ';
        }
        nameList += ServiceMessage::ReadText(message).GetText();
    }
}

void CFrelkCtl::ReadCallAnswer(IpConnectionData& message) {
    const int32_t count = ServiceMessage::ReadLong(message);
    for (int32_t index = 0; index < count && !message.IsEmpty(); ++index) {
        const TextString name = ServiceMessage::ReadText(message);
        // A name that a script has marked with WriteFile leads to its existing entry and so to the
        // file; an unknown name gets a new variable.
        ServiceVariable& variable = VariableNamed(std::string(name.GetView()));
        if (variable.IsOutputFile()) {
            if (!StoreIntoFile(variable, message)) {
                // A file error ends the reading, so variables after this one in the answer are not
                // taken over.
                return;
            }
        } else {
            while (ServiceMessage::IsValueElement(message)) {
                // The size is passed along so that null bytes inside a value are kept. The copy
                // must be made before DropFirst removes the element it comes from.
                variable.lines.emplace_back(message.GetFirstData(),
                                            static_cast<size_t>(message.GetFirstSize()));
                message.DropFirst();
            }
        }
        // Moves past the end of this value, so that the next turn starts at a name.
        ServiceMessage::EndValueRun(message);
    }
}

// An answer that arrived counts as received also when its file cannot be written; the
// file's error becomes the status.
bool CFrelkCtl::StoreIntoFile(ServiceVariable& variable, IpConnectionData& message) {
    try {
        ExternalFile file(variable.outputFile.c_str());
        file.OpenBinary(variable.append ? ExternalFile::kBinaryAppend : ExternalFile::kBinaryCreate,
                        true);
        while (ServiceMessage::IsValueElement(message)) {
            // Elements are written back to back as raw bytes, with no line ends between them: ab
            // and cd give abcd.
            file.WriteBinary(message.GetFirstData(), message.GetFirstSize());
            message.DropFirst();
        }
        file.CloseBinary();
        return true;
    } catch (const ExternalFileException& failure) {
        status = FileError(failure, variable.outputFile);
        return false;
    }
}

// Closes the connection and lets the loop in RunExchange finish, but leaves the object to that
// method. Callers set status first if they have a reason to report.
void CFrelkCtl::EndExchange() {
    if (connection) {
        connection->Close();
    }
    exchangeEnded = true;
}

// Passes a trace line on to the script as event 1. Null texts become empty ones, and data is taken
// by its length, not up to a null byte.
void CFrelkCtl::ReceiveTrace(uint32_t categoryMask, const char* name, const char* data,
                             int32_t length, const char* sourceFile, int32_t sourceLine) {
    const std::string text = data != nullptr ? std::string(data, static_cast<size_t>(length)) : "";
    // The mask keeps its bits but becomes signed, so FFFFFFFF reaches the script as -1.
    const Variant arguments[] = {static_cast<int32_t>(categoryMask), name != nullptr ? name : "",
                                 text, sourceFile != nullptr ? sourceFile : "", sourceLine};
    events.Fire(1, arguments);
}
