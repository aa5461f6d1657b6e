/*
 * Tests the FrelkX control from its caller's side, mostly through dispatch ids, and compares what
 * it sends, returns, traces and draws. In the service tests a caller picks a current variable,
 * puts lines to it and calls; the reply's elements then become variables that are read back the
 * same way. The fixture points one control at a broker port and lets a provider peer answer, while
 * the waiting tests build the control in process and talk to a bare listener, so that they decide
 * when bytes arrive. Requests and replies share one layout: a count, then for each variable its
 * name, its lines and a closing -1.
 */
#include <gmock/gmock.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/LineScrambler.h"
#include "foundation/LittleEndian.h"
#include "network/BrokerFixture.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/DispatchException.h"
#include "programs/network/FrelkX/CFrelkCtl.h"
#include "support/LoopbackListener.h"
#include "support/RecordingCanvas.h"
#include "support/TempDirectory.h"

namespace {

using platform::DispatchDriver;
using platform::DispatchException;
using platform::Variant;

// Members of the control.
constexpr platform::DispId kReset = 1;
// Selects the current variable. The line, count, file and Clear members act on whichever name was
// set here last, so it has to be set before them.
constexpr platform::DispId kVariable = 2;
// Works in both directions: setting it appends a line to the current variable, getting it takes
// the next line out.
constexpr platform::DispId kNextLine = 4;
constexpr platform::DispId kIpPort = 6;
constexpr platform::DispId kCall = 7;
constexpr platform::DispId kMoreLines = 8;
constexpr platform::DispId kInputVariables = 9;
constexpr platform::DispId kOutputVariables = 10;
constexpr platform::DispId kLineCount = 11;
constexpr platform::DispId kTimeout = 12;
constexpr platform::DispId kVersion = 13;
constexpr platform::DispId kReadFile = 18;
constexpr platform::DispId kWriteFile = 19;
constexpr platform::DispId kActivateTrace = 20;
// Mask bits that may be combined with |. The two differ by a single zero digit: this one is
// 67108864 in decimal, the next 1073741824, and those decimal forms are what the recorded lines
// start with.
constexpr int32_t kControlTraces = 0x4000000;
constexpr int32_t kNetworkTraces = 0x40000000;

// Records the TraceInfo events of the control as "category name: text".
class TraceSink final : public platform::Dispatch {
public:
    // Knows no names: events are recorded only when they come in by id through Invoke.
    platform::HRESULT GetIDsOfNames(std::string_view, platform::DispId& id) override {
        id = platform::DISPID_UNKNOWN;
        return platform::DISP_E_UNKNOWNNAME;
    }
    // Needs an event of five arguments. With the order reversed, index 4 is the first argument
    // (the category), 3 the second and 2 the third; the last two, at 1 and 0, are not recorded.
    // The id is not looked at, so every event adds a line.
    platform::HRESULT Invoke(platform::DispId, uint16_t, const platform::DispatchParams& params,
                             Variant*, platform::ExceptionInfo*) override {
        // Automation order: the last argument first.
        lines.push_back(std::to_string(params.arguments[4].AsI4()) + " " +
                        params.arguments[3].AsString() + ": " + params.arguments[2].AsString());
        return platform::S_OK;
    }

