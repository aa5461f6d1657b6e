// A stand-in engine for the windowed hosts' tests, registered under the engine's class: its
// Execute plays the command line as a script of events, steps separated by ';':
//   L<type>:<text>   fires LogMessage(type, text)
//   W:<command>[=<value>]  fires WinHost(command, value or "value", 2); when the host answers,
//                    logs "answer <status> <result>" as type 0
//   X:<text>         fails Execute with the error text
//   S                the run is set up only here: a CancelExecution that comes before is
//                    ignored, and this step waits (up to 20 s) for one
//   C                waits (up to 20 s) for CancelExecution, then logs "Cancelled" as type 3, or
//                    "Not cancelled" as type 0 when none came
// With FRELK_FAKE_ENGINE_TEXTLESS set in the environment, the engine's own texts but its version
// cannot be read.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/DispatchObject.h"
#include "platform/dispatch/EventSource.h"

namespace {

using namespace platform;

// Declared ahead of the attachment at the end of this namespace, so it is constructed before Init
// is called on it and destroyed after Term.
ComponentModule module;
// Bounds each wait on its own, so a script with both S and C can block for up to twice this long
// when no cancel comes.
constexpr auto kCancelWait = std::chrono::seconds(20);

class FakeEngine final : public DispatchObject<FakeEngine>, public FrelkDispatchIds {
public:
    FakeEngine() : lock(module) {}

    static const DispatchTable<FakeEngine>& Members() {
        // Built on the first call and shared by all engines. The two WinHost properties list 0
        // arguments because their value is read through PutValue, not Argument.
        static const DispatchTable<FakeEngine> table(
            "FrelkDll.Frelk.1",
            {
                {"Execute", kExecute, DISPATCH_METHOD, 2, &FakeEngine::Execute},
                {"FrelkVersion", kFrelkVersion, DISPATCH_PROPERTYGET, 0, &FakeEngine::Text},
                {"FrelkCopyright", kFrelkCopyright, DISPATCH_PROPERTYGET, 0,
                 &FakeEngine::EngineText},
                {"FrelkAuthor", kFrelkAuthor, DISPATCH_PROPERTYGET, 0, &FakeEngine::EngineText},
                {"FrelkEmail", kFrelkEmail, DISPATCH_PROPERTYGET, 0, &FakeEngine::EngineText},
                {"FrelkCompiled", kFrelkCompiled, DISPATCH_PROPERTYGET, 0, &FakeEngine::EngineText},
                {"WinHostStatus", kWinHostStatus, DISPATCH_PROPERTYPUT, 0, &FakeEngine::PutStatus},
                {"WinHostResult", kWinHostResult, DISPATCH_PROPERTYPUT, 0, &FakeEngine::PutResult},
                {"ApplicationName", kApplicationName, DISPATCH_PROPERTYGET, 0,
                 &FakeEngine::ApplicationName},
                {"ApplicationVersion", kApplicationVersion, DISPATCH_PROPERTYGET, 0,
                 &FakeEngine::Text},
                {"ApplicationCopyright", kApplicationCopyright, DISPATCH_PROPERTYGET, 0,
                 &FakeEngine::Text},
                {"ApplicationAuthor", kApplicationAuthor, DISPATCH_PROPERTYGET, 0,
                 &FakeEngine::Text},
                {"ApplicationEmail", kApplicationEmail, DISPATCH_PROPERTYGET, 0, &FakeEngine::Text},
                {"ApplicationCompiled", kApplicationCompiled, DISPATCH_PROPERTYGET, 0,
                 &FakeEngine::Text},
                {"CancelExecution", kCancelExecution, DISPATCH_METHOD, 0, &FakeEngine::Cancel},
            });
        return table;
    }

