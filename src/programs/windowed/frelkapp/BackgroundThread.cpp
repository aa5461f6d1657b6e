/*
 * Serves the user-interface thread's requests on one task that owns the engine control. Start ties
 * the task to a Link; PostRequest queues messages that ProcessItem hands to OnMessage, and
 * ExecuteScript runs them, posting results to the display queue and failures to the event queue.
 * The Link outlives the task: taskMutex guards its pointer to the task, and informationMutex the
 * engine's texts. The destructor detaches the task from the Link first and sets gone last, which
 * is what Remove waits for.
 */
#include "programs/windowed/frelkapp/BackgroundThread.h"

#include <exception>
#include <stdexcept>

#include "foundation/DebugTracer.h"
#include "foundation/MultiTaskingBase.h"
#include "platform/tasking/MessageLoop.h"
#include "programs/windowed/frelkapp/ApplicationEntry.h"
#include "programs/windowed/frelkapp/BackgroundListener.h"
#include "programs/windowed/frelkapp/BackgroundMessage.h"
#include "programs/windowed/frelkapp/BackgroundWindow.h"
#include "programs/windowed/frelkapp/DisplayQueue.h"

namespace {

constexpr uint32_t kTraceRuns = DebugTracer::kEngineRun;
constexpr char kTraceName[] = "BackgroundThread";
constexpr char kCannotCreateEngine[] = "Cannot create Frelk COM object";

}  // namespace

// ---- Link ----

void BackgroundThread::Link::Cancel() {
    // Held for the whole call: the destructor takes this mutex before it deletes the control, so
    // the control cannot go away while the engine is asked to cancel.
    std::lock_guard lock(taskMutex);
    if (task == nullptr || !running.load()) {
        return;
    }
    try {
        // Delivered only while Execute runs, so the control exists then.
        executionCancel.Cancel([this] { task->control->CancelExecution(); });
    } catch (const std::exception&) {
        // The run ends by itself; an engine that cannot be asked has nothing to stop.
    }
}

std::string BackgroundThread::Link::GetEngineInformation() {
    std::unique_lock lock(informationMutex);
    // Blocks the caller until OnStart or the destructor has set the texts; after that it returns
    // at once, with an empty string if the engine could not be created.
    informationChanged.wait(lock, [this] { return informationSet; });
    return engineInformation;
}

bool BackgroundThread::Link::PostRequest(std::unique_ptr<BackgroundMessage> request) {
    std::lock_guard lock(taskMutex);
    // Once the task has ended, the request is not queued and is deleted with its pointer.
    return task != nullptr && task->PostItem(std::move(request));
}

bool BackgroundThread::Link::HasEnded() const {
    std::lock_guard lock(taskMutex);
    return task == nullptr;
}

void BackgroundThread::Link::Remove() {
    Cancel();
    BackgroundThread* ending = nullptr;
    {
        // The lock covers just the copy of the pointer, because the destructor needs the same
        // mutex to finish.
        std::lock_guard lock(taskMutex);
        ending = task;
    }
    // The registry only compares the pointer: a task that has ended meanwhile is left alone.
    MultiTaskingBase::RemoveUserTask(ending);
    // Waits for gone, not for a null task: the destructor clears task at its start and still calls
    // the listener after that.
    std::unique_lock lock(taskMutex);
    taskChanged.wait(lock, [this] { return gone; });
}

// ---- The task ----

std::shared_ptr<BackgroundThread::Link> BackgroundThread::Start(DisplayQueue& displayQueue,
                                                                BackgroundListener& listener,
                                                                const HostTrace& trace) {
    auto link = std::make_shared<Link>();
    auto task = std::unique_ptr<BackgroundThread>(
        new BackgroundThread(displayQueue, listener, trace, link));
    // Set before the task starts, while no other thread knows the link, so no lock is needed.
    link->task = task.get();
    MultiTaskingBase::StartUserTask(task.release());
    return link;
}

BackgroundThread::BackgroundThread(DisplayQueue& displayQueue, BackgroundListener& listener,
                                   const HostTrace& trace, std::shared_ptr<Link> link)
    : displayQueue(displayQueue), listener(listener), trace(trace), link(std::move(link)) {}

BackgroundThread::~BackgroundThread() {
    {
        // From here on Cancel and PostRequest find no task, so the control and then its window can
        // be deleted.
        std::lock_guard lock(link->taskMutex);
        link->task = nullptr;
    }
    control.reset();
    window.reset();
    // A task that never started has not told the About box.
    SetEngineInformation(std::string());
    listener.BackgroundEnded();
    // Comes after the last listener call, so whoever returns from Remove may delete the listener
    // and the queue. The task's own pointer keeps the Link alive until the lock is released.
    std::lock_guard lock(link->taskMutex);
    link->gone = true;
    link->taskChanged.notify_all();
}

