/*
 * Carries out the SERVICE statements in two halves that share one list of bound variables. The
 * provider half (Start, Return) talks to the broker over a socket on the script's thread: Start
 * signs on with the bound names, runs a message loop until a request, an error or a stop ends it,
 * and stores the values received; Return answers over the same connection. The caller half (Call,
 * Query, Result, Info, ClearControl) drives the FrelkX control through its dispatch interface.
 * Bindings are added before their statement runs and cleared after it. Abort may come from another
 * thread, so it works through a flag, a posted message and a mutex around the control.
 */
#include "network/statements/ServiceInterface.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datastores/RowBuffer.h"
#include "foundation/DebugTracer.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "network/IpMessageAssembler.h"
#include "network/IpNotifyTarget.h"
#include "network/service/Provider.h"
#include "network/service/ServiceMessage.h"
#include "platform/dispatch/DispatchException.h"
#include "platform/tasking/MessageLoop.h"

namespace {

// The thread message that carries a connection's notices: wParam holds the IpNotifyTarget code,
// lParam the serial number of the connection that sent it.
constexpr std::uint32_t kNotifyMessage = 40004;
constexpr uint32_t kTraceCategory = DebugTracer::kCancelAndService;
constexpr const char* kTraceClass = "ServiceInterface";
constexpr int kBlockSize = 4096;
// Members of the control's dispatch interface.
constexpr platform::DispId kReset = 1;
// Selects the variable that the following kClear, kNextLine and kMoreLines work on, so it has to
// be set before them for each binding.
constexpr platform::DispId kVariable = 2;
constexpr platform::DispId kClear = 3;
// Used in both directions: writing it hands the control a further value of the selected variable,
// reading it takes the next one back.
constexpr platform::DispId kNextLine = 4;
constexpr platform::DispId kIpAddress = 5;
constexpr platform::DispId kIpPort = 6;
constexpr platform::DispId kCall = 7;
constexpr platform::DispId kMoreLines = 8;
constexpr platform::DispId kInputVariables = 9;
constexpr platform::DispId kOutputVariables = 10;
constexpr platform::DispId kTimeout = 12;
// The first of five consecutive ids that Info reads in a loop, 13 to 17, so 14 to 17 are taken
// although they have no constants here.
constexpr platform::DispId kVersion = 13;
constexpr platform::DispId kReadFile = 18;
constexpr platform::DispId kWriteFile = 19;
constexpr platform::DispId kActivateTrace = 20;
constexpr size_t kMaxErrorMessage = 4096;
constexpr const char* kRequestAborted = "Connection to host aborted";
// SendValue compares its count with this only after adding a piece, so a message can hold up to
// one piece more of the file than this bound.
constexpr int64_t kMaxFileBytes = IpMessageAssembler::kMaxMessageSize / 2;

// The file's error text is a single line already (see GetLastErrorText).
TextString FileError(const ExternalFileException& failure, const TextString& fileName) {
    TextString text(failure.GetErrorText());
    text.Append(" [");
    text.Append(fileName);
    text.Append("]");
    return text;
}

// Appends one line per word. In "A  BC" the search stops at 1 and adds A, then stops at 2, where
// it started, and adds nothing for the second space, then runs to the end at 5 and adds BC.
void AppendWords(ScriptVariable& variable, const std::string& words) {
    size_t position = 0;
    while (position < words.size()) {
        // A last word with no space after it makes find return npos; the minimum turns that into
        // the end of the text.
        const size_t end = std::min(words.find(' ', position), words.size());
        if (end > position) {
            variable.AppendLine(TextString(words.substr(position, end - position).c_str()));
        }
        position = end + 1;
    }
}

// The control's error message as a STATUS value.
TextString FailureStatus(const platform::DispatchException& failure) {
    // The length is cut to kMaxErrorMessage before the cast, so an overlong message neither fills
    // STATUS nor overflows the int.
    TextString status;
    status.AssignBytes(failure.what(),
                       static_cast<int>(std::min(std::strlen(failure.what()), kMaxErrorMessage)));
    return status;
}

// Cuts a value at its first zero byte: the five bytes a, b, 0, c, d give "ab". The first copy
// takes the bytes by their length, since they need not end with a zero; the second reads that copy
// as a C string and so stops at the zero.
TextString TextUpToZero(const char* bytes, int length) {
    TextString text;
    text.AssignBytes(bytes, length);
    return TextString(text.GetText());
}

}  // namespace

