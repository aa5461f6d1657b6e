#pragma once

#include <memory>
#include <string>

#include "programs/windowed/frelkapp/BackgroundListener.h"
#include "programs/windowed/frelkapp/BackgroundThread.h"
#include "programs/windowed/frelkapp/ControlFileHost.h"
#include "programs/windowed/frelkapp/HostTrace.h"

class CFrelkAppDoc;
class CFrelkAppView;
class CMainFrame;
class FrelkAppPrompts;

// FrelkApp: the command line, the control-file document, the main frame with its log view and
// the background run of the engine. Lives on the user-interface thread; the background run
// reaches it only through the display queue and the BackgroundListener calls, which it turns
// into queued calls.
class CFrelkAppApp final : public ControlFileHost, public BackgroundListener {
public:
    explicit CFrelkAppApp(FrelkAppPrompts& prompts);
    ~CFrelkAppApp();
    CFrelkAppApp(const CFrelkAppApp&) = delete;
    CFrelkAppApp& operator=(const CFrelkAppApp&) = delete;

    // Start-up from the program's argument vector (the program name first): parses the command
    // line, opens the window, reads the control file and starts the background run. False when
    // the program is to end at once (the user has been told why).
    bool InitInstance(int argc, const char* const* argv);
    // After the message loop: writes the trace records when a trace file is set.
    void ExitInstance();

    bool IsRunning() const;
    // Starts the default application on the background run: title, grayed items, request.
    void RunDefaultApplication();
    void CancelApplication();
    std::string GetEngineInformation();
    // Asks the background run to end; false when it has ended already.
    bool RequestStop();

    CFrelkAppDoc& GetDocument() { return *document; }
    CMainFrame& GetMainFrame() { return *frame; }
    CFrelkAppView& GetView();
    FrelkAppPrompts& GetPrompts() { return prompts; }
    const HostTrace& GetTrace() const { return trace; }

    // ControlFileHost
    void ShowControlFileError(const std::string& message) override;
    void UpdateTitle() override;
    void BuildApplicationsMenu(CFrelkAppDoc& document) override;
    void PostApplicationCommand(int32_t commandId) override;

    // BackgroundListener, on the background run's thread
    void ErrorReportQueued() override;
    void BackgroundEnded() override;

private:
    // False when the command line does not parse or names no control file.
    bool ParseCommandLine(int argc, const char* const* argv, std::string& controlFile);
    void StartTrace();
    // Ends the background run (cancelling a running application) and waits until it makes no
    // more calls.
    void RemoveBackground();

    FrelkAppPrompts& prompts;
    HostTrace trace;
    std::unique_ptr<CFrelkAppDoc> document;
    std::unique_ptr<CMainFrame> frame;
    std::shared_ptr<BackgroundThread::Link> background;
};
