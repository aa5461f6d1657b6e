/*
 * Exercises registry keys that are stored in one SQLite database per hive, below a directory named
 * by the FRELK_REGISTRY variable. Tests create or open keys by hive and path, write and read
 * values through the returned handle, and turn failures into error codes with ErrorOf. The fixture
 * gives each test a registry directory of its own. Some tests fork or start threads, because
 * several processes and threads may share a store. The machine's hive also describes the processor
 * without anything having been written.
 */
#include "platform/registry/RegistryKey.h"

#include "platform/registry/ProcessorIdentifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemError.h"
#include "platform/registry/RegistryHive.h"
#include "platform/registry/RegistryStore.h"
#include "support/SystemErrorOf.h"
#include "support/TemporaryRegistry.h"

namespace platform {
namespace {

using testing::ElementsAre;

constexpr RegistryHive kMachine = RegistryHive::kLocalMachine;
constexpr RegistryHive kUser = RegistryHive::kCurrentUser;

// Gives a writable handle with an empty class. The created flag is dropped, so a key that exists
// already is returned in the same way as a new one.
RegistryKey CreateKey(RegistryHive hive, std::string_view path) {
    bool created = false;
    return RegistryKey::Create(hive, path, {}, created);
}

// Runs the body in a forked child and returns its exit status (0 when it ran through).
int InChildProcess(const std::function<void()>& body) {
    // The child leaves through _exit on both paths. Returning or letting an exception out would
    // make it carry on with the parent's test run and run the destructors of objects it only has
    // as copies, the fixture's among them.
    const pid_t child = fork();
    if (child == 0) {
        try {
            body();
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 2 stands for a child that did not exit by itself, for example one ended by a signal, and so
    // differs from the 1 of an exception.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

class RegistryKeyTest : public testing::Test {
protected:
    // Built before the test's body and destroyed after it, so keys from one test are not there in
    // the next.
    TemporaryRegistry registry;
};

// Hive names are matched by case, unlike the names of keys and values.
TEST_F(RegistryKeyTest, HiveNamesCompareExactly) {
    EXPECT_EQ(RegistryHiveFromName("HKEY_LOCAL_MACHINE"), RegistryHive::kLocalMachine);
    EXPECT_EQ(RegistryHiveFromName("HKEY_DYN_DATA"), RegistryHive::kDynData);
    EXPECT_EQ(RegistryHiveFromName("hkey_local_machine"), std::nullopt);
    EXPECT_EQ(RegistryHiveName(RegistryHive::kClassesRoot), "HKEY_CLASSES_ROOT");
}

TEST_F(RegistryKeyTest, SubKeysAreOneKeyWhateverTheirCaseAndKeepTheirFirstSpelling) {
    bool created = false;
    RegistryKey::Create(kMachine, "SOFTWARE\\Kelvaro\\Frelk", "the class", created);
    EXPECT_TRUE(created);
    // The trailing backslash is accepted, and the class "other" is ignored because the key exists
    // already.
    RegistryKey again =
        RegistryKey::Create(kMachine, "Software\\KELVARO\\frelk\\", "other", created);
    EXPECT_FALSE(created);
    EXPECT_EQ(again.Class(), "the class");
    // The length of 5 counts the terminating zero, which is stored as part of the data; a plain
    // literal would lose it.
    again.SetValue("Installdir", kRegistryString, std::string_view("/opt\0", 5));

    // The last argument of Open asks for a read-only handle; writing through one is refused with
    // kErrorAccessDenied.
    const RegistryKey read = RegistryKey::Open(kMachine, "software\\kelvaro\\FRELK", true);
    EXPECT_EQ(read.QueryValue("INSTALLDIR").data, std::string_view("/opt\0", 5));
    EXPECT_THAT(RegistryKey::Open(kMachine, "Software", true).SubKeyNames(),
                ElementsAre("Kelvaro"));
    EXPECT_THAT(read.ValueNames(), ElementsAre("Installdir"));
    // The same path under another hive is another key.
    EXPECT_EQ(ErrorOf([] { RegistryKey::Open(kUser, "SOFTWARE\\Kelvaro", true); }),
              kErrorFileNotFound);
}

// Keys made on the way to the last one get an empty class. The names contain Z, the end of the
// alphabet, where a folding range that stops one letter short would show.
TEST_F(RegistryKeyTest, ClassGoesToTheKeyNamedLastAndEveryLetterFolds) {
    bool created = false;
    RegistryKey::Create(kUser, "Zone\\SIZE\\Z", "the class", created);
    EXPECT_EQ(RegistryKey::Open(kUser, "Zone", true).Class(), "");
    EXPECT_EQ(RegistryKey::Open(kUser, "Zone\\SIZE", true).Class(), "");
    EXPECT_EQ(RegistryKey::Open(kUser, "zONE\\size\\z", true).Class(), "the class");
    RegistryKey key = RegistryKey::Open(kUser, "ZONE\\Size", false);
    key.SetValue("SIZE", kRegistryString, "z");
    EXPECT_EQ(key.QueryValue("size").data, "z");
}

TEST_F(RegistryKeyTest, ValuesKeepTypeBytesAndCreationOrder) {
    RegistryKey key = CreateKey(kUser, "Values");
    const std::string multi("a\0b\0\0", 5);
    const std::string binary("\x00\xff\x01\x80", 4);
    key.SetValue("multi", 7, multi);
    key.SetValue("", 1, std::string_view("default\0", 8));
    key.SetValue("binary", 3, binary);
    key.SetValue("empty", 3, "");
    key.SetValue("odd type", 11, "x");
    // Writing under another spelling replaces type and data of the same value, which keeps its
    // first name and its place in the list.
    key.SetValue("MULTI", 4, std::string_view("\x02\x01\0\0", 4));

    EXPECT_THAT(key.ValueNames(), ElementsAre("multi", "", "binary", "empty", "odd type"));
    const RegistryValueData replaced = key.QueryValue("multi");
    EXPECT_EQ(replaced.type, 4u);
    EXPECT_EQ(replaced.data, std::string_view("\x02\x01\0\0", 4));
    EXPECT_EQ(key.QueryValue("binary").data, binary);
    EXPECT_EQ(key.QueryValue("empty").data, "");
    // A type number is stored as given, even where its data has no form the test knows.
    EXPECT_EQ(key.QueryValue("odd type").type, 11u);

    key.DeleteValue("Binary");
    EXPECT_THAT(key.ValueNames(), ElementsAre("multi", "", "empty", "odd type"));
}

// Sorting by bytes would put "GAMMA" before "alpha2", since capitals come first there; the order
// expected here ignores case and also differs from the order of creation.
TEST_F(RegistryKeyTest, SubKeysAreListedWithoutRegardToCase) {
    for (const char* name : {"beta", "Alpha", "GAMMA", "alpha2"}) {
        CreateKey(kUser, std::string("List\\") + name);
    }
    EXPECT_THAT(RegistryKey::Open(kUser, "List", true).SubKeyNames(),
                ElementsAre("Alpha", "alpha2", "beta", "GAMMA"));
    EXPECT_THAT(RegistryKey::Open(kUser, "List\\beta", true).SubKeyNames(), ElementsAre());
}

TEST_F(RegistryKeyTest, FailuresCarryTheWindowsCodes) {
    // The child key is what makes deleting "Parent" fail below.
    CreateKey(kUser, "Parent\\Child");
    const std::string longName(256, 'k');
    struct Case {
        const char* what;
        std::function<void()> operation;
        int32_t code;
    };
    // An empty path names the hive's top key, which can be opened but not deleted. A doubled or
    // leading backslash leaves an empty name in the path, which is an invalid parameter and not a
    // missing key.
    const std::vector<Case> cases{
        {"missing key", [] { RegistryKey::Open(kUser, "Parent\\Nope", false); },
         kErrorFileNotFound},
        {"missing value", [] { RegistryKey::Open(kUser, "Parent", true).QueryValue("v"); },
         kErrorFileNotFound},
        {"delete missing value", [] { RegistryKey::Open(kUser, "Parent", false).DeleteValue("v"); },
         kErrorFileNotFound},
        {"write read-only", [] { RegistryKey::Open(kUser, "Parent", true).SetValue("v", 1, ""); },
         kErrorAccessDenied},
        {"delete key with sub keys", [] { RegistryKey::Delete(kUser, "Parent"); },
         kErrorAccessDenied},
        {"delete top key", [] { RegistryKey::Delete(kUser, ""); }, kErrorAccessDenied},
        {"empty name in path", [] { RegistryKey::Open(kUser, "Parent\\\\Child", true); },
         kErrorInvalidParameter},
        {"leading backslash", [] { RegistryKey::Open(kUser, "\\Parent", true); },
         kErrorInvalidParameter},
        {"key name too long", [&] { CreateKey(kUser, longName); }, kErrorInvalidParameter},
        {"value too large",
         [] {
             // One byte over the limit, written through a writable handle so that the size is the
             // reason for the refusal and not the access.
             RegistryKey::Open(kUser, "Parent", false)
                 .SetValue("v", 3, std::string(RegistryKey::kMaxValueBytes + 1, 'x'));
         },
         kErrorInvalidParameter},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ErrorOf(test.operation), test.code) << test.what;
    }
}

// A handle belongs to the key it was opened on, not to the path.
TEST_F(RegistryKeyTest, DeletedKeyCanNoLongerBeUsedThroughOpenHandle) {
    RegistryKey key = CreateKey(kUser, "Doomed");
    key.SetValue("v", 4, std::string(4, '\0'));
    RegistryKey::Delete(kUser, "doomed");
    EXPECT_EQ(ErrorOf([&] { key.QueryValue("v"); }), kErrorKeyDeleted);
    EXPECT_EQ(ErrorOf([&] { key.SetValue("v", 1, ""); }), kErrorKeyDeleted);
    // A key of the same name created later is a new key without the old values.
    EXPECT_THAT(CreateKey(kUser, "Doomed").ValueNames(), ElementsAre());
    // The old handle still fails although its path exists again; otherwise it would read and write
    // a key it was never opened on.
    EXPECT_EQ(ErrorOf([&] { key.ValueNames(); }), kErrorKeyDeleted);
}

TEST_F(RegistryKeyTest, OtherProcessesSeeWrites) {
    RegistryKey key = CreateKey(kMachine, "Shared");
    key.SetValue("from parent", 1, "p");
    // The child inherits the parent's open connection and must not use it.
    EXPECT_EQ(InChildProcess([] {
                  RegistryKey shared = RegistryKey::Open(kMachine, "SHARED", false);
                  // A failed expectation in the child would not reach the parent's results, so a
                  // mismatch is thrown and becomes exit status 1.
                  if (shared.QueryValue("from parent").data != "p") {
                      throw std::runtime_error("parent's write not seen");
                  }
                  shared.SetValue("from child", 1, "c");
              }),
              0);
    // The handle opened before the fork must see the other process's write, so values may not be
    // answered from an outdated copy.
    EXPECT_EQ(key.QueryValue("From Child").data, "c");
}

// One other process and two threads of this one write to the same key at once. Their prefixes keep
// the names apart ("process0", "first0", "second0"), so 3 times 40 writes must leave 120 values;
// fewer means that a write was lost.
TEST_F(RegistryKeyTest, ConcurrentWritersLoseNothing) {
    CreateKey(kUser, "Busy");
    constexpr int kWrites = 40;
    const auto writer = [](const std::string& prefix) {
        // Each writer opens its own handle, so no handle is shared between threads.
        RegistryKey key = RegistryKey::Open(kUser, "Busy", false);
        for (int i = 0; i < kWrites; ++i) {
            key.SetValue(prefix + std::to_string(i), 4, std::string(4, static_cast<char>(i)));
        }
    };
    // The fork comes before the threads start. A child forked while another thread holds a lock
    // would inherit that lock held, with no thread left to release it.
    const pid_t child = fork();
    if (child == 0) {
        try {
            writer("process");
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have ended well before the values are counted, or its missing writes would
    // look like lost ones.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(RegistryKey::Open(kUser, "Busy", true).ValueNames().size(), 3u * kWrites);
}

// Closing the last connection removes SQLite's working files; the next use opens it again.
TEST_F(RegistryKeyTest, AClosedConnectionOpensAgainAtItsNextUse) {
    RegistryKey key = CreateKey(kUser, "Reopened");
    key.SetValue("before", 1, "b");
    // SQLite keeps its write-ahead log in a file named after the database with "-wal" added, and
    // removes it when the last connection closes.
    const std::string log = registry.Directory() + "/HKEY_CURRENT_USER.db-wal";
    // Makes sure that the log is there at first, so that its absence below shows that the
    // connection was closed.
    ASSERT_TRUE(std::filesystem::exists(log));
    RegistryStore::Database(kUser).CloseIfIdle();
    EXPECT_FALSE(std::filesystem::exists(log));
    // The handle was opened before the connection closed and must go on working without being
    // opened again.
    key.SetValue("after", 1, "a");
    EXPECT_THAT(key.ValueNames(), ElementsAre("before", "after"));
}

// The directory is looked up again when it changes, so one process can move between stores, and a
// key of one store is not found in the other.
TEST_F(RegistryKeyTest, DatabasesFollowTheConfiguredDirectory) {
    CreateKey(kUser, "Here");
    {
        TemporaryRegistry other;
        EXPECT_EQ(RegistryStore::Directory(), other.Directory());
        EXPECT_EQ(ErrorOf([] { RegistryKey::Open(kUser, "Here", true); }), kErrorFileNotFound);
    }
    // Points back at the first directory, where the key must still be; ErrorOf gives kErrorSuccess
    // when nothing is thrown.
    setenv("FRELK_REGISTRY", registry.Directory().c_str(), 1);
    EXPECT_EQ(ErrorOf([] { RegistryKey::Open(kUser, "Here", true); }), kErrorSuccess);
}

TEST_F(RegistryKeyTest, LocalMachineDescribesTheProcessor) {
    const RegistryValueData identifier =
        RegistryKey::Open(kMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", true)
            .QueryValue("Identifier");
    EXPECT_EQ(identifier.type, kRegistryString);
    // At least two bytes: one character of text and the terminating zero.
    ASSERT_GE(identifier.data.size(), 2u);
    EXPECT_EQ(identifier.data.back(), '\0');
    // The clock, where the system gives one, as a DWORD value.
    if (ProcessorMegahertz() != 0) {
        const RegistryValueData clock =
            RegistryKey::Open(kMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", true)
                .QueryValue("~Mhz");
        EXPECT_EQ(clock.type, kRegistryDword);
        ASSERT_EQ(clock.data.size(), 4u);
        // Comparing with four zero bytes shows that the clock is not 0 without depending on the
        // byte order.
        EXPECT_NE(clock.data, std::string(4, '\0'));
    }
}

// Reads of a store that does not exist see it empty and create nothing, neither file nor
// folder; the first write creates it, and a process that has only read sees what another
// process wrote since.
TEST_F(RegistryKeyTest, ReadsOfAMissingStoreCreateNothing) {
    // A folder below the fixture's directory that does not exist yet, so that creating it would be
    // noticed.
    const std::string directory = registry.Directory() + "/not yet";
    setenv("FRELK_REGISTRY", directory.c_str(), 1);
    const char* const processor = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    for (RegistryHive hive : {kUser, kMachine}) {
        // Opened for writing on purpose: asking for write access alone must not create the store
        // either.
        const RegistryKey top = RegistryKey::Open(hive, "", false);
        EXPECT_THAT(top.ValueNames(), ElementsAre());
        EXPECT_EQ(top.Class(), "");
        EXPECT_EQ(ErrorOf([&] { top.QueryValue("Preferences"); }), kErrorFileNotFound);
        EXPECT_EQ(ErrorOf([&] { RegistryKey::Open(hive, "Software\\Frelk", true); }),
                  kErrorFileNotFound);
    }
    EXPECT_THAT(RegistryKey::Open(kUser, "", true).SubKeyNames(), ElementsAre());
    // Kept open until the store exists, for the write further down.
    RegistryKey machine = RegistryKey::Open(kMachine, "", false);
    // The machine's hive always describes the processor, stored or not.
    EXPECT_THAT(RegistryKey::Open(kMachine, "", true).SubKeyNames(), ElementsAre("HARDWARE"));
    EXPECT_EQ(RegistryKey::Open(kMachine, processor, true).QueryValue("Identifier").type,
              kRegistryString);
    EXPECT_FALSE(std::filesystem::exists(directory));

    // Another process creates the user's store after this one has found it missing; the read that
    // follows must not rely on that earlier finding.
    EXPECT_EQ(InChildProcess([] { CreateKey(kUser, "Software\\Frelk").SetValue("v", 1, "c"); }), 0);
    EXPECT_EQ(RegistryKey::Open(kUser, "SOFTWARE\\frelk", true).QueryValue("v").data, "c");
    // A key opened while the store was missing writes into the file it creates.
    machine.SetValue("first", 1, "m");
    EXPECT_TRUE(std::filesystem::exists(directory + "/HKEY_LOCAL_MACHINE.db"));
    // The processor's description must still be there once a real file exists for the machine's
    // hive, although nothing wrote it.
    EXPECT_EQ(RegistryKey::Open(kMachine, processor, true).QueryValue("Identifier").type,
              kRegistryString);
    EXPECT_THAT(RegistryKey::Open(kMachine, "", true).ValueNames(), ElementsAre("first"));
}

}  // namespace
}  // namespace platform