ServiceInterface::ServiceInterface() {
    platform::MessageLoop::Current();
}

ServiceInterface::~ServiceInterface() {
    // Abort may be using the control on another thread; the lock keeps it alive until that call is
    // over.
    std::lock_guard lock(controlMutex);
    control.reset();
}

// The binding keeps pointers to the variable and the buffer, not copies, so both must live until
// the bindings are cleared. The order of the calls is the order in which names and values go out.
void ServiceInterface::AddBinding(ScriptVariable& variable, const TextString& fileName,
                                  RowBuffer* buffer, const TextString& fieldName, bool output) {
    bindings.push_back(ServiceBinding{&variable, fileName, buffer, fieldName, output});
}

// When a variable is bound twice the first binding wins. The pointer is good only as long as the
// list is not changed.
ServiceBinding* ServiceInterface::FindBinding(const TextString& name) {
    for (ServiceBinding& binding : bindings) {
        if (name.IsEqual(binding.variable->GetName(), false)) {
            return &binding;
        }
    }
    return nullptr;
}

// ---- Provider side ----

void ServiceInterface::Start(const TextString& host, int32_t port, const TextString& serviceName,
                             const TextString& newPassword, ScriptVariable* clientVariable,
                             ScriptVariable* statusVariable) {
    FRELK_TRACE(kTraceCategory, kTraceClass, "Start(%s,%ld,%s,***,%p,%p", host.GetText(),
                static_cast<long>(port), serviceName.GetText(), static_cast<void*>(clientVariable),
                static_cast<void*>(statusVariable));
    // A request that is still open gets its answer first, or its caller would be left waiting.
    // Return sends the bound variables as they stand, so this has to come before they are cleared
    // below.
    if (providerState == kRequestReceived) {
        Return(false, nullptr);
    }
    for (ServiceBinding& binding : bindings) {
        binding.variable->Clear();
    }
    providerState = kNoRequest;
    this->serviceName = serviceName;
    password = newPassword;
    // A connection is used again for the next request unless the last RETURN asked to disconnect,
    // an earlier failure dropped it, or its label is not validated. Then it is closed here and a
    // new one is made below.
    if (!connection || reconnect || !connection->IsLabelValidated()) {
        connection.reset();
        reconnect = true;
    }
    error.Clear();
    clientName.Clear();
    request.reset();
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    if (!connection) {
        connection = std::make_unique<ServiceConnectionSocket>(
            ServiceConnectionSocket::kProviderLinkKey, false);
        // Each connection gets its own number. If connection 1 has been replaced by 2, a late
        // notice of 1 still in the thread's queue carries lParam 1 and is ignored instead of being
        // taken for news of 2.
        connection->SetNotifyParameter(++connectionSerial);
        connection->Connect(host.GetText(), port, kNotifyMessage, 0, kBlockSize,
                            loop.GetThreadId());
    } else {
        // A kept connection has signed on already and gets no new kConnected notice, so the state
        // that OnNotification would set there is set here.
        providerState = kWaitingForRequest;
    }
    RunMessageLoop();
    FRELK_TRACE(kTraceCategory, kTraceClass, "Start() - client_data=%p error_message=%s",
                static_cast<void*>(request.get()), error.GetText());
    if (error.IsEmpty() && request) {
        ReadRequest();
    }
    // ReadRequest gives even a nameless caller a name, so an empty one means that no request was
    // read: the wait failed, was stopped, or brought an error along with the request. The
    // connection is then in no known state and the next Start begins with a new one.
    if (clientName.IsEmpty()) {
        DropConnection();
        if (error.IsEmpty()) {
            error = "Communication error - connection lost";
        }
    }
    FRELK_TRACE(kTraceCategory, kTraceClass, "Start() - client_name=%s", clientName.GetText());
    if (statusVariable != nullptr) {
        statusVariable->SetText(error.IsEmpty() ? TextString("OK") : error);
    }
    if (clientVariable != nullptr) {
        clientVariable->SetText(clientName);
    }
}

