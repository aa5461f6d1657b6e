#include "platform/gui/qt/QtGuiHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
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

// Work that another thread waits for.
class Completion {
public:
    void Signal() {
        std::lock_guard lock(mutex);
        done = true;
        condition.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return done; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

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

}  // namespace

QtGuiHost* QtGuiHost::Start(char* /*errorText*/, size_t /*size*/) {
    static QtGuiHost host;
    return &host;
}

QtGuiHost::QtGuiHost() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "Frelk";
        static char* argv[] = {name, nullptr};
        // Never deleted: it lives as long as the process.
        auto* application = new QApplication(argc, argv);
        application->setQuitOnLastWindowClosed(false);
    }
    // Made here, before this host is complete, so that the pool outlives the host at the
    // process's end (statics end in the reverse order of their making).
    QThreadPool::globalInstance();
}

// The application object is never deleted, so nothing else ends the pooled threads that a file
// chooser leaves behind; a process must not end while they run.
QtGuiHost::~QtGuiHost() {
    if (QThreadPool* pool = QThreadPool::globalInstance()) {
        pool->waitForDone(kPoolEndMilliseconds);
    }
}

bool QtGuiHost::OnGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The caller gives up only on a call that has not begun: the work uses the caller's objects,
// and work that has begun is short: it opens a show, or reads or writes the clipboard, and
// never runs a loop of its own.
bool QtGuiHost::CallOnGuiThread(const GuiShowOwner& owner, const std::function<void()>& work) {
    if (OnGuiThread()) {
        work();
        return true;
    }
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
    callChanged.wait(lock, [&step, &owner] {
        return *step == CallStep::Done || (*step == CallStep::Waiting && owner.IsStopped());
    });
    if (*step == CallStep::Done) {
        return true;
    }
    *step = CallStep::Dropped;
    return false;
}

ShowMark QtGuiHost::NextMark(const GuiShowOwner& owner) {
    return {reinterpret_cast<quintptr>(&owner), ++newestShow};
}

// The show is marked before the owner's stop is looked at, and a stop marks the owner stopped
// before it reads the newest show's serial: either the end the stop sends reaches the show or
// the show sees the stop as it opens.
void QtGuiHost::RunShow(const GuiShowOwner& owner, const OpenShow& open) {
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
    Completion closed;
    // A show that never opened calls no end.
    if (CallOnGuiThread(owner,
                        [&openMarked, &closed] { openMarked([&closed] { closed.Signal(); }); })) {
        closed.Wait();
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
