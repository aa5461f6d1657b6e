/*
 * Brings the background events of a run to the script. Timers and sources put messages into one
 * queue, and WaitForNextEvent takes them out on the script's thread. A loop task on its own thread
 * supplies the timer's ticks; PostLoopCommand starts it when a command cannot be delivered, and
 * HandleLoopCommand carries the commands out over there. Setting stopped makes PostEvent drop what
 * still arrives, and a wake-up then lets a waiting script see the flag. The list of sources is
 * shared between threads under sourcesLock.
 */
#include "engine/PostProcessing.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/EngineApp.h"
#include "engine/Language.h"
#include "engine/MessageLooptask.h"
#include "engine/PostProcessingMessage.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/DebugTracer.h"
#include "foundation/MultiTaskingBase.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr const char* kTraceClass = "PostProcessing";
// The id of the loop thread's timer that ticks the internal timer.
constexpr uint64_t kTickTimerId = 1;
constexpr int64_t kMillisecondsPerSecond = 1000;

// The cast is not checked, so nothing but a PostProcessingMessage may be put into the queue. A
// null item stays null.
std::unique_ptr<PostProcessingMessage> AsMessage(std::unique_ptr<ListItem> item) {
    return std::unique_ptr<PostProcessingMessage>(
        static_cast<PostProcessingMessage*>(item.release()));
}

}  // namespace

PostProcessing::PostProcessing(ActionEnvironment& environment)
    : InternalTimer(InternalTimerClock::System()),
      application(ProgramEnvironment::Of(environment).FindApplication()) {}

PostProcessing::~PostProcessing() {
    if (loopTask != nullptr) {
        // The task may have ended by now, so its address is only handed over and not followed
        // here.
        MultiTaskingBase::RemoveWorkTask(loopTask);
    }
}

std::unique_ptr<PostProcessingMessage> PostProcessing::WaitForNextEvent() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "WaitForNextEvent() - start");
    std::unique_ptr<PostProcessingMessage> message;
    while (!stopped) {
        const bool timersWaiting = AreTimerEventsWaiting();
        const bool sourcesWaiting = AnySourceWaitedFor();
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass,
                    "WaitForNextEvent() - waiting_timer_events=%ld, sources_waiting=%ld",
                    static_cast<long>(timersWaiting), static_cast<long>(sourcesWaiting));
        if (!events.IsEmpty()) {
            message = TakeQueuedItem();
        } else if (timersWaiting || sourcesWaiting) {
            message = WaitForQueuedItem(timersWaiting);
        } else {
            // Nothing is queued and nothing can still arrive, so a wait would never end.
            break;
        }
        // A wake-up only asks the sources again: the wait ends when none is left. An event
        // nobody waits for any more is dropped.
        if (message != nullptr && !message->IsWakeUp() &&
            (message->data == nullptr || message->data->IsStillWanted())) {
            break;
        }
        // Cleared so that a stop seen at the head of the loop returns null and not the event that
        // was just dropped.
        message.reset();
    }
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "WaitForNextEvent() - return %p",
                static_cast<void*>(message.get()));
    return message;
}

std::unique_ptr<PostProcessingMessage> PostProcessing::WaitForQueuedItem(bool timersWaiting) {
    if (timersWaiting) {
        // If the loop's thread cannot be started, LoopFailed has already set stopped, and the null
        // returned here ends the caller's loop as well.
        if (!PostLoopCommand(MessageLooptask::kMessageLoopStartTimer)) {
            return nullptr;
        }
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "WaitForNextEvent() - call UnstopTimer");
        UnstopTimer();
    }
    ForEachSource([](BackgroundEventSource& source) { source.BeginWait(); });
    // The sources' lock is free during this Take, so a cancel from another thread can reach them
    // and wake the script.
    std::unique_ptr<PostProcessingMessage> message = AsMessage(events.Take());
    ForEachSource([](BackgroundEventSource& source) { source.EndWait(); });
    if (timersWaiting) {
        StopTimer();
    }
    return message;
}

std::unique_ptr<PostProcessingMessage> PostProcessing::TakeQueuedItem() {
    // Only this thread takes, so an item that is queued stays there for this Take.
    return AsMessage(events.Take());
}

void PostProcessing::CancelAllPostProcessing() {
    FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "CancelAllPostProcessing()");
    // Set before the wake-up: a script woken earlier would find the flag still off and could go
    // back to waiting.
    stopped = true;
    SignalAllWaitingTimers();
    ForEachSource([](BackgroundEventSource& source) { source.StopEvents(); });
    events.Wake();
}

// Only the script's thread changes the sources, so they are finished outside the lock, which
// a stop takes to reach them.
TextString PostProcessing::EndProgram() {
    ForEachSource([](BackgroundEventSource& source) { source.StopEvents(); });
    // An id of 0 means that no loop task was ever started, so there are no ticks to stop.
    if (loopThreadId != 0) {
        platform::MessageLoop::PostThreadMessage(loopThreadId, platform::WM_COMMAND,
                                                 MessageLooptask::kMessageLoopStopAll, 0);
    }
    std::vector<BackgroundEventSource*> finishing;
    {
        std::lock_guard lock(sourcesLock);
        finishing = sources;
    }
    for (BackgroundEventSource* source : finishing) {
        const TextString text = source->FinishEvents();
        // Only the first failure is kept: sources that return "", "A" and "B" leave "A".
        if (endFailure.IsEmpty()) {
            endFailure = text;
        }
    }
    return endFailure;
}