// Builds the answer as "OK", the number of variables, and for each its name, its values and an end
// mark. This is done before the state is looked at, so a failed file or field is reported even
// when there is no client. The bindings stay in place, because Start calls this too and goes on to
// use them.
void ServiceInterface::Return(bool disconnect, ScriptVariable* statusVariable) {
    // Only noted here: the connection stays open for the answer, and the next Start replaces it
    // when this is set.
    reconnect = disconnect;
    error.Clear();
    auto reply = std::make_unique<IpConnectionData>();
    reply->AddText("OK");
    reply->AddLong(static_cast<int32_t>(bindings.size()));
    for (ServiceBinding& binding : bindings) {
        reply->AddText(binding.variable->GetName());
        SendValue(binding, *reply, error);
    }
    if (providerState == kRequestReceived) {
        providerState = kNoRequest;
        // The broker closes a provider's connection when the caller's time is up: an answer
        // written then would go nowhere, and the caller never gets it.
        if (connection && connection->HasPartnerClosed()) {
            DropConnection();
        }
        if (connection) {
            connection->SendData(std::move(reply), false);
            // A second message of its own tells the broker whether this provider signs off (1) or
            // stays for another call (0).
            auto afterReply = std::make_unique<IpConnectionData>();
            afterReply->AddLong(disconnect ? 1 : 0);
            connection->SendData(std::move(afterReply), false);
            FlushConnection();
        } else {
            SetError("No connection to client");
        }
    } else {
        SetError("No client - Conenction lost or never established");
    }
    // A failed answer is reported also when the provider signs off with it.
    if (statusVariable != nullptr) {
        statusVariable->SetText(error.IsEmpty() ? TextString("OK") : error);
    }
}

// The flag is set before the message is posted, so a loop woken by WM_QUIT also finds it set, and
// a loop or control request that starts later is stopped by it as well.
void ServiceInterface::Abort() {
    aborted = true;
    // Read once into a local: the waiting thread can set the member back to 0 between the test and
    // the post.
    const platform::ThreadId thread = waitingThread;
    if (thread != 0) {
        platform::MessageLoop::PostThreadMessage(thread, platform::WM_QUIT, 0, 0);
    }
    // The control ends a wait on the script's thread itself.
    std::lock_guard lock(controlMutex);
    // Held under the lock so that EnsureDispatch and the destructor cannot replace or destroy the
    // control during the call.
    if (control && control->Object()) {
        control->Object()->CancelCalls();
    }
}

// Messages of the thread that are not the connection's wait for the loop's end, in order.
void ServiceInterface::RunMessageLoop() {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    waitingThread = loop.GetThreadId();
    loopDone = false;
    // Foreign messages are held back until the wait is over. Posting them again at once would make
    // GetMessage return the same ones over and over.
    std::vector<platform::Message> others;
    platform::Message message;
    while (!loopDone && !aborted) {
        if (loop.GetMessage(message) <= 0) {
            break;
        }
        if (message.window != 0) {
            loop.DispatchMessage(message);
        } else if (message.message == kNotifyMessage) {
            if (message.lParam == connectionSerial) {
                OnNotification(static_cast<int32_t>(message.wParam));
            }
        } else {
            others.push_back(message);
        }
    }
    // Reset as soon as the wait is over, so that a later Abort posts no WM_QUIT to a thread that
    // no longer waits here.
    waitingThread = 0;
    for (const platform::Message& other : others) {
        platform::MessageLoop::PostThreadMessage(loop.GetThreadId(), other.message, other.wParam,
                                                 other.lParam);
    }
}

