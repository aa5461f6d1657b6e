/*
 * Runs script programs with WINHOST statements against fake hosts and checks what crosses in each
 * direction. The fixture connects each host to the script's engine before the program runs, so the
 * statement reaches it as an event. The host then calls back into the engine while that event is
 * still being handled, and its answers end up in the script variables the statement names. Tests
 * read both sides afterwards: the host's records and the script's variables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/DispatchDriver.h"

namespace {

using platform::Variant;

// A host connected to the engine's events: on WinHost it records the request, pulls list
// lines, then sets its status twice and adds two result lines, each marked with its name.
class Host final : public platform::Dispatch {
public:
    Host(Frelk& engine, std::string name, int pulls, bool fails = false)
        : engine(engine), name(std::move(name)), pulls(pulls), fails(fails) {}

    platform::HRESULT GetIDsOfNames(std::string_view, platform::DispId&) override {
        return platform::DISP_E_UNKNOWNNAME;
    }

    platform::HRESULT Invoke(platform::DispId id, uint16_t, const platform::DispatchParams& params,
                             Variant*, platform::ExceptionInfo* exception) override {
        // Other events are accepted without a trace, so the records hold WinHost requests only.
        if (id != FrelkDispatchIds::kWinHostEvent) {
            return platform::S_OK;
        }
        // This exit comes before any recording or callback, so a failing host leaves its records
        // empty and the engine unanswered.
        if (fails) {
            exception->description = "the host gave up";
            return platform::DISP_E_EXCEPTION;
        }
        // Event arguments arrive last first.
        request = params.arguments[2].AsString() + "|" + params.arguments[1].AsString() + "|" +
                  std::to_string(params.arguments[0].AsI4());
        platform::DispatchDriver driver{platform::Ref<platform::Dispatch>(&engine)};
        for (int i = 0; i < pulls; ++i) {
            // Both elements are overwritten by the call: first the line number, then the text.
            // Past the end, or with no list, they come back as 0 and "", recorded as "0:".
            Variant line[] = {Variant(int32_t{0}), Variant("")};
            driver.InvokeMethod(FrelkDispatchIds::kWinHostList, line);
            pulled.push_back(std::to_string(line[0].AsI4()) + ":" + line[1].AsString());
        }
        // A second status replaces the first, while results accumulate: host A leaves "A done" but
        // "A 1|A 2".
        driver.SetProperty(FrelkDispatchIds::kWinHostStatus, Variant(name + " busy"));
        driver.SetProperty(FrelkDispatchIds::kWinHostStatus, Variant(name + " done"));
        driver.SetProperty(FrelkDispatchIds::kWinHostResult, Variant(name + " 1"));
        driver.SetProperty(FrelkDispatchIds::kWinHostResult, Variant(name + " 2"));
        return platform::S_OK;
    }

    // Holds the latest event only, whereas pulled keeps growing across events.
    std::string request;
    std::vector<std::string> pulled;

private:
    Frelk& engine;
    std::string name;
    int pulls;
    bool fails;
};

class WinHostStatement : public ::testing::Test {
protected:
    // The cookie is kept for disconnecting later, and the returned reference lets a test inspect
    // the host after the run. EXPECT is used because ASSERT cannot return from a non-void
    // function.
    platform::Ref<Host> Connect(std::string name, int pulls, bool fails = false) {
        auto host = platform::MakeRef<Host>(script.Engine(), std::move(name), pulls, fails);
        uint32_t cookie = 0;
        EXPECT_EQ(script.Engine().Advise(host, cookie), platform::S_OK);
        cookies.push_back(cookie);
        return host;
    }
    // Members are destroyed after this body, so the engine still exists while the hosts are
    // disconnected.
    ~WinHostStatement() override {
        for (uint32_t cookie : cookies) {
            script.Engine().Unadvise(cookie);
        }
    }

    InterpreterCoreScript script;
    std::vector<uint32_t> cookies;
};

// Three pulls on a two-line list give 1, 2 and 0; the second statement offers no list, so its
// three pulls all give 0.
TEST_F(WinHostStatement, AHostTakesTheListAndAnswers) {
    const platform::Ref<Host> host = Connect("A", 3);
    ASSERT_EQ(
        script.Run(
            R"(L1 = "one"; L1(2) = "two"; R1 = "old"; WINHOST "open" VALUE "file.txt" LIST L1 STATUS S1 RESULT R1; WINHOST "again" STATUS S2;)"),
        0)
        << script.message.GetText();
    EXPECT_EQ(host->request, "again||0");
    EXPECT_EQ(host->pulled, (std::vector<std::string>{"1:one", "1:two", "0:", "0:", "0:", "0:"}));
    EXPECT_EQ(script.Lines("S1"), "A done");
    EXPECT_EQ(script.Lines("R1"), "A 1|A 2");
    EXPECT_EQ(script.Lines("S2"), "A done");
}

TEST_F(WinHostStatement, TwoHostsAnswerInTurn) {
    const platform::Ref<Host> first = Connect("A", 1);
    const platform::Ref<Host> second = Connect("B", 2);
    ASSERT_EQ(
        script.Run(
            R"(L1 = "one"; L1(2) = "two"; WINHOST "open" VALUE "v" LIST L1 STATUS S1 RESULT R1;)"),
        0)
        << script.message.GetText();
    EXPECT_EQ(first->request, "open|v|2");
    EXPECT_EQ(second->request, "open|v|2");
    EXPECT_EQ(first->pulled, (std::vector<std::string>{"1:one"}));
    EXPECT_EQ(second->pulled, (std::vector<std::string>{"1:two", "0:"}));
    EXPECT_EQ(script.Lines("S1"), "B done");
    EXPECT_EQ(script.Lines("R1"), "A 1|A 2|B 1|B 2");
}

// The list is offered before the result is emptied, so that RESULT may name the LIST.
TEST_F(WinHostStatement, TheResultMayBeTheOfferedList) {
    const platform::Ref<Host> host = Connect("A", 2);
    ASSERT_EQ(script.Run(R"(L = "one"; L(2) = "two"; WINHOST "open" LIST L RESULT L;)"), 0)
        << script.message.GetText();
    EXPECT_EQ(host->request, "open||2");
    EXPECT_EQ(host->pulled, (std::vector<std::string>{"1:one", "1:two"}));
    EXPECT_EQ(script.Lines("L"), "A 1|A 2");
}

TEST_F(WinHostStatement, ConsoleModeAsksNoHost) {
    const platform::Ref<Host> host = Connect("A", 1);
    // The mode has to be set before Run. The statement then succeeds without an event, yet still
    // empties the STATUS and RESULT variables.
    script.Engine().ConsoleIoMode();
    ASSERT_EQ(script.Run(R"(S1 = "old"; R1 = "old"; WINHOST "open" STATUS S1 RESULT R1;)"), 0)
        << script.message.GetText();
    EXPECT_EQ(host->request, "");
    EXPECT_EQ(script.Lines("S1"), "");
    EXPECT_EQ(script.Lines("R1"), "");
}

TEST_F(WinHostStatement, AFailingHostStopsTheProgram) {
    Connect("A", 0, true);
    EXPECT_EQ(script.Run(R"(WINHOST "open"; R1 = "after";)"), 1);
    // The description the host put into the exception becomes the script's message.
    EXPECT_STREQ(script.message.GetText(), "the host gave up");
}

}  // namespace
