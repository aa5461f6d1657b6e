/*
 * Checks how a service definition is written as a command line, how that line is read back, and
 * how the console's model lists and creates services. In the round-trip test a definition goes
 * through BuildServiceCommandLine, is stored as text in a manager record and comes back through
 * ReadCommandLine, so writer and parser must agree on option letters, quoting and defaults. The
 * model tests share a fixture with its own temporary registry. They put services straight into the
 * service manager, call FillServiceTree to load the listing, and then inspect the definitions or
 * create a further service.
 */
#include "programs/windowed/frelkconsole/ServiceModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RegistryAccess.h"
#include "platform/services/ServiceManager.h"
#include "support/TemporaryRegistry.h"

namespace {

// Smallest script definition for the tables. The service type stays at its default, which the
// expected lines show to be the script type, and the log size stays at its default of 300000.
ServiceDefinition ScriptService() {
    ServiceDefinition service;
    service.scriptFile = "/srv/job.frk";
    return service;
}

struct CommandLineCase {
    const char* name;
    ServiceDefinition definition;
    const char* expected;
};

// Works on its by-value copy and returns it, so a table row can state just the fields that differ
// from a base. The callback is a plain function pointer, so the lambdas passed here cannot capture
// anything.
ServiceDefinition With(ServiceDefinition definition, void (*change)(ServiceDefinition&)) {
    change(definition);
    return definition;
}

// Options shared by the types come first: -b, -c, -f and -m. Those of the type follow, and the
// file arguments close the line. A log size of 0 is still written, as -m 0, rather than dropped as
// unset. For the unknown type 7 the line ends after the shared options, even though a script file
// is set.
TEST(ConsoleCommandLineTest, EachTypeWritesItsOptionsInOrder) {
    const std::vector<CommandLineCase> cases = {
        {"script with every option",
         With(ScriptService(),
              [](ServiceDefinition& s) {
                  // The fields are assigned in a different order from the expected output, so the
                  // order of the options is seen to come from the writer alone.
                  s.clearLogAtStart = true;
                  s.currentDirectory = "/srv/work dir";
                  s.traceBits = "FFFF0000";
                  s.includeDirectory = "/srv/inc";
                  s.logFile = "/var/log/job.log";
                  s.traceFile = "/tmp/t.trc";
                  s.maxLogSize = 1000;
              }),
         "\"/opt/Frelk\" -b -c -f \"/srv/work dir\" -m 1000 -z \"FFFF0000\" -g \"/srv/inc\" "
         "@\"/srv/job.frk\" +\"/var/log/job.log\" #\"/tmp/t.trc\""},
        {"script with a log size of 0",
         With(ScriptService(), [](ServiceDefinition& s) { s.maxLogSize = 0; }),
         "\"/opt/Frelk\" -b -m 0 @\"/srv/job.frk\""},
        {"broker without a log file",
         With(ServiceDefinition(),
              [](ServiceDefinition& s) {
                  // With no log file the broker line gains -q, and both ports are written even
                  // though they are left at their defaults of 5501 and 5502.
                  s.serviceType = kBrokerService;
                  s.traceFile = "/tmp/b.trc";
              }),
         "\"/opt/Frelk\" -b -m 300000 -q -e 5501 -a 5502 #\"/tmp/b.trc\""},
        {"broker with a log file",
         With(ServiceDefinition(),
              [](ServiceDefinition& s) {
                  // Setting a log file removes -q. The changed service port gives -e 6001, while
                  // the untouched client port still appears as -a 5502.
                  s.serviceType = kBrokerService;
                  s.logFile = "/var/log/b.log";
                  s.servicePort = 6001;
              }),
         "\"/opt/Frelk\" -b -m 300000 -e 6001 -a 5502 +\"/var/log/b.log\""},
        {"gateway without a host port and with a trace file",
         With(ServiceDefinition(),
              [](ServiceDefinition& s) {
                  // The trace file is set on purpose although the expected line has no # argument:
                  // a gateway's trace file is not written. The host port left unset likewise
                  // produces no -t.
                  s.serviceType = kSapGatewayService;
                  s.sapDestination = "FRELK";
                  s.sapInterval = 15;
                  s.sapHostAddress = "10.1.2.3";
                  s.traceFile = "/tmp/s.trc";
                  s.logFile = "/var/log/s.log";
              }),
         "\"/opt/Frelk\" -b -m 300000 -n FRELK -j 15 -i 10.1.2.3 +\"/var/log/s.log\""},
        {"gateway with a host port and an empty destination",
         With(ServiceDefinition(),
              [](ServiceDefinition& s) {
                  // An empty destination and an empty host address drop -n and -i, but the
                  // interval is written even when it is 0.
                  s.serviceType = kSapGatewayService;
                  s.sapHostPort = 3300;
              }),
         "\"/opt/Frelk\" -b -m 300000 -j 0 -t 3300"},
        {"values with quotes and blanks",
         With(ScriptService(),
              [](ServiceDefinition& s) {
                  // Quotes inside a value are doubled and the whole is then enclosed in quotes.
                  // The value a" thus becomes an opening quote, the letter a, two quotes for the
                  // inner one and a closing quote.
                  s.scriptFile = "/srv/say \"hi\".frk";
                  s.logFile = "a\"";
              }),
         "\"/opt/Frelk\" -b -m 300000 @\"/srv/say \"\"hi\"\".frk\" +\"a\"\"\""},
        {"gateway destination with a blank",
         With(ServiceDefinition(),
              [](ServiceDefinition& s) {
                  // The destination is quoted here because of its blank, whereas FRELK in the
                  // earlier row stays bare. File and directory values are quoted in either case.
                  s.serviceType = kSapGatewayService;
                  s.sapDestination = "MY DEST";
              }),
         "\"/opt/Frelk\" -b -m 300000 -n \"MY DEST\" -j 0"},
        {"unknown type", With(ScriptService(), [](ServiceDefinition& s) { s.serviceType = 7; }),
         "\"/opt/Frelk\" -b -m 300000"},
    };
    for (const CommandLineCase& testCase : cases) {
        EXPECT_STREQ(BuildServiceCommandLine(testCase.definition, "/opt/Frelk").GetText(),
                     testCase.expected)
            << testCase.name;
    }
}

// Parses into a fresh definition, so a field whose option is missing from the line keeps its
// default. The start mode and the service name come from the record, not from the command line.
ServiceDefinition ReadBack(const TextString& commandLine, int32_t startMode) {
    NtServiceInfo record;
    record.serviceName = "FrelkService_#1";
    record.command = commandLine;
    record.startMode = startMode;
    ServiceDefinition definition;
    definition.ReadCommandLine(record);
    return definition;
}

// Compares the shared fields first and then the ones that the written type puts on its command
// line. Switching on the written type keeps the expectation independent of what the parser
// decided.
void ExpectSameFields(const ServiceDefinition& read, const ServiceDefinition& written) {
    EXPECT_EQ(read.serviceType, written.serviceType);
    EXPECT_EQ(read.clearLogAtStart, written.clearLogAtStart);
    EXPECT_STREQ(read.currentDirectory, written.currentDirectory);
    EXPECT_EQ(read.maxLogSize, written.maxLogSize);
    EXPECT_STREQ(read.logFile, written.logFile);
    // The literal must match the program path given to BuildServiceCommandLine by the calling
    // test. Its blank and quotes test the quoting of the first word too.
    EXPECT_STREQ(read.programPath, "/opt/my \"Frelk\"");
    switch (written.serviceType) {
        case kScriptService:
            EXPECT_STREQ(read.scriptFile, written.scriptFile);
            EXPECT_STREQ(read.includeDirectory, written.includeDirectory);
            EXPECT_STREQ(read.traceBits, written.traceBits);
            EXPECT_STREQ(read.traceFile, written.traceFile);
            break;
        case kBrokerService:
            EXPECT_EQ(read.servicePort, written.servicePort);
            EXPECT_EQ(read.clientPort, written.clientPort);
            EXPECT_STREQ(read.traceFile, written.traceFile);
            break;
        // Handles the gateway. The trace file is left out of this comparison because the writer
        // omits it for that type, so it could not survive the round trip.
        default:
            EXPECT_STREQ(read.sapDestination, written.sapDestination);
            EXPECT_EQ(read.sapInterval, written.sapInterval);
            EXPECT_STREQ(read.sapHostAddress, written.sapHostAddress);
            EXPECT_EQ(read.sapHostPort, written.sapHostPort);
            break;
    }
}

TEST(ConsoleCommandLineTest, ReadingBackGivesTheFieldsOfEveryType) {
    const std::vector<ServiceDefinition> services = {
        With(ScriptService(),
             [](ServiceDefinition& s) {
                 s.clearLogAtStart = true;
                 // This value starts like an option and contains quotes and blanks. It must be
                 // taken as the argument of the preceding -f and not parsed as a second option.
                 s.currentDirectory = "-f \"odd\" dir";
                 s.includeDirectory = "/srv/inc";
                 s.traceBits = "0000FFFF";
                 s.logFile = "/var/log/a b.log";
                 // The leading # is part of the file name, so the written argument holds one #
                 // before the opening quote and one after it. Only the first may be removed.
                 s.traceFile = "#trace";
                 // Zero differs from the default of 300000, so a reader that treated -m 0 as unset
                 // would fail here.
                 s.maxLogSize = 0;
             }),
        With(ServiceDefinition(),
             [](ServiceDefinition& s) {
                 s.serviceType = kBrokerService;
                 s.servicePort = 7001;
                 s.clientPort = 7002;
                 s.traceFile = "/tmp/b.trc";
             }),
        With(ServiceDefinition(),
             [](ServiceDefinition& s) {
                 s.serviceType = kSapGatewayService;
                 s.sapDestination = "DEST \"2\"";
                 s.sapInterval = 5;
                 s.sapHostAddress = "127.0.0.1";
                 s.sapHostPort = 3301;
                 s.logFile = "/var/log/s.log";
             }),
        // Without a destination the interval alone tells the gateway.
        With(ServiceDefinition(),
             [](ServiceDefinition& s) {
                 s.serviceType = kSapGatewayService;
                 s.sapInterval = 1;
             }),
    };
    for (const ServiceDefinition& written : services) {
        const TextString line = BuildServiceCommandLine(written, "/opt/my \"Frelk\"");
        // The comparisons sit in a helper shared by the whole table. The trace adds the command
        // line to a failure, which shows the definition it belongs to.
        SCOPED_TRACE(line.GetText());
        ExpectSameFields(ReadBack(line, NtServiceInfo::kStartManual), written);
    }
}

// The type is not stored as such and has to be inferred: -a or -e tells a broker, -n, -i, -t or -l
// a gateway. The first row has -q and is still a script, so -q alone does not make a broker.
TEST(ConsoleCommandLineTest, ReadingBackTellsTheTypeByTheOptionsOnlyItsProgramHas) {
    struct ReadCase {
        const char* commandLine;
        int32_t type;
    };
    const std::vector<ReadCase> cases = {
        {"Frelk -b -q -g inc @s.frk", kScriptService}, {"FrelkService -b -a 1", kBrokerService},
        {"FrelkService -b -e 1", kBrokerService},      {"FrelkSap -b -n D", kSapGatewayService},
        {"FrelkSap -b -i host", kSapGatewayService},   {"FrelkSap -b -t 3300", kSapGatewayService},
        {"FrelkSap -b -l 60", kSapGatewayService},
    };
    for (const ReadCase& readCase : cases) {
        EXPECT_EQ(ReadBack(readCase.commandLine, NtServiceInfo::kStartManual).serviceType,
                  readCase.type)
            << readCase.commandLine;
    }
    // Carries both -l 60 and -j 3, and the interval expected is 3, the value of the later -j. The
    // file arguments are unquoted here, which the reader must accept as well.
    const ServiceDefinition automatic =
        ReadBack("Frelk -b -l 60 -j 3 @x +y #z", NtServiceInfo::kStartAutomatic);
    EXPECT_TRUE(automatic.startAtServerStartup);
    EXPECT_EQ(automatic.sapInterval, 3);
    EXPECT_STREQ(automatic.scriptFile, "x");
    EXPECT_STREQ(automatic.logFile, "y");
    EXPECT_STREQ(automatic.traceFile, "z");
    EXPECT_STREQ(automatic.serviceName, "FrelkService_#1");
}

// The model on the service manager of a fresh registry.
class ConsoleServiceModelTest : public ::testing::Test {
protected:
    // Goes to the service manager directly and bypasses the model, so tests control the exact
    // service name and can add a service that the model has not listed yet.
    static void Install(const char* serviceName, const char* displayName) {
        platform::ServiceConfig config;
        config.serviceName = serviceName;
        config.displayName = displayName;
        // The port and log size values differ from the defaults, so the listing test can tell
        // parsed values from untouched ones.
        config.imagePath = "\"/opt/FrelkService\" -b -m 10 -q -e 6001 -a 6002";
        platform::ServiceManager::Create(config);
    }