void ServiceInterface::OnNotification(int32_t code) {
    switch (code) {
        case IpNotifyTarget::kConnected:
            providerState = kWaitingForRequest;
            SendSignOn();
            break;
        case IpNotifyTarget::kData:
            // One notice may stand for several messages, so the queue is emptied. With two
            // waiting, the first becomes the request and the second sets the error and kNoRequest;
            // Start then leaves the request unread and drops the connection.
            while (connection) {
                std::unique_ptr<IpConnectionData> message = connection->ReceiveData(false);
                if (!message) {
                    break;
                }
                if (providerState == kWaitingForRequest) {
                    providerState = kRequestReceived;
                    request = std::move(message);
                } else {
                    SetError("Incorrect communication received from client");
                    providerState = kNoRequest;
                }
                loopDone = true;
            }
            break;
        case IpNotifyTarget::kError:
            SetError(connection->GetErrorText());
            loopDone = true;
            break;
        case IpNotifyTarget::kPartnerClosed:
            // The text has to be fetched before the connection that holds it is destroyed on the
            // next line.
            SetError(connection->GetErrorText());
            connection.reset();
            providerState = kNoRequest;
            loopDone = true;
            break;
        default:
            break;
    }
}

// The names announce which variables this provider takes. For a service with variables A and B the
// message has six elements: the tag, the service, the password, 2, A and B.
void ServiceInterface::SendSignOn() {
    auto signOn = std::make_unique<IpConnectionData>();
    signOn->AddLong(Provider::kSignOnTag);
    signOn->AddText(serviceName);
    signOn->AddText(password);
    signOn->AddLong(static_cast<int32_t>(bindings.size()));
    for (const ServiceBinding& binding : bindings) {
        signOn->AddText(binding.variable->GetName());
    }
    connection->SendData(std::move(signOn), false);
}

// Reads the number of variables, then a name and a run of values for each, and the client's name
// last. Start calls it only when there is a request, which is used up here.
void ServiceInterface::ReadRequest() {
    const int32_t count = ServiceMessage::ReadLong(*request);
    // The count comes from the message itself, so the loop also ends when no elements are left,
    // whatever the count says.
    for (int32_t index = 0; index < count && !request->IsEmpty(); ++index) {
        const TextString name = ServiceMessage::ReadText(*request);
        if (ServiceBinding* binding = FindBinding(name)) {
            ReceiveValue(*binding, *request, error);
            continue;
        }
        // The names are collected into one text: unknown variables A and B give "Client send
        // illegal variables: A, B".
        if (error.IsEmpty()) {
            error = "Client send illegal variables: ";
        } else {
            error.Append(", ");
        }
        error.Append(name);
        // The values of an unknown variable have to be passed over, or the next round would read
        // one of them as a name.
        SkipValue(*request);
    }
    clientName = ServiceMessage::ReadText(*request);
    if (clientName.IsEmpty()) {
        // An empty name would make Start treat the request as a lost connection.
        clientName = "unknown";
    }
    request.reset();
    ClearBindings();
}

// Setting reconnect makes the next Start open a connection and sign on again, even if the last
// RETURN asked to stay.
void ServiceInterface::DropConnection() {
    connection.reset();
    reconnect = true;
    providerState = kNoRequest;
}

// Keeps the first error, so that a failure that follows from it does not hide the cause.
void ServiceInterface::SetError(const TextString& text) {
    if (error.IsEmpty()) {
        error = text;
    }
}

