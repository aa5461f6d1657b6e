/*
 * Serves RFC connections and forwards the calls that come over them to the control. Run repeats
 * ServeConnection, which dispatches messages until the port returns an ending code; each call
 * lands in HandleFrelkCall, which fetches the data, lets ForwardCall drive a control made for that
 * call, and sends the reply. One INFO table carries the request rows in and the reply rows out, so
 * it is read completely before it is emptied and refilled. Stop works from another thread through
 * the stopped flag, the stop signal and the control reference under controlLock.
 */
#include "programs/network/sap/SapGatewayApp.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/DecimalNumber.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/tasking/ThreadStop.h"
#include "programs/network/FrelkX/FrelkXIdentifiers.h"
#include "programs/network/sap/GatewayPause.h"
#include "programs/network/sap/RfcTable.h"
#include "programs/network/sap/SapCallFiles.h"

namespace {

using platform::Variant;
using Ids = FrelkXDispatchIds;

constexpr const char* kDescription = "Kelvaro FrelkX RFC interface";
// The two offsets also go into the field list for RfcInstallStructure, so the layout the rows are
// read by and the one declared to the port change together.
constexpr size_t kKindOffset = 0;
constexpr size_t kTextOffset = 1;
constexpr int kFilePieceBytes = 4096;

// A failed row of INFO, whose text becomes the call's return message.
struct LocalSapException {
    // Taken as the return message unchanged, while the text of a DispatchException gets a prefix
    // first.
    std::string text;
};

// A character field as text: its bytes with trailing blanks and tabs removed.
std::string FieldText(const char* field, size_t length) {
    std::string_view text(field, length);
    const size_t end = text.find_last_not_of(" \t");
    // A field of blanks alone finds no end and gives an empty text; "AB" and 248 blanks finds end
    // 1 and keeps 2 bytes. Leading blanks stay.
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// Copies at most `length` bytes of the text and fills the rest with blanks.
void SetField(char* field, size_t length, std::string_view text) {
    // No terminating null is written: "OK" in a field of 250 becomes 2 letters and 248 blanks,
    // which is why reading back goes through FieldText with the length.
    const size_t copied = std::min(text.size(), length);
    std::memcpy(field, text.data(), copied);
    std::memset(field + copied, ' ', length - copied);
}

void AppendRow(RfcTable& table, char kind, std::string_view text) {
    char* row = table.ItAppLine();
    row[kKindOffset] = kind;
    SetField(row + kTextOffset, SapGatewayApp::kTextLength, text);
}

// The value is held in memory as a whole because the N row with its size goes out ahead of the B
// rows with its bytes.
std::string ReadWholeFile(const std::string& name) {
    ExternalFile file(name.c_str());
    file.OpenBinary(ExternalFile::kBinaryReadOnly, true);
    std::string bytes;
    char piece[kFilePieceBytes];
    int read = 0;
    while ((read = file.ReadBinary(piece, kFilePieceBytes)) > 0) {
        bytes.append(piece, static_cast<size_t>(read));
    }
    file.CloseBinary();
    return bytes;
}

// Does nothing when no value is being received, so it can be called before each change of variable
// without a test. It has to run before the next kVariable is set, while the control is still on
// the variable the bytes were sent for.
void HandOverBinaryValue(platform::DispatchDriver& control, SapCallFiles& files) {
    const std::string fileName = files.TakeBinaryValue();
    if (!fileName.empty()) {
        Variant arguments[] = {fileName, int32_t{0}, int32_t{0}};
        control.InvokeMethod(Ids::kReadFile, arguments);
    }
}

}  // namespace

SapGatewayApp::SapGatewayApp(RfcPort& rfc, GatewayPause& pause, SapGatewaySettings settings,
                             LogWriter log, ControlFactory createControl)
    : rfc(rfc),
      pause(pause),
      settings(std::move(settings)),
      log(std::move(log)),
      createControl(std::move(createControl)) {}

int32_t SapGatewayApp::Run() {
    const platform::ThreadStopScope runStop(&stopSignal);
    // A failed accept does not end the loop: ServeConnection returns and the next try follows the
    // pause. With a pause of 0 one round is made, whatever its outcome.
    do {
        ServeConnection();
    } while (settings.pauseMs > 0 && !stopped &&
             pause.Wait(std::chrono::milliseconds(settings.pauseMs)));
    return 0;
}

// The flag comes first: a connection accepted after it is closed at once, and one accepted
// before is closed by RfcClose; a control made after it fails its calls at once, and one made
// before ends the call that waits.
void SapGatewayApp::Stop() {
    stopped = true;
    stopSignal.Set();
    pause.Stop();
    {
        // The lock keeps the serving thread from releasing the control between the test and the
        // cancel.
        std::lock_guard guard(controlLock);
        if (callControl) {
            callControl->CancelCalls();
        }
    }
    rfc.RfcClose(kRfcAllConnections);
}

SapGatewayApp::StoppableControl::StoppableControl(SapGatewayApp& app,
                                                  const platform::Ref<platform::Dispatch>& control)
    : app(app) {
    std::lock_guard guard(app.controlLock);
    app.callControl = control;
    // Stop sets the flag before it takes the lock. If it found no control there, the flag is seen
    // here; if it is still waiting for the lock, both sides cancel, so no order of the two threads
    // misses the control.
    if (app.stopped && control) {
        control->CancelCalls();
    }
}

SapGatewayApp::StoppableControl::~StoppableControl() {
    std::lock_guard guard(app.controlLock);
    app.callControl.Reset();
}

void SapGatewayApp::ServeConnection() {
    const std::vector<std::string> arguments = {kProgramName, "-D" + settings.destination};
    const RfcHandle handle = rfc.RfcAccept(arguments);
    if (handle == 0) {
        ReportSapError("RfcAccept");
        return;
    }
    if (stopped) {
        rfc.RfcClose(handle);
        return;
    }
    // From here on, errors the port reports while dispatching are logged, and outside a call they
    // also close the connections.
    rfc.RfcEnvironment([this](const char* what) { ReportSapError(what); });
    if (rfc.RfcInstallFunction(
            kFunctionName, [this](RfcHandle call) { return HandleFrelkCall(call); },
            kDescription) != kRfcOk) {
        rfc.RfcAbort(handle, "RfcInstallFunction");
        ReportSapError("RfcInstallFunction");
        return;
    }
    log("RFC Function Z_FRELKX installed");
    int32_t code = kRfcOk;
    // kRfcNothingToDo goes on as well: the socket port returns it after refusing a call of a
    // function that is not installed, which leaves the connection usable.
    while (code == kRfcOk || code == kRfcNothingToDo) {
        code = rfc.RfcDispatch(handle);
    }
    // Needed even after the link has ended: the socket port keeps the connection's entry until its
    // own handle is closed.
    rfc.RfcClose(handle);
    log("SAP connection closed");
}

int32_t SapGatewayApp::HandleFrelkCall(RfcHandle handle) {
    inCall = true;
    // Clears the flag on each way out, an exception included; left set, it would keep
    // ReportSapError from closing connections after later errors.
    struct CallEnd {
        bool& inCall;
        ~CallEnd() { inCall = false; }
    } callEnd{inCall};
    // The type handle is kept for later calls and connections; after a failure the next call tries
    // again.
    if (!structureInstalled) {
        const RfcFieldInfo fields[] = {
            {"TYPE", RfcType::Character, 1, static_cast<int32_t>(kKindOffset)},
            {"TEXT", RfcType::Character, kTextLength, static_cast<int32_t>(kTextOffset)}};
        if (rfc.RfcInstallStructure(kStructureName, fields, infoType) == kRfcOk) {
            structureInstalled = true;
        } else {
            ReportSapError("RfcInstallStructure");
        }
    }
    char returnMessage[kTextLength];
    SetField(returnMessage, kTextLength, "");
    CallImports imports{};
    RfcTable info(kInfoRowLength);
    const RfcParameter importParameters[] = {
        {"HOST", imports.host, kTextLength, RfcType::Character},
        {"PORT", &imports.port, sizeof imports.port, RfcType::Integer},
        {"SERVICENAME", imports.serviceName, kTextLength, RfcType::Character},
        {"SERVICEPASSWORD", imports.password, kTextLength, RfcType::Character}};
    const RfcTableParameter tables[] = {{"INFO", kInfoRowLength, infoType, &info}};
    // Without its data the call gets no reply from here; the code returned makes the socket port
    // answer with an abort that carries the last error.
    if (const int32_t code = rfc.RfcGetData(handle, importParameters, tables); code != kRfcOk) {
        return code;
    }
    const bool forwarded = ForwardCall(imports, returnMessage, info);
    const RfcParameter exports[] = {{"RETURNMSG", returnMessage, kTextLength, RfcType::Character}};
    // INFO goes back as it stands, so after a failure it can still hold request rows, no rows, or
    // the reply rows written so far.
    const int32_t sent = rfc.RfcSendData(handle, exports, tables);
    if (forwarded && sent == kRfcOk) {
        log("Data returned to client");
    }
    return sent;
}

// Every failure is logged and becomes the return message; the reply is sent in every case.
bool SapGatewayApp::ForwardCall(const CallImports& imports, char* returnMessage, RfcTable& info) {
    std::string failure;
    try {
        platform::DispatchDriver control;
        createControl(control);
        // Declared after the driver and so destroyed before it: the reference that Stop uses is
        // gone before the driver is.
        const StoppableControl stoppable(*this, control.Object());
        SetField(returnMessage, kTextLength, "OK");
        SapCallFiles files;
        PrepareControl(control, imports);
        ReadInfoRows(control, info, files);
        // The last binary value has no V or F row after it to hand it over.
        HandOverBinaryValue(control, files);
        // The rows must be used up by now, as the reply is appended to the same table.
        info.ItFree();
        Variant arguments[] = {FieldText(imports.serviceName, kTextLength),
                               FieldText(imports.password, kTextLength)};
        control.InvokeMethod(Ids::kCall, arguments);
        WriteReplyRows(control, info, files);
        return true;
    } catch (const platform::DispatchException& error) {
        failure = std::string("FrelkX error: ") + error.what();
    } catch (const LocalSapException& error) {
        failure = error.text;
    } catch (const ExternalFileException& error) {
        failure = error.GetErrorText();
    }
    log(failure);
    SetField(returnMessage, kTextLength, failure);
    return false;
}

void SapGatewayApp::PrepareControl(platform::DispatchDriver& control, const CallImports& imports) {
    const std::string host =
        settings.host.empty() ? FieldText(imports.host, kTextLength) : settings.host;
    control.SetProperty(Ids::kIpAddress, host);
    log("RFC function called from: " + host);
    const int32_t port =
        settings.port.empty() ? imports.port : DecimalNumber(settings.port.c_str());
    control.SetProperty(Ids::kIpPort, port);
    control.InvokeMethod(Ids::kReset);
    control.SetProperty(Ids::kTimeout, settings.timeoutSeconds);
}

void SapGatewayApp::ReadInfoRows(platform::DispatchDriver& control, RfcTable& info,
                                 SapCallFiles& files) {
    const int32_t rows = info.ItFill();
    for (int32_t number = 1; number <= rows; ++number) {
        const char* row = info.ItGetLine(number);
        if (row == nullptr) {
            ReportSapError("ItGetLine INFO");
            // ReportSapError has just stored the text, which so becomes the call's return message.
            throw LocalSapException{lastSapError};
        }
        const char* text = row + kTextOffset;
        // Lower-case kinds count too. The cast is needed because toupper is undefined for negative
        // char values.
        switch (std::toupper(static_cast<unsigned char>(row[kKindOffset]))) {
            case 'V':
                HandOverBinaryValue(control, files);
                control.SetProperty(Ids::kVariable, FieldText(text, kTextLength));
                break;
            case 'T':
                control.SetProperty(Ids::kNextLine, FieldText(text, kTextLength));
                break;
            // Names a variable whose reply value the control writes to a file. AddFileVariable
            // records the name, by which WriteReplyRows later finds that file.
            case 'F': {
                HandOverBinaryValue(control, files);
                const std::string name = FieldText(text, kTextLength);
                control.SetProperty(Ids::kVariable, name);
                Variant arguments[] = {files.AddFileVariable(name), int32_t{0}};
                control.InvokeMethod(Ids::kWriteFile, arguments);
                break;
            }
            // Announces the byte count of the B rows that follow. A second N before a V or F row
            // drops the value begun by the first.
            case 'N':
                files.StartBinaryValue(DecimalNumber(FieldText(text, kTextLength).c_str()));
                break;
            case 'B':
                // Passed at full length, since trailing blanks may be data; the announced count
                // cuts the padding. For N 600, three B rows give 250, 250 and 100 bytes, and the
                // last 150 are ignored.
                files.AppendBinaryBytes(text, kTextLength);
                break;
            // Rows of other kinds are skipped without an error.
            default:
                break;
        }
    }
}

void SapGatewayApp::WriteReplyRows(platform::DispatchDriver& control, RfcTable& info,
                                   const SapCallFiles& files) {
    const std::string names = control.GetProperty(Ids::kOutputVariables).AsString();
    size_t position = 0;
    while (position < names.size()) {
        // At the last name find gives npos, which min turns into the length. For "A BC" the names
        // are bytes 0 to 1 and 2 to 4, then position 5 ends the loop. An empty name, as from two
        // blanks in a row, ends the list.
        const size_t end = std::min(names.find(' ', position), names.size());
        const std::string_view name = std::string_view(names).substr(position, end - position);
        if (name.empty()) {
            break;
        }
        position = end + 1;
        AppendRow(info, 'V', name);
        if (const std::string* fileName = files.FileOf(name)) {
            const std::string bytes = ReadWholeFile(*fileName);
            AppendRow(info, 'N', std::to_string(bytes.size()));
            // 600 bytes make rows at offsets 0, 250 and 500, the last padded with 150 blanks that
            // the N row lets the caller cut off. An empty file gives N 0 and no B row.
            for (size_t offset = 0; offset < bytes.size(); offset += kTextLength) {
                AppendRow(info, 'B', std::string_view(bytes).substr(offset, kTextLength));
            }
            continue;
        }
        control.SetProperty(Ids::kVariable, std::string(name));
        while (control.GetProperty(Ids::kMoreLines).AsI4() != 0) {
            AppendRow(info, 'T', control.GetProperty(Ids::kNextLine).AsString());
        }
    }
}

// Inside a call only the call fails: closing every connection there would pull the connection
// from under the call's own reply.
void SapGatewayApp::ReportSapError(const char* what) {
    RfcErrorInfo error;
    rfc.RfcLastError(error);
    lastSapError = std::string("SAP error: ") + what + " message: " + error.message;
    log(lastSapError);
    if (!inCall) {
        rfc.RfcClose(kRfcAllConnections);
    }
}
