#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The chain of console control handlers of a program: a Ctrl-C (SIGINT), a hang-up of the
// terminal (SIGHUP) or a termination request (SIGTERM) is handed to the installed handlers on a
// thread of their own, never inside a signal handler, so that a handler may take locks, write
// output and wait. The handler installed last is asked first (after those installed with
// InstallFirst, which come before all others); the first that returns true takes the event. When
// none takes it, the event goes to whatever handled the signal before the first handler was
// installed (for the default action: the process ends by the signal).
//
// A program may share its chain with the shared libraries it loads, by exporting the C function
// FrelkConsoleControlChain that this code defines (link option
// --export-dynamic-symbol=FrelkConsoleControlChain): the copies of this code in those libraries
// then add their handlers to the program's chain, which serves them all on its one thread.
// Otherwise each loaded copy (the program and every shared library that links it) keeps a chain
// and a thread of its own and passes untaken events to the copy that was installed before it, as
// the signals' previous dispositions; install and remove in nested order.
class ConsoleControl {
public:
    using Handler = std::function<bool(int signal)>;

    // Keeps a handler installed for its own lifetime. Destroying it waits until a call of its
    // handler in progress has returned; it must not be destroyed by its own handler.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept : id(other.id) { other.id = 0; }
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { Remove(); }

        void Remove();

    private:
        friend class ConsoleControl;
        explicit Registration(uint64_t id) : id(id) {}
        uint64_t id = 0;
    };

    // Throws SystemError when the signal thread or its pipe cannot be set up.
    [[nodiscard]] static Registration Install(Handler handler);
    // As Install, for a handler that is asked before every handler installed by Install, also
    // those installed after it: the answer of a program that ends itself on a console event (a
    // windowed host, which ends its runs as a cancel does) and takes the events from the handlers
    // its runs install. It is asked before a shared library's handlers only when the program
    // shares its chain with the library.
    [[nodiscard]] static Registration InstallFirst(Handler handler);

    // A program that must not miss an event that comes before its first handler is installed
    // holds the chain's signals from its first instruction on (in the calling thread, which is
    // then the only one) and lets them through once the handler is in place: a signal that came
    // meanwhile then reaches the handler.
    static void HoldSignals();
    static void ReleaseSignals();

    // True while a signal of the chain has come to the process and the handlers have not all
    // returned from it yet. A Ctrl-C reaches a child in the console's process group and the
    // program together: a caller that sees the child end by it can wait for this to clear.
    static bool SignalPending();
};

}  // namespace platform