    HRESULT Advise(const Ref<Dispatch>& sink, uint32_t& cookie) override {
        return events.Advise(sink, cookie);
    }
    HRESULT Unadvise(uint32_t cookie) override { return events.Unadvise(cookie); }

private:
    // Plays the steps in order on the calling thread and stops at the first that returns anything
    // but S_OK; argument 1 is set to 0 only when all steps have run.
    HRESULT Execute(DispatchCall& call) {
        std::string script;
        if (HRESULT r = DispatchCall::Read(call.Argument(0), script); Failed(r)) {
            return r;
        }
        {
            std::lock_guard guard(cancelMutex);
            // The added semicolons make S match only as a whole step: "S;C" becomes ";S;C;" and
            // matches, "L0:S" becomes ";L0:S;" and does not. This is settled before the first
            // step, so that a cancel arriving during an earlier step is already ignored.
            runSetUp = (";" + script + ";").find(";S;") == std::string::npos;
        }
        std::string_view rest = script;
        while (!rest.empty()) {
            const size_t end = rest.find(';');
            if (HRESULT r = Step(call, rest.substr(0, end)); r != S_OK) {
                return r;
            }
            // Without a semicolon left, end is npos and end + 1 would wrap to 0, playing the last
            // step forever; hence the empty view. "L0:a;C" has end 4 and leaves "C".
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        call.Argument(1) = Variant(int32_t{0});
        return S_OK;
    }

    HRESULT Step(DispatchCall& call, std::string_view step) {
        // The text starts after the first colon, so "L3:a:b" gives "a:b". Without a colon, npos +
        // 1 wraps to 0 and the text is the whole step.
        const std::string text(step.substr(std::min(step.find(':') + 1, step.size())));
        // An empty step, as between two semicolons, has no first character to read; the blank
        // sends it to the default case, which does nothing.
        switch (step.empty() ? ' ' : step[0]) {
            case 'L': {
                // The type is the single digit after the L: '3' - '0' gives 3.
                const Variant arguments[] = {Variant(int32_t{step[1] - '0'}), Variant(text)};
                events.Fire(kLogMessageEvent, arguments);
                return S_OK;
            }
            case 'W':
                return FireWinHost(text);
            case 'X':
                return call.Raise(text);
            case 'S':
                return SetUpRun();
            case 'C':
                return WaitForCancel();
            default:
                return S_OK;
        }
    }

    HRESULT FireWinHost(const std::string& request) {
        const size_t equal = request.find('=');
        // Splits at the first equals sign: "Open=a=b" gives the value "a=b", "Open=" an empty one,
        // and "Open" the word "value".
        const std::string value = equal == std::string::npos ? "value" : request.substr(equal + 1);
        const Variant arguments[] = {Variant(request.substr(0, equal)), Variant(value),
                                     Variant(int32_t{2})};
        // The host answers by setting WinHostStatus and WinHostResult while Fire runs, so the last
        // step's answer must be gone before it.
        answer.clear();
        events.Fire(kWinHostEvent, arguments);
        if (!answer.empty()) {
            const Variant line[] = {Variant(int32_t{0}), Variant("answer" + answer)};
            events.Fire(kLogMessageEvent, line);
        }
        return S_OK;
    }

    HRESULT PutStatus(DispatchCall& call) { return Answer(" status=", call); }
    HRESULT PutResult(DispatchCall& call) { return Answer(" result=", call); }

    // Appends, so the parts stand in the order the host sets them: status 1, then result ok, is
    // logged as "answer status=1 result=ok". A value that cannot be read adds nothing.
    HRESULT Answer(const char* label, DispatchCall& call) {
        std::string text;
        if (HRESULT r = DispatchCall::Read(call.PutValue(), text); Failed(r)) {
            return r;
        }
        answer += label + text;
        return S_OK;
    }

    HRESULT SetUpRun() {
        std::unique_lock guard(cancelMutex);
        // Waiting releases the mutex, so Cancel can get in from another thread. A cancel ignored
        // before this step counts too, and after a timeout the run is set up all the same.
        cancelChanged.wait_for(guard, kCancelWait, [this] { return cancelsIgnored > 0; });
        runSetUp = true;
        return S_OK;
    }

    HRESULT WaitForCancel() {
        bool wasCancelled = false;
        {
            // The mutex is released before the event fires: a handler that called CancelExecution
            // on this thread would otherwise lock it a second time.
            std::unique_lock guard(cancelMutex);
            wasCancelled = cancelChanged.wait_for(guard, kCancelWait, [this] { return cancelled; });
        }
        const Variant arguments[] = {Variant(int32_t{wasCancelled ? 3 : 0}),
                                     Variant(wasCancelled ? "Cancelled" : "Not cancelled")};
        events.Fire(kLogMessageEvent, arguments);
        return S_OK;
    }

    // Returns S_OK whether the cancel is taken or ignored, so the caller cannot tell the two
    // apart. Both waits are woken and check their own condition.
    HRESULT Cancel(DispatchCall&) {
        std::lock_guard guard(cancelMutex);
        if (runSetUp) {
            cancelled = true;
        } else {
            ++cancelsIgnored;
        }
        cancelChanged.notify_all();
        return S_OK;
    }

    HRESULT Text(DispatchCall& call) {
        call.SetResult("fake");
        return S_OK;
    }

    HRESULT EngineText(DispatchCall& call) {
        // Looked up at each call, so a change to the environment takes effect on an existing
        // engine. Being set is enough, whatever the value.
        if (std::getenv("FRELK_FAKE_ENGINE_TEXTLESS") != nullptr) {
            return call.Raise("The engine's texts cannot be read");
        }
        return Text(call);
    }

    HRESULT ApplicationName(DispatchCall& call) {
        call.SetResult("Fake application");
        return S_OK;
    }

    // The first member is destroyed last, so the module stays locked until the event source and
    // the rest are gone.
    ComponentModule::ObjectLock lock;
    EventSource events;
    std::string answer;
    // Guards the two flags and the count below, which Cancel may change while Execute waits on
    // another thread.
    std::mutex cancelMutex;
    std::condition_variable cancelChanged;
    bool cancelled = false;
    // True from the start, so a cancel that comes before Execute is kept, and a later C step ends
    // at once.
    bool runSetUp = true;
    int cancelsIgnored = 0;
};

HRESULT CreateEngine(Ref<Dispatch>& object) {
    object = MakeRef<FakeEngine>();
    return S_OK;
}

const ComponentClass objectMap[] = {{CLSID_Frelk, "Fake Frelk Class", "FrelkFake.Frelk.1",
                                     "FrelkFake.Frelk", "Apartment", std::nullopt, &CreateEngine}};

// Its constructor and destructor tie Init and Term to the loading and unloading of this module.
struct Attachment {
    Attachment() { module.Init(objectMap); }
    ~Attachment() { module.Term(); }
} attachment;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)
