#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"
#include "language/FamilyState.h"
#include "language/StatementOptions.h"
#include "platform/gui/GuiShowOwner.h"
#include "platform/tasking/EventObject.h"

// What a statement, function or operator procedure may use besides its value stack: the
// options of the statement being run (the record it begins with), the run's services, and the
// state of the procedure's statement family. The interpreter implements it; every procedure
// receives it in Perform.
//
// The environment belongs to the thread that runs the script; only StopBackgroundWork may be
// called from another thread.
class ActionEnvironment : public StatementOptions {
public:
    // Message types of WriteOutputLine.
    static constexpr int32_t kPlainLine = 0;
    static constexpr int32_t kNoteLine = 1;
    static constexpr int32_t kSuccessLine = 2;
    static constexpr int32_t kErrorLine = 3;

    ActionEnvironment() = default;
    ActionEnvironment(const ActionEnvironment&) = delete;
    ActionEnvironment& operator=(const ActionEnvironment&) = delete;
    virtual ~ActionEnvironment();

    // ---- Run services ----

    // Writes one line of the given message type to the run's output (the console or log).
    virtual void WriteOutputLine(int32_t messageType, const TextString& text) = 0;
    // The full name of the script file; empty when the run has none.
    virtual const TextString& GetScriptFileName() const = 0;
    // The run's background events: timers, and the sources that families register (LISTEN,
    // EVENTLOG AT), which the script serves at RUN and after its main program.
    virtual BackgroundEvents& GetBackgroundEvents() = 0;
    // True while the run shows windows (the -w option, until CONSOLEMODE switches it off).
    virtual bool IsWindowsMode() const { return false; }
    // True when the engine runs as a service (-b), where nobody can answer a question.
    virtual bool IsBackgroundMode() const { return false; }
    // Shows the prompt on the console and reads one line of the user's answer (without echo
    // of the typing when hidden and standard input is a terminal); empty at the end of input
    // and once the program is asked to stop.
    virtual void ReadConsoleLine(const char* /*prompt*/, TextString& answer, bool /*hidden*/) {
        answer.Clear();
    }
    // The run's trace mask while the run writes a trace file; 0 otherwise.
    virtual uint32_t GetTraceMask() const { return 0; }
    // The name the host gave the engine (its ApplicationName); empty when it gave none.
    virtual TextString GetApplicationName() const { return {}; }
    // While CHANGE is on, applies the run's CHANGE rules to the text in place; true when one
    // replaced something. Without rules nothing changes.
    virtual bool ApplyChangeRules(TextString& text) const;
    // CHANGE is on and at least one rule is defined.
    virtual bool HasActiveChangeRules() const;
    // Makes the next RETURN of the script come back to the local label of the level: a
    // statement that calls a script procedure and runs again when it returns (TREE SHOW).
    virtual void PushReturnLevel(int32_t level, int32_t label) = 0;

    // ---- Statement families ----

    // The family's state, created on first use (with the environment as its argument when its
    // class takes one).
    template <class State>
    State& Family() {
        if (lastFamilyKey == &kFamilyKey<State>) {
            return static_cast<State&>(*lastFamily);
        }
        FamilyState* state = FindFamily(&kFamilyKey<State>);
        if (state == nullptr) {
            std::unique_ptr<State> created;
            if constexpr (std::is_constructible_v<State, ActionEnvironment&>) {
                created = std::make_unique<State>(*this);
            } else {
                created = std::make_unique<State>();
            }
            state = created.get();
            AddFamily(&kFamilyKey<State>, std::move(created));
        }
        lastFamilyKey = &kFamilyKey<State>;
        lastFamily = state;
        return static_cast<State&>(*state);
    }
    // The family's state when it was created; null otherwise.
    template <class State>
    State* FindFamilyState() const {
        return static_cast<State*>(FindFamily(&kFamilyKey<State>));
    }

    // Asks every family to release the background work the program waits for, also every family
    // created later in the run. May be called from any thread.
    virtual void StopBackgroundWork();
    // Signalled from the stop on, for good: a wait of the script's thread for something outside
    // the run (a line of the console, a server's answer) waits for it too and ends with it.
    platform::WaitObject& StopSignal() { return stopSignal; }
    // The owner of every window, box and menu the run shows, so that the run's stop ends its
    // own shows and no other run's.
    platform::GuiShowOwner& ShowOwner() { return showOwner; }

protected:
    // Deletes the family states, the newest first. The implementation calls it in its
    // destructor, while the services the states may use in their destructors still exist.
    void DeleteFamilies();

private:
    // One distinct address per state class identifies its family.
    template <class State>
    static constexpr char kFamilyKey = 0;

    FamilyState* FindFamily(const void* key) const;
    void AddFamily(const void* key, std::unique_ptr<FamilyState> state);

    // Guards the list against a stop from another thread while a family is added or deleted.
    mutable std::mutex familiesMutex;
    std::vector<std::pair<const void*, std::unique_ptr<FamilyState>>> families;
    bool stopRequested = false;  // guarded by familiesMutex
    platform::EventObject stopSignal{true, false};
    platform::GuiShowOwner showOwner;
    // The family Family found last, which statements of one family running in turn ask for
    // again; only the script's thread reads and sets it.
    const void* lastFamilyKey = nullptr;
    FamilyState* lastFamily = nullptr;
};