// Runs the loop until the broker has taken the reply, so that a script that ends after its
// RETURN does not lose it, however slowly the broker takes it; the socket ends a connection
// whose broker takes nothing for its stall limit.
void ServiceInterface::FlushConnection() {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    constexpr std::uint64_t kFlushTimer = 40005;
    // The broker's next request may come before the answer is all out: its notice is kept
    // for the next START, which would otherwise wait for data that is there already.
    bool dataArrived = false;
    while (connection && connection->IsConnected() && connection->GetUnsentBytes() > 0 &&
           !aborted) {
        // Unsent bytes running out need not bring a message, so the timer wakes GetMessage after
        // about 100 ms and the loop's condition is tested again.
        loop.SetTimer(0, kFlushTimer, 100);
        platform::Message message;
        if (loop.GetMessage(message) <= 0) {
            if (message.message == platform::WM_QUIT) {
                // The loop has taken the quit message out of the queue; it is posted again so that
                // the thread's outer loop still sees it.
                platform::MessageLoop::PostQuitMessage(static_cast<int>(message.wParam));
            }
            break;
        }
        if (message.window == 0 && message.message == kNotifyMessage) {
            if (message.lParam != connectionSerial) {
                continue;
            }
            if (message.wParam == static_cast<std::uint64_t>(IpNotifyTarget::kPartnerClosed) ||
                message.wParam == static_cast<std::uint64_t>(IpNotifyTarget::kError)) {
                DropConnection();
            } else if (message.wParam == static_cast<std::uint64_t>(IpNotifyTarget::kData)) {
                dataArrived = true;
            }
        } else if (message.window != 0) {
            loop.DispatchMessage(message);
        } else if (!(message.message == platform::WM_TIMER && message.wParam == kFlushTimer)) {
            platform::MessageLoop::PostThreadMessage(loop.GetThreadId(), message.message,
                                                     message.wParam, message.lParam);
            break;
        }
    }
    loop.KillTimer(0, kFlushTimer);
    // One notice is enough however many came, because OnNotification empties the queue. It carries
    // the current serial, which still fits when the next Start keeps this connection.
    if (dataArrived && connection) {
        platform::MessageLoop::PostThreadMessage(loop.GetThreadId(), kNotifyMessage,
                                                 IpNotifyTarget::kData, connectionSerial);
    }
}

// Adds the value as a run of elements closed by an end mark. The mark follows a failed or empty
// value too, so that the receiver still finds the next name in its place. Only the first failure
// is kept.
void ServiceInterface::SendValue(ServiceBinding& binding, IpConnectionData& message,
                                 TextString& failure) {
    switch (binding.GetForm()) {
        case ServiceBinding::Form::Lines:
            for (const ListItem* item = binding.variable->GetLines().GetFirst(); item != nullptr;
                 item = item->GetNext()) {
                message.AddText(static_cast<const TextLine*>(item)->GetText());
            }
            break;
        case ServiceBinding::Form::BufferField: {
            TextString bytes;
            TextString fieldError;
            if (binding.buffer->GetFieldBytes(binding.fieldName.GetText(), bytes, fieldError)) {
                message.AddBinary(bytes.GetText(), bytes.GetLength());
                // For a field or a file the script's variable receives the length: a field of 10
                // bytes sets it to 10.
                binding.variable->SetInteger(bytes.GetLength());
            } else if (failure.IsEmpty()) {
                failure = fieldError;
            }
            break;
        }
        case ServiceBinding::Form::File:
            try {
                ExternalFile file(binding.fileName.GetText());
                file.OpenBinary(ExternalFile::kBinaryReadOnly, true);
                int64_t sent = 0;
                std::string piece(kFilePieceBytes, '\0');
                for (;;) {
                    const int read = file.ReadBinary(piece.data(), kFilePieceBytes);
                    message.AddBinary(piece.data(), std::max(read, 0));
                    sent += std::max(read, 0);
                    // A read shorter than a full piece marks the end of the file. A file of
                    // exactly two pieces takes three reads, the last of which returns 0; a
                    // negative result counts as 0 bytes and also ends the loop.
                    if (read < kFilePieceBytes || sent > kMaxFileBytes) {
                        break;
                    }
                }
                file.CloseBinary();
                // Reached only when the file was opened, read and closed without an exception;
                // otherwise the variable keeps its value.
                binding.variable->SetInteger(sent);
            } catch (const ExternalFileException& fileFailure) {
                if (failure.IsEmpty()) {
                    failure = FileError(fileFailure, binding.fileName);
                }
            }
            break;
    }
    message.AddLong(ServiceMessage::kEndOfValue);
}

