/*
 * Drives the background thread with scripted requests to a fake engine and checks what reaches a
 * view. A test posts a command line through the link, and the run's display records arrive in a
 * queue that the waiting test empties, while error reports and the end of the thread arrive
 * through listener calls. One mutex and one condition variable join both paths, so a wait wakes on
 * either. The engine must be registered before the thread starts, because the thread tries to
 * create it without waiting for a request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/MultiTaskingBase.h"
#include "frelkapp/RecordingControlFileHost.h"
#include "programs/windowed/frelkapp/ApplicationEntry.h"
#include "programs/windowed/frelkapp/BackgroundListener.h"
#include "programs/windowed/frelkapp/BackgroundMessage.h"
#include "programs/windowed/frelkapp/BackgroundThread.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/DisplayQueue.h"
#include "programs/windowed/frelkapp/EngineCommandLine.h"
#include "programs/windowed/frelkapp/HostTrace.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "windowed/EngineServerRegistration.h"

namespace {

using Records = std::vector<std::string>;

// Bounds a single wait. A passing test goes on as soon as its condition holds, so only a failing
// one spends the 20 seconds.
constexpr auto kLimit = std::chrono::seconds(20);

// Takes the background run's output as a view would, each record as "kind type text", and its
// error reports from the task library's event queue.
class RecordingView final : public BackgroundListener {
public:
    RecordingView() {
        // The event queue is static and shared by the whole process; events left by an earlier
        // test would be counted as reports here.
        MultiTaskingBase::ClearEvents();
        queue.SetWaker([this] {
            // Taking the mutex before notifying keeps a wake from falling between a waiter's check
            // of its condition and its going to sleep, where it would be lost.
            std::lock_guard lock(mutex);
            changed.notify_all();
        });
    }

    void ErrorReportQueued() override {
        std::lock_guard lock(mutex);
        // Takes everything that is waiting, so one call may add several reports and a call that
        // finds nothing adds none.
        while (MultiTaskingBase::HasEvents()) {
            const std::unique_ptr<ListItem> item = MultiTaskingBase::TakeEvent();
            // The cast is unchecked: the events in the queue have to be BackgroundMessage objects.
            reports.push_back(static_cast<BackgroundMessage&>(*item).text.GetText());
        }
        changed.notify_all();
    }
    void BackgroundEnded() override {
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }

    // Takes records until the condition holds of them; false when it does not in time.
    bool WaitFor(const std::function<bool(const Records&)>& condition) {
        std::unique_lock lock(mutex);
        // The condition is tested on entry, after each wake and once more at the timeout, with the
        // mutex held. Each test first moves the queued messages into records, so nothing posted
        // before the wait is missed.
        return changed.wait_for(lock, kLimit, [&] {
            for (const DisplayMessage& message : queue.TakeAll()) {
                records.push_back(std::to_string(message.kind) + " " +
                                  std::to_string(message.messageType) + " " + message.text);
            }
            // Sees all records since the last clear, including those that earlier waits took.
            return condition(records);
        });
    }
    // A run's end is the record of kind 1, type 0 and empty text, hence "1 0 " with its trailing
    // blank. The count is cumulative: after one run has been waited for, the next needs 2, unless
    // the test has cleared the records.
    bool WaitForRunEnds(size_t runs) {
        return WaitFor([runs](const Records& taken) {
            return static_cast<size_t>(std::count(taken.begin(), taken.end(), "1 0 ")) >= runs;
        });
    }
    bool WaitForReports(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kLimit, [&] { return reports.size() >= count; });
    }
    bool WaitForEnd() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kLimit, [&] { return ended; });
    }

    DisplayQueue queue;
    std::mutex mutex;
    std::condition_variable changed;
    // Changes only inside WaitFor, on the waiting thread, so a test can read it between waits
    // without the mutex.
    Records records;
    Records reports;
    bool ended = false;
};

// Builds a request to run a command line. Without an entry it gets a fresh one of its own; a test
// that wants to read the application information afterwards passes its entry in.
std::unique_ptr<BackgroundMessage> Execute(const std::string& commandLine,
                                           std::shared_ptr<ApplicationEntry> entry = nullptr) {
    auto request =
        std::make_unique<BackgroundMessage>(BackgroundMessage::kExecute, commandLine.c_str());
    request->entry = entry ? std::move(entry) : std::make_shared<ApplicationEntry>("/s.frk");
    // The name the engine gets back when its script asks for the control file.
    request->controlFileName = "/ctl/app.ctl";
    return request;
}

class BackgroundRunTest : public ::testing::Test {
protected:
    void Start() { link = BackgroundThread::Start(view.queue, view, HostTrace()); }
    void TearDown() override {
        // The link is still null when the setup failed before Start. The removal comes here
        // because the view is destroyed only after TearDown.
        if (link) {
            link->Remove();
        }
    }

    // Declared first, so it is there before the engine is registered and goes only after the view
    // and the link.
    TemporaryRegistry registry;
    RecordingView view;
    std::shared_ptr<BackgroundThread::Link> link;
};

class FakeEngineBackgroundRun : public BackgroundRunTest {
protected:
    void SetUp() override {
        ASSERT_EQ(RegisterEngineServer(FRELK_FAKE_ENGINE), platform::S_OK);
        Start();
    }
};

TEST_F(FakeEngineBackgroundRun, LinesAndTheEndReachTheView) {
    auto entry = std::make_shared<ApplicationEntry>("/s.frk");
    // In the fake engine's script "L1:note" logs "note" with type 1, which the view sees as "0 1
    // note". "L0:" logs an empty line, which still makes a record.
    ASSERT_TRUE(link->PostRequest(Execute("-w @\"/s.frk\" ;L1:note;L0:;L3:bad", entry)));
    ASSERT_TRUE(view.WaitForRunEnds(1));
    EXPECT_EQ(view.records, (Records{"0 1 note", "0 0 ", "0 3 bad", "1 0 "}));
    EXPECT_EQ(entry->GetApplicationInformation(),
              "\r\nFake application Vfake\r\nCompiled: fake\r\nCopyright: fake\r\nE-mail: "
              "fake\r\nAuthor: fake");
    // The running state must be cleared before the end record can be taken, or this check would
    // depend on timing.
    EXPECT_FALSE(link->IsRunning());
    EXPECT_EQ(link->GetEngineInformation(),
              "\r\nFrelkDll Vfake\r\nCompiled: fake\r\nCopyright: fake\r\nE-mail: fake\r\nAuthor: "
              "fake");
    EXPECT_TRUE(view.reports.empty());
}

TEST_F(FakeEngineBackgroundRun, ControlFileRequestsAreAnsweredAndLoadedOnceAfterTheRun) {
    ASSERT_TRUE(
        link->PostRequest(Execute("W:frelkapp_get_ctl_file;W:FRELKAPP_SET_CTL_FILE=/first.ctl;"
                                  "W:Frelkapp_Set_Ctl_File=/second.ctl;W:FRELKAPP_OTHER;L0:done")));
    // The load record, kind 2, follows the end of the run, so waiting for the end alone could
    // return before it is there.
    ASSERT_TRUE(view.WaitFor(
        [](const Records& taken) { return !taken.empty() && taken.back().rfind("2 ", 0) == 0; }));
    // Request names match in any case. Of the two names set only the last is loaded, and the
    // unknown request leaves no record.
    EXPECT_EQ(view.records,
              (Records{"0 0 answer result=/ctl/app.ctl status=OK", "0 0 answer status=OK",
                       "0 0 answer status=OK", "0 0 done", "1 0 ", "2 0 /second.ctl"}));
    view.records.clear();
    ASSERT_TRUE(link->PostRequest(Execute("L0:again")));
    ASSERT_TRUE(view.WaitForRunEnds(1));
    EXPECT_EQ(view.records, (Records{"0 0 again", "1 0 "}));
}

TEST_F(FakeEngineBackgroundRun, AFailedRunIsReportedAndStillEnds) {
    ASSERT_TRUE(link->PostRequest(Execute("L0:before;X:script failed")));
    ASSERT_TRUE(view.WaitForRunEnds(1));
    // Reports and records travel by separate queues with no common order, so each is waited for.
    ASSERT_TRUE(view.WaitForReports(1));
    EXPECT_EQ(view.records, (Records{"0 0 before", "1 0 "}));
    EXPECT_EQ(view.reports, Records{"script failed"});
}

// A run queued while another runs keeps the entry it was asked for, though the control file is
// read anew (and its entries replaced) before it starts.
TEST_F(FakeEngineBackgroundRun, ARunQueuedDuringAReloadKeepsItsEntry) {
    TempDirectory directory;
    RecordingControlFileHost host;
    CFrelkAppDoc document(host);
    // The semicolon in ARG parts "L0:second" from the options and the script name that the built
    // command line puts before it.
    document.LoadControlFile(directory.Write("one.ctl", "SCRIPT=/one.frk\nARG=;L0:second\n"));
    // "C" holds the run open until it is cancelled, which gives the test time to queue another
    // behind it.
    ASSERT_TRUE(link->PostRequest(Execute("L0:first;C")));
    ASSERT_TRUE(view.WaitFor([](const Records& taken) { return !taken.empty(); }));
    ASSERT_TRUE(link->IsRunning());

    const std::shared_ptr<ApplicationEntry> entry = document.GetDefaultEntryShared();
    const std::weak_ptr<ApplicationEntry> queued = entry;
    ASSERT_TRUE(
        link->PostRequest(Execute(BuildEngineCommandLine(document, *entry, HostTrace()), entry)));
    // The reload comes before the cancel, so the queued run can start only after the entries have
    // been replaced.
    document.LoadControlFile(directory.Write("two.ctl", "SCRIPT=/two.frk\n"));
    ASSERT_FALSE(queued.expired()) << "the queued run holds its entry";
    link->Cancel();
    ASSERT_TRUE(view.WaitForRunEnds(2));
    EXPECT_EQ(view.records, (Records{"0 0 first", "0 3 Cancelled", "1 0 ", "0 0 second", "1 0 "}));
    // The run wrote its information to the entry it was queued with, not to one from the new file.
    EXPECT_EQ(entry->GetApplicationInformation().rfind("\r\nFake application V", 0), 0u);
}

// The engine ignores the cancel while it sets up the run; the cancel is repeated until the run
// takes it, and the next run is not cancelled by it.
TEST_F(FakeEngineBackgroundRun, ACancelBeforeTheRunIsSetUpStillStopsIt) {
    ASSERT_TRUE(link->PostRequest(Execute("L0:first;S;C")));
    ASSERT_TRUE(view.WaitFor([](const Records& taken) { return !taken.empty(); }));
    link->Cancel();
    ASSERT_TRUE(view.WaitForRunEnds(1));
    ASSERT_TRUE(link->PostRequest(Execute("L0:second")));
    ASSERT_TRUE(view.WaitForRunEnds(2));
    EXPECT_EQ(view.records, (Records{"0 0 first", "0 3 Cancelled", "1 0 ", "0 0 second", "1 0 "}));
}

TEST_F(FakeEngineBackgroundRun, AStopEndsTheBackgroundRun) {
    ASSERT_TRUE(
        link->PostRequest(std::make_unique<BackgroundMessage>(BackgroundMessage::kStop, "")));
    ASSERT_TRUE(view.WaitForEnd());
    EXPECT_TRUE(link->HasEnded());
    // Once the thread has ended, a request is refused with false instead of waiting for a run that
    // never comes.
    EXPECT_FALSE(link->PostRequest(Execute("L0:late")));
}

TEST_F(BackgroundRunTest, WithoutAnEngineEveryRunIsRefusedWithAReport) {
    TempDirectory directory;
    // Registering succeeds although the folder holds no such library; the failure shows only when
    // the thread creates the engine.
    ASSERT_EQ(RegisterEngineServer(directory.Path("libFrelkDll.so")), platform::S_OK);
    Start();
    ASSERT_TRUE(view.WaitForReports(1));
    EXPECT_EQ(view.reports[0].rfind("Cannot create Frelk COM object: ", 0), 0u) << view.reports[0];
    ASSERT_TRUE(link->PostRequest(Execute("L0:never")));
    // A refused run still posts its end record, so a view that waits for the end is not left
    // hanging. The start reports the reason after a colon, the run only the bare message.
    ASSERT_TRUE(view.WaitForRunEnds(1));
    ASSERT_TRUE(view.WaitForReports(2));
    EXPECT_EQ(view.reports[1], "Cannot create Frelk COM object");
    EXPECT_EQ(view.records, Records{"1 0 "});
    EXPECT_EQ(link->GetEngineInformation(), "");
}

}  // namespace
