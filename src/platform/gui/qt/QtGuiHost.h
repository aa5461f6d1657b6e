#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/gui/GuiHost.h"
#include "platform/gui/display/DisplayLossWatch.h"
#include "platform/gui/qt/QtShowMark.h"

class QEventLoop;
class QWidget;

namespace platform {

// The host on Qt Widgets. The GUI thread is the thread of the application object: a program
// that shows windows itself (a windowed host) makes it on its main thread and runs its loop
// there; otherwise the first Start makes it on a thread of the host's own, which runs its loop,
// so that no script thread ever runs the toolkit: a toolkit that loses its display holds the
// thread it runs on for good. Every window, box, menu and clipboard access
// runs on the GUI thread, and a caller on another thread waits for it, until its run's stop: a
// windowed host stops a run from the GUI thread and waits for the run there, so a call that has
// not begun by then is dropped. For every show (a window, an editor, a message box) the caller
// waits without holding the GUI thread in a loop of its own, so that the program's windows stay
// usable and their stop of a run never waits for a show that such a loop holds up. The menus and
// file choosers a shown window opens for its run are parts of its show, opened without a loop of
// their own either, and end with it. Every show is marked with its owner (ShowMark). The
// application object stays
// to the end of the process; the host ends its own GUI thread's loop, and the toolkit's pooled
// threads, as the process ends.
//
// When the toolkit loses its display (DisplayLossWatch), the GUI thread does no more for the host:
// every wait for it ends at once, also a call it had begun, and every later show or clipboard
// access does nothing, the host telling why (DisplayLost). On a thread of its own the host then
// holds that thread, in place of the toolkit's end of the process, and the process ends, once its
// runs have ended with their lines, without its static destructors, which would wait for that
// thread; on a program's thread the program's own watch ends the program.
class QtGuiHost final : public GuiHost {
public:
    // The host; null, with the reason in the buffer, when the toolkit could not start on its
    // display.
    static QtGuiHost* Start(char* errorText, size_t size);

    QtGuiHost();
    ~QtGuiHost();
    QtGuiHost(const QtGuiHost&) = delete;
    QtGuiHost& operator=(const QtGuiHost&) = delete;

    int32_t ShowWindow(DynamicWindow& window, const GuiShowOwner& owner) override;
    void ShowMessage(const GuiShowOwner& owner, const char* caption, const char* text,
                     GuiMessageIcon icon) override;
    void ReadClipboard(const GuiShowOwner& owner, GuiTextSink& sink) override;
    void WriteClipboard(const GuiShowOwner& owner, const char* text, size_t length) override;
    void ClearClipboard(const GuiShowOwner& owner) override;
    void EndShows(const GuiShowOwner& owner) override;
    void SetObserver(GuiObserver* observer) override { this->observer = observer; }
    void ShowEditor(EditorSurface& surface, const GuiShowOwner& owner) override;
    const char* DisplayLost() const override;

private:
    // How long the end of the process waits for the toolkit's pooled threads to end.
    static constexpr int kPoolEndMilliseconds = 10000;
    static constexpr size_t kReasonSize = 512;

    // Makes and shows a show's widget on the GUI thread; the widget calls `ended` once, when
    // the show has ended.
    using OpenShow = std::function<QWidget*(std::function<void()> ended)>;

    // A caller's need of the GUI thread, while it lives.
    class Demand {
    public:
        explicit Demand(QtGuiHost& host);
        ~Demand();
        Demand(const Demand&) = delete;
        Demand& operator=(const Demand&) = delete;

    private:
        QtGuiHost& host;
    };

    static bool OnGuiThread();
    // On the thread of the host's own: makes the application object and runs its loop until
    // the host ends.
    void RunApplication();
    // On the GUI thread, once the toolkit cannot go on.
    bool OnDisplayLost(const std::string& reason);
    // Parks the GUI thread of the host's own for good; the process ends without its static
    // destructors, which might wait for what the thread holds.
    [[noreturn]] void HoldGuiThread();
    // Runs the work on the GUI thread and returns when it is done; false, with the work left
    // undone, when the owner was stopped before the GUI thread began it.
    bool CallOnGuiThread(const GuiShowOwner& owner, const std::function<void()>& work);
    // Opens the show on the GUI thread and waits until it has ended.
    void RunShow(const GuiShowOwner& owner, const OpenShow& open);
    // On the GUI thread: the mark of a show of the owner that opens now.
    ShowMark NextMark(const GuiShowOwner& owner);

    std::atomic<GuiObserver*> observer{nullptr};
    // Guard where the calls handed to the GUI thread stand; told when one is done and when an
    // owner is stopped.
    std::mutex callMutex;
    std::condition_variable callChanged;
    // The serial of the newest show; only the GUI thread raises it.
    std::atomic<uint64_t> newestShow{0};
    // Set once, under callMutex, with the reason first.
    std::atomic<bool> lost{false};
    char lostReason[kReasonSize] = {};
    // Once the display is lost, whether every wait for the GUI thread has ended (under callMutex).
    bool waitsReleased = false;
    // Told once the application of the host's own runs, or could not start.
    std::optional<std::promise<void>> starting;
    std::optional<DisplayLossWatch> watch;
    bool ownsApplication = false;
    std::thread applicationThread;
    // On the host's own GUI thread, the toolkit runs only while callers wait for it: they are
    // counted (under callMutex), and the thread runs its loop (`serving`) while there are any.
    int demand = 0;
    bool guiThreadIdle = false;
    // The host ends: its own GUI thread parks for good, outside the toolkit.
    bool ending = false;
    bool parked = false;
    QEventLoop* serving = nullptr;
};

}  // namespace platform
