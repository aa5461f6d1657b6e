/*
 * Checks the parts of FrelkWin that need no window: preferences, engine command lines, recent
 * files, server registration and about texts. Tests that care about what gets written use an
 * in-memory profile with a log of writes, while those that touch registry keys first create a
 * temporary registry. The stateful classes are loaded from a profile, changed, and then compared
 * both by their own state and by the writes they caused. A second, fresh object loaded from the
 * same profile shows that the stored form reads back to equal values.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryProfileStore.h"
#include "programs/windowed/frelkwin/core/AboutTexts.h"
#include "programs/windowed/frelkwin/core/EngineCommandLine.h"
#include "programs/windowed/frelkwin/core/FrelkWinPreferences.h"
#include "programs/windowed/frelkwin/core/RecentFileList.h"
#include "programs/windowed/frelkwin/core/ServerRegistration.h"
#include "support/TemporaryRegistry.h"

namespace {

// A profile in memory that records every write as "section/key=value".
class RecordingProfile final : public ProfileStore {
public:
    // A missing entry returns false and leaves the caller's value untouched, so whatever default
    // it already holds survives.
    bool GetString(const char* section, const char* key, TextString& value) override {
        const auto entry = entries.find(std::string(section) + "/" + key);
        if (entry == entries.end()) {
            return false;
        }
        value = entry->second.c_str();
        return true;
    }
    void SetString(const char* section, const char* key, const char* value) override {
        const std::string name = std::string(section) + "/" + key;
        entries[name] = value;
        // Logged even when the value equals the stored one, so a needless write shows up here
        // although the map would look the same.
        writes.push_back(name + "=" + value);
    }

    // Tests seed this map directly with "section/key" names, which bypasses the log: writes then
    // holds only what the code under test wrote.
    std::map<std::string, std::string> entries;
    std::vector<std::string> writes;
};

constexpr const char* kFrelkWinKey = "HKEY_CURRENT_USER\\Software\\Kelvaro\\FrelkWin";

TEST(FrelkWinPreferences, AnEmptyProfileGivesEveryDefaultAndIsNotWritten) {
    TemporaryRegistry registry;
    RegistryProfileStore profile(kFrelkWinKey);
    FrelkWinPreferences preferences;
    preferences.LoadPreferences(profile);
    const PreferenceValues& values = preferences.Get();
    EXPECT_EQ(values.maxLogLines, 1000);
    EXPECT_EQ(values.fontSize, 90);
    EXPECT_FALSE(values.silentMode || values.noHeaders || values.clearLog || values.timestamp ||
                 values.startEmpty || values.noLogView);
    EXPECT_TRUE(values.enableLogging && values.noExecute && values.clearView);
    EXPECT_EQ(values.fontname, "System");
    EXPECT_EQ(values.traceFlags, "FFFFFFFF");
    EXPECT_EQ(values.editor, "xdg-open");
    EXPECT_TRUE(values.logFilename.empty() && values.saveLogFilename.empty() &&
                values.loadScriptFilename.empty() && values.includeDirectory.empty() &&
                values.startCommand.empty() && values.traceFilename.empty());
    // Storing the same values again writes nothing either: not even the program's key exists.
    preferences.Store(values);
    // Opens the parent of the program's key, so the check also fails if loading or storing created
    // just part of the path.
    EXPECT_THROW(RegistryAccess::OpenKey("HKEY_CURRENT_USER\\Software\\Kelvaro", true),
                 RegistryAccessException);
}

TEST(FrelkWinPreferences, OnlyChangedValuesAreWrittenAsDecimalTexts) {
    RecordingProfile profile;
    profile.entries["Options/NoExecute"] = "0";
    profile.entries["Options/MaxLogLines"] = "50";
    profile.entries["Options/Editor"] = "vi";
    FrelkWinPreferences preferences;
    preferences.LoadPreferences(profile);
    EXPECT_FALSE(preferences.Get().noExecute);
    EXPECT_EQ(preferences.Get().maxLogLines, 50);
    EXPECT_EQ(preferences.Get().editor, "vi");

    PreferenceValues changed = preferences.Get();
    changed.maxLogLines = 1;
    changed.silentMode = true;
    changed.enableLogging = false;
    // Differs from the default, true, but equals the loaded "0". Changes are measured against the
    // loaded values, so this causes no write, and neither does the editor, set to "vi" again.
    changed.noExecute = false;
    changed.startCommand = "X = 1;";
    changed.editor = "vi";
    preferences.Store(changed);
    // The vector comparison also fixes the order of the writes. Six fields are assigned above, but
    // only four differ from what was loaded.
    EXPECT_EQ(profile.writes,
              (std::vector<std::string>{"Options/MaxLogLines=1", "Options/SilentMode=1",
                                        "Options/EnableLogging=0", "Options/StartCommand=X = 1;"}));
    EXPECT_EQ(preferences.Get(), changed);

    // NoExecute and Editor come back from the seeded entries, the other changes from the texts
    // just written.
    FrelkWinPreferences reloaded;
    reloaded.LoadPreferences(profile);
    EXPECT_EQ(reloaded.Get(), changed);
}

TEST(EngineCommandLine, QuotesAllButLettersAndDigits) {
    // One character such as a slash, dot or space is enough to quote the whole text. Inner quotes
    // are doubled, backslashes stay single, and an empty text becomes a pair of quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"abc123", "abc123"},
        {"/tmp/s.frk", "\"/tmp/s.frk\""},
        {"two words", "\"two words\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"back\\slash", "\"back\\slash\""},
        {"", "\"\""},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(QuoteArgument(text), quoted) << text;
    }
}

TEST(EngineCommandLine, FollowsThePreferences) {
    PreferenceValues values;
    EXPECT_EQ(BuildRunCommandLine(values, "/tmp/s.frk"), "-w @\"/tmp/s.frk\"");
    values.logFilename = "/tmp/x.log";
    EXPECT_EQ(BuildRunCommandLine(values, "/tmp/s.frk"), "-w +\"/tmp/x.log\" @\"/tmp/s.frk\"");
    // The log file name is still set, yet switching logging off drops the + argument.
    values.enableLogging = false;
    EXPECT_EQ(BuildRunCommandLine(values, "script1"), "-w @script1");

    PreferenceValues all;
    all.silentMode = all.noHeaders = all.clearLog = true;
    all.logFilename = "run.log";
    all.traceFilename = "t.trc";
    all.traceFlags = "0000FFFF";
    all.includeDirectory = "/inc";
    all.startCommand = "A = \"x\"; B = 2;";
    // The start command comes last and verbatim: its quotes stay single, while those in the
    // script's name are doubled.
    EXPECT_EQ(BuildRunCommandLine(all, "my \"s\".frk"),
              "-w -n -q -c +\"run.log\" #\"t.trc\" -z 0000FFFF -g \"/inc\" @\"my \"\"s\"\".frk\" "
              "A = \"x\"; B = 2;");

    EXPECT_EQ(BuildProgramInfoCommandLine("/tmp/s.frk"), " -a @\"/tmp/s.frk\"");
    // Without a script the whole @ argument is left out, rather than passed as an empty pair of
    // quotes.
    EXPECT_EQ(BuildProgramInfoCommandLine(""), " -a");
    EXPECT_EQ(TrimScriptPath(" \t/tmp/a b.frk\t "), "/tmp/a b.frk");
}

TEST(RecentFileList, KeepsTheNewestTenAndWritesWhatChanged) {
    RecordingProfile profile;
    profile.entries["Recent File List/File1"] = "/a.frk";
    profile.entries["Recent File List/File2"] = "/b.frk";
    RecentFileList recent;
    recent.Load(profile);
    // Adding a known path moves it to the front instead of duplicating it. Both slots change, so
    // both are written.
    recent.Add("/b.frk");
    EXPECT_EQ(recent.GetEntries(), (std::vector<std::string>{"/b.frk", "/a.frk"}));
    EXPECT_EQ(profile.writes, (std::vector<std::string>{"Recent File List/File1=/b.frk",
                                                        "Recent File List/File2=/a.frk"}));
    profile.writes.clear();
    // The path is already in front, so no slot changes and nothing may be written.
    recent.Add("/b.frk");
    EXPECT_TRUE(profile.writes.empty());

    // Adds /0.frk to /11.frk. With ten kept, /11.frk is first and /2.frk last; /0.frk, /1.frk and
    // the two earlier paths drop out.
    for (int i = 0; i < 12; ++i) {
        recent.Add("/" + std::to_string(i) + ".frk");
    }
    ASSERT_EQ(recent.GetEntries().size(), RecentFileList::kMaxEntries);
    EXPECT_EQ(recent.GetEntries().front(), "/11.frk");
    EXPECT_EQ(recent.GetEntries().back(), "/2.frk");
    RecentFileList reloaded;
    reloaded.Load(profile);
    EXPECT_EQ(reloaded.GetEntries(), recent.GetEntries());
}

TEST(ServerRegistration, TheSwitchIsFoundInAnyCase) {
    using Request = ServerRegistrationRequest;
    // The switch needs a leading dash or slash, must match as a whole word, and may follow other
    // arguments.
    const std::pair<std::vector<std::string>, Request> cases[] = {
        {{"-RegServer"}, Request::Register},
        {{"/regserver"}, Request::Register},
        {{"x.frk", "-UNREGSERVER"}, Request::Unregister},
        {{"RegServer"}, Request::None},
        {{"-RegServerX"}, Request::None},
        {{}, Request::None},
    };
    for (const auto& [arguments, request] : cases) {
        EXPECT_EQ(FindServerRegistrationRequest(arguments), request)
            << (arguments.empty() ? "" : arguments.back());
    }
}

TEST(ServerRegistration, WritesAndRemovesTheApplicationIdentifier) {
    TemporaryRegistry registry;
    const std::string identifierKey = "HKEY_CLASSES_ROOT\\AppID\\" + FrelkWinAppIdText();
    // QueryValue throws when the key is missing, which the checks after unregistering rely on. The
    // result is copied into a std::string because the TextString ends with the lambda.
    const auto text = [](const std::string& key, const char* name) {
        RegistryValue value;
        RegistryAccess::QueryValue(key.c_str(), name, value);
        TextString text;
        value.GetText(text);
        return std::string(text.GetText());
    };
    RegisterServer();
    EXPECT_EQ(text(identifierKey, ""), "FrelkWin");
    EXPECT_EQ(text("HKEY_CLASSES_ROOT\\AppID\\FrelkWin.EXE", "AppID"), FrelkWinAppIdText());
    UnregisterServer();
    EXPECT_THROW(text(identifierKey, ""), RegistryAccessException);
    EXPECT_THROW(text("HKEY_CLASSES_ROOT\\AppID\\FrelkWin.EXE", "AppID"), RegistryAccessException);
    LinkedList keys;
    // Unregistering removes the program's own entries but must leave the shared AppID key in
    // place.
    EXPECT_NO_THROW(RegistryAccess::EnumKeys("HKEY_CLASSES_ROOT\\AppID", keys));
    // Nothing is left to remove now; an exception from this repeated call would fail the test.
    UnregisterServer();
}

TEST(AboutTexts, DescribeTheEngineAndTheApplication) {
    const ApplicationInfo info{"Payroll",    "2.1", "(c) nobody", "Ann", "ann@example.invalid",
                               "Jan  1 2020"};
    EXPECT_EQ(DescriptionAboutText(info),
              "Payroll\n\nVersion: 2.1\nCompiled: Jan  1 2020\nCopyright: (c) nobody\n"
              "E-mail: ann@example.invalid\nAuthor: Ann");
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix check
    // that leaves the text after "Compiled: " open.
    EXPECT_EQ(HostAboutText().rfind("FrelkWin\n\nVersion 4.4\nCompiled: ", 0), 0u);
}

}  // namespace