void PostProcessing::EndCurrentEvent() {
    if (currentData != nullptr) {
        currentData->EndEvent();
        currentData.reset();
    }
    currentText.Clear();
    currentValue = 0;
}

// Takes the data out of the message. EndCurrentEvent should have run before, since data that is
// still current would be destroyed here without its EndEvent.
void PostProcessing::SetCurrentEvent(PostProcessingMessage& message) {
    currentData = std::move(message.data);
    currentText = message.text;
    currentValue = message.value;
}

// Only the address is kept, so a source has to be removed before it is destroyed.
void PostProcessing::AddEventSource(BackgroundEventSource& source) {
    std::lock_guard lock(sourcesLock);
    sources.push_back(&source);
}

void PostProcessing::RemoveEventSource(BackgroundEventSource& source) {
    std::lock_guard lock(sourcesLock);
    // Takes out every entry of this source, and does nothing when it is not in the list.
    sources.erase(std::remove(sources.begin(), sources.end(), &source), sources.end());
}

void PostProcessing::PostEvent(const TextString& procedure,
                               std::unique_ptr<BackgroundEventData> data, const TextString& text,
                               int32_t value) {
    auto message = std::make_unique<PostProcessingMessage>(procedure, nullptr);
    message->data = std::move(data);
    message->text = text;
    message->value = value;
    PostEvent(std::move(message));
}

void PostProcessing::PostEvent(std::unique_ptr<PostProcessingMessage> message) {
    // After a stop the message is destroyed on return together with its data, without EndEvent
    // being called.
    if (!stopped) {
        events.Put(std::move(message));
    }
}

// Works on the current message loop, so it belongs on the loop's thread. Zero or less ends the
// ticks; 5 seconds become 5000 milliseconds. The product must fit 32 bits, which holds up to
// 4294967 seconds.
void PostProcessing::SetTick(int64_t seconds) {
    platform::MessageLoop& loop = platform::MessageLoop::Current();
    if (seconds <= 0) {
        loop.KillTimer(0, kTickTimerId);
        return;
    }
    loop.SetTimer(0, kTickTimerId, static_cast<uint32_t>(seconds * kMillisecondsPerSecond));
}

void PostProcessing::HandleLoopCommand(uint64_t command) {
    switch (command) {
        case MessageLooptask::kMessageLoopStartTimer:
            FRELK_TRACE(DebugTracer::kTimers, "MessageLooptask",
                        "RunTask() - MessageLoopStartTimer");
            StartTimer(this);
            break;
        case MessageLooptask::kMessageLoopStopAll:
            FRELK_TRACE(DebugTracer::kTimers, "MessageLooptask",
                        "RunTask() - MessageLoopStopAll - begin");
            // Ends the ticks but not the loop: the thread goes on taking messages, and a later
            // start command can still reach it.
            SetTick(0);
            ResetTick();
            FRELK_TRACE(DebugTracer::kTimers, "MessageLooptask",
                        "RunTask() - MessageLoopStopAll - end");
            break;
        default:
            break;
    }
}

// Reached from the loop's thread after an exception and from the script's thread when no loop can
// be started. The application or its program may be absent; the flag and the wake-up do not depend
// on them, so the script is released in either case.
void PostProcessing::LoopFailed() {
    stopped = true;
    if (application != nullptr) {
        application->DumpTrace();
        if (ProgramLanguageCode* program = application->GetLanguage().GetProgram()) {
            program->StopProgram(1, "Timer Program Exception");
        }
    }
    events.Wake();
}

bool PostProcessing::AnySourceWaitedFor() {
    std::lock_guard lock(sourcesLock);
    return std::any_of(sources.begin(), sources.end(),
                       [](BackgroundEventSource* source) { return source->IsWaitedFor(); });
}

template <class Call>
void PostProcessing::ForEachSource(Call call) {
    // The call runs with the lock held, and std::mutex is not recursive: a source that added or
    // removed sources from inside BeginWait, EndWait or StopEvents would lock up.
    std::lock_guard lock(sourcesLock);
    for (BackgroundEventSource* source : sources) {
        call(*source);
    }
}

// Makes at most one new start: if the first post fails, a task is started and the post tried once
// more, and that result is final.
bool PostProcessing::PostLoopCommand(uint64_t command) {
    const auto post = [this, command] {
        return loopThreadId != 0 && platform::MessageLoop::PostThreadMessage(
                                        loopThreadId, platform::WM_COMMAND, command, 0);
    };
    // A loop task that was removed meanwhile (all tasks of the process go at a stop) is
    // replaced, so that a wait never lacks its ticks.
    return post() || (StartLoopTask() && post());
}

bool PostProcessing::StartLoopTask() {
    auto* task = new MessageLooptask(*this);
    platform::ThreadId threadId = 0;
    try {
        // The task belongs to its thread once started: a stop may end and delete it at once.
        threadId = MultiTaskingBase::StartWorkTaskThread(task);
    } catch (const std::system_error& error) {
        FRELK_TRACE(DebugTracer::kTimers, kTraceClass, "StartLoopTask() - %s", error.what());
        LoopFailed();
        return false;
    }
    // Stored only after a successful start; a failed one has returned above and leaves both fields
    // as they were.
    loopTask = task;
    loopThreadId = threadId;
    return true;
}