// The counterpart of SendValue: uses up the whole run of values, even after a failure, so that the
// message stands at the next name. Lines are appended without clearing, since Start has emptied
// the bound variables beforehand.
void ServiceInterface::ReceiveValue(ServiceBinding& binding, IpConnectionData& message,
                                    TextString& failure) {
    switch (binding.GetForm()) {
        case ServiceBinding::Form::Lines:
            while (ServiceMessage::IsValueElement(message)) {
                binding.variable->AppendLine(
                    TextUpToZero(message.GetFirstData(), message.GetFirstSize()));
                message.DropFirst();
            }
            break;
        case ServiceBinding::Form::BufferField: {
            // A value may come in several elements, so the bytes are joined before the field is
            // set once with all of them.
            std::string bytes;
            while (ServiceMessage::IsValueElement(message)) {
                bytes.append(message.GetFirstData(), static_cast<size_t>(message.GetFirstSize()));
                message.DropFirst();
            }
            TextString fieldError;
            if (!binding.buffer->SetFieldBytes(bytes.data(), static_cast<int>(bytes.size()),
                                               binding.fieldName.GetText(), fieldError) &&
                failure.IsEmpty()) {
                failure = fieldError;
            }
            binding.variable->SetInteger(static_cast<int64_t>(bytes.size()));
            break;
        }
        case ServiceBinding::Form::File: {
            // Declared outside the try block so that after a failure the variable still shows how
            // many bytes were written.
            int64_t written = 0;
            try {
                ExternalFile file(binding.fileName.GetText());
                file.OpenBinary(ExternalFile::kBinaryCreate, true);
                while (ServiceMessage::IsValueElement(message)) {
                    file.WriteBinary(message.GetFirstData(), message.GetFirstSize());
                    written += message.GetFirstSize();
                    message.DropFirst();
                }
                file.CloseBinary();
            } catch (const ExternalFileException& fileFailure) {
                if (failure.IsEmpty()) {
                    failure = FileError(fileFailure, binding.fileName);
                }
                // The element that failed and those behind it are still in the message and have to
                // go before the next name can be read.
                while (ServiceMessage::IsValueElement(message)) {
                    message.DropFirst();
                }
            }
            binding.variable->SetInteger(written);
            break;
        }
    }
    ServiceMessage::EndValueRun(message);
}

void ServiceInterface::SkipValue(IpConnectionData& message) {
    while (ServiceMessage::IsValueElement(message)) {
        message.DropFirst();
    }
    ServiceMessage::EndValueRun(message);
}

// ---- Caller side ----

void ServiceInterface::EnsureDispatch() {
    // The control is made at first use and then kept, so that Result can read what an earlier Call
    // left in it. Creating it happens before the lock is taken, so Abort waits only for the
    // handover. A failure throws, which is why the callers do this inside their try blocks.
    if (control && control->Object()) {
        return;
    }
    auto driver = std::make_unique<platform::DispatchDriver>();
    driver->CreateDispatch("FrelkX");
    std::lock_guard lock(controlMutex);
    control = std::move(driver);
}

// Runs a request of the control that waits for the broker; a stop of the program ends it.
void ServiceInterface::RunControlRequest(platform::DispId id,
                                         std::span<platform::Variant> arguments) {
    // A stop that came before the request had no call to cancel, so the flag is tested here.
    // Throwing the control's own kind of exception lets the callers handle a stop like any other
    // failed request.
    if (aborted) {
        platform::ExceptionInfo stopped;
        stopped.code = platform::DISP_E_EXCEPTION;
        stopped.description = kRequestAborted;
        throw platform::DispatchException(platform::DISP_E_EXCEPTION, stopped);
    }
    control->InvokeMethod(id, arguments);
}

// Needs an existing control, so EnsureDispatch comes first. Address, port and timeout are set anew
// for each request because every statement brings its own.
void ServiceInterface::PrepareControl(const TextString& host, int32_t port, int32_t timeout) {
    FRELK_TRACE(kTraceCategory, kTraceClass, "PrepareControl(%s,%ld,%ld)", host.GetText(),
                static_cast<long>(port), static_cast<long>(timeout));
    SetControlText(kIpAddress, host.GetText());
    control->SetProperty(kIpPort, port);
    control->SetProperty(kTimeout, timeout);
}

