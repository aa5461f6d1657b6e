/*
 * Checks that settings objects loaded through a profile store keep their values in the registry
 * under the application's key, and that a new store on that key finds them again. Each test first
 * puts a TemporaryRegistry in place and then builds the store. RegistryAccess serves as the second
 * view: it reads or plants a raw value that the store has written or must read.
 */
#include "foundation/RegistryProfileStore.h"

#include <gtest/gtest.h>

#include "foundation/ProfileInteger.h"
#include "foundation/ProfileString.h"
#include "foundation/RegistryAccess.h"
#include "support/TemporaryRegistry.h"

namespace {

constexpr const char* kApplicationKey = "HKEY_CURRENT_USER\\Software\\Kelvaro\\FrelkWin";

TEST(RegistryProfileStoreTest, SettingsLiveInTheOptionsKeyOfTheApplication) {
    TemporaryRegistry registry;
    RegistryProfileStore profile(kApplicationKey);
    ProfileString script;
    script.Load(profile, "LoadScriptFilename", "start.frk");
    EXPECT_STREQ("start.frk", script.GetValue());
    script.Set("/home/u/run.frk");
    ProfileInteger width;
    width.Load(profile, "FontSize", 10);
    width.Set(12);

    // Goes around the store to the raw value, which pins down where and how a text setting is
    // kept: in the "Options" subkey, with the string type.
    RegistryValue stored;
    RegistryAccess::QueryValue("HKEY_CURRENT_USER\\Software\\Kelvaro\\FrelkWin\\Options",
                               "LoadScriptFilename", stored);
    EXPECT_EQ(RegistryValue::kString, stored.type);
    TextString text;
    stored.GetText(text);
    EXPECT_STREQ("/home/u/run.frk", text.GetText());

    // With new store and settings objects, 12 instead of the default 10 must come from what Set
    // stored; no separate save call was made.
    RegistryProfileStore reopened(kApplicationKey);
    ProfileString script2;
    script2.Load(reopened, "LoadScriptFilename", "start.frk");
    EXPECT_STREQ("/home/u/run.frk", script2.GetValue());
    ProfileInteger width2;
    width2.Load(reopened, "FontSize", 10);
    EXPECT_EQ(12, width2.GetValue());
}

TEST(RegistryProfileStoreTest, NumberValueReadsAsItsDecimalText) {
    TemporaryRegistry registry;
    RegistryValue number;
    // A number type under a name that is then read as text: 7 has to come back as "7".
    number.SetDword(7);
    RegistryAccess::SetValue("HKEY_CURRENT_USER\\Software\\Kelvaro\\FrelkWin\\Options", "Recent",
                             number, nullptr, true, false);
    RegistryProfileStore profile(kApplicationKey);
    TextString value;
    EXPECT_TRUE(profile.GetString("Options", "Recent", value));
    EXPECT_STREQ("7", value.GetText());
    EXPECT_FALSE(profile.GetString("Options", "Missing", value));
}

TEST(RegistryProfileStoreTest, UnusableKeyReadsAsMissingAndDropsWrites) {
    TemporaryRegistry registry;
    RegistryProfileStore profile("NO_SUCH_TOP_KEY\\App");
    // The text given beforehand shows that a failed read leaves the caller's value as it was.
    TextString value("unchanged");
    EXPECT_FALSE(profile.GetString("Options", "Key", value));
    EXPECT_STREQ("unchanged", value.GetText());
    // A write reports nothing, so the check is only that the call returns normally.
    profile.SetString("Options", "Key", "x");
}

}  // namespace
