/*
 * Drives SapGatewayApp and SocketRfcPort against a scripted SAP side and a loopback gateway, with
 * no real SAP system. In the SapGatewayApp tests a queued call is dispatched to the handler the
 * gateway installed, which reads the call through RfcGetData, forwards it to the fixture's broker
 * and answers through RfcSendData. The script records handles, replies and results for the test to
 * compare. The SocketRfcPort tests work one layer lower, sending raw bytes over a socket and
 * comparing result codes and error texts. Handlers must be installed before anything is
 * dispatched, and the tests that stop a running call serve it on a second thread.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/LittleEndian.h"
#include "network/BrokerFixture.h"
#include "network/LoopbackSapGateway.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/DispatchException.h"
#include "programs/network/sap/GatewayPause.h"
#include "programs/network/sap/RfcFrame.h"
#include "programs/network/sap/RfcTable.h"
#include "programs/network/sap/SapGatewayApp.h"
#include "programs/network/sap/SocketRfcPort.h"
#include "support/TempDirectory.h"

namespace {

// Text cells in a reply come back filled with blanks to this width, so expected values are padded
// to it.
constexpr size_t kText = SapGatewayApp::kTextLength;

// A table row is one kind letter followed directly by its text. Call rows are passed unpadded;
// expected reply rows need Padded around the text.
std::string Row(char kind, const std::string& text) {
    return kind + text;
}

// The text must not be longer than kText: the subtraction is unsigned, so a longer text would wrap
// to a huge count and the string constructor would throw.
std::string Padded(const std::string& text) {
    return text + std::string(kText - text.size(), ' ');
}

// The SAP side, scripted: the calls it makes, the replies it captures, the failures it injects.
class ScriptedRfc final : public RfcPort {
public:
    // One scripted function call. A default one has an empty host, port 0 and no rows; failGetData
    // makes RfcGetData fail before it fills in anything.
    struct Call {
        std::string host;
        int32_t port = 0;
        std::string service;
        std::string password;
        std::vector<std::string> rows;
        bool failGetData = false;
    };
    struct Reply {
        std::string returnMessage;
        std::vector<std::string> rows;
    };

    // Handle 0 means failure, and the reason has to be in lastError by then because the gateway
    // asks for it through RfcLastError. The 7 is an arbitrary nonzero handle that tests look for
    // again in `closed`.
    RfcHandle RfcAccept(std::span<const std::string> arguments) override {
        acceptArguments.assign(arguments.begin(), arguments.end());
        if (!acceptError.empty()) {
            lastError = acceptError;
            return 0;
        }
        return 7;
    }
    void RfcEnvironment(ErrorHandler handler) override { errorHandler = std::move(handler); }
    int32_t RfcInstallStructure(std::string_view, std::span<const RfcFieldInfo> fields,
                                RfcTypeHandle& type) override {
        // Counted so that a test can show one installation serving several calls on a connection.
        structureInstalls += 1;
        EXPECT_EQ(fields.size(), 2u);
        type = 3;
        return kRfcOk;
    }
    int32_t RfcInstallFunction(std::string_view name, FunctionHandler handler,
                               std::string_view) override {
        EXPECT_EQ(name, "Z_FRELKX");
        function = std::move(handler);
        // Assigned on success too, where installError is empty, so that no older error text stays
        // behind.
        lastError = installError;
        return installError.empty() ? kRfcOk : kRfcFailure;
    }
    // Runs one queued call through the installed handler. An empty queue reports a closed
    // connection, which is what ends ServeConnection in these tests. The handler's own result goes
    // to handlerResults while the dispatch itself still returns kRfcOk, so a failed call does not
    // look like a failed connection.
    int32_t RfcDispatch(RfcHandle handle) override {
        if (calls.empty()) {
            return kRfcClosed;
        }
        // Copied out of the queue before the handler runs, because the handler calls back into
        // RfcGetData, which reads `current`.
        current = calls.front();
        calls.pop_front();
        handlerResults.push_back(function(handle));
        return kRfcOk;
    }
    int32_t RfcGetData(RfcHandle, std::span<const RfcParameter> imports,
                       std::span<const RfcTableParameter> tables) override {
        // The error text is stored before the handler is called, since the handler fetches it
        // through RfcLastError while it runs.
        if (current.failGetData) {
            lastError = "row too long";
            errorHandler("RfcGetData");
            return kRfcFailure;
        }
        // Matched to the imports by position. The second slot is the integer port, which is copied
        // from current.port, so its text here is a placeholder that is not read.
        const std::string texts[] = {current.host, "", current.service, current.password};
        for (size_t index = 0; index < imports.size(); ++index) {
            if (imports[index].type == RfcType::Integer) {
                std::memcpy(imports[index].address, &current.port, sizeof current.port);
            } else {
                std::string value = texts[index];
                // Fixed-length character fields: a short value is filled with blanks, a longer one
                // would be cut. The gateway therefore receives "pw" with trailing blanks and has
                // to trim it.
                value.resize(static_cast<size_t>(imports[index].length), ' ');
                std::memcpy(imports[index].address, value.data(), value.size());
            }
        }
        for (const std::string& row : current.rows) {
            // Copies just the row's own bytes into the appended line, so a row must not be longer
            // than a table line.
            std::memcpy(tables[0].table->ItAppLine(), row.data(), row.size());
        }
        return kRfcOk;
    }
    int32_t RfcSendData(RfcHandle, std::span<const RfcParameter> exports,
                        std::span<const RfcTableParameter> tables) override {
        Reply reply;
        // Takes the full field length, trailing blanks included, which is why expected messages go
        // through Padded.
        reply.returnMessage.assign(static_cast<const char*>(exports[0].address),
                                   static_cast<size_t>(exports[0].length));
        // Table lines are numbered from 1 up to and including ItFill.
        for (int32_t row = 1; row <= tables[0].table->ItFill(); ++row) {
            reply.rows.emplace_back(tables[0].table->ItGetLine(row),
                                    static_cast<size_t>(tables[0].rowLength));
        }
        replies.push_back(std::move(reply));
        return kRfcOk;
    }
    // Ends in RfcClose, so an aborted handle shows up in `closed` as well as in `aborted`.
    void RfcAbort(RfcHandle handle, const char* text) override {
        aborted.emplace_back(text);
        RfcClose(handle);
    }
    // Also from a thread that stops the gateway.
    void RfcClose(RfcHandle handle) override {
        // Guards the append alone. Tests read `closed` without the lock, after serving has ended.
        std::lock_guard guard(closing);
        closed.push_back(handle);
    }
    void RfcLastError(RfcErrorInfo& error) override { error.message = lastError; }

    std::string acceptError;
    std::string installError;
    std::vector<std::string> acceptArguments;
    std::vector<std::string> aborted;
    std::deque<Call> calls;
    std::vector<Reply> replies;
    std::vector<int32_t> handlerResults;
    std::vector<RfcHandle> closed;
    int structureInstalls = 0;

private:
    std::mutex closing;
    ErrorHandler errorHandler;
    FunctionHandler function;
    Call current;
    std::string lastError;
};

// Records the pauses asked for; allows `allowed` of them, then reports a stop.
class RecordedPause final : public GatewayPause {
public:
    // The current wait is counted before the comparison. With allowed = 2 the first wait gives 1 <
    // 2, true, and the second gives 2 < 2, false, so two waits are recorded. With the default 0
    // the first wait already reports a stop.
    bool Wait(std::chrono::milliseconds duration) override {
        waits.push_back(duration.count());
        return static_cast<int>(waits.size()) < allowed;
    }
    void Stop() override {}

    int allowed = 0;
    std::vector<int64_t> waits;
};

// Points TMPDIR at a directory of the test's own, so that TemporaryDirectoryEmpty can tell whether
// a call left files behind.
class SapGatewayTest : public BrokerTest {
protected:
    void SetUp() override {
        BrokerTest::SetUp();
        const char* previous = std::getenv("TMPDIR");
        // An unset TMPDIR and an empty one are both kept as an empty string, and TearDown turns
        // both into unset.
        savedTmpDir = previous != nullptr ? previous : "";
        setenv("TMPDIR", temporary.Root().c_str(), 1);
    }
    void TearDown() override {
        if (savedTmpDir.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", savedTmpDir.c_str(), 1);
        }
        BrokerTest::TearDown();
    }

    // The log callback captures the fixture and the gateway works on the fixture's rfc and pause,
    // so a gateway must not outlive the test. Two gateways made in one test share the same script
    // and the same list of lines.
    SapGatewayApp MakeGateway(SapGatewaySettings settings = {},
                              SapGatewayApp::ControlFactory factory = CreateBesideProgram) {
        return SapGatewayApp(
            rfc, pause, std::move(settings),
            [this](const std::string& line) { lines.push_back(line); }, std::move(factory));
    }
    // The default control factory. Tests pass another one to make creation fail or to act at the
    // moment the control is made.
    static void CreateBesideProgram(platform::DispatchDriver& control) {
        control.CreateDispatchBesideProgram("FrelkX");
    }
    // A call of the service "busy" at the test's broker.
    ScriptedRfc::Call BusyCall() const {
        ScriptedRfc::Call call;
        call.host = "127.0.0.1";
        call.port = clientPort;
        call.service = "busy";
        call.password = "pw";
        return call;
    }
    // Compares whole lines, not parts of them.
    bool Logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool TemporaryDirectoryEmpty() const { return std::filesystem::is_empty(temporary.Root()); }

    ScriptedRfc rfc;
    RecordedPause pause;
    std::vector<std::string> lines;
    TempDirectory temporary;
    std::string savedTmpDir;
};

TEST_F(SapGatewayTest, ForwardsInfoRowsAndAnswersInTheOrderOfTheOutputVariables) {
    const std::string bytes300 = [] {
        // Byte values 0 to 250, then 0 to 48 again. The zero bytes show that a binary value is
        // carried by its length and not cut at the first NUL.
        std::string bytes;
        for (int index = 0; index < 300; ++index) {
            bytes += static_cast<char>(index % 251);
        }
        return bytes;
    }();
    ScriptedRfc::Call call;
    // Cannot be resolved on purpose: the call succeeds only if the host in the settings takes
    // precedence over the one in the call.
    call.host = "nowhere.invalid";
    call.port = clientPort;
    // The trailing tab has to be trimmed for the call to reach the provider signed on as "svc".
    call.service = "svc\t";
    call.password = "pw";
    // N gives the length of the binary value that follows in B rows. Two rows bring 250 + 250
    // bytes, and 300 are wanted, so the 200 bytes of 'J' in the second must be dropped. Lower-case
    // kinds count like upper-case ones, "x \t" loses its trailing white space, and the unknown
    // kind X is passed over. F names a variable whose value comes back through a file.
    call.rows = {Row('V', "a"),
                 Row('N', "300"),
                 Row('B', bytes300.substr(0, 250)),
                 Row('B', bytes300.substr(250) + std::string(200, 'J')),
                 Row('v', "b"),
                 Row('T', "x \t"),
                 Row('t', "y"),
                 Row('X', "skipped"),
                 Row('F', "out")};
    rfc.calls.push_back(call);
    SapGatewaySettings settings;
    settings.host = "127.0.0.1";
    SapGatewayApp gateway = MakeGateway(settings);
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw");
    IpConnectionData reply;
    // Two variables, each a name and its values closed by -1. "late" was not in the call; "OUT"
    // has no values and differs in case from the "out" of the F row.
    reply << "OK" << int32_t{2} << "late"
          << "1"
          << "2" << int32_t{-1} << "OUT" << int32_t{-1};
    // The gateway serves inside the lambda while the provider answers with the prepared reply; the
    // result is the request that reached the provider.
    const Strings request = ServedBy(*provider, reply, [&] { gateway.ServeConnection(); });

    // The two variables of the V rows, each closed by -1, and the caller's address at the end.
    // Neither the file variable nor the skipped row appears in the request.
    EXPECT_EQ(request, (Strings{"2", "a", bytes300, "-1", "b", "x", "y", "-1", "127.0.0.1"}));
    ASSERT_EQ(rfc.replies.size(), 1u);
    EXPECT_EQ(rfc.replies[0].returnMessage, Padded("OK"));
    // The file variable was named first, so it comes first; its empty value has no B row.
    EXPECT_EQ(rfc.replies[0].rows,
              (Strings{Row('V', Padded("out")), Row('N', Padded("0")), Row('V', Padded("late")),
                       Row('T', Padded("1")), Row('T', Padded("2"))}));
    // With no destination in the settings the default FRELK is registered.
    EXPECT_EQ(rfc.acceptArguments, (Strings{"FrelkSap", "-DFRELK"}));
    EXPECT_TRUE(Logged("RFC Function Z_FRELKX installed"));
    EXPECT_TRUE(Logged("RFC function called from: 127.0.0.1"));
    EXPECT_TRUE(Logged("Data returned to client"));
    EXPECT_TRUE(Logged("SAP connection closed"));
    // The file that stood for "out" must be gone once the call is answered.
    EXPECT_TRUE(TemporaryDirectoryEmpty());
}

TEST_F(SapGatewayTest, ReturnsAFileVariableAsByteRowsAndABinaryValueOnlyToItsVariable) {
    // Ten bytes more than one B row holds, so the reply needs a second row.
    const std::string value(260, 'v');
    ScriptedRfc::Call call;
    call.host = "127.0.0.1";
    call.port = clientPort;
    call.service = "svc";
    // The binary value belongs to "a" alone. The V row for "c" starts a new variable, whose text
    // must arrive as "kept" and not as the bytes "abc".
    call.rows = {Row('F', "blob"), Row('V', "a"), Row('N', "3"),
                 Row('B', "abc"),  Row('V', "c"), Row('T', "kept")};
    rfc.calls.push_back(call);
    SapGatewayApp gateway = MakeGateway();
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "");
    IpConnectionData reply;
    reply << "OK" << int32_t{1} << "blob";
    reply.AddBinary(value.data(), static_cast<int>(value.size()));
    reply << int32_t{-1};
    const Strings request = ServedBy(*provider, reply, [&] { gateway.ServeConnection(); });

    EXPECT_EQ(request, (Strings{"2", "a", "abc", "-1", "c", "kept", "-1", "127.0.0.1"}));
    ASSERT_EQ(rfc.replies.size(), 1u);
    // N carries the true length, 260, because the second B row holds 10 bytes and then blanks:
    // without N a reader could not tell the filling from data. The first row's 250 bytes fill it
    // and need none.
    EXPECT_EQ(rfc.replies[0].rows,
              (Strings{Row('V', Padded("blob")), Row('N', Padded("260")),
                       Row('B', value.substr(0, 250)), Row('B', Padded(value.substr(250)))}));
    EXPECT_TRUE(TemporaryDirectoryEmpty());
}

TEST_F(SapGatewayTest, AControlFailureBecomesTheReturnMessage) {
    ScriptedRfc::Call call;
    call.host = "127.0.0.1";
    // A port nobody listens on, so that connecting is refused.
    call.port = FreeLoopbackPort();
    call.rows = {Row('V', "a"), Row('N', "2"), Row('B', "zz")};
    rfc.calls = {call};
    // The factory throws in place of creating a control, which tests the path where a call has
    // nothing to forward it.
    SapGatewayApp broken = MakeGateway(
        {}, [](platform::DispatchDriver&) { throw platform::DispatchException(platform::E_FAIL); });
    broken.ServeConnection();
    SapGatewayApp gateway = MakeGateway();
    // A host that does not resolve fails on its own, not as a refusal at the default host.
    ScriptedRfc::Call unresolved = call;
    unresolved.host = "nowhere.invalid";
    // The first gateway emptied the queue, so the second needs calls of its own. Replies keep
    // adding up: index 0 is the broken gateway's, 1 the refused call's, 2 the unresolved host's.
    rfc.calls = {call, unresolved};
    gateway.ServeConnection();

    ASSERT_EQ(rfc.replies.size(), 3u);
    // Without a control the rows go back as they came.
    EXPECT_TRUE(rfc.replies[0].returnMessage.starts_with("FrelkX error: "));
    EXPECT_EQ(rfc.replies[0].rows.size(), 3u);
    const std::string refused = "FrelkX error: The network could not make the connection";
    EXPECT_EQ(rfc.replies[1].returnMessage, Padded(refused));
    // A control existed here, so the three rows sent in are cleared, unlike in reply 0.
    EXPECT_EQ(rfc.replies[1].rows, Strings{});
    EXPECT_TRUE(Logged(refused));
    EXPECT_EQ(rfc.replies[2].returnMessage, Padded("FrelkX error: Invalid host address"));
    EXPECT_TRUE(TemporaryDirectoryEmpty());
}

// A stop while a call waits for its provider ends the wait at once, not at the broker's
// deadline: the call fails with the control's abort and the connection ends.
TEST_F(SapGatewayTest, AStopEndsACallThatWaitsForItsProvider) {
    rfc.calls.push_back(BusyCall());
    SapGatewayApp gateway = MakeGateway();
    std::unique_ptr<BrokerWirePeer> provider = SignOn("busy", "pw");
    // Served on another thread because ServeConnection blocks until the provider answers or the
    // gateway is stopped. The future from std::async waits for that thread when destroyed, and it
    // is declared last, so gateway and provider outlive the serving even if an assertion returns
    // early.
    std::future<void> served = std::async(std::launch::async, [&] { gateway.ServeConnection(); });
    // Waits until the request has reached the provider, so that the stop falls into the wait for
    // the answer and not before it.
    ASSERT_NE(Received(*provider), Strings{"(nothing)"});
    gateway.Stop();

    // A bound on the wait, so that a stop without effect shows as a failure here.
    ASSERT_EQ(served.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(rfc.replies.size(), 1u);
    EXPECT_EQ(rfc.replies[0].returnMessage, Padded("FrelkX error: Connection to host aborted"));
    EXPECT_TRUE(Logged("SAP connection closed"));
}

// A stop that comes while the call's control is being made fails the call at once.
TEST_F(SapGatewayTest, AStopWhileTheControlIsMadeFailsTheCallAtOnce) {
    rfc.calls.push_back(BusyCall());
    // The factory needs the gateway before it exists, so it captures this pointer by reference.
    // The pointer is set right after construction and before the serving thread starts, which is
    // early enough because the factory runs when a call is served.
    SapGatewayApp* stopped = nullptr;
    SapGatewayApp gateway = MakeGateway({}, [&stopped](platform::DispatchDriver& control) {
        CreateBesideProgram(control);
        // Stops from inside the serving thread, after the control is created and before the call
        // is sent through it.
        stopped->Stop();
    });
    stopped = &gateway;
    std::unique_ptr<BrokerWirePeer> provider = SignOn("busy", "pw");
    std::future<void> served = std::async(std::launch::async, [&] { gateway.ServeConnection(); });

    ASSERT_EQ(served.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(rfc.replies.size(), 1u);
    EXPECT_EQ(rfc.replies[0].returnMessage, Padded("FrelkX error: Connection to host aborted"));
}

TEST_F(SapGatewayTest, AFailureInsideACallFailsThatCallAndKeepsTheConnection) {
    ScriptedRfc::Call failing;
    // Its other fields stay at their defaults, as RfcGetData fails before reading them.
    failing.failGetData = true;
    ScriptedRfc::Call next;
    next.host = "127.0.0.1";
    next.port = FreeLoopbackPort();
    rfc.calls = {failing, next};
    SapGatewayApp gateway = MakeGateway();
    gateway.ServeConnection();

    EXPECT_TRUE(Logged("SAP error: RfcGetData message: row too long"));
    // The first call fails as a function and sends no reply. The second is refused by its host,
    // yet its handler returns kRfcOk because that error travels in the return message. Hence two
    // results and one reply.
    EXPECT_EQ(rfc.handlerResults, (std::vector<int32_t>{kRfcFailure, kRfcOk}));
    EXPECT_EQ(rfc.replies.size(), 1u);
    // One close at the end of the connection, none after the failed call; the row type was
    // likewise installed once for both.
    EXPECT_EQ(rfc.closed, std::vector<RfcHandle>{7});
    EXPECT_EQ(rfc.structureInstalls, 1);
}

TEST_F(SapGatewayTest, AFailedRegistrationIsLoggedAndTriedAgainAfterEachPause) {
    rfc.acceptError = "gateway not reachable";
    pause.allowed = 2;
    // The interval is given in minutes: 5 becomes 5 * 60000 = 300000 ms.
    SapGatewaySettings settings = SapGatewaySettings::Read("", "5", "", "", "");
    SapGatewayApp gateway = MakeGateway(settings);
    EXPECT_EQ(gateway.Run(), 0);

    // Two waits mean two attempts: register, wait, register again, and the second wait reports the
    // stop that ends Run.
    EXPECT_EQ(pause.waits, (std::vector<int64_t>{300000, 300000}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "SAP error: RfcAccept message: gateway not reachable"),
              2);
    // A failed registration yields no handle of its own to close, so each round closes with
    // kRfcAllConnections.
    EXPECT_EQ(rfc.closed, (std::vector<RfcHandle>{kRfcAllConnections, kRfcAllConnections}));
}

TEST_F(SapGatewayTest, AFailedInstallationAbortsTheConnection) {
    rfc.installError = "function table full";
    // A call is waiting, and it must still be in the queue at the end: nothing may be dispatched
    // without an installed function.
    rfc.calls.emplace_back();
    SapGatewayApp gateway = MakeGateway();
    gateway.ServeConnection();

    EXPECT_EQ(rfc.aborted, Strings{"RfcInstallFunction"});
    EXPECT_TRUE(Logged("SAP error: RfcInstallFunction message: function table full"));
    EXPECT_FALSE(Logged("RFC Function Z_FRELKX installed"));
    EXPECT_EQ(rfc.calls.size(), 1u);
}

TEST_F(SapGatewayTest, WithoutAnIntervalOneConnectionIsServed) {
    // A negative interval counts as none. Run then serves one connection, which ends at once as
    // the script holds no calls, and returns without asking for a pause.
    SapGatewayApp gateway = MakeGateway(SapGatewaySettings::Read("", "-3", "", "", ""));
    EXPECT_EQ(gateway.Run(), 0);
    EXPECT_EQ(pause.waits, std::vector<int64_t>{});
    EXPECT_EQ(rfc.closed, std::vector<RfcHandle>{7});
}

TEST(SapGatewaySettingsTest, ReadsTheOptionsWithTheirDefaults) {
    struct Case {
        const char* destination;
        const char* interval;
        const char* timeout;
        std::string expectedDestination;
        int64_t expectedPause;
        int32_t expectedTimeout;
    };
    // Blanks around a destination are trimmed. An interval of zero or less becomes no pause, and a
    // timeout of zero or less falls back to 60 seconds.
    const Case cases[] = {
        {"", "", "", "FRELK", 0, 60},      {" PRD ", "5", "30", "PRD", 300000, 30},
        {"", "0", "0", "FRELK", 0, 60},    {"", "-3", "-5", "FRELK", 0, 60},
        {"", "1", "1", "FRELK", 60000, 1},
    };
    for (const Case& test : cases) {
        const SapGatewaySettings settings =
            SapGatewaySettings::Read(test.destination, test.interval, test.timeout, " h ", "");
        EXPECT_EQ(settings.destination, test.expectedDestination) << test.destination;
        EXPECT_EQ(settings.pauseMs, test.expectedPause) << test.interval;
        EXPECT_EQ(settings.timeoutSeconds, test.expectedTimeout) << test.timeout;
        EXPECT_EQ(settings.host, "h");
        EXPECT_EQ(settings.refusal, "");
    }
    // A number that is not one whole number is refused, never read from its start.
    EXPECT_EQ(SapGatewaySettings::Read("", "5min", "", "", "").refusal,
              "-j \"5min\" is not a whole number up to 2147483647");
    EXPECT_EQ(SapGatewaySettings::Read("", "", "1.5", "", "").refusal,
              "-l \"1.5\" is not a whole number up to 2147483647");
    // A port given is one a connection takes; without one each call names its own.
    for (const char* port : {"", "1", "65535"}) {
        const SapGatewaySettings settings = SapGatewaySettings::Read("", "", "", "", port);
        EXPECT_EQ(settings.refusal, "") << port;
        EXPECT_EQ(settings.port, port);
    }
    // 0 and 65536 lie just outside the accepted range, whose ends 1 and 65535 are tried above.
    for (const char* port : {"0", "-1", "65536", "abc"}) {
        EXPECT_EQ(SapGatewaySettings::Read("", "", "", "", port).refusal,
                  "-t \"" + std::string(port) + "\" is not a whole number from 1 to 65535")
            << port;
    }
}

TEST(RfcFrameTest, DecodesWhatItEncodesAndRefusesCutItems) {
    RfcFrame frame;
    // The explicit length keeps the NUL inside the item; a plain literal would end at "a". The
    // empty item checks that a length of zero survives as an item.
    frame.Add("CALL").Add(std::string("a\0b", 3)).Add("");
    const std::string encoded = frame.Encode();
    ASSERT_EQ(RfcFrame::PayloadLength(encoded.data()), encoded.size() - RfcFrame::kLengthBytes);
    RfcFrame decoded;
    const std::string_view payload = std::string_view(encoded).substr(RfcFrame::kLengthBytes);
    // The second round shows that Decode replaces the earlier items and does not append to them.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(decoded.Decode(payload));
        EXPECT_EQ(decoded.Items(), frame.Items());
    }
    // Each item is a four-byte length and its bytes, so the payload has 8 + 7 + 4 = 19 bytes.
    // Cutting 2 ends inside the last length, cutting 9 ends two bytes into the second. Both must
    // also empty the items of the earlier successful decode.
    for (size_t cut : {size_t{2}, size_t{9}}) {
        EXPECT_FALSE(decoded.Decode(payload.substr(0, payload.size() - cut))) << cut;
        EXPECT_TRUE(decoded.Items().empty());
    }
    // Zero bytes read as items of length zero, one more than allowed. Leaving out one length gives
    // exactly kMaxItems, which is accepted; the whole string is refused.
    const std::string emptyItems((RfcFrame::kMaxItems + 1) * RfcFrame::kLengthBytes, '\0');
    EXPECT_TRUE(decoded.Decode(std::string_view(emptyItems).substr(RfcFrame::kLengthBytes)));
    EXPECT_EQ(decoded.Items().size(), RfcFrame::kMaxItems);
    EXPECT_FALSE(decoded.Decode(emptyItems));
}

// A gateway that hangs up between messages ends the connection; one that hangs up inside a
// message, or stops sending in the middle of one, or announces a message too long to take, is a
// failure of the link that says so.
TEST(SocketRfcPortTest, TellsAMessageCutShortFromTheEndOfTheConnection) {
    struct Case {
        const char* what;
        std::string bytes;
        bool hangUp;
        int32_t result;
        std::string error;
    };
    // The length in front of a message, little-endian, without the message itself.
    const auto lengthWord = [](uint32_t length) {
        std::string word(RfcFrame::kLengthBytes, '\0');
        PutLe32(reinterpret_cast<uint8_t*>(word.data()), length);
        return word;
    };
    const std::string lengthOf100 = lengthWord(100);
    // A length of exactly this much is taken and then stalls for want of data; one byte more is
    // refused from the length alone, with no wait.
    const uint32_t longest = 32 * 1024 * 1024;
    const Case cases[] = {
        {"closed between messages", "", true, kRfcClosed, ""},
        {"closed inside a message", lengthOf100 + std::string(10, 'x'), true, kRfcFailure,
         "RfcDispatch: Connection closed by the gateway inside a message"},
        {"closed inside a length word", lengthOf100.substr(0, 2), true, kRfcFailure,
         "RfcDispatch: Connection closed by the gateway inside a message"},
        {"stalled inside a message", lengthOf100 + std::string(10, 'x'), false, kRfcFailure,
         "RfcDispatch: Gateway sent nothing more of the message for 1 s"},
        {"stalled inside the longest message", lengthWord(longest), false, kRfcFailure,
         "RfcDispatch: Gateway sent nothing more of the message for 1 s"},
        {"longer than a message may be", lengthWord(longest + 1), false, kRfcFailure,
         "RfcDispatch: Message from the gateway too long"},
    };
    for (const Case& gatewayCase : cases) {
        TempDirectory directory;
        LoopbackSapGateway gateway(gatewayCase.bytes, gatewayCase.hangUp);
        const std::string destinations =
            directory.Write("saprfc.ini", "FRELK 127.0.0.1 " + std::to_string(gateway.Port()));
        // The second argument is the silence allowed within a message, in seconds, and it appears
        // in the error text as "1 s".
        SocketRfcPort port(destinations, 1);
        std::string reported;
        // The callback receives just the name of the failed call and fetches the text itself. An
        // ending between messages must not invoke it, so `reported` stays empty there.
        port.RfcEnvironment([&](const char* what) {
            RfcErrorInfo error;
            port.RfcLastError(error);
            reported = std::string(what) + ": " + error.message;
        });
        const std::string arguments[] = {"FrelkSap", "-DFRELK"};
        const RfcHandle handle = port.RfcAccept(arguments);
        ASSERT_NE(handle, 0) << gatewayCase.what;
        EXPECT_EQ(port.RfcDispatch(handle), gatewayCase.result) << gatewayCase.what;
        EXPECT_EQ(reported, gatewayCase.error) << gatewayCase.what;
        port.RfcClose(handle);
    }
}

// The limit on a message under way is one on the gateway's silence: a call that keeps coming,
// piece by piece over twice the limit, is taken (and refused, as no function is
// installed).
// A destination is registered only at a port a connection takes; one beyond, and a destination
// the file lacks, fail the registration naming the file.
TEST(SocketRfcPortTest, ADestinationNeedsAPortFrom1To65535) {
    TempDirectory directory;
    // The first line is a comment. The two entries lie above and below the port range, and GONE
    // has no entry.
    const std::string destinations =
        directory.Write("saprfc.ini", "# name host port\nFAR 127.0.0.1 70000\nNONE 127.0.0.1 0\n");
    SocketRfcPort port(destinations, 1);
    const struct {
        const char* destination;
        std::string error;
    } cases[] = {
        {"-DFAR", "Destination FAR in " + destinations + " names no port from 1 to 65535: 70000"},
        {"-DNONE", "Destination NONE in " + destinations + " names no port from 1 to 65535: 0"},
        {"-DGONE", "Destination GONE not found in " + destinations},
    };
    for (const auto& test : cases) {
        const std::string arguments[] = {"FrelkSap", test.destination};
        EXPECT_EQ(port.RfcAccept(arguments), 0) << test.destination;
        RfcErrorInfo error;
        port.RfcLastError(error);
        EXPECT_EQ(error.message, test.error);
    }
}

TEST(SocketRfcPortTest, AMessageThatKeepsComingIsTaken) {
    TempDirectory directory;
    const std::string call = RfcFrame().Add("CALL").Add("Z_FRELKX").Encode();
    // The pieces come 300 ms apart, well within the 2 s of silence allowed, so the limit starts
    // again with each piece.
    LoopbackSapGateway gateway(call, false, std::chrono::milliseconds(300));
    const std::string destinations =
        directory.Write("saprfc.ini", "FRELK 127.0.0.1 " + std::to_string(gateway.Port()));
    SocketRfcPort port(destinations, 2);
    std::string reported;
    port.RfcEnvironment([&reported](const char* what) { reported = what; });
    const std::string arguments[] = {"FrelkSap", "-DFRELK"};
    const RfcHandle handle = port.RfcAccept(arguments);
    ASSERT_NE(handle, 0);
    // The message arrived whole but names a function nobody installed. That is an answer to the
    // caller and not a link failure, so the error handler stays quiet.
    EXPECT_EQ(port.RfcDispatch(handle), kRfcNothingToDo);
    EXPECT_EQ(reported, "");
    port.RfcClose(handle);
}

// A gateway that takes the registration, sends one call of the function and then reads
// nothing: it tells when the answer has begun to come, and closes once told.
void ServeGatewayThatTakesNoAnswer(const LoopbackListener& listener, std::promise<void>& answering,
                                   std::future<void> done) {
    // A negative result means nobody connected within 30 seconds; the test then fails through its
    // own checks.
    const int link = listener.Accept(30000);
    if (link < 0) {
        return;
    }
    char registration[4096];
    pollfd waiting{link, POLLIN, 0};
    if (poll(&waiting, 1, 30000) == 1 && recv(link, registration, sizeof registration, 0) > 0) {
        // The acceptance of the registration and the call go out together, so the port must split
        // the two frames itself.
        const std::string sent =
            RfcFrame().Add("OK").Encode() + RfcFrame().Add("CALL").Add("Z_BIG").Encode();
        send(link, sent.data(), sent.size(), MSG_NOSIGNAL);
        // Readable again means the answer has begun. It is deliberately left unread, so the
        // buffers fill up and the sender gets stuck.
        if (poll(&waiting, 1, 30000) == 1) {
            answering.set_value();
        }
    }
    // The link stays open until the test has its result, because closing earlier would end the
    // send for another reason. The limit keeps this thread from waiting forever.
    done.wait_for(std::chrono::seconds(60));
    close(link);
}

// An answer the gateway does not take ends the connection with the reason once the gateway has
// taken nothing of it for the message time; a stop ends the send within moments.
TEST(SocketRfcPortTest, AnAnswerTheGatewayDoesNotTakeEndsTheConnection) {
    // Large enough to outgrow the socket buffers, so the send cannot finish unless the gateway
    // reads.
    const std::string value(24 * 1024 * 1024, 'a');
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "not taken");
        TempDirectory directory;
        const LoopbackListener listener;
        ASSERT_TRUE(listener.IsListening());
        std::promise<void> answering;
        std::promise<void> done;
        std::thread gateway(ServeGatewayThatTakesNoAnswer, std::cref(listener), std::ref(answering),
                            done.get_future());
        const std::string destinations =
            directory.Write("saprfc.ini", "FRELK 127.0.0.1 " + std::to_string(listener.Port()));
        // The stopped run uses the port's regular limit, so the one-second timeout of the other
        // run cannot be what ends it.
        SocketRfcPort port(destinations, stop ? SocketRfcPort::kMessageTimeoutSeconds : 1);
        std::string reported;
        port.RfcEnvironment([&](const char* what) {
            RfcErrorInfo error;
            port.RfcLastError(error);
            reported = std::string(what) + ": " + error.message;
        });
        port.RfcInstallFunction(
            "Z_BIG",
            [&](RfcHandle call) {
                // RfcParameter serves imports as well, so its address is writable and the constant
                // value needs a cast.
                const RfcParameter exports[] = {{"BIG", const_cast<char*>(value.data()),
                                                 static_cast<int32_t>(value.size()),
                                                 RfcType::Character}};
                return port.RfcSendData(call, exports, {});
            },
            "");
        const std::string arguments[] = {"FrelkSap", "-DFRELK"};
        const RfcHandle handle = port.RfcAccept(arguments);
        ASSERT_NE(handle, 0);
        std::chrono::steady_clock::time_point stopped;
        // RfcDispatch blocks the test's thread inside the send, so the stop has to come from
        // another one. It waits for `answering` so that it hits a send under way. In the run
        // without a stop this thread ends at once.
        std::thread stopper([&] {
            if (stop && answering.get_future().wait_for(std::chrono::seconds(60)) ==
                            std::future_status::ready) {
                stopped = std::chrono::steady_clock::now();
                port.RfcClose(kRfcAllConnections);
            }
        });
        const int32_t result = port.RfcDispatch(handle);
        const auto ended = std::chrono::steady_clock::now();
        // Joined before `stopped` is read below, which makes that read free of a race. Only then
        // is the gateway told to close.
        stopper.join();
        done.set_value();
        gateway.join();
        if (stop) {
            // A requested stop is no failure: the dispatch returns kRfcOk and nothing is reported,
            // whereas silence from the gateway gives a failure with its reason.
            EXPECT_EQ(result, kRfcOk);
            EXPECT_EQ(reported, "");
            EXPECT_LT(ended - stopped, std::chrono::seconds(5));
        } else {
            EXPECT_EQ(result, kRfcFailure);
            EXPECT_EQ(reported, "RfcDispatch: Gateway took nothing of the message for 1 s");
        }
        port.RfcClose(handle);
    }
}

}  // namespace
