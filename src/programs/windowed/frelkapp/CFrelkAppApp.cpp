/*
 * Builds the program in a fixed order: command line, trace, control-file check, document, frame,
 * queue waker, control file, background run. From then on it passes requests from the windows to
 * the run, and the run's notices to the windows as queued calls, so that widgets are touched on
 * the user-interface thread only. The document calls back here for messages, titles, menus and the
 * automatic start. The trace settings, filled from the command line, are shared with each run.
 * Shutdown ends the run before the trace is dumped or a window is destroyed.
 */
#include "programs/windowed/frelkapp/CFrelkAppApp.h"

#include <QApplication>
#include <QMetaObject>
#include <string>
#include <system_error>

#include "foundation/CommandLineOptions.h"
#include "foundation/DebugTracer.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/TextString.h"
#include "platform/files/NamedFileOpen.h"
#include "programs/windowed/frelkapp/BackgroundMessage.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/CFrelkAppView.h"
#include "programs/windowed/frelkapp/CMainFrame.h"
#include "programs/windowed/frelkapp/EngineCommandLine.h"
#include "programs/windowed/frelkapp/FrelkAppCommands.h"
#include "programs/windowed/frelkapp/FrelkAppPrompts.h"
#include "programs/windowed/frelkapp/FrelkAppTexts.h"

namespace {

constexpr int32_t kTraceRingKb = 10000;
constexpr uint32_t kTraceStart = DebugTracer::kEngineRun;

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The reason the control file cannot be read, or empty when it can.
std::string ControlFileOpenError(const std::string& path) {
    try {
        // Opening is the whole test; nothing is read here, and the document opens the file again
        // for itself.
        ExternalFile file(path.c_str());
        file.OpenInput(false);
        return std::string();
    } catch (const ExternalFileException& error) {
        return error.QuotedText().GetText();
    }
}

}  // namespace

CFrelkAppApp::CFrelkAppApp(FrelkAppPrompts& prompts) : prompts(prompts) {}

CFrelkAppApp::~CFrelkAppApp() {
    // The run must be over before the members go: its listener calls use the frame, and its output
    // goes to the document's queue.
    RemoveBackground();
}

void CFrelkAppApp::RemoveBackground() {
    // The link is kept after Remove, so after ExitInstance the destructor calls Remove on it a
    // second time. It is null when start-up ended early.
    if (background) {
        background->Remove();
    }
}

bool CFrelkAppApp::ParseCommandLine(int argc, const char* const* argv, std::string& controlFile) {
    CommandLineOptions options(true, FrelkAppTexts::kProgramName);
    // The option pointers are used only while the local options object lives, so the values wanted
    // later are copied out before returning.
    const CommandLineOption* traceFlags =
        options.AddValueOption("z", "traceflags", "Hex mask of active traces. Default is FFFFFFFF");
    const CommandLineOption* traceFile = options.AddPrefixOption(
        '#', "tracefile", "Name of internal trace file. Used for debugging FrelkApp");
    const CommandLineOption* controlFileOption =
        options.AddArguments("ctlfile", "Name of file containing control statements");
    TextString commandLine;
    CommandLineOptions::BuildCommandLine(argc, argv, commandLine);
    commandLine.Trim();
    TextString error;
    bool noArguments = false;
    if (!options.Parse(commandLine, error, noArguments)) {
        prompts.ShowMessage(
            nullptr, FromStd(FrelkAppTexts::ProgramTitle() + " Error"),
            QString("FrelkApp Error: illegal options specified: ") + error.GetText(),
            FrelkAppPrompts::Icon::Warning);
        return false;
    }
    controlFile = controlFileOption->GetValue();
    if (controlFile.empty()) {
        TextString usage;
        options.GetUsageText(usage);
        prompts.ShowMessage(nullptr,
                            FromStd(FrelkAppTexts::ProgramTitle() + " Command Line Format"),
                            usage.GetText(), FrelkAppPrompts::Icon::None);
        return false;
    }
    // A file name is kept only with a trace mask other than zero. With "FF" the mask is 255 and
    // the name is taken; with "0", or without the option, the name stays empty, which StartTrace
    // and ExitInstance read as tracing off.
    if (traceFlags->IsSet()) {
        trace.flagsText = traceFlags->GetValue();
        trace.mask = static_cast<uint32_t>(TextString(traceFlags->GetValue()).ParseHex());
        if (trace.mask != 0) {
            trace.fileName = traceFile->GetValue();
        }
    }
    return true;
}

void CFrelkAppApp::StartTrace() {
    if (trace.fileName.empty()) {
        return;
    }
    // A trace file that is no place for a trace (a FIFO, whose reader the program would wait
    // for) is not taken, by FrelkApp nor by the runs it starts.
    if (const std::string refusal =
            platform::OwnOutputRefusal(ExternalFile::SystemPath(trace.fileName.c_str()).c_str());
        !refusal.empty()) {
        // The empty name also keeps ExitInstance from dumping. Start-up goes on without a trace,
        // since a refused trace file is no reason to end the program.
        trace.fileName.clear();
        prompts.ShowMessage(nullptr, FromStd(FrelkAppTexts::ProgramTitle()),
                            FromStd("Trace file not written: " + refusal),
                            FrelkAppPrompts::Icon::Warning);
        return;
    }
    DebugTracer::Process().Activate(kTraceRingKb, trace.mask);
    FRELK_TRACE(kTraceStart, "CFrelkAppApp", "InitInstance() - start trace");
}

