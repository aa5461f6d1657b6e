#include "platform/gui/display/DisplayLossWatch.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<DisplayLossWatch*> activeWatch{nullptr};

// Whether the toolkit's X connection has broken. libxcb is asked only where the toolkit has
// loaded it; a process on another platform has no X connection.
bool XConnectionBroken() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return false;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    using HasError = int (*)(xcb_connection_t*);
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const bool broken = hasError != nullptr && hasError(x11->connection()) != 0;
    dlclose(library);
    return broken;
}

std::string FirstLine(const QString& message) {
    const QString line = message.section('\n', 0, 0).trimmed();
    return line.toStdString();
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(Action action, Thread thread)
    : action(std::move(action)), thread(thread), maker(std::this_thread::get_id()) {
    outer = activeWatch.exchange(this);
    previous = qInstallMessageHandler(&DisplayLossWatch::TakeMessage);
}

// A watch made later (another copy of this code, in a library) may have put its handler in
// place meanwhile: that one stays, and hands messages on to the one this watch took over.
DisplayLossWatch::~DisplayLossWatch() {
    const QtMessageHandler current = qInstallMessageHandler(previous);
    if (current != &DisplayLossWatch::TakeMessage) {
        qInstallMessageHandler(current);
    }
    activeWatch = outer;
}

bool DisplayLossWatch::OnApplicationThread() const {
    if (thread == Thread::Maker) {
        return std::this_thread::get_id() == maker;
    }
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void DisplayLossWatch::TakeMessage(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message) {
    DisplayLossWatch* watch = activeWatch;
    if (watch != nullptr && watch->OnApplicationThread() &&
        (type == QtFatalMsg || XConnectionBroken()) && watch->action(FirstLine(message))) {
        return;
    }
    if (watch != nullptr && watch->previous != nullptr) {
        watch->previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace platform