    std::vector<std::string> lines;
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error of its own.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class FrelkXTest : public BrokerTest {
protected:
    // The base is set up first, before its clientPort is handed to the control.
    void SetUp() override {
        BrokerTest::SetUp();
        control.CreateDispatchBesideProgram("FrelkX");
        control.SetProperty(kIpPort, clientPort);
    }

    // Leaves the named variable as the current one, which later steps of a test may rely on.
    void Put(const char* name, std::initializer_list<const char*> lines) {
        control.SetProperty(kVariable, name);
        for (const char* line : lines) {
            control.SetProperty(kNextLine, line);
        }
    }
    // Empties the variable as it reads, so a second call for the same name returns nothing. The
    // loop has to ask kMoreLines each time: kNextLine answers an exhausted variable with empty
    // text, which looks just like a blank line.
    std::vector<std::string> Lines(const char* name) {
        control.SetProperty(kVariable, name);
        std::vector<std::string> lines;
        while (control.GetProperty(kMoreLines).AsI4() != 0) {
            lines.push_back(control.GetProperty(kNextLine).AsString());
        }
        return lines;
    }
    // Calls the service while a provider on another thread answers with the reply's elements.
    std::vector<std::string> CallServedBy(BrokerWirePeer& provider, const IpConnectionData& reply) {
        // The lambda makes the blocking call; the result is the request as the provider received
        // it, ready to be compared element by element.
        return ServedBy(provider, reply, [this] {
            Variant arguments[] = {"svc", "pw"};
            control.InvokeMethod(kCall, arguments);
        });
    }

    DispatchDriver control;
    TempDirectory directory;
};

TEST_F(FrelkXTest, CallsAServiceWithLinesAndFilesBothWays) {
    EXPECT_EQ(control.GetProperty(kVersion).AsString(), "4.4");
    const std::filesystem::path input = directory.Path("in.bin");
    const std::filesystem::path output = directory.Path("out.txt");
    // The explicit length of 3 keeps the zero byte and the "b" behind it; without it the string
    // would end after "a". This checks that file contents travel as bytes, not as C text.
    std::ofstream(input, std::ios::binary) << std::string("a\0b", 3);
    std::ofstream(output) << "kept;";
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw");
    Put("Lines", {"one", "two"});
    EXPECT_EQ(control.GetProperty(kLineCount).AsI4(), 2);
    control.SetProperty(kVariable, "FILE");
    Variant readArguments[] = {input.string(), int32_t{0}, int32_t{0}};
    control.InvokeMethod(kReadFile, readArguments);
    // Has to happen before the call: it ties the variable to the output file, and the reply's
    // lines for that variable then go to the file.
    control.SetProperty(kVariable, "written");
    Variant writeArguments[] = {output.string(), int32_t{1}};
    control.InvokeMethod(kWriteFile, writeArguments);

    IpConnectionData reply;
    // Status, number of variables, then each variable closed by -1. "WRITTEN" differs in case from
    // the name given above, yet must still find its file.
    reply << "OK" << int32_t{2} << "WRITTEN"
          << "appended" << int32_t{-1} << "answer"
          << "x"
          << "y" << int32_t{-1};
    const std::vector<std::string> request = CallServedBy(*provider, reply);
    // The count is 2, not 3: the variable tied to an output file is not sent. The three bytes of
    // the input file arrive as a single element.
    EXPECT_EQ(request, (Strings{"2", "Lines", "one", "two", "-1", "FILE", std::string("a\0b", 3),
                                "-1", "127.0.0.1"}));
    // An output file with the append flag keeps what it held.
    EXPECT_EQ(ReadWhole(output), "kept;appended");
    // The variables sent with the request are gone. The first name keeps the caller's spelling,
    // not the reply's "WRITTEN".
    EXPECT_EQ(control.GetProperty(kOutputVariables).AsString(), "written answer");
    EXPECT_EQ(Lines("ANSWER"), (Strings{"x", "y"}));
    // The same variable under another case, already emptied by the reading before it. The two
    // checks that follow pin what an exhausted variable gives: empty text and a count of 0.
    EXPECT_EQ(Lines("answer"), Strings{});
    EXPECT_EQ(control.GetProperty(kNextLine).AsString(), "");
    EXPECT_EQ(control.GetProperty(kLineCount).AsI4(), 0);
}

TEST_F(FrelkXTest, QueriesAServiceTwiceInARow) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw", {"a", "b"});
    for (int round = 0; round < 2; ++round) {
        // Built anew in each round, so the second round cannot pass on values left by the first.
        // The last two elements are filled in by the call.
        Variant arguments[] = {"svc", "pw", std::string(), std::string()};
        control.InvokeMethod(kInputVariables, arguments);
        EXPECT_EQ(arguments[2].AsString(), "OK");
        EXPECT_EQ(arguments[3].AsString(), "a b");
    }
}

TEST_F(FrelkXTest, ReportsFailedRequestsAsDispatchExceptions) {
    // A port with no listener makes the connect itself fail, before any service is involved.
    control.SetProperty(kIpPort, FreeLoopbackPort());
    Variant arguments[] = {"svc", "pw"};
    try {
        control.InvokeMethod(kCall, arguments);
        FAIL() << "the call succeeded";
    } catch (const DispatchException& failure) {
        EXPECT_EQ(failure.Code(), platform::DISP_E_EXCEPTION);
        EXPECT_STREQ(failure.what(), "The network could not make the connection");
        EXPECT_EQ(failure.Source(), "FrelkX.1");
    }

    control.SetProperty(kIpPort, clientPort);
    control.InvokeMethod(kReset);
    control.SetProperty(kVariable, "f");
    Variant missing[] = {directory.Path("missing"), int32_t{0}, int32_t{0}};
    // Outside the try block on purpose of the check: naming a missing file raises nothing yet, and
    // the failure only surfaces when the call needs the contents.
    control.InvokeMethod(kReadFile, missing);
    try {
        control.InvokeMethod(kCall, arguments);
        FAIL() << "the call succeeded";
    } catch (const DispatchException& failure) {
        // Only the end of the text is compared, because the temporary directory's path before it
        // differs from run to run.
        EXPECT_NE(std::string(failure.what()).find("missing]"), std::string::npos)
            << failure.what();
    }
}

// The settings read back what was put, with their defaults before; Clear drops the current
// variable alone, Reset every one; the texts about the control are fixed.
TEST_F(FrelkXTest, PropertiesKeepTheirValuesAndClearDropsTheCurrentVariable) {
    // A second control, since the fixture has already changed the port of its own and could not
    // show the defaults.
    DispatchDriver fresh;
    fresh.CreateDispatchBesideProgram("FrelkX");
    EXPECT_EQ(fresh.GetProperty(fresh.MemberId("IpAddress")).AsString(), "127.0.0.1");
    EXPECT_EQ(fresh.GetProperty(fresh.MemberId("IpPort")).AsI4(), 5502);
    EXPECT_EQ(fresh.GetProperty(fresh.MemberId("Timeout")).AsI4(), 15);
    fresh.SetProperty(fresh.MemberId("IpAddress"), "10.0.0.7");
    fresh.SetProperty(fresh.MemberId("Timeout"), int32_t{40});
    EXPECT_EQ(fresh.GetProperty(fresh.MemberId("IpAddress")).AsString(), "10.0.0.7");
    EXPECT_EQ(fresh.GetProperty(fresh.MemberId("Timeout")).AsI4(), 40);
    for (const char* name : {"Author", "Email"}) {
        EXPECT_EQ(fresh.GetProperty(fresh.MemberId(name)).AsString(), "Frelk developers");
    }
    EXPECT_EQ(fresh.GetProperty(fresh.MemberId("Copyright")).AsString(),
              "Copyright Frelk developers");

    Put("First", {"1"});
    Put("Second", {"2"});
    EXPECT_EQ(control.GetProperty(kVariable).AsString(), "Second");
    // Selects "First" in spite of the case, so Clear removes that one and "Second" stays. The
    // listing also shows that kOutputVariables names variables put by the caller, not just those
    // of a reply.
    control.SetProperty(kVariable, "FIRST");
    control.InvokeMethod(control.MemberId("Clear"));
    EXPECT_EQ(control.GetProperty(kOutputVariables).AsString(), "Second");
    control.InvokeMethod(kReset);
    EXPECT_EQ(control.GetProperty(kOutputVariables).AsString(), "");
}

// The lines of the categories in the mask reach the sinks while the control is the receiver;
// a mask of 0 ends them.
TEST_F(FrelkXTest, TracesTheCategoriesOfTheMaskToItsSinks) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw");
    auto sink = platform::MakeRef<TraceSink>();
    uint32_t cookie = 0;
    ASSERT_EQ(control.Object()->Advise(sink, cookie), platform::S_OK);
    IpConnectionData reply;
    reply << "OK" << int32_t{0};