TextString ServiceInterface::Call(const TextString& host, int32_t port,
                                  const TextString& serviceName, const TextString& newPassword,
                                  int32_t timeout, uint32_t traceMask) {
    TextString status("OK");
    try {
        EnsureDispatch();
        platform::Variant mask[] = {static_cast<int32_t>(traceMask)};
        control->InvokeMethod(kActivateTrace, mask);
        // Has to come before the values are put, as it empties the control's variables and would
        // otherwise take the new ones with it.
        control->InvokeMethod(kReset);
        PrepareControl(host, port, timeout);
        for (const ServiceBinding& binding : bindings) {
            TextString failure;
            PutBinding(binding, failure);
            if (failure.IsNotEmpty()) {
                status = failure;
                break;
            }
        }
        platform::Variant arguments[] = {std::string(serviceName.GetView()),
                                         std::string(newPassword.GetView())};
        RunControlRequest(kCall, arguments);
    } catch (const platform::DispatchException& failure) {
        status = FailureStatus(failure);
    }
    // Outside the try block, so that the bindings go after a failed call as well and do not turn
    // up in the next statement.
    ClearBindings();
    return status;
}

TextString ServiceInterface::Query(const TextString& host, int32_t port,
                                   const TextString& serviceName, const TextString& newPassword,
                                   int32_t timeout, ScriptVariable* inputVars) {
    TextString status("OK");
    try {
        EnsureDispatch();
        PrepareControl(host, port, timeout);
        if (inputVars != nullptr) {
            // The first two arguments go in; the control fills the last two, with the state of the
            // service and with the names of its variables separated by spaces.
            platform::Variant arguments[] = {std::string(serviceName.GetView()),
                                             std::string(newPassword.GetView()), std::string(),
                                             std::string()};
            RunControlRequest(kInputVariables, arguments);
            platform::Variant& names = arguments[3];
            // A state that cannot be turned into text counts as empty and so ends in the "Unknown
            // service or password" status.
            const std::string state =
                arguments[2].ChangeType(platform::VarType::String) == platform::S_OK
                    ? arguments[2].AsString()
                    : std::string();
            if (state != "OK") {
                status = "Cannot query external service: ";
                status.Append(state == "WAITING" ? "Service known, but no active service available"
                                                 : "Unknown service or password");
            } else {
                // Cleared only once the state is OK, so a refused query leaves the script's
                // variable as it was.
                inputVars->Clear();
                if (names.ChangeType(platform::VarType::String) == platform::S_OK) {
                    AppendWords(*inputVars, names.AsString());
                }
            }
        }
    } catch (const platform::DispatchException& failure) {
        status = FailureStatus(failure);
    }
    ClearBindings();
    return status;
}

TextString ServiceInterface::Result(ScriptVariable* outputVars) {
    TextString status("OK");
    try {
        EnsureDispatch();
        if (outputVars != nullptr) {
            outputVars->Clear();
            AppendWords(*outputVars, GetControlText(kOutputVariables));
        }
        for (const ServiceBinding& binding : bindings) {
            // Each binding starts with an empty failure, and the first one that fails ends the
            // loop: the variables behind it are not fetched.
            TextString failure;
            GetBinding(binding, failure);
            if (failure.IsNotEmpty()) {
                status = failure;
                break;
            }
        }
    } catch (const platform::DispatchException& failure) {
        status = FailureStatus(failure);
    }
    ClearBindings();
    return status;
}

void ServiceInterface::Info(ScriptVariable* version, ScriptVariable* compiled,
                            ScriptVariable* copyright, ScriptVariable* email,
                            ScriptVariable* author) {
    ScriptVariable* targets[] = {version, compiled, copyright, email, author};
    try {
        EnsureDispatch();
        for (platform::DispId id = kVersion; id < kVersion + 5; ++id) {
            if (ScriptVariable* target = targets[id - kVersion]) {
                target->SetText(TextString(GetControlText(id).c_str()));
            }
        }
    } catch (const platform::DispatchException&) {
        // INFO leaves its variables as they are when the control cannot answer.
    }
}