bool BackgroundThread::OnStart() {
    window = std::make_unique<BackgroundWindow>(*this);
    std::string information;
    try {
        if (control->Create(*window)) {
            information = "\r\nFrelkDll V" + control->GetFrelkVersion() +
                          "\r\nCompiled: " + control->GetFrelkCompiled() +
                          "\r\nCopyright: " + control->GetFrelkCopyright() +
                          "\r\nE-mail: " + control->GetFrelkEmail() +
                          "\r\nAuthor: " + control->GetFrelkAuthor();
        } else {
            ReportError(std::string(kCannotCreateEngine) + ": " + control->GetCreationError());
        }
    } catch (const std::exception& error) {
        ReportError(error.what());
    }
    // Set after a failure too, as an empty text; otherwise the About box would wait until the task
    // ends.
    SetEngineInformation(std::move(information));
    // True also without an engine: ExecuteScript then refuses each run with an error report.
    return true;
}

void BackgroundThread::SetEngineInformation(std::string text) {
    std::lock_guard lock(link->informationMutex);
    // The first text wins, so the destructor's empty one does not replace what OnStart has read.
    if (!link->informationSet) {
        link->engineInformation = std::move(text);
        link->informationSet = true;
        link->informationChanged.notify_all();
    }
}

void BackgroundThread::ProcessItem(ListItem* item) {
    // The cast is unchecked, so items posted to this task must be BackgroundMessage objects.
    OnMessage(*static_cast<BackgroundMessage*>(item));
}

void BackgroundThread::OnMessage(const BackgroundMessage& message) {
    switch (message.type) {
        case BackgroundMessage::kStop:
            platform::MessageLoop::PostQuitMessage(0);
            break;
        case BackgroundMessage::kExecute:
            FRELK_TRACE(kTraceRuns, kTraceName,
                        "OnMessage - BackgroundMessage::execute_script - start");
            ExecuteScript(message);
            FRELK_TRACE(kTraceRuns, kTraceName,
                        "OnMessage - BackgroundMessage::execute_script - end");
            break;
        default:
            break;
    }
}

void BackgroundThread::ExecuteScript(const BackgroundMessage& request) {
    // Opened before running becomes true, since Link::Cancel passes nothing on until it sees that
    // flag.
    link->executionCancel.Open();
    link->running = true;
    runningControlFileName = request.controlFileName;
    try {
        if (!control->IsCreated()) {
            // Reported at start already; the run is refused rather than sent to no engine.
            throw std::runtime_error(kCannotCreateEngine);
        }
        FRELK_TRACE(kTraceRuns, kTraceName, "ExecuteScript - calling frelk->Execute(%s)",
                    request.text.GetText());
        // A run cancelled before it began is skipped and has no application to tell of.
        if (link->executionCancel.Execute([&] { control->Execute(request.text.GetText()); })) {
            FRELK_TRACE(kTraceRuns, kTraceName, "ExecuteScript - return from frelk->Execute()");
            if (!trace.fileName.empty()) {
                DebugTracer::Process().Dump(trace.fileName.c_str(), true);
            }
            ReadApplicationInformation(request.entry.get());
        }
        FRELK_TRACE(kTraceRuns, kTraceName, "ExecuteScript - end try");
    } catch (const std::exception& error) {
        FRELK_TRACE(kTraceRuns, kTraceName, "ExecuteScript - catch( CException *e )");
        ReportError(error.what());
    }
    // Reached after a caught failure as well. The flag falls before kRunEnded is posted, so the
    // view does not find this run still marked as running when it handles the message.
    link->running = false;
    displayQueue.Post(DisplayMessage::kRunEnded, 0, std::string());
    // Posted behind kRunEnded, so the request to load follows the end of the run that asked for
    // it. The explicit clear is needed because a moved-from string has no defined content, and a
    // leftover name would be posted again after the next run.
    if (!pendingControlFile.empty()) {
        displayQueue.Post(DisplayMessage::kLoadControlFile, 0, std::move(pendingControlFile));
        pendingControlFile.clear();
    }
}

void BackgroundThread::ReadApplicationInformation(ApplicationEntry* entry) {
    const std::string name = control->GetApplicationName();
    // An application that gave no name leaves the entry with the text of an earlier run.
    if (name.empty() || entry == nullptr) {
        return;
    }
    entry->SetApplicationInformation("\r\n" + name + " V" + control->GetApplicationVersion() +
                                     "\r\nCompiled: " + control->GetApplicationCompiled() +
                                     "\r\nCopyright: " + control->GetApplicationCopyright() +
                                     "\r\nE-mail: " + control->GetApplicationEmail() +
                                     "\r\nAuthor: " + control->GetApplicationAuthor());
}

void BackgroundThread::ReportError(const std::string& text) {
    // Queued before the listener is called, so the report is already there when the view looks for
    // it. A text of 2500 bytes keeps its first 2000.
    MultiTaskingBase::PutEvent(std::make_unique<BackgroundMessage>(
        BackgroundMessage::kError, text.substr(0, kMaxReportText).c_str()));
    listener.ErrorReportQueued();
}
