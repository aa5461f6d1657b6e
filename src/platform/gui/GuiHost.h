#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class DynamicWindow;
class EditorSurface;
class GuiObserver;
class GuiShowOwner;

// The icon of a message box.
enum class GuiMessageIcon { Information, Exclamation, Error };

// Receives a text that the host hands out.
class GuiTextSink {
public:
    virtual void Take(const char* text, size_t length) = 0;

protected:
    ~GuiTextSink() = default;
};

// Windows (with the menus and file choosers they open), message boxes and the clipboard. The
// host lives in a library of its own, loaded with its toolkit by the first Open, so that a run
// that shows nothing loads no toolkit. It makes the application object on first use and runs every
// window on its GUI thread; the calling thread waits until the window is closed. Each show names
// the run that owns it, whose stop ends it; a show of an owner that is stopped does not stay open.
//
// The interface passes only plain values and this layer's objects, whose data the host reads
// through their inline accessors and changes only through their virtual operations: the host
// library and the program may each have a C++ runtime of their own.
class GuiHost {
public:
    // The file name of the host library, found beside this code's module or the program.
    static constexpr const char* kLibraryName = "libFrelkGui.so";

    // The process's host; null when windows cannot be shown, with the reason in errorText
    // (for example when there is no display, or the display was lost).
    static GuiHost* Open(const char*& errorText);
    // The host when an Open has made it; null otherwise (nothing is loaded).
    static GuiHost* Opened();

    // Shows the window and returns its result code once the show ended.
    virtual int32_t ShowWindow(DynamicWindow& window, const GuiShowOwner& owner) = 0;
    // A message box with the icon and an OK button, which leaves the program's own windows
    // usable (their commands may stop the run that waits for it).
    virtual void ShowMessage(const GuiShowOwner& owner, const char* caption, const char* text,
                             GuiMessageIcon icon = GuiMessageIcon::Information) = 0;
    // Hands the clipboard's text to the sink (nothing when it holds no text, or when the owner
    // was stopped before the clipboard was read).
    virtual void ReadClipboard(const GuiShowOwner& owner, GuiTextSink& sink) = 0;
    virtual void WriteClipboard(const GuiShowOwner& owner, const char* text, size_t length) = 0;
    virtual void ClearClipboard(const GuiShowOwner& owner) = 0;
    // Any thread, once the owner is stopped (GuiShowOwner::Stop): ends every show of the owner
    // under way (windows, message boxes, menus, file choosers), as if the user had closed it;
    // the waits for them end, and so do the owner's calls waiting for the GUI thread to take
    // them (a show not yet opened, a clipboard access). The shows of other owners go on.
    virtual void EndShows(const GuiShowOwner& owner) = 0;
    // The observer told of what is shown from now on; null for none.
    virtual void SetObserver(GuiObserver* observer) = 0;
    // Shows the object editor's window until the editor has ended or the window was closed;
    // a file the editor asks for is chosen in a chooser over the window.
    virtual void ShowEditor(EditorSurface& surface, const GuiShowOwner& owner) = 0;
    // Null while the toolkit has its display. Once it has lost it, the reason ("Cannot show
    // windows: the display is lost (...)"): every show and clipboard access under way then
    // ends at once, and each later one does nothing, so that the statement that made it fails
    // with the reason.
    virtual const char* DisplayLost() const = 0;

protected:
    ~GuiHost() = default;
};

}  // namespace platform