    Variant controlOnly[] = {kControlTraces};
    control.InvokeMethod(kActivateTrace, controlOnly);
    CallServedBy(*provider, reply);
    // An assertion that stops the test, because the next checks index the first two lines.
    ASSERT_EQ(sink->lines.size(), 2U) << ::testing::PrintToString(sink->lines);
    // The password argument must appear as three stars, never as the "pw" that was passed.
    EXPECT_THAT(sink->lines[0], ::testing::MatchesRegex("67108864 CFrelkCtl: [0-9]+/[0-9]+ "
                                                        "Call\\(svc,\\*\\*\\*\\) start"));
    EXPECT_THAT(sink->lines[1], ::testing::EndsWith(" Call() end data_received = 1"));

    // Emptied before each call so that the counts cover that call alone.
    sink->lines.clear();
    Variant withNetwork[] = {kControlTraces | kNetworkTraces};
    control.InvokeMethod(kActivateTrace, withNetwork);
    CallServedBy(*provider, reply);
    EXPECT_GT(sink->lines.size(), 2U);
    EXPECT_TRUE(std::any_of(sink->lines.begin(), sink->lines.end(), [](const std::string& line) {
        return line.starts_with(std::to_string(kNetworkTraces));
    }));

    sink->lines.clear();
    Variant off[] = {int32_t{0}};
    control.InvokeMethod(kActivateTrace, off);
    CallServedBy(*provider, reply);
    EXPECT_EQ(sink->lines, Strings{});
    control.Object()->Unadvise(cookie);
}