    // A tree that records the items.
    class RecordingTree final : public ServiceTree {
    public:
        void DeleteAllItems() override { items.clear(); }
        void InsertItem(const TextString& text, Image image, bool bold,
                        ServiceDefinition* definition) override {
            // Flattens the text, the numeric image value and the bold mark into one string, so a
            // whole listing can be compared at once. An item that is not bold gets no suffix.
            items.push_back(std::string(text.GetText()) + " " + std::to_string(image) +
                            (bold ? " bold" : ""));
            EXPECT_STREQ(definition->displayName, text);
        }
        std::vector<std::string> items;
    };

    // Returns the error text, which is empty on success. Tests therefore compare it with "" when a
    // creation has to work.
    TextString Create(const ServiceDefinition& fields) {
        TextString error;
        model.CreateConsoleService(fields, ServiceAccount{}, error);
        return error;
    }

    // The order of these members matters. The model looks up its program locations while it is
    // constructed, so the temporary registry has to be in place before it, and reverse destruction
    // keeps the registry until the model is gone.
    TemporaryRegistry registry;
    TempDirectory files;
    ServiceModel model;
    RecordingTree tree;
};

TEST_F(ConsoleServiceModelTest, ProgramLocationsComeFromTheRegistryElseBesideTheProgram) {
    EXPECT_THAT(model.runnerPath.GetText(), testing::EndsWith("/Frelk"));
    EXPECT_THAT(model.brokerPath.GetText(), testing::EndsWith("/FrelkService"));
    EXPECT_THAT(model.sapGatewayPath.GetText(), testing::EndsWith("/FrelkSap"));
    EXPECT_EQ(model.runnerPath.GetText()[0], '/');

    RegistryValue value;
    value.SetString("/usr/local/bin/FrelkService");
    RegistryAccess::SetValue(ServiceModel::kLocationsKey, "FrelkServiceLocation", value, nullptr,
                             true, false);
    // An empty value is stored to show that it counts like a missing one and leads back to the
    // path beside the program.
    value.SetString("");
    RegistryAccess::SetValue(ServiceModel::kLocationsKey, "FrelkLocation", value, nullptr, true,
                             false);
    // A second model is needed because the fixture's model was built before the values were
    // stored. That one serves as the reference for the two paths that must stay the same.
    const ServiceModel installed;
    EXPECT_STREQ(installed.brokerPath, "/usr/local/bin/FrelkService");
    EXPECT_STREQ(installed.runnerPath, model.runnerPath);
    EXPECT_STREQ(installed.sapGatewayPath, model.sapGatewayPath);
}

// A console service is known by the prefix FrelkService_#, compared without regard to case.
// FrelkService_x1 lacks the # and is left out.
TEST_F(ConsoleServiceModelTest, ListsOnlyConsoleServicesAndReadsThemBack) {
    Install("FrelkService_#1", "Broker one");
    Install("frelkservice_#7", "Lower case");
    Install("FrelkService_x1", "Not a console service");
    Install("Other", "Other");
    model.FillServiceTree(tree);
    EXPECT_THAT(tree.items, testing::ElementsAre("Broker one 0", "Lower case 0"));
    // Stops the test on a wrong count, since the next line indexes the first definition.
    ASSERT_EQ(model.GetDefinitions().size(), 2u);
    const ServiceDefinition& broker = *model.GetDefinitions()[0];
    EXPECT_EQ(broker.serviceType, kBrokerService);
    EXPECT_EQ(broker.servicePort, 6001);
    EXPECT_EQ(broker.maxLogSize, 10);
    EXPECT_STREQ(broker.programPath, "/opt/FrelkService");
}

// Numbers 1, 3 and 4 are taken, so the gap at 2 is filled instead of continuing with 5.
TEST_F(ConsoleServiceModelTest, NewServiceTakesTheFirstFreeNumber) {
    Install("FrelkService_#1", "one");
    Install("FrelkService_#3", "three");
    Install("FrelkService_#4", "four");
    model.FillServiceTree(tree);
    ServiceDefinition fields = ScriptService();
    // The surrounding blanks are trimmed before the name is stored. The display name is not part
    // of the command line, so the untrimmed fields can still be used for the expected image path
    // below.
    fields.displayName = "  two  ";
    fields.scriptFile = files.Write("two.frk", "LOG 2;").c_str();
    fields.startAtServerStartup = true;
    EXPECT_STREQ(Create(fields), "");

    const platform::ServiceConfig created =
        platform::ServiceManager::QueryConfig("FrelkService_#2");
    EXPECT_EQ(created.displayName, "two");
    EXPECT_EQ(created.startType, platform::kServiceAutoStart);
    EXPECT_EQ(created.imagePath, BuildServiceCommandLine(fields, model.runnerPath).GetText());
}

// Another process may define a service after the console listed them: its name is passed over.
TEST_F(ConsoleServiceModelTest, NewServicePassesOverANameTakenSinceTheListing) {
    // The listing is empty at this point, which makes FrelkService_#1 look free to the model. The
    // service installed next occupies it, so creation has to move on to number 2.
    model.FillServiceTree(tree);
    Install("FrelkService_#1", "defined elsewhere");
    ServiceDefinition fields;
    fields.displayName = "mine";
    fields.serviceType = kBrokerService;
    EXPECT_STREQ(Create(fields), "");
    EXPECT_EQ(platform::ServiceManager::QueryConfig("FrelkService_#2").displayName, "mine");
}

// Refusals come back as error texts. The name taken is caught by an exact match, while TAKEN
// passes that check and gets a different message from the later one. A directory given as the
// script counts as not found.
TEST_F(ConsoleServiceModelTest, CreationRefusesIncompleteFields) {
    Install("FrelkService_#1", "taken");
    model.FillServiceTree(tree);
    const std::string script = files.Write("s.frk", "LOG 1;");
    struct RefusedCase {
        const char* displayName;
        std::string scriptFile;
        int32_t type;
        const char* error;
    };
    const std::vector<RefusedCase> cases = {
        {" \t ", script, kScriptService, "Missing service name"},
        {"taken", script, kScriptService, "Service name already exists"},
        {"new", "  ", kScriptService, "Missing Frelk script name"},
        {"new", files.Path("missing.frk"), kScriptService, "Script file not found"},
        {"new", files.Root(), kScriptService, "Script file not found"},
        // The manager compares display names without regard to case.
        {"TAKEN", script, kScriptService, "Service already exists"},
    };
    for (const RefusedCase& refused : cases) {
        ServiceDefinition fields;
        fields.displayName = refused.displayName;
        fields.scriptFile = refused.scriptFile.c_str();
        fields.serviceType = refused.type;
        EXPECT_STREQ(Create(fields), refused.error) << refused.displayName;
    }
    // Only a script needs its script file.
    ServiceDefinition broker;
    broker.displayName = "broker";
    broker.serviceType = kBrokerService;
    EXPECT_STREQ(Create(broker), "");
    // The two services are the one installed at the start and the broker just created, so none of
    // the refused attempts left an entry behind.
    EXPECT_EQ(platform::ServiceManager::List().size(), 2u);
}

}  // namespace
