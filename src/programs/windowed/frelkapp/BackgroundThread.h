#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/ExecutionCancel.h"
#include "foundation/MultiTaskingUserTask.h"
#include "programs/windowed/CFrelk.h"
#include "programs/windowed/frelkapp/HostTrace.h"

class ApplicationEntry;
class BackgroundListener;
class BackgroundMessage;
class BackgroundWindow;
class DisplayQueue;

// FrelkApp's engine, for the whole program on one task with a message loop: the start hook
// creates the engine control and reads the engine's texts; requests run one application at a
// time or end the task. Log lines, the end of each run and a control file a script asked for go
// to the display queue; failures go as error reports through the task library's event queue.
class BackgroundThread final : public MultiTaskingUserTask {
public:
    // What the user-interface thread holds of the background run. It stays valid after the
    // task has ended; requests then fail.
    class Link {
    public:
        // An application is running (tested without waiting).
        bool IsRunning() const { return running.load(); }
        // Asks the engine to cancel the running application.
        void Cancel();
        // The engine's texts for the About box, once the start hook has read them.
        std::string GetEngineInformation();
        // Queues a request; false when the background run has ended.
        bool PostRequest(std::unique_ptr<BackgroundMessage> request);
        bool HasEnded() const;
        // Cancels a running application, ends the task and waits until it is gone: it makes no
        // more calls.
        void Remove();

    private:
        friend class BackgroundThread;

        mutable std::mutex taskMutex;
        std::condition_variable taskChanged;
        BackgroundThread* task = nullptr;  // null once the task has ended
        bool gone = false;                 // the task has made its last call
        std::atomic<bool> running{false};
        ExecutionCancel executionCancel;
        std::mutex informationMutex;
        std::condition_variable informationChanged;
        bool informationSet = false;
        std::string engineInformation;
    };

    // The longest error report, in bytes.
    static constexpr size_t kMaxReportText = 2000;

    // Starts the background run. The queue and the listener must outlive it.
    static std::shared_ptr<Link> Start(DisplayQueue& displayQueue, BackgroundListener& listener,
                                       const HostTrace& trace);

    ~BackgroundThread() override;

    // For the event sink, on the task's thread.
    DisplayQueue& GetDisplayQueue() { return displayQueue; }
    CFrelk& GetControl() { return *control; }
    void SetPendingControlFile(std::string fileName) { pendingControlFile = std::move(fileName); }
    const std::string& GetRunningControlFileName() const { return runningControlFileName; }

protected:
    bool StartTask() override { return OnStart(); }
    void ProcessItem(ListItem* item) override;
    void EndTask() override {}

private:
    BackgroundThread(DisplayQueue& displayQueue, BackgroundListener& listener,
                     const HostTrace& trace, std::shared_ptr<Link> link);

    bool OnStart();
    void OnMessage(const BackgroundMessage& message);
    void ExecuteScript(const BackgroundMessage& request);
    void ReadApplicationInformation(ApplicationEntry* entry);
    void SetEngineInformation(std::string text);
    // Hands an error report to the view.
    void ReportError(const std::string& text);

    DisplayQueue& displayQueue;
    BackgroundListener& listener;
    HostTrace trace;
    std::shared_ptr<Link> link;
    std::unique_ptr<BackgroundWindow> window;
    std::unique_ptr<CFrelk> control = std::make_unique<CFrelk>();
    std::string pendingControlFile;
    std::string runningControlFileName;
};
