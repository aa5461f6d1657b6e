#include "platform/gui/qt/QtGuiHost.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/gui/DisplayCheck.h"
#include "platform/gui/DynamicPopupMenu.h"
#include "platform/gui/DynamicWindow.h"
#include "platform/gui/EditorSurface.h"
#include "platform/gui/GuiObserver.h"
#include "platform/gui/qt/QtEditorFrame.h"
#include "platform/gui/qt/QtFileChooser.h"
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

// Adds the items to the menu, each action carrying its command id.
void AppendItems(QMenu& menu, const std::vector<std::unique_ptr<DynamicMenuItem>>& items,
                 int32_t& chosen) {
    for (const auto& item : items) {
        const QString caption = QString::fromUtf8(item->GetShownCaption().c_str());
        if (item->GetSubItems().empty()) {
            QAction* action = menu.addAction(caption);
            const int32_t id = item->GetCommandId();
            QObject::connect(action, &QAction::triggered, &menu, [&chosen, id] { chosen = id; });
            action->setEnabled(!item->disabled);
        } else {
            QMenu* sub = menu.addMenu(caption);
            AppendItems(*sub, item->GetSubItems(), chosen);
            sub->setEnabled(!item->disabled);
        }
    }
}

QAction* FindAction(QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(*action->menu(), caption)) {
                return found;
            }
        } else if (action->text() == caption) {
            return action;
        }
    }
    return nullptr;
}

class QtMenuProbe final : public GuiMenuProbe {
public:
    explicit QtMenuProbe(QMenu& menu) : menu(menu) {}

    bool Choose(const char* caption) override {
        QAction* action = FindAction(menu, QString::fromUtf8(caption));
        if (action == nullptr || !action->isEnabled()) {
            return false;
        }
        action->trigger();
        menu.close();
        return true;
    }
    void Dismiss() override { menu.close(); }

private:
    QMenu& menu;
};

}  // namespace

QtGuiHost* QtGuiHost::Start(char* errorText, size_t size) {
    if (!DisplayIsAvailable()) {
        std::snprintf(errorText, size,
                      "Cannot show windows: no display (DISPLAY, WAYLAND_DISPLAY and "
                      "QT_QPA_PLATFORM are not set)");
        return nullptr;
    }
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

void QtGuiHost::RunOnGuiThread(const std::function<void()>& work) {
    if (OnGuiThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

int32_t QtGuiHost::ShowWindow(DynamicWindow& window) {
    const uint64_t serial = endSerial;
    if (OnGuiThread()) {
        QEventLoop loop;
        auto* frame = new QtWindowFrame(window, observer, [&loop] { loop.quit(); });
        frame->Open();
        if (endSerial != serial) {
            frame->EndShow();
            return window.GetResultCode();
        }
        loop.exec();
        return window.GetResultCode();
    }
    Completion closed;
    RunOnGuiThread([this, &window, &closed, serial] {
        auto* frame = new QtWindowFrame(window, observer, [&closed] { closed.Signal(); });
        frame->Open();
        if (endSerial != serial) {
            frame->EndShow();
        }
    });
    closed.Wait();
    return window.GetResultCode();
}

void QtGuiHost::ShowEditor(EditorSurface& surface) {
    if (OnGuiThread()) {
        QEventLoop loop;
        auto* frame = new QtEditorFrame(surface, observer, [&loop] { loop.quit(); });
        frame->Open();
        loop.exec();
        return;
    }
    Completion closed;
    RunOnGuiThread([this, &surface, &closed] {
        auto* frame = new QtEditorFrame(surface, observer, [&closed] { closed.Signal(); });
        frame->Open();
    });
    closed.Wait();
}

bool QtGuiHost::ChooseFile(const char* filterText, const char* defaultSuffix, const char* startName,
                           GuiTextSink& chosen) {
    bool taken = false;
    const uint64_t serial = endSerial;
    RunOnGuiThread([&, serial] {
        if (endSerial != serial) {
            return;
        }
        FileChoice choice;
        choice.nameFilters = NameFiltersOf(filterText);
        choice.defaultSuffix = QString::fromUtf8(defaultSuffix);
        choice.startName = QString::fromUtf8(startName);
        const std::optional<QString> path =
            RunFileChooser(QApplication::activeWindow(), choice, observer);
        if (path) {
            const QByteArray bytes = path->toUtf8();
            chosen.Take(bytes.constData(), static_cast<size_t>(bytes.size()));
            taken = true;
        }
    });
    return taken;
}

int32_t QtGuiHost::TrackPopupMenu(const DynamicPopupMenu& menu) {
    int32_t chosen = 0;
    const uint64_t serial = endSerial;
    RunOnGuiThread([this, &menu, &chosen, serial] {
        if (endSerial != serial) {
            return;
        }
        QMenu shown;
        AppendItems(shown, menu.GetItems(), chosen);
        if (GuiObserver* told = observer) {
            QTimer::singleShot(0, &shown, [told, &shown] {
                QtMenuProbe probe(shown);
                told->MenuShown(probe);
            });
        }
        shown.exec(QCursor::pos());
    });
    return chosen;
}

void QtGuiHost::ShowMessage(const char* caption, const char* text, GuiMessageIcon icon) {
    const uint64_t serial = endSerial;
    RunOnGuiThread([this, caption, text, icon, serial] {
        if (endSerial != serial) {
            return;
        }
        QMessageBox box(icon == GuiMessageIcon::Error         ? QMessageBox::Critical
                        : icon == GuiMessageIcon::Exclamation ? QMessageBox::Warning
                                                              : QMessageBox::Information,
                        QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::Ok,
                        QApplication::focusWidget());
        if (GuiObserver* told = observer) {
            QTimer::singleShot(0, &box, [told, &box] {
                const std::vector<QWidget*> none;
                QtWidgetProbe probe(box, none);
                told->WindowShown(probe);
            });
        }
        box.exec();
    });
}

void QtGuiHost::ReadClipboard(GuiTextSink& sink) {
    RunOnGuiThread([&sink] {
        const QByteArray text = QApplication::clipboard()->text().toUtf8();
        sink.Take(text.constData(), static_cast<size_t>(text.size()));
    });
}

void QtGuiHost::WriteClipboard(const char* text, size_t length) {
    RunOnGuiThread([text, length] {
        QApplication::clipboard()->setText(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    });
}

// On the GUI thread the shows end at once: a windowed host stops a run from its user-interface
// thread, the GUI thread, and then waits for the run, which waits for its window; a posted end
// would come only after that wait. A window and an editor tell their waiter as they end; a
// dialog's or a menu's own loop returns once this thread is back in it.
void QtGuiHost::EndShows() {
    ++endSerial;
    const auto endEveryShow = [] {
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (auto* frame = dynamic_cast<QtWindowFrame*>(shown)) {
                frame->EndShow();
            } else if (auto* editor = dynamic_cast<QtEditorFrame*>(shown)) {
                editor->close();
            } else if (auto* dialog = qobject_cast<QDialog*>(shown)) {
                dialog->reject();
            } else if (auto* menu = qobject_cast<QMenu*>(shown)) {
                menu->close();
            }
        }
    };
    if (OnGuiThread()) {
        endEveryShow();
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), endEveryShow, Qt::QueuedConnection);
    }
}

void QtGuiHost::ClearClipboard() {
    RunOnGuiThread([] { QApplication::clipboard()->clear(); });
}

}  // namespace platform
