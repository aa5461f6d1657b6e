#pragma once

#include <QtGlobal>
#include <functional>
#include <string>
#include <thread>

class QMessageLogContext;
class QString;

namespace platform {

// Sees, on the thread of the application object, the window toolkit lose its display: Qt's X11
// platform ends the process (exit 1, with static destructors running beside the program's
// threads) as soon as its connection has broken, and a platform that cannot start or goes on no
// further ends it by an abort. Both say so first in a message, which the watch takes (it is the
// process's message handler while it lives, and hands every other message on): a fatal one, or
// any one while the X connection has broken. The action then runs on that thread, with the
// message's first line, in place of the toolkit's end: it ends the process or never returns, or
// returns false to let the toolkit go on (a message that comes where the display's loss cannot be
// taken yet). Made on the thread that makes the application object, before it makes it, so
// that a failed start is seen too; or anywhere for the thread of an application object that
// exists. Watches may be made and removed in any order; each hands messages on to the one
// before it.
class DisplayLossWatch {
public:
    using Action = std::function<bool(const std::string& reason)>;
    // The application's thread: the one that makes the watch, or the existing application's.
    enum class Thread { Maker, OfApplication };

    explicit DisplayLossWatch(Action action, Thread thread = Thread::Maker);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

private:
    static void TakeMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message);

    bool OnApplicationThread() const;

    Action action;
    Thread thread;
    std::thread::id maker;
    QtMessageHandler previous = nullptr;
    DisplayLossWatch* outer = nullptr;
};

}  // namespace platform