bool CFrelkAppApp::InitInstance(int argc, const char* const* argv) {
    std::string controlFile;
    if (!ParseCommandLine(argc, argv, controlFile)) {
        return false;
    }
    StartTrace();
    // Checked before any window exists, so an unreadable file ends the program with just this
    // message. An error found later, while the lines are read, leaves the program running.
    if (const std::string error = ControlFileOpenError(controlFile); !error.empty()) {
        prompts.ShowMessage(nullptr, FromStd(FrelkAppTexts::ProgramTitle()),
                            FromStd("Cannot open the control file: " + error),
                            FrelkAppPrompts::Icon::Warning);
        return false;
    }
    document = std::make_unique<CFrelkAppDoc>(*this);
    // The frame has to exist before the control file is loaded: without it BuildApplicationsMenu
    // and PostApplicationCommand return without doing anything, and the menu and the automatic
    // start would be lost.
    frame = std::make_unique<CMainFrame>(*this);
    CFrelkAppView* view = &frame->GetView();
    // The waker may be called on the background run's thread, so it only queues a drain for the
    // view's thread. It is set before the run starts, so that no record of the run is posted
    // without a wake-up.
    document->GetDisplayQueue().SetWaker([view] {
        QMetaObject::invokeMethod(
            view, [view] { view->DrainDisplayQueue(); }, Qt::QueuedConnection);
    });
    // With AUTORUN this posts the start command while there is no background run yet.
    // RunDefaultApplication ignores a start without one, so the command has to be delivered after
    // this function has finished, not during it.
    document->LoadControlFile(controlFile);
    try {
        background = BackgroundThread::Start(document->GetDisplayQueue(), *this, trace);
    } catch (const std::system_error& error) {
        prompts.ShowMessage(nullptr, FromStd(FrelkAppTexts::ProgramTitle()),
                            QString("Cannot start the background run: ") + error.what(),
                            FrelkAppPrompts::Icon::Warning);
        return false;
    }
    frame->show();
    return true;
}

void CFrelkAppApp::ExitInstance() {
    // The run is ended first, so that it is not still at work while the records are dumped.
    RemoveBackground();
    if (!trace.fileName.empty()) {
        DebugTracer::Process().Dump(trace.fileName.c_str(), true);
    }
}

CFrelkAppView& CFrelkAppApp::GetView() {
    return frame->GetView();
}

bool CFrelkAppApp::IsRunning() const {
    return background && background->IsRunning();
}

void CFrelkAppApp::RunDefaultApplication() {
    // The request shares ownership of the entry. A script may have another control file loaded
    // during its run, which clears the document's entries, and the entry must outlast that.
    const std::shared_ptr<ApplicationEntry> entry = document->GetDefaultEntryShared();
    if (!entry || !background) {
        return;
    }
    GetView().UpdateTitle();
    frame->OnRunStarting();
    auto request = std::make_unique<BackgroundMessage>(
        BackgroundMessage::kExecute, BuildEngineCommandLine(*document, *entry, trace).c_str());
    request->entry = entry;
    request->controlFileName = document->GetControlFileName();
    // A refused request produces no run and so no end-of-run record; the frame's running state is
    // undone here instead.
    if (!background->PostRequest(std::move(request))) {
        frame->OnRunEnded();
    }
}

void CFrelkAppApp::CancelApplication() {
    if (background) {
        background->Cancel();
    }
}

std::string CFrelkAppApp::GetEngineInformation() {
    return background ? background->GetEngineInformation() : std::string();
}

bool CFrelkAppApp::RequestStop() {
    return background && background->PostRequest(
                             std::make_unique<BackgroundMessage>(BackgroundMessage::kStop, ""));
}

void CFrelkAppApp::ShowControlFileError(const std::string& message) {
    // The message goes over the widget that has the focus, else over the frame, which is null
    // before start-up has built it.
    QWidget* over = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
    prompts.ShowMessage(over, FromStd(FrelkAppTexts::ControlFileErrorTitle()), FromStd(message),
                        FrelkAppPrompts::Icon::Warning);
}

void CFrelkAppApp::UpdateTitle() {
    if (frame) {
        GetView().UpdateTitle();
    }
}

void CFrelkAppApp::BuildApplicationsMenu(CFrelkAppDoc& readDocument) {
    if (frame) {
        frame->BuildApplicationsMenu(readDocument);
    }
}

void CFrelkAppApp::PostApplicationCommand(int32_t commandId) {
    if (frame) {
        frame->PostCommand(commandId);
    }
}

// The windows outlive the background run (see RemoveBackground), so its calls may name them.
void CFrelkAppApp::ErrorReportQueued() {
    // Each call queues one OnErrorReport, which takes at most one event, so there must be one call
    // for each report queued.
    CFrelkAppView* view = &GetView();
    QMetaObject::invokeMethod(
        view, [view] { view->OnErrorReport(); }, Qt::QueuedConnection);
}

void CFrelkAppApp::BackgroundEnded() {
    CMainFrame* mainFrame = frame.get();
    QMetaObject::invokeMethod(
        mainFrame, [mainFrame] { mainFrame->OnCommand(FrelkAppCommands::kBackgroundEnded); },
        Qt::QueuedConnection);
}