void ServiceInterface::ClearControl() {
    try {
        EnsureDispatch();
        control->InvokeMethod(kReset);
    } catch (const platform::DispatchException&) {
        // CLEAR has no status to report to.
    }
}

// Hands one variable to the control: selects it by name, empties it, then adds its value. On
// failure the variable stays selected and empty in the control.
void ServiceInterface::PutBinding(const ServiceBinding& binding, TextString& failure) {
    SetControlText(kVariable, binding.variable->GetName());
    control->InvokeMethod(kClear);
    switch (binding.GetForm()) {
        case ServiceBinding::Form::BufferField: {
            TextString bytes;
            TextString fieldError;
            if (!binding.buffer->GetFieldBytes(binding.fieldName.GetText(), bytes, fieldError)) {
                failure = fieldError;
                return;
            }
            // The bytes go whole, zero bytes included.
            control->SetProperty(kNextLine, std::string(bytes.GetView()));
            binding.variable->SetInteger(bytes.GetLength());
            break;
        }
        case ServiceBinding::Form::Lines:
            for (const ListItem* item = binding.variable->GetLines().GetFirst(); item != nullptr;
                 item = item->GetNext()) {
                SetControlText(
                    kNextLine,
                    std::string(static_cast<const TextLine*>(item)->GetText().GetView()));
            }
            break;
        case ServiceBinding::Form::File:
            // For a file the control gets the name, not the contents. An output file is named
            // here, before the call, because GetBinding does nothing for files.
            if (binding.output) {
                platform::Variant arguments[] = {std::string(binding.fileName.GetView()),
                                                 int32_t{0}};
                control->InvokeMethod(kWriteFile, arguments);
            } else {
                platform::Variant arguments[] = {std::string(binding.fileName.GetView()),
                                                 int32_t{0}, int32_t{0}};
                control->InvokeMethod(kReadFile, arguments);
            }
            break;
    }
}

// Fetches one variable's value from the control; a binding to a file has nothing to fetch.
// kMoreLines is asked before each read of kNextLine, so a variable without values is read zero
// times.
void ServiceInterface::GetBinding(const ServiceBinding& binding, TextString& failure) {
    if (binding.GetForm() == ServiceBinding::Form::File) {
        return;
    }
    SetControlText(kVariable, binding.variable->GetName());
    if (binding.GetForm() == ServiceBinding::Form::BufferField) {
        std::string bytes;
        while (control->GetProperty(kMoreLines).AsI4() != 0) {
            bytes += GetControlText(kNextLine);
        }
        binding.variable->SetInteger(static_cast<int64_t>(bytes.size()));
        TextString fieldError;
        if (!binding.buffer->SetFieldBytes(bytes.data(), static_cast<int>(bytes.size()),
                                           binding.fieldName.GetText(), fieldError)) {
            failure = fieldError;
        }
        return;
    }
    // Result does not clear the variables beforehand as Start does, so old lines are removed here
    // before the new ones are appended.
    binding.variable->Clear();
    while (control->GetProperty(kMoreLines).AsI4() != 0) {
        const std::string line = GetControlText(kNextLine);
        binding.variable->AppendLine(TextUpToZero(line.data(), static_cast<int>(line.size())));
    }
}

void ServiceInterface::SetControlText(platform::DispId id, const std::string& text) {
    control->SetProperty(id, text);
}

// A value that cannot be turned into text gives an empty string, which callers cannot tell from an
// empty value. A failure of the property itself throws and reaches the caller's handler.
std::string ServiceInterface::GetControlText(platform::DispId id) {
    platform::Variant value = control->GetProperty(id);
    if (value.ChangeType(platform::VarType::String) != platform::S_OK) {
        return std::string();
    }
    return value.AsString();
}
