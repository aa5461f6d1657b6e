#include <filesystem>
#include <fstream>
#include <iterator>

#include "network/BrokerFixture.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/DispatchException.h"
#include "programs/network/FrelkX/CFrelkCtl.h"
#include "support/RecordingCanvas.h"
#include "support/TempDirectory.h"

namespace {

using platform::DispatchDriver;
using platform::DispatchException;
using platform::Variant;

// Members of the control.
constexpr platform::DispId kReset = 1;
constexpr platform::DispId kVariable = 2;
constexpr platform::DispId kNextLine = 4;
constexpr platform::DispId kIpPort = 6;
constexpr platform::DispId kCall = 7;
constexpr platform::DispId kMoreLines = 8;
constexpr platform::DispId kInputVariables = 9;
constexpr platform::DispId kOutputVariables = 10;
constexpr platform::DispId kLineCount = 11;
constexpr platform::DispId kVersion = 13;
constexpr platform::DispId kReadFile = 18;
constexpr platform::DispId kWriteFile = 19;

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class FrelkXTest : public BrokerTest {
protected:
    void SetUp() override {
        BrokerTest::SetUp();
        control.CreateDispatchBesideProgram("FrelkX");
        control.SetProperty(kIpPort, clientPort);
    }

    void Put(const char* name, std::initializer_list<const char*> lines) {
        control.SetProperty(kVariable, name);
        for (const char* line : lines) {
            control.SetProperty(kNextLine, line);
        }
    }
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
    std::ofstream(input, std::ios::binary) << std::string("a\0b", 3);
    std::ofstream(output) << "kept;";
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw");
    Put("Lines", {"one", "two"});
    EXPECT_EQ(control.GetProperty(kLineCount).AsI4(), 2);
    control.SetProperty(kVariable, "FILE");
    Variant readArguments[] = {input.string(), int32_t{0}, int32_t{0}};
    control.InvokeMethod(kReadFile, readArguments);
    control.SetProperty(kVariable, "written");
    Variant writeArguments[] = {output.string(), int32_t{1}};
    control.InvokeMethod(kWriteFile, writeArguments);

    IpConnectionData reply;
    reply << "OK" << int32_t{2} << "WRITTEN"
          << "appended" << int32_t{-1} << "answer"
          << "x"
          << "y" << int32_t{-1};
    const std::vector<std::string> request = CallServedBy(*provider, reply);
    EXPECT_EQ(request, (Strings{"2", "Lines", "one", "two", "-1", "FILE", std::string("a\0b", 3),
                                "-1", "127.0.0.1"}));
    // An output file with the append flag keeps what it held.
    EXPECT_EQ(ReadWhole(output), "kept;appended");
    EXPECT_EQ(control.GetProperty(kOutputVariables).AsString(), "written answer");
    EXPECT_EQ(Lines("ANSWER"), (Strings{"x", "y"}));
    EXPECT_EQ(Lines("answer"), Strings{});
    EXPECT_EQ(control.GetProperty(kNextLine).AsString(), "");
    EXPECT_EQ(control.GetProperty(kLineCount).AsI4(), 0);
}

TEST_F(FrelkXTest, QueriesAServiceTwiceInARow) {
    std::unique_ptr<BrokerWirePeer> provider = SignOn("svc", "pw", {"a", "b"});
    for (int round = 0; round < 2; ++round) {
        Variant arguments[] = {"svc", "pw", std::string(), std::string()};
        control.InvokeMethod(kInputVariables, arguments);
        EXPECT_EQ(arguments[2].AsString(), "OK");
        EXPECT_EQ(arguments[3].AsString(), "a b");
    }
}

TEST_F(FrelkXTest, ReportsFailedRequestsAsDispatchExceptions) {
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
    control.InvokeMethod(kReadFile, missing);
    try {
        control.InvokeMethod(kCall, arguments);
        FAIL() << "the call succeeded";
    } catch (const DispatchException& failure) {
        EXPECT_NE(std::string(failure.what()).find("missing]"), std::string::npos)
            << failure.what();
    }
}

TEST(FrelkXFaceTest, DrawsAFramedRectangleWithItsNameCentred) {
    platform::ComponentModule module;
    auto control = platform::MakeRef<CFrelkCtl>(module);
    RecordingCanvas canvas;
    EXPECT_EQ(control->OnDraw(canvas, {10, 20, 110, 61}), platform::S_OK);
    EXPECT_EQ(canvas.calls,
              (Strings{"rectangle 10,20,110,61", "centre baseline", "text 60,40 FrelkX V4.4"}));
}

}  // namespace
