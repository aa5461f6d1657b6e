/*
 * Prepares the ODBC data sources once, before the first test runs, and removes them after the
 * last. The set-up makes a temporary directory, tries to start a PostgreSQL server in it, then
 * writes the driver and source lists and points the driver manager at them through the
 * environment. The steps share one reason text, which decides whether PostgreSQL sources are
 * listed, whether a server is stopped at the end and what tests are told.
 */
#include "OdbcTestDatabases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/FreeLoopbackPort.h"

namespace {

namespace fs = std::filesystem;

const char* const kPostgresBin = "/usr/lib/postgresql/15/bin";
const char* const kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const char* const kPostgresDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// Empty means the server runs. It starts non-empty, so a set-up that returns early leaves
// PostgreSQL reported as unavailable and nothing to stop.
std::string postgresUnavailable = "not started";

// Nothing inside is escaped, so the text must hold no single quote.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

class Databases : public ::testing::Environment {
public:
    void SetUp() override {
        // Under the system's temporary directory, which the postgres user can reach too.
        std::string pattern = (fs::temp_directory_path() / "frelk-odbc-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        directory = pattern;
        // mkdtemp gives access to its owner alone, but the postgres user must create the cluster
        // and socket here.
        fs::permissions(directory, fs::perms::all, fs::perm_options::add);
        // Must precede WriteIni, which needs the port and the outcome.
        StartPostgres();
        WriteIni();
        setenv("ODBCSYSINI", directory.c_str(), 1);
        setenv("ODBCINI", (directory + "/odbc.ini").c_str(), 1);
    }

    void TearDown() override {
        if (postgresUnavailable.empty()) {
            Run(pgCtl + " -D " + Quoted(directory + "/pg") + " -m immediate stop");
        }
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

private:
    // As root the server runs as the postgres user, which initdb requires.
    int Run(const std::string& command) const {
        const std::string line = asPostgres ? "runuser -u postgres -- " + command : command;
        // The calling user's shell opens the log, not the postgres user, and each command
        // overwrites it.
        return std::system((line + " >" + Quoted(directory + "/pg.log") + " 2>&1").c_str());
    }

    void StartPostgres() {
        const std::string initdb = std::string(kPostgresBin) + "/initdb";
        pgCtl = std::string(kPostgresBin) + "/pg_ctl";
        if (!fs::exists(initdb) || !fs::exists(kPostgresDriver)) {
            postgresUnavailable = "PostgreSQL 15 or its ODBC driver is not installed";
            return;
        }
        asPostgres = geteuid() == 0;
        if (asPostgres && std::system("id postgres >/dev/null 2>&1") != 0) {
            postgresUnavailable = "running as root and there is no postgres user";
            return;
        }
        const std::string data = directory + "/pg";
        if (Run(initdb + " -D " + Quoted(data) + " -U frelk --auth=trust -E UTF8 --no-sync") != 0) {
            postgresUnavailable = "initdb failed (see " + directory + "/pg.log)";
            return;
        }
        port = FreeLoopbackPort();
        // With -k the Unix socket lies in the test's directory, not in a system one the user may
        // be unable to write.
        const std::string options = "-p " + std::to_string(port) + " -k " + directory +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off"
                                    " -c shared_buffers=16MB -c max_connections=20";
        // With -w, pg_ctl returns once the server is ready, or fails after 60 seconds.
        if (Run(pgCtl + " -D " + Quoted(data) + " -w -t 60 -o " + Quoted(options) + " start") !=
            0) {
            postgresUnavailable = "the PostgreSQL server did not start";
            return;
        }
        postgresUnavailable.clear();
    }

    void WriteIni() const {
        std::ofstream drivers(directory + "/odbcinst.ini");
        // The drivers stay loaded, so that what their libraries keep until the process ends is
        // still known to the leak checker.
        drivers << "[SQLite3]\nDriver=" << kSqliteDriver << "\nDontDLClose=1\n\n"
                << "[PostgreSQL]\nDriver=" << kPostgresDriver << "\nDontDLClose=1\n";
        std::ofstream sources(directory + "/odbc.ini");
        sources << "[" << OdbcTestDatabases::kSqlite << "]\nDriver=SQLite3\nDatabase=" << directory
                << "/lite.db\n\n";
        if (postgresUnavailable.empty()) {
            const std::string server =
                "Driver=PostgreSQL\nServername=127.0.0.1\nPort=" + std::to_string(port) +
                "\nDatabase=postgres\nUsername=frelk\n";
            // The server text ends with a newline, so the two cursor settings extend the second
            // section alone.
            sources << "[" << OdbcTestDatabases::kPostgres << "]\n"
                    << server << "\n[" << OdbcTestDatabases::kPostgresCursor << "]\n"
                    << server << "UseDeclareFetch=1\nFetch=2\n";
        }
    }

    std::string directory;
    std::string pgCtl;
    bool asPostgres = false;
    int port = 0;
};

// Registration happens during static initialization, ahead of the test run; googletest owns and
// deletes the object.
const ::testing::Environment* const databases = ::testing::AddGlobalTestEnvironment(new Databases);

}  // namespace

// The answer is settled only after SetUp, so ask from a running test.
const std::string& OdbcTestDatabases::PostgresUnavailable() {
    return postgresUnavailable;
}
