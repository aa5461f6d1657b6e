#include "platform/gui/qt/QtGuiHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPixmapCache>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/gui/DynamicWindow.h"
#include "platform/gui/EditorSurface.h"
#include "platform/gui/GuiObserver.h"
#include "platform/gui/GuiShowOwner.h"
#include "platform/gui/qt/QtEditorFrame.h"
#include "platform/gui/qt/QtWidgetProbe.h"
#include "platform/gui/qt/QtWindowFrame.h"

namespace platform {

namespace {

// Where a call handed to the GUI thread stands; guarded by the host's call mutex.
enum class CallStep { Waiting, Running, Done, Dropped };

// Ends the show as if the user had closed it.
void EndShow(QWidget& shown) {
    if (auto* frame = dynamic_cast<QtWindowFrame*>(&shown)) {
        frame->EndShow();
    } else if (auto* editor = dynamic_cast<QtEditorFrame*>(&shown)) {
        editor->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(&shown)) {
        dialog->reject();
    }
}

// A thread that must never again run the toolkit's code waits here, holding nothing of the
// host's, to the end of the process.
[[noreturn]] void ParkForGood() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

// The process ends with its exit status at once, its output flushed, without the static
// destructors that would wait for the held GUI thread.
void EndWithoutTeardown(int status, void* /*unused*/) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

QtGuiHost* QtGuiHost::Start(char* errorText, size_t size) {
    static QtGuiHost host;
    if (const char* reason = host.DisplayLost()) {
        std::snprintf(errorText, size, "%s", reason);
        return nullptr;
    }
    return &host;
}

QtGuiHost::QtGuiHost() {
    if (QCoreApplication::instance() != nullptr) {
        watch.emplace([this](const std::string& reason) { return OnDisplayLost(reason); },
                      DisplayLossWatch::Thread::OfApplication);
        // Made here, before this host is complete, so that the pool outlives the host at the
        // process's end (statics end in the reverse order of their making).
        QThreadPool::globalInstance();
        return;
    }
    ownsApplication = true;
    std::future<void> started = starting.emplace().get_future();
    applicationThread = std::thread([this] { RunApplication(); });
    started.wait();
}

void QtGuiHost::RunApplication() {
    // A toolkit that cannot start on its display says so here, where the watch sees it.
    watch.emplace([this](const std::string& reason) { return OnDisplayLost(reason); });
    static int argc = 1;
    static char name[] = "Frelk";
    static char* argv[] = {name, nullptr};
    // Never deleted: it lives as long as the process.
    auto* application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    QThreadPool::globalInstance();
    std::exchange(starting, std::nullopt)->set_value();
    std::unique_lock lock(callMutex);
    for (;;) {
        guiThreadIdle = true;
        callChanged.notify_all();
        callChanged.wait(lock, [this] { return demand > 0 || ending; });
        if (ending) {
            parked = true;
            callChanged.notify_all();
            lock.unlock();
            ParkForGood();
        }
        guiThreadIdle = false;
        lock.unlock();
        QEventLoop loop;
        serving = &loop;
        loop.exec();
        serving = nullptr;
        // The pixmap cache's flush timer belongs to this thread, but the cache itself ends with
        // the process's statics, on the program's thread; emptied while nothing is shown, it
        // holds no timer then.
        QPixmapCache::clear();
        lock.lock();
    }
}

QtGuiHost::Demand::Demand(QtGuiHost& host) : host(host) {
    if (host.ownsApplication) {
        std::lock_guard lock(host.callMutex);
        ++host.demand;
        host.callChanged.notify_all();
    }
}

// The last caller to leave has the loop end once it has handled what came before, and waits
// until the thread is idle, so that the toolkit does nothing once no run waits for it (the
// process may end then, its statics with it).
QtGuiHost::Demand::~Demand() {
    if (!host.ownsApplication) {
        return;
    }
    std::unique_lock lock(host.callMutex);
    if (--host.demand > 0) {
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&host = host] {
            std::lock_guard lock(host.callMutex);
            if (host.demand == 0 && host.serving != nullptr) {
                host.serving->quit();
            }
        },
        Qt::QueuedConnection);
    host.callChanged.wait(
        lock, [this] { return host.guiThreadIdle || host.demand > 0 || host.waitsReleased; });
}

// The application object is never deleted, so nothing else ends the pooled threads that a file
// chooser leaves behind; a process must not end while they run. The host's own GUI thread stays
// idle, outside the toolkit, to the end of the process, as the application object stays: its
// end would tear down the toolkit's data of the thread after the toolkit's statics have gone.
QtGuiHost::~QtGuiHost() {
    if (applicationThread.joinable() && waitsReleased) {
        // Held since the toolkit failed to start: the process's end set up then comes next, and
        // nothing may wait for the thread.
        applicationThread.detach();
        return;
    }
    if (applicationThread.joinable()) {
        std::unique_lock lock(callMutex);
        ending = true;
        callChanged.notify_all();
        callChanged.wait(lock, [this] { return parked; });
        applicationThread.detach();
    }
    if (QThreadPool* pool = QThreadPool::globalInstance()) {
        pool->waitForDone(kPoolEndMilliseconds);
    }
}

const char* QtGuiHost::DisplayLost() const {
    return lost.load(std::memory_order_acquire) ? lostReason : nullptr;
}

// The GUI thread does no more for the host. On its own thread, whoever waits for it stops
// waiting at once; on the program's, the program's own watch ends the program, first stopping
// its runs, whose stop ends their waits (EndShows), so that none goes on as if its window had
// been answered.
bool QtGuiHost::OnDisplayLost(const std::string& reason) {
    {
        std::lock_guard lock(callMutex);
        if (!lost) {
            std::snprintf(lostReason, sizeof lostReason,
                          starting ? "Cannot show windows: no display (%s)"
                                   : "Cannot show windows: the display is lost (%s)",
                          reason.c_str());
            lost.store(true, std::memory_order_release);
        }
        waitsReleased = waitsReleased || ownsApplication;
        callChanged.notify_all();
    }
    if (!ownsApplication) {
        return false;
    }
    HoldGuiThread();
}

void QtGuiHost::HoldGuiThread() {
    on_exit(&EndWithoutTeardown, nullptr);
    if (starting) {
        std::exchange(starting, std::nullopt)->set_value();
    }
    ParkForGood();
}

bool QtGuiHost::OnGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The caller gives up only on a call that has not begun: the work uses the caller's objects,
// and work that has begun is short: it opens a show, or reads or writes the clipboard, and
// never runs a loop of its own. Once the display is lost the caller gives up on any call: the
// GUI thread never goes on with work it had begun.
bool QtGuiHost::CallOnGuiThread(const GuiShowOwner& owner, const std::function<void()>& work) {
    if (lost) {
        return false;
    }
    if (OnGuiThread()) {
        work();
        return true;
    }
    const Demand demand(*this);
    auto step = std::make_shared<CallStep>(CallStep::Waiting);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, step, &work] {
            {
                std::lock_guard lock(callMutex);
                if (*step == CallStep::Dropped) {
                    return;
                }
                *step = CallStep::Running;
            }
            work();
            std::lock_guard lock(callMutex);
            *step = CallStep::Done;
            callChanged.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(callMutex);
    callChanged.wait(lock, [this, &step, &owner] {
        return *step == CallStep::Done || waitsReleased ||
               (*step == CallStep::Waiting && owner.IsStopped());
    });
    if (*step == CallStep::Done) {
        return true;
    }
    if (*step == CallStep::Waiting) {
        *step = CallStep::Dropped;
    }
    return false;
}

ShowMark QtGuiHost::NextMark(const GuiShowOwner& owner) {
    return {reinterpret_cast<quintptr>(&owner), ++newestShow};
}

// The show is marked before the owner's stop is looked at, and a stop marks the owner stopped
// before it reads the newest show's serial: either the end the stop sends reaches the show or
// the show sees the stop as it opens.
void QtGuiHost::RunShow(const GuiShowOwner& owner, const OpenShow& open) {
    if (lost) {
        return;
    }
    const auto openMarked = [this, &owner, &open](std::function<void()> ended) {
        QWidget* shown = open(std::move(ended));
        MarkShow(*shown, NextMark(owner));
        if (owner.IsStopped()) {
            EndShow(*shown);
        }
    };
    if (OnGuiThread()) {
        QEventLoop loop;
        bool ended = false;
        openMarked([&loop, &ended] {
            ended = true;
            loop.quit();
        });
        if (!ended) {
            loop.exec();
        }
        return;
    }
    // A show that never opened calls no end; one that ends after the display was lost, and its
    // wait with it, finds its flag still there.
    const Demand demand(*this);
    auto closed = std::make_shared<bool>(false);
    const auto close = [this, closed] {
        std::lock_guard lock(callMutex);
        *closed = true;
        callChanged.notify_all();
    };
    if (CallOnGuiThread(owner, [&openMarked, &close] { openMarked(close); })) {
        std::unique_lock lock(callMutex);
        callChanged.wait(lock, [this, &closed] { return *closed || waitsReleased; });
    }
}

int32_t QtGuiHost::ShowWindow(DynamicWindow& window, const GuiShowOwner& owner) {
    RunShow(owner, [this, &window](std::function<void()> ended) {
        auto* frame = new QtWindowFrame(window, observer, std::move(ended));
        frame->Open();
        return frame;
    });
    return window.GetResultCode();
}

void QtGuiHost::ShowEditor(EditorSurface& surface, const GuiShowOwner& owner) {
    RunShow(owner, [this, &surface](std::function<void()> ended) {
        auto* frame = new QtEditorFrame(surface, observer, std::move(ended));
        frame->Open();
        return frame;
    });
}

// The box is a window of its own, modal to nothing: while it waits for its OK, the program's
// windows (a windowed host's Cancel among them) and the other runs' windows stay usable.
void QtGuiHost::ShowMessage(const GuiShowOwner& owner, const char* caption, const char* text,
                            GuiMessageIcon icon) {
    RunShow(owner, [this, caption, text, icon](std::function<void()> ended) {
        auto* box =
            new QMessageBox(icon == GuiMessageIcon::Error         ? QMessageBox::Critical
                            : icon == GuiMessageIcon::Exclamation ? QMessageBox::Warning
                                                                  : QMessageBox::Information,
                            QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::Ok);
        box->setWindowModality(Qt::NonModal);
        // Once only: a stop may reject a box that has finished but is not yet deleted.
        QObject::connect(box, &QDialog::finished, box, [box, ended = std::move(ended)]() mutable {
            if (ended) {
                box->deleteLater();
                std::exchange(ended, nullptr)();
            }
        });
        if (observer != nullptr) {
            // Only a box still up is told of, to the observer of that moment: a stop may end
            // the box before this turn, and its run, with the observer it was shown under, may
            // be gone by then.
            QTimer::singleShot(0, box, [this, box] {
                GuiObserver* told = observer;
                if (told != nullptr && box->isVisible()) {
                    const std::vector<QWidget*> none;
                    QtWidgetProbe probe(*box, none);
                    told->WindowShown(probe);
                }
            });
        }
        box->show();
        box->activateWindow();
        return box;
    });
}

void QtGuiHost::ReadClipboard(const GuiShowOwner& owner, GuiTextSink& sink) {
    CallOnGuiThread(owner, [&sink] {
        const QByteArray text = QApplication::clipboard()->text().toUtf8();
        sink.Take(text.constData(), static_cast<size_t>(text.size()));
    });
}

void QtGuiHost::WriteClipboard(const GuiShowOwner& owner, const char* text, size_t length) {
    CallOnGuiThread(owner, [text, length] {
        QApplication::clipboard()->setText(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    });
}

// On the GUI thread the shows end at once: a windowed host stops a run from its user-interface
// thread, the GUI thread, and then waits for the run, which waits for its window; a posted end
// would come only after that wait. Every show tells its waiter as it ends.
void QtGuiHost::EndShows(const GuiShowOwner& owner) {
    // After the display's loss the GUI thread does nothing more for the host: the stop of a
    // run (on the program's own end) ends every wait for it.
    if (lost) {
        std::lock_guard lock(callMutex);
        waitsReleased = true;
        callChanged.notify_all();
        return;
    }
    const ShowMark newest{reinterpret_cast<quintptr>(&owner), newestShow};
    const auto endOwnersShows = [newest] {
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            const ShowMark mark = MarkOfShow(*shown);
            if (mark.owner == newest.owner && mark.serial <= newest.serial) {
                EndShow(*shown);
            }
        }
    };
    if (OnGuiThread()) {
        endOwnersShows();
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), endOwnersShows,
                                  Qt::QueuedConnection);
    }
    // The owner's callers that still wait for a call to begin stop waiting: the GUI thread may
    // be waiting for their run.
    std::lock_guard lock(callMutex);
    callChanged.notify_all();
}

void QtGuiHost::ClearClipboard(const GuiShowOwner& owner) {
    CallOnGuiThread(owner, [] { QApplication::clipboard()->clear(); });
}

}  // namespace platform
