/*
 * Lets a container work with the fields of a remote group through named members, and passes the
 * link's news back as events. Calls arrive through the dispatch table, read their arguments first,
 * and then use either the link or the state under stateLock. The current field name and the
 * pending lines are shared by reading and writing: setting Field loads lines that Line takes off
 * one by one, while PutField starts an empty list that Line fills and Send hands over. Link calls
 * are made without stateLock, because the field callback takes it on the link's thread.
 */
#include "programs/network/FrelkExtCtl.h"

#include "foundation/TextItem.h"
#include "platform/dispatch/ControlFace.h"

using namespace platform;

namespace {

constexpr char kSeparator[] = ";";
constexpr char kProgId[] = "FrelkExt.1";

// 132497 is 0x20591: set client site first, invisible at run time, activate when visible,
// inside-out, cannot link inside, recompose on resize.
constexpr ControlRegistration kControlKeys{102, "0", "132497", LIBID_FRELKEXTLib, "1.0"};

constexpr InterfaceRegistration kInterfaces[] = {{IID_IFrelkExtCtl, "IFrelkExtCtl"},
                                                 {DIID__IFrelkExtCtlEvents, "_IFrelkExtCtlEvents"}};

constexpr TypeLibraryRegistration kTypeLibrary{LIBID_FRELKEXTLib, "1.0",
                                               "FrelkExt 4.1 Type Library", kInterfaces};

// The separator goes only between lines, so "a" and "b" give "a;b" and an empty list gives an
// empty text. A semicolon inside a line is not escaped.
std::string Joined(const StringList& lines) {
    std::string joined;
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        if (line != lines.GetFirst()) {
            joined += kSeparator;
        }
        joined += static_cast<const TextItem*>(line)->GetText();
    }
    return joined;
}

}  // namespace

FrelkExtCtl::FrelkExtCtl(ComponentModule& module) : lock(module) {}

const DispatchTable<FrelkExtCtl>& FrelkExtCtl::Members() {
    // Built once, on the first call. Field, Line and Append appear twice under one id, told apart
    // by the get or put kind. The number is the count of arguments; a put has 0 because its new
    // value comes through PutValue.
    static const DispatchTable<FrelkExtCtl> table(
        kProgId,
        {
            {"Connect", kConnect, DISPATCH_METHOD, 6, &FrelkExtCtl::ConnectMember},
            {"Disconnect", kDisconnect, DISPATCH_METHOD, 0, &FrelkExtCtl::DisconnectMember},
            {"IsConnected", kIsConnected, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetIsConnected},
            {"FieldNames", kFieldNames, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetFieldNames},
            {"Field", kField, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetField},
            {"Field", kField, DISPATCH_PROPERTYPUT, 0, &FrelkExtCtl::PutField},
            {"LineCount", kLineCount, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetLineCount},
            {"MoreLines", kMoreLines, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetMoreLines},
            {"Line", kLine, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetLine},
            {"Line", kLine, DISPATCH_PROPERTYPUT, 0, &FrelkExtCtl::PutLine},
            {"PutField", kPutField, DISPATCH_METHOD, 1, &FrelkExtCtl::PutFieldMember},
            {"Send", kSend, DISPATCH_METHOD, 0, &FrelkExtCtl::SendMember},
            {"Append", kAppend, DISPATCH_PROPERTYGET, 0, &FrelkExtCtl::GetAppend},
            {"Append", kAppend, DISPATCH_PROPERTYPUT, 0, &FrelkExtCtl::PutAppend},
            {"Updatable", kUpdatable, DISPATCH_PROPERTYGET, 1, &FrelkExtCtl::GetUpdatable},
        });
    return table;
}

ComponentClass FrelkExtCtl::ObjectMapEntry(CreateFunction createInstance) {
    return ComponentClass{CLSID_FrelkExtCtl, "FrelkExtCtl Class", kProgId,       "FrelkExt",
                          "Apartment",       kControlKeys,        createInstance};
}

const TypeLibraryRegistration& FrelkExtCtl::TypeLibrary() {
    return kTypeLibrary;
}

HRESULT FrelkExtCtl::InterfaceSupportsErrorInfo(const Guid& interfaceId) const {
    // S_FALSE is itself a success code, so a caller has to compare with S_OK instead of testing
    // for failure.
    return interfaceId == IID_IFrelkExtCtl ? S_OK : S_FALSE;
}

