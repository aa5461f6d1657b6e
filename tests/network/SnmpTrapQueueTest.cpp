/*
 * Checks how the trap port is chosen from the environment, how the queue of unread ids is bounded,
 * and how a running task turns UDP datagrams into objects below a parent in the store. The fixture
 * picks a free loopback port and names it in the environment before the task starts, and a
 * separate sender sends the traps there. The task works on its own thread, so the tests wait with
 * EventuallyTrue and read the store only under its lock.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "network/snmp/SnmpAccess.h"
#include "network/snmp/SnmpTrapQueue.h"
#include "support/FreeLoopbackPort.h"
#include "support/SnmpTrapSender.h"
#include "support/TempDirectory.h"

namespace {

SnmpTrapLabels DefaultLabels() {
    SnmpTrapLabels labels;
    // Labels are matched by position alone: keys must keep the order of the indexes, such as kOid,
    // and have at least kCount entries, or the loop reads past its end.
    const char* const keys[] = {"ID",  "CONTEXT", "IPADDR", "STATUS",   "TIME",
                                "OID", "TYPE",    "VALUE",  "VARCOUNT", "SNMPTRAP"};
    for (size_t i = 0; i < SnmpTrapLabels::kCount; ++i) {
        labels.names[i] = keys[i];
    }
    return labels;
}

// Traps come to the standard port unless the environment names another port that can be.
TEST(SnmpAccessTest, TrapsComeToTheStandardPortUnlessAnotherIsNamed) {
    unsetenv("FRELK_SNMP_TRAP_PORT");
    EXPECT_EQ(SnmpAccess::TrapPort(), 162);
    const struct {
        const char* named;
        int port;
    } cases[] = {{"1162", 1162}, {"65535", 65535}, {"0", 162},
                 {"65536", 162}, {"-5", 162},      {"trap", 162}};
    for (const auto& given : cases) {
        setenv("FRELK_SNMP_TRAP_PORT", given.named, 1);
        EXPECT_EQ(SnmpAccess::TrapPort(), given.port) << given.named;
    }
    unsetenv("FRELK_SNMP_TRAP_PORT");
}

// Id 31 pushes out id 1, so Pop gives 2 and leaves 29 ids. A maximum of -1 lifts the limit: 69
// more make 98. An empty queue pops 0.
TEST(SnmpTrapQueueTest, KeepsTheNewestUnreadIdsUpToTheMaximum) {
    ObjectStore store;
    SnmpTrapQueue queue(store);
    for (int32_t id = 1; id <= 31; ++id) {
        queue.Append(id);
    }
    EXPECT_EQ(queue.GetCount(), 30);
    EXPECT_EQ(queue.Pop(), 2);
    queue.SetMaximum(-1);
    for (int32_t id = 32; id <= 100; ++id) {
        queue.Append(id);
    }
    EXPECT_EQ(queue.GetCount(), 98);
    queue.Clear();
    EXPECT_EQ(queue.Pop(), 0);
}

// A UDP socket bound to a port, as another program holding it.
class BoundPort {
public:
    explicit BoundPort(int port) : descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The address stays zero, which is INADDR_ANY, so the bind also fails when the port is
        // held on just one local address.
        bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundPort() { ::close(descriptor); }
    // A copy would close the same descriptor twice.
    BoundPort(const BoundPort&) = delete;
    BoundPort& operator=(const BoundPort&) = delete;

    bool IsBound() const { return bound; }

private:
    int descriptor;
    bool bound = false;
};

class SnmpTrapTaskTest : public testing::Test {
protected:
    void SetUp() override { setenv("FRELK_SNMP_TRAP_PORT", std::to_string(port).c_str(), 1); }
    void TearDown() override {
        // The task uses the queue and the store, so it must end before they are destroyed.
        // StopTask also runs here after a test has already stopped the task or failed to start it.
        queue.StopTask();
        unsetenv("FRELK_SNMP_TRAP_PORT");
    }

    int Children(int32_t parent) {
        // The task adds and removes children on its own thread; the found object may be used only
        // while the lock is held.
        ObjectStoreLock lock(store);
        return store.FindObject(parent)->GetChildCount();
    }
    std::string Field(int32_t id, const char* name) {
        ObjectStoreLock lock(store);
        TextString text;
        store.GetFieldText(id, name, text);
        return text.GetText();
    }

    TempDirectory directory;
    // The order of the members matters: the sender is built from the directory and the port, and
    // the queue from the store, which must outlive it.
    int port = FreeLoopbackPort(SOCK_DGRAM);
    SnmpTrapSender sender{directory, port};
    ObjectStore store;
    SnmpTrapQueue queue{store};
};

TEST_F(SnmpTrapTaskTest, TrapsBecomeChildrenWithinTheMaximumAndTheLabelsOfTheirTime) {
    const int32_t parent = store.CreateObject("P", 0, nullptr, nullptr, nullptr);
    queue.SetPool(parent, TextString("ignored"));
    ASSERT_STREQ(queue.StartTask(DefaultLabels()).GetText(), "OK");
    ASSERT_TRUE(sender.Send({".1.3.6.1.4.1.99.1", "i", "-5"}));
    // The first trap must have become an object before the labels change, or it could be built
    // with the new ones.
    ASSERT_TRUE(EventuallyTrue([&] { return Children(parent) == 1; }));
    SnmpTrapLabels renamed = DefaultLabels();
    renamed.names[SnmpTrapLabels::kOid] = "VAR";
    queue.SetLabels(renamed);
    for (int i = 1; i < 31; ++i) {
        ASSERT_TRUE(sender.Send({".1.3.6.1.4.1.99.1", "i", std::to_string(i)}));
    }
    // Thirty are kept before each new one.
    ASSERT_TRUE(EventuallyTrue([&] { return Children(parent) == 31 && queue.GetCount() == 30; }));
    // The 31 traps carried -5 and then 1 to 30. The queue dropped the id of the first, so the
    // oldest unread one has the value 1.
    const int32_t first = queue.Pop();
    EXPECT_EQ(Field(first, "OID3") + Field(first, "VAR3"), ".1.3.6.1.4.1.99.1");
    EXPECT_EQ(Field(first, "VALUE3"), "1");
    ASSERT_TRUE(sender.Send({}));
    // Pop left 29 ids, so a count of 30 shows that the last trap has come. The children stay at
    // 31, because they are cut to thirty before it is added.
    ASSERT_TRUE(EventuallyTrue([&] { return queue.GetCount() == 30; }));
    EXPECT_EQ(Children(parent), 31);
    // Stopping closes the trap session on the task's thread: the port is free again.
    queue.StopTask();
    EXPECT_TRUE(BoundPort(port).IsBound());
}

TEST_F(SnmpTrapTaskTest, APoolChangeReachesTheRunningTask) {
    const int32_t first = store.CreateObject("P1", 0, nullptr, nullptr, nullptr);
    const int32_t second = store.CreateObject("P2", 0, nullptr, nullptr, nullptr);
    queue.SetPool(first, TextString());
    ASSERT_STREQ(queue.StartTask(DefaultLabels()).GetText(), "OK");
    ASSERT_TRUE(sender.Send({}));
    ASSERT_TRUE(EventuallyTrue([&] { return Children(first) == 1; }));
    queue.SetPool(second, TextString());
    ASSERT_TRUE(sender.Send({}));
    // Waiting for the queue rather than for a child of the second parent lets the checks below
    // show where the trap went.
    ASSERT_TRUE(EventuallyTrue([&] { return queue.GetCount() == 2; }));
    EXPECT_EQ(Children(first), 1);
    EXPECT_EQ(Children(second), 1);
}

TEST_F(SnmpTrapTaskTest, DatagramsThatAreNoTrapsAreDropped) {
    ASSERT_STREQ(queue.StartTask(DefaultLabels()).GetText(), "OK");
    const int client = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    for (const std::string& junk : {std::string("no SNMP"), std::string("\x30\x82\xFF\xFF", 4)}) {
        ::sendto(client, junk.data(), junk.size(), 0, reinterpret_cast<sockaddr*>(&address),
                 sizeof address);
    }
    ::close(client);
    // A real trap sent after the junk shows that the task still reads.
    ASSERT_TRUE(sender.Send({}));
    EXPECT_TRUE(EventuallyTrue([&] { return queue.GetCount() == 1; }));
}

TEST_F(SnmpTrapTaskTest, APortInUseFailsTheStart) {
    BoundPort other(port);
    ASSERT_TRUE(other.IsBound());
    EXPECT_STREQ(queue.StartTask(DefaultLabels()).GetText(),
                 "SNMP Session error: The trap port is not available");
}

}  // namespace
