#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "platform/gui/GuiHost.h"
#include "platform/gui/qt/QtShowMark.h"

class QWidget;

namespace platform {

// The host on Qt Widgets. The GUI thread is the thread of the application object: a program
// that shows windows itself (a windowed host) makes it on its main thread and runs its loop
// there; otherwise the first Start makes it on the calling thread, the script's, which then
// runs a loop of its own while a window is shown. Every window, box, menu and clipboard access
// runs on the GUI thread, and a caller on another thread waits for it, until its run's stop: a
// windowed host stops a run from the GUI thread and waits for the run there, so a call that has
// not begun by then is dropped. For every show (a window, an editor, a message box) the caller
// waits without holding the GUI thread in a loop of its own, so that the program's windows stay
// usable and their stop of a run never waits for a show that such a loop holds up. The menus and
// file choosers a shown window opens for its run are parts of its show, opened without a loop of
// their own either, and end with it. Every show is marked with its owner (ShowMark). The
// application object stays
// to the end of the process, so that no thread of the toolkit runs while the process ends; the
// host ends the toolkit's pooled threads then.
class QtGuiHost final : public GuiHost {
public:
    // The host; null, with the reason in the buffer, when there is no display to show windows
    // on (neither DISPLAY, WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set).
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

private:
    // How long the end of the process waits for the toolkit's pooled threads to end.
    static constexpr int kPoolEndMilliseconds = 10000;

    // Makes and shows a show's widget on the GUI thread; the widget calls `ended` once, when
    // the show has ended.
    using OpenShow = std::function<QWidget*(std::function<void()> ended)>;

    static bool OnGuiThread();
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
};

}  // namespace platform