// A broker that took the connection and never answers is given up after the request's wait
// seconds and the margin, with the text of a missing answer, not of a connect that failed: its
// system's acknowledging the request is no sign of its life, which would keep the call waiting
// for the answer's stall limit of a minute.
TEST(FrelkXWaitTest, ABrokerThatNeverAnswersRunsOutOfTime) {
    // Nothing here ever accepts. The system completes the connection from the listen queue, so the
    // control connects and then waits for an answer.
    const LoopbackListener silent;
    ASSERT_TRUE(silent.IsListening());
    // Declared before the control, so that it is destroyed after it.
    platform::ComponentModule module;
    const DispatchDriver control(platform::MakeRef<CFrelkCtl>(module, std::chrono::milliseconds(0),
                                                              std::chrono::milliseconds(0)));
    control.SetProperty(kIpPort, silent.Port());
    control.SetProperty(kTimeout, 1);
    Variant arguments[] = {"svc", "pw"};
    const auto start = std::chrono::steady_clock::now();
    try {
        control.InvokeMethod(kCall, arguments);
        FAIL() << "the call succeeded";
    } catch (const DispatchException& failure) {
        EXPECT_STREQ(failure.what(), "No answer from the host in time");
    }
    // A loose bound: far above the one second set, to allow for a slow machine, but short enough
    // to tell this timeout from the stall limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, CFrelkCtl::kAnswerStallLimit / 2);
}

// The broker's side of one caller connection on a plain socket: its label and messages coded
// as the broker codes them, each message sent in pieces with a gap before each.
class RawBrokerSide {
public:
    // Borrows the descriptor; whoever accepted it also closes it.
    explicit RawBrokerSide(int descriptor) : descriptor(descriptor) {}

    // Waits up to ten seconds for the caller's next bytes and drops them.
    bool BytesArrive() const {
        // One recv of at most 4096 bytes counts as one arrival, so each call stands for one short
        // message. A timeout, a closed connection and an error all give false.
        char buffer[4096];
        pollfd entry{descriptor, POLLIN, 0};
        return poll(&entry, 1, 10000) == 1 && recv(descriptor, buffer, sizeof buffer, 0) > 0;
    }

