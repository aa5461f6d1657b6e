#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/InterpreterCoreScript.h"

namespace {

// SERVICE INFO as a run's first SERVICE statement creates the control it asks.
TEST(ServiceStatements, InfoAsTheFirstServiceStatementAsksTheControl) {
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("V = \"unset\"; SERVICE INFO VERSION V AUTHOR A;"), 0)
        << script.message.GetText();
    EXPECT_STREQ(script.Variable("V").GetText().GetText(), "4.4");
    EXPECT_STRNE(script.Variable("A").GetText().GetText(), "");
}

// Listens on a given loopback port; takes one connection within ten seconds and closes it.
class FixedPortHost {
public:
    explicit FixedPortHost(int port) {
        const int reuse = 1;
        setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        listening = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    listen(descriptor, 1) == 0;
    }
    ~FixedPortHost() { close(descriptor); }
    FixedPortHost(const FixedPortHost&) = delete;
    FixedPortHost& operator=(const FixedPortHost&) = delete;

    bool IsListening() const { return listening; }

    bool AcceptOne() const {
        pollfd waiting{descriptor, POLLIN, 0};
        if (poll(&waiting, 1, 10000) != 1) {
            return false;
        }
        const int connection = accept(descriptor, nullptr, nullptr);
        close(connection);
        return connection >= 0;
    }

private:
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool listening = false;
};

// Without HOST and PORT a provider reaches the broker's service port 5501 on this machine, a
// caller its client port 5502.
TEST(ServiceStatements, WithoutAPortTheBrokersStandardPortsAreUsed) {
    const struct {
        const char* statement;
        int port;
    } cases[] = {{"SERVICE START NAME \"x\" STATUS S;", 5501},
                 {"SERVICE CALL NAME \"x\" TIMEOUT 5 STATUS S;", 5502},
                 {"SERVICE QUERY NAME \"x\" TIMEOUT 5 INPUTVARS V STATUS S;", 5502}};
    for (const auto& c : cases) {
        const FixedPortHost host(c.port);
        if (!host.IsListening()) {
            GTEST_SKIP() << "port " << c.port << " is taken";
        }
        bool accepted = false;
        std::thread serving([&host, &accepted] { accepted = host.AcceptOne(); });
        InterpreterCoreScript script;
        const std::string status = script.Evaluate(c.statement, "S");
        serving.join();
        EXPECT_TRUE(accepted) << c.statement << " " << status;
    }
}

}  // namespace