HRESULT FrelkExtCtl::OnDraw(ControlCanvas& canvas, const ControlRect& bounds) const {
    DrawControlFace(canvas, bounds, "FrelkExt V4.4");
    return S_OK;
}

HRESULT FrelkExtCtl::Advise(const Ref<Dispatch>& sink, uint32_t& cookie) {
    return events.Advise(sink, cookie);
}

HRESULT FrelkExtCtl::Unadvise(uint32_t cookie) {
    return events.Unadvise(cookie);
}

// Connect(ip_address, port_number, group_name, group_password, update_mode, reconnect_seconds)
HRESULT FrelkExtCtl::ConnectMember(DispatchCall& call) {
    std::string host;
    std::string group;
    std::string password;
    int32_t port = 0;
    int32_t mode = 0;
    int32_t seconds = 0;
    // All six arguments are read before the first check, and the first failure in argument order
    // is returned with the old link and settings untouched.
    for (HRESULT read :
         {DispatchCall::Read(call.Argument(0), host), DispatchCall::Read(call.Argument(1), port),
          DispatchCall::Read(call.Argument(2), group),
          DispatchCall::Read(call.Argument(3), password),
          DispatchCall::Read(call.Argument(4), mode),
          DispatchCall::Read(call.Argument(5), seconds)}) {
        if (Failed(read)) {
            return read;
        }
    }
    {
        // The mode is stored before connecting because OnFieldChanged reads it as soon as the link
        // reports a change.
        std::lock_guard guard(stateLock);
        updateMode = mode;
        reconnectSeconds = seconds;
    }
    // The former link ends first, so a failed Connect leaves the control disconnected. The
    // callbacks are set before connecting so that they are in place for the first event.
    link.Disconnect();
    link.SetCallbacks(this, &FrelkExtCtl::OnFieldChanged, &FrelkExtCtl::OnDisconnected,
                      &FrelkExtCtl::OnReconnected);
    TextString error;
    if (!link.Connect(host.c_str(), port, group.c_str(), password.c_str(), mode != 0, seconds,
                      error)) {
        return call.Raise(error.GetText(), DISP_E_EXCEPTION);
    }
    return S_OK;
}

HRESULT FrelkExtCtl::DisconnectMember(DispatchCall&) {
    link.Disconnect();
    return S_OK;
}

HRESULT FrelkExtCtl::GetIsConnected(DispatchCall& call) {
    // The answer is the number 1 or 0, not an automation boolean, whose true is -1.
    call.SetResult(int32_t{link.IsConnected() ? 1 : 0});
    return S_OK;
}

HRESULT FrelkExtCtl::GetFieldNames(DispatchCall& call) {
    std::unique_ptr<StringList> names = link.GetFieldNames();
    TextString text;
    for (const ListItem* name = names->GetFirst(); name != nullptr; name = name->GetNext()) {
        text.Append(static_cast<const TextItem*>(name)->GetText());
        // Trims the whole text gathered so far, which removes blanks after the newest name before
        // its separator goes on. Unlike in Joined, every name is followed by a separator: "A " and
        // "B " give "A;B;".
        text.Trim();
        text.Append(kSeparator);
    }
    call.SetResult(std::string(text.GetText()));
    return S_OK;
}

HRESULT FrelkExtCtl::GetField(DispatchCall& call) {
    std::lock_guard guard(stateLock);
    call.SetResult(currentField);
    return S_OK;
}

HRESULT FrelkExtCtl::PutField(DispatchCall& call) {
    std::string name;
    if (HRESULT read = DispatchCall::Read(call.PutValue(), name); Failed(read)) {
        return read;
    }
    // The field is fetched before the lock is taken, so callbacks and other members are not held
    // up by the request. Name and lines are then replaced together, and lines put but not yet sent
    // are dropped.
    std::unique_ptr<StringList> lines = link.GetField(name.c_str());
    std::lock_guard guard(stateLock);
    currentField = name;
    pendingLines = std::move(lines);
    return S_OK;
}

HRESULT FrelkExtCtl::GetLineCount(DispatchCall& call) {
    std::lock_guard guard(stateLock);
    // Counts the lines still to be taken: of three lines, two are left after one read of Line.
    call.SetResult(int32_t{pendingLines ? pendingLines->GetCount() : 0});
    return S_OK;
}