    void Send(const IpConnectionData& message, int pieces, std::chrono::milliseconds gap) {
        std::string plain;
        // The four label bytes go ahead of the first message only, and are coded together with it.
        if (!labelSent) {
            uint8_t label[4];
            PutLe32(label, static_cast<uint32_t>(ServiceConnectionSocket::kBrokerLabel));
            plain.append(reinterpret_cast<const char*>(label), sizeof label);
            labelSent = true;
        }
        message.WritePieces(false, [&plain](const char* bytes, int length) {
            plain.append(bytes, static_cast<size_t>(length));
            return true;
        });
        const char* coded = coder.Encode(plain.data(), static_cast<int32_t>(plain.size()));
        const std::string bytes(coded, static_cast<size_t>(coder.GetResultLength()));
        // Rounds up, so there are never more than the requested pieces: 10 bytes in 4 pieces gives
        // a size of 3 and sends 3, 3, 3 and 1. The count must be above zero.
        const size_t size = (bytes.size() + pieces - 1) / pieces;
        for (size_t offset = 0; offset < bytes.size(); offset += size) {
            std::this_thread::sleep_for(gap);
            // With this flag a caller that has already hung up causes a failed send instead of a
            // SIGPIPE, which would end the whole test program.
            send(descriptor, bytes.data() + offset, std::min(size, bytes.size() - offset),
                 MSG_NOSIGNAL);
        }
    }

private:
    int descriptor;
    bool labelSent = false;
    LineScrambler coder{ServiceConnectionSocket::kCallerLinkKey, 0};
};

// The control's guard against a broker that never answers ends the wait for the answer's
// beginning only: an answer that keeps coming, piece by piece over three times the guard, is
// taken whole.
TEST(FrelkXWaitTest, AnAnswerThatKeepsComingIsTakenWhole) {
    const LoopbackListener listener;
    ASSERT_TRUE(listener.IsListening());
    const std::string value(512 * 1024, 'a');
    // Holds references to the listener and the value, so the thread must be joined before either
    // goes out of scope.
    std::thread broker([&listener, &value] {
        const int served = listener.Accept(10000);
        RawBrokerSide raw(served);
        if (raw.BytesArrive()) {
            IpConnectionData greeted;
            greeted << "OK";
            raw.Send(greeted, 1, std::chrono::milliseconds(0));
        }
        if (raw.BytesArrive()) {
            IpConnectionData answer;
            answer << "OK" << int32_t{1} << "OUT" << value.c_str() << int32_t{-1};
            // The gap comes before each piece: 40 pieces at 150 ms take about 6 seconds, against
            // the timeout of 2 set below.
            raw.Send(answer, 40, std::chrono::milliseconds(150));
        }
        // Waits for the caller to hang up before closing. Closing a TCP socket with unread input
        // may reset the connection and lose answer bytes still on their way.
        char byte = 0;
        pollfd reading{served, POLLIN, 0};
        while (poll(&reading, 1, 10000) == 1 && recv(served, &byte, 1, 0) > 0) {
        }
        close(served);
    });
    platform::ComponentModule module;
    const DispatchDriver control(platform::MakeRef<CFrelkCtl>(module, std::chrono::milliseconds(0),
                                                              std::chrono::milliseconds(0)));
    control.SetProperty(kIpPort, listener.Port());
    control.SetProperty(kTimeout, 2);
    Variant arguments[] = {"svc", "pw"};
    try {
        control.InvokeMethod(kCall, arguments);
    } catch (const DispatchException& failure) {
        // Records the failure and carries on, so the join at the end is still reached; destroying
        // a thread that was not joined would terminate the program.
        ADD_FAILURE() << failure.what();
    }
    control.SetProperty(kVariable, "OUT");
    // Compares sizes only, so a failure does not print half a megabyte of text.
    EXPECT_EQ(control.GetProperty(kNextLine).AsString().size(), value.size());
    broker.join();
}

TEST(FrelkXFaceTest, DrawsAFramedRectangleWithItsNameCentred) {
    platform::ComponentModule module;
    auto control = platform::MakeRef<CFrelkCtl>(module);
    RecordingCanvas canvas;
    EXPECT_EQ(control->OnDraw(canvas, {10, 20, 110, 61}), platform::S_OK);
    // The text point is the middle of the bounds in whole numbers: (10 + 110) / 2 = 60 and (20 +
    // 61) / 2 = 40, the half dropped.
    EXPECT_EQ(canvas.calls,
              (Strings{"rectangle 10,20,110,61", "centre baseline", "text 60,40 FrelkX V4.4"}));
}

}  // namespace
