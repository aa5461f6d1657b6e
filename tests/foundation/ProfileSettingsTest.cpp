/*
 * Checks settings objects that load from a profile and write back to it, using a store in memory
 * and a fake window. Each setting is loaded with a profile and a key, keeps using that profile for
 * later writes, and stores its values as text in the "Options" section. The write counter shows
 * when a setting should have left the profile alone, and a second object loaded from the same
 * profile shows that what was written can be read back. The last test covers the filter text for
 * file dialogs, which needs no profile.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "foundation/BrowseForFile.h"
#include "foundation/NumberedList.h"
#include "foundation/ProfileInteger.h"
#include "foundation/ProfileString.h"
#include "foundation/WindowPlacement.h"

namespace {

// A profile in memory that counts its writes.
class MemoryProfile : public ProfileStore {
public:
    // A missing key leaves value untouched and returns false, which is different from a stored
    // empty text.
    bool GetString(const char* section, const char* key, TextString& value) override {
        const auto found = entries.find({section, key});
        if (found == entries.end()) {
            return false;
        }
        value = found->second.c_str();
        return true;
    }
    // Counts a write even if the text is unchanged, so a count of 0 means that the setting never
    // called this.
    void SetString(const char* section, const char* key, const char* value) override {
        entries[{section, key}] = value;
        ++writes;
    }
    // Looking up a missing key here inserts an empty entry, which GetString would find afterwards.
    const std::string& Get(const char* key) { return entries[{"Options", key}]; }
    bool Has(const char* key) const { return entries.count({"Options", key}) != 0; }

    std::map<std::pair<std::string, std::string>, std::string> entries;
    int writes = 0;
};

class FakeWindow : public PlacedWindow {
public:
    bool IsMinimized() const override { return minimized; }
    void GetFrameRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override {
        l = left;
        t = top;
        r = right;
        b = bottom;
    }
    // Takes a size but stores edges: a move to 100, 40 with size 200 by 200 gives right 300 and
    // bottom 240.
    void MoveTo(int32_t l, int32_t t, int32_t width, int32_t height) override {
        left = l;
        top = t;
        right = l + width;
        bottom = t + height;
        ++moves;
    }

    bool minimized = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int moves = 0;
};

TEST(ProfileSettingsTest, StringLoadsDefaultAndWritesOnlyChanges) {
    MemoryProfile profile;
    ProfileString name;
    name.Load(profile, "LoadScriptFilename", "start.frk");
    EXPECT_STREQ("start.frk", name.GetValue());
    // Setting the value already held writes nothing, even though it came from the default and the
    // profile has no entry for it.
    name.Set("start.frk");
    EXPECT_EQ(0, profile.writes);
    name.Set("other.frk");
    EXPECT_EQ(1, profile.writes);
    EXPECT_EQ("other.frk", profile.Get("LoadScriptFilename"));

    ProfileString again;
    again.Load(profile, "LoadScriptFilename", "start.frk");
    EXPECT_STREQ("other.frk", again.GetValue());
}

TEST(ProfileSettingsTest, IntegerIsStoredAsDecimalText) {
    struct Case {
        const char* stored;
        int32_t value;
    };
    // Leading digits count and the rest is ignored, text without digits gives 0, and a number too
    // large is held at INT32_MAX. The default 5 does not appear, because it stands in for a
    // missing key and not for a bad value.
    const Case cases[] = {
        {"42", 42}, {"-7", -7}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"99999999999", INT32_MAX},
    };
    for (const Case& c : cases) {
        MemoryProfile profile;
        profile.entries[{"Options", "Count"}] = c.stored;
        ProfileInteger count;
        count.Load(profile, "Count", 5);
        EXPECT_EQ(c.value, count.GetValue()) << c.stored;
    }

    MemoryProfile profile;
    ProfileInteger count;
    count.Load(profile, "Count", -3);
    EXPECT_EQ(-3, count.GetValue());
    count.Set(-3);
    EXPECT_EQ(0, profile.writes);
    count.Set(250);
    EXPECT_EQ("250", profile.Get("Count"));
}

TEST(ProfileSettingsTest, UnsetPlacementLeavesTheWindowAlone) {
    MemoryProfile profile;
    WindowPlacement placement;
    placement.Load(profile, "Main");
    EXPECT_EQ(WindowPlacement::kUnset, placement.GetLeft());
    EXPECT_EQ(WindowPlacement::kUnset, placement.GetWidth());
    FakeWindow window;
    placement.Apply(&window);
    // A null window is accepted and ignored.
    placement.Apply(nullptr);
    EXPECT_EQ(0, window.moves);
}

TEST(ProfileSettingsTest, SavedPlacementIsAppliedAfterReload) {
    MemoryProfile profile;
    FakeWindow window;
    window.left = 300;
    window.top = 40;
    window.right = 100;  // not normalised: the frame runs from 100 to 300
    window.bottom = 240;
    WindowPlacement placement;
    placement.Load(profile, "Main");
    // The edges are put in order first: left 300 and right 100 are saved as left 100 with width
    // 200, and top 40 to bottom 240 as height 200.
    placement.Save(&window);
    EXPECT_EQ("100", profile.Get("MainLeft"));
    EXPECT_EQ("40", profile.Get("MainTop"));
    EXPECT_EQ("200", profile.Get("MainWidth"));
    EXPECT_EQ("200", profile.Get("MainHeight"));

    WindowPlacement reloaded;
    reloaded.Load(profile, "Main");
    FakeWindow other;
    reloaded.Apply(&other);
    EXPECT_EQ(1, other.moves);
    EXPECT_EQ(100, other.left);
    EXPECT_EQ(40, other.top);
    EXPECT_EQ(300, other.right);
    EXPECT_EQ(240, other.bottom);
}

TEST(ProfileSettingsTest, MinimisedWindowKeepsTheStoredPlacement) {
    MemoryProfile profile;
    profile.entries = {{{"Options", "MainLeft"}, "1"},
                       {{"Options", "MainTop"}, "2"},
                       {{"Options", "MainWidth"}, "3"},
                       {{"Options", "MainHeight"}, "4"}};
    WindowPlacement placement;
    placement.Load(profile, "Main");
    FakeWindow window;
    window.minimized = true;
    // Gives the window a width of 500 against the stored 3, so a save that overlooked the
    // minimised state would show up as a write.
    window.right = 500;
    placement.Save(&window);
    placement.Apply(&window);
    EXPECT_EQ(0, profile.writes);
    EXPECT_EQ(0, window.moves);
}

TEST(ProfileSettingsTest, NumberedListRoundTrip) {
    MemoryProfile profile;
    NumberedList recent;
    recent.Load(profile, "Recent");
    EXPECT_FALSE(recent.HasMore());
    recent.Add("old1");
    recent.Add("old2");
    recent.Add("old3");
    // Numbering starts again at 1, so the two new entries replace old1 and old2. The text of
    // Recent3 stays in the profile, but the count of 2 keeps it out of the list when it is
    // reloaded.
    recent.Reset();
    recent.Add("a.frk");
    recent.Add("b.frk");
    EXPECT_EQ("2", profile.Get("Recent"));
    EXPECT_EQ("a.frk", profile.Get("Recent1"));
    EXPECT_EQ("b.frk", profile.Get("Recent2"));
    EXPECT_EQ("old3", profile.Get("Recent3"));

    NumberedList reread;
    reread.Load(profile, "Recent");
    std::string texts;
    while (reread.HasMore()) {
        texts += reread.Next();
        texts += ';';
    }
    EXPECT_EQ("a.frk;b.frk;", texts);
}

TEST(ProfileSettingsTest, MissingListEntryReadsEmpty) {
    MemoryProfile profile;
    profile.entries[{"Options", "Recent"}] = "2";
    profile.entries[{"Options", "Recent2"}] = "b";
    NumberedList list;
    list.Load(profile, "Recent");
    // The count decides the length of the list, so the absent Recent1 reads as empty and does not
    // end it.
    EXPECT_STREQ("", list.Next());
    EXPECT_STREQ("b", list.Next());
    EXPECT_FALSE(list.HasMore());
}

TEST(ProfileSettingsTest, BrowseFilter) {
    TextString filter;
    // The same filter object is passed each time and its old text is replaced. An empty or null
    // text for all files drops the second pair, while the closing double bar remains.
    GetBrowseFilter("frk", "Script files", "All files", filter);
    EXPECT_STREQ("Script files (*.frk)|*.frk|All files (*.*)|*.*||", filter.GetText());
    GetBrowseFilter("log", "Log files", "", filter);
    EXPECT_STREQ("Log files (*.log)|*.log||", filter.GetText());
    GetBrowseFilter("log", "Log files", nullptr, filter);
    EXPECT_STREQ("Log files (*.log)|*.log||", filter.GetText());
}

}  // namespace