HRESULT FrelkExtCtl::GetMoreLines(DispatchCall& call) {
    std::lock_guard guard(stateLock);
    call.SetResult(int32_t{pendingLines && !pendingLines->IsEmpty() ? 1 : 0});
    return S_OK;
}

HRESULT FrelkExtCtl::GetLine(DispatchCall& call) {
    std::lock_guard guard(stateLock);
    TextString line;
    // Reading is destructive. With no lines left the result is an empty text, just like an empty
    // line, so a container has to ask MoreLines to tell them apart.
    if (pendingLines) {
        pendingLines->TakeFirstText(line);
        if (pendingLines->IsEmpty()) {
            pendingLines.reset();
        }
    }
    call.SetResult(std::string(line.GetText()));
    return S_OK;
}

HRESULT FrelkExtCtl::PutLine(DispatchCall& call) {
    std::string line;
    if (HRESULT read = DispatchCall::Read(call.PutValue(), line); Failed(read)) {
        return read;
    }
    std::lock_guard guard(stateLock);
    // Adds behind whatever is pending. After setting Field loaded "a" and "b", putting "c" makes
    // Send write all three; PutField avoids this by starting afresh.
    if (!pendingLines) {
        pendingLines = std::make_unique<StringList>();
    }
    pendingLines->AddString(line.c_str());
    return S_OK;
}

HRESULT FrelkExtCtl::PutFieldMember(DispatchCall& call) {
    std::string name;
    if (HRESULT read = DispatchCall::Read(call.Argument(0), name); Failed(read)) {
        return read;
    }
    // Only names the target and drops pending lines; nothing is asked of the host until Send.
    std::lock_guard guard(stateLock);
    currentField = name;
    pendingLines.reset();
    return S_OK;
}

HRESULT FrelkExtCtl::SendMember(DispatchCall&) {
    std::unique_ptr<StringList> lines;
    std::string name;
    bool appending;
    {
        std::lock_guard guard(stateLock);
        // The lines are moved out, so a second Send without new lines passes an empty list, never
        // a null one. The append flag is copied and stays set for later sends.
        lines = pendingLines ? std::move(pendingLines) : std::make_unique<StringList>();
        name = currentField;
        appending = append;
    }
    link.SetField(std::move(lines), name.c_str(), appending);
    return S_OK;
}

HRESULT FrelkExtCtl::GetAppend(DispatchCall& call) {
    std::lock_guard guard(stateLock);
    call.SetResult(int32_t{append ? 1 : 0});
    return S_OK;
}

HRESULT FrelkExtCtl::PutAppend(DispatchCall& call) {
    int32_t value = 0;
    if (HRESULT read = DispatchCall::Read(call.PutValue(), value); Failed(read)) {
        return read;
    }
    std::lock_guard guard(stateLock);
    // Any number but 0 turns appending on, so putting 5 reads back as 1.
    append = value != 0;
    return S_OK;
}

HRESULT FrelkExtCtl::GetUpdatable(DispatchCall& call) {
    std::string name;
    if (HRESULT read = DispatchCall::Read(call.Argument(0), name); Failed(read)) {
        return read;
    }
    call.SetResult(int32_t{link.CanUpdateField(name.c_str()) ? 1 : 0});
    return S_OK;
}

// Runs on the link's thread and owns the lines it is given, which are freed on return. In update
// mode the change is dropped without an event.
void FrelkExtCtl::OnFieldChanged(void* control, const TextString& name,
                                 std::unique_ptr<StringList> lines) {
    // The cast relies on ConnectMember having registered this very type as the context pointer.
    auto& self = *static_cast<FrelkExtCtl*>(control);
    {
        std::lock_guard guard(self.stateLock);
        if (self.updateMode != 0) {
            return;
        }
    }
    // The event is fired after the lock is released: a handler that reads Field or Line would
    // otherwise wait for a mutex that its own thread may hold.
    const Variant arguments[] = {Variant(std::string(name.GetText())), Variant(Joined(*lines))};
    self.events.Fire(kFieldChangedEvent, arguments);
}

// Fires in either mode and touches no guarded state, so it takes no lock; the same holds for
// OnReconnected.
void FrelkExtCtl::OnDisconnected(void* control) {
    static_cast<FrelkExtCtl*>(control)->events.Fire(kDisconnectedEvent, {});
}

void FrelkExtCtl::OnReconnected(void* control) {
    static_cast<FrelkExtCtl*>(control)->events.Fire(kReconnectedEvent, {});
}
