/*
 * Checks NationalText, whose objects join a shared registry when constructed and leave it when
 * destroyed, and are reached there by key or by id. Translations come from a text file of "> key"
 * and "= translation" lines or from a resource table, and are then shown as texts, tool tips or
 * menu items. Because the registry is shared by the whole program, the tests keep their objects
 * local, so that each starts with none registered. Fake menus and windows record what they are
 * told to show.
 */
#include "foundation/NationalText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/UiCommandUpdate.h"
#include "foundation/UiMenu.h"
#include "foundation/UiWindow.h"
#include "support/TempDirectory.h"

namespace {

class NationalTextTest : public ::testing::Test {
protected:
    void WriteFile(const std::string& content) const { directory.Write("texts.txt", content); }

    std::string ReadFile() const { return directory.Read("texts.txt"); }

    TempDirectory directory;
    // Initialized from directory, so it must stay declared after it. This only forms the path; no
    // file exists until something writes it.
    const std::string file = directory.Path("texts.txt");
};

TEST_F(NationalTextTest, LoadingSetsTranslationsAndReportsUnmatchedAndMissing) {
    NationalText open("Open file");
    NationalText openPadded("  Open file\t");
    NationalText close("Close");
    NationalText exit("Exit");
    NationalText tabbed("Tab\there");
    NationalText untouched("Help");
    WriteFile(
        "= before any entry\n"
        "  > Open file  \r\n"
        "=   Datei \\\\ \xC3\xB6"
        "ffnen\r\n"
        "\n"
        ">Close\n"
        "=\n"
        "> Unknown key\n"
        "= Something\n"
        "> Dangling\n"
        "> Exit\n"
        "= Beenden\\t\\q\n"
        "> Tab\\there\n"
        "not an entry line\n"
        "> Trailing\n");
    TextString unmatched("stale");
    TextString missing;
    EXPECT_STREQ(NationalText::LoadTextFile(file.c_str(), &unmatched, &missing), "OK");

    EXPECT_STREQ(open.GetText(),
                 "Datei \\ \xC3\xB6"
                 "ffnen");
    EXPECT_STREQ(openPadded.GetText(),
                 "Datei \\ \xC3\xB6"
                 "ffnen");
    // Outer blanks are dropped from the key, so this object shares its key with open and one entry
    // serves both.
    EXPECT_STREQ(openPadded.GetKey(), "Open file");
    EXPECT_STREQ(close.GetText(), "Close") << "an empty translation shows the key";
    EXPECT_STREQ(exit.GetText(), "Beenden\t\\q");
    EXPECT_STREQ(tabbed.GetText(), "Tab\there") << "an entry without translation changes nothing";
    // The tabbed key is in both lists: its entry brings no translation, and its object is left
    // without one. Help is missing because the file has no entry for it. Close is in neither,
    // since its empty translation still counts. The old content "stale" is replaced.
    EXPECT_STREQ(unmatched.GetText(), "Unknown key\r\nDangling\r\nTab\there\r\n");
    EXPECT_STREQ(missing.GetText(), "Help\r\nTab\there\r\n");
}

TEST_F(NationalTextTest, SavedFileLoadsBackTheSameTexts) {
    NationalText path("C:\\dir");
    NationalText twoLines("first\nsecond\r");
    NationalText same1("Same");
    NationalText same2("Same");
    NationalText plain("Plain");
    // The result is the number of objects set; two share this key.
    ASSERT_EQ(NationalText::SetTextByKey("Same", "Gleich"), 2);
    ASSERT_EQ(NationalText::SetTextByKey("C:\\dir", "D:\\ordner\tx"), 1);

    EXPECT_STREQ(NationalText::SaveTextFile(file.c_str(), false), "OK");
    // With false the translations are left blank, giving a form to fill in. A key shared by
    // several objects is written once, and the keys stand in byte order, so "first" comes after
    // the capitals.
    EXPECT_EQ(ReadFile(), "> C:\\\\dir\n= \n> Plain\n= \n> Same\n= \n> first\\nsecond\n= \n");

    EXPECT_STREQ(NationalText::SaveTextFile(file.c_str(), true), "OK");
    // With true the current texts are written, and an untranslated object shows its key. The
    // carriage return at the end of twoLines is dropped from the key but kept in the text.
    EXPECT_EQ(ReadFile(),
              "> C:\\\\dir\n= D:\\\\ordner\\tx\n> Plain\n= Plain\n> Same\n= Gleich\n"
              "> first\\nsecond\n= first\\nsecond\\r\n");

    // Puts the keys back as texts, so the load below must really bring the translations in.
    NationalText::ResetTexts();
    EXPECT_STREQ(same1.GetText(), "Same");
    TextString unmatched;
    TextString missing;
    EXPECT_STREQ(NationalText::LoadTextFile(file.c_str(), &unmatched, &missing), "OK");
    EXPECT_STREQ(path.GetText(), "D:\\ordner\tx");
    EXPECT_STREQ(same1.GetText(), "Gleich");
    EXPECT_STREQ(same2.GetText(), "Gleich");
    // The carriage return survives because the file holds it as an escape; as a raw character at
    // the line's end it would be trimmed.
    EXPECT_STREQ(twoLines.GetText(), "first\nsecond\r");
    EXPECT_TRUE(unmatched.IsEmpty());
    EXPECT_TRUE(missing.IsEmpty());
}

TEST_F(NationalTextTest, FileOperationsReportTheirStatus) {
    // Must come before text is constructed, since this status is given only while the registry is
    // empty.
    EXPECT_STREQ(NationalText::LoadTextFile(file.c_str(), nullptr, nullptr),
                 "No NationalText objects defined in program");
    EXPECT_STREQ(NationalText::SaveTextFile(file.c_str(), true),
                 "No NationalText objects defined in program");
    EXPECT_EQ(NationalText::SetTextByKey("x", "y"), 0);

    NationalText text("Text");
    NationalText::SetTextByKey("Text", "Set");
    TextString unmatched("kept");
    // A blank or null path counts as nothing to do: the status is OK and even the output list
    // keeps its content.
    EXPECT_STREQ(NationalText::LoadTextFile("   ", &unmatched, nullptr), "OK");
    EXPECT_STREQ(NationalText::LoadTextFile(nullptr, &unmatched, nullptr), "OK");
    EXPECT_STREQ(NationalText::SaveTextFile(" ", true), "OK");
    EXPECT_STREQ(text.GetText(), "Set") << "a blank path changes nothing";
    EXPECT_STREQ(unmatched.GetText(), "kept");

    // The directory in this path does not exist, so both reading and creating the file fail.
    std::string absent = directory.Path("absent/texts.txt");
    EXPECT_STREQ(NationalText::LoadTextFile(absent.c_str(), nullptr, nullptr),
                 "No such file or directory");
    EXPECT_STREQ(NationalText::SaveTextFile(absent.c_str(), true), "No such file or directory");
}

TEST_F(NationalTextTest, DestroyedObjectsLeaveTheRegistry) {
    // Held by pointer so that it can be destroyed before later, which is declared after it.
    auto first = std::make_unique<NationalText>("Shared");
    {
        NationalText second("Shared");
        NationalText withId(7, "Seven");
        EXPECT_EQ(NationalText::SetTextByKey("Shared", "x"), 2);
        EXPECT_EQ(NationalText::FindById(7), &withId);
    }
    // The block has ended and second has left the registry, so the count falls from 2 to 1, and id
    // 7 finds nothing instead of a dead object.
    EXPECT_EQ(NationalText::SetTextByKey("Shared", "y"), 1);
    EXPECT_EQ(NationalText::FindById(7), nullptr);

    NationalText later("Later");
    first.reset();  // the object that made the registry goes first
    EXPECT_EQ(NationalText::SetTextByKey("Later", "z"), 1);
    EXPECT_STREQ(NationalText::SaveTextFile(file.c_str(), true), "OK");
    EXPECT_EQ(ReadFile(), "> Later\n= z\n");
}

TEST_F(NationalTextTest, IdsFindObjectsAndResourceTextsArriveOnce) {
    NationalText waiting(12);
    NationalText known(11,
                       "Tip\nSecond line of the tip that is longer than a tool tip may show it");
    EXPECT_EQ(NationalText::FindById(0), nullptr);
    EXPECT_EQ(NationalText::FindById(12), nullptr) << "no text yet";

    std::vector<int32_t> asked;
    // Notes each id it is asked for, so the test can see which objects needed a text.
    auto table = [&asked](int32_t id) {
        asked.push_back(id);
        return TextString(id == 12 ? "  From table\nline 1" : "");
    };
    NationalText::LoadResourceTexts(table);
    NationalText::LoadResourceTexts(table);
    // Object 11 brought its own text and is not asked for; 12 is asked for once, although the
    // loading ran twice.
    EXPECT_EQ(asked, std::vector<int32_t>{12});
    EXPECT_EQ(NationalText::FindById(12), &waiting);
    EXPECT_STREQ(waiting.GetKey(), "From table\nline 1");

    // Made after the texts were loaded, so a further load does not serve it and it stays empty.
    NationalText tooLate(13);
    NationalText::LoadResourceTexts(table);
    EXPECT_TRUE(tooLate.GetText().IsEmpty());

    std::array<char, 80> tip{};
    // The tip is the line after the first line break. The limit of 79 is the array's 80 characters
    // less the terminator.
    EXPECT_TRUE(NationalText::FillToolTip(tip, 11));
    EXPECT_EQ(std::string(tip.data()),
              std::string("Second line of the tip that is longer than a tool tip may show it")
                  .substr(0, 79));
    EXPECT_TRUE(NationalText::FillToolTip(tip, 12));
    EXPECT_STREQ(tip.data(), "line 1");
    EXPECT_FALSE(NationalText::FillToolTip(tip, 99));
}

TEST(NationalTextLineTest, GetLineTakesLinesByIndex) {
    NationalText text("zero\n\ntwo");
    struct Case {
        int index;
        bool found;
        const char* line;
    };
    // The empty line at index 1 is reported like an index out of range: the result is false and
    // the old content of line is cleared.
    for (const Case& c : {Case{0, true, "zero"}, Case{1, false, ""}, Case{2, true, "two"},
                          Case{3, false, ""}, Case{-1, false, ""}}) {
        TextString line("old");
        EXPECT_EQ(text.GetLine(c.index, line), c.found) << c.index;
        EXPECT_STREQ(line.GetText(), c.line) << c.index;
    }
}

// Records the items set in a menu tree.
class FakeMenu : public UiMenu {
public:
    void ModifyItem(int position, int32_t commandId, const TextString& text) override {
        // Command id and text are joined into one string, so a single comparison checks both.
        items[position] = std::to_string(commandId) + ":" + text.GetText();
    }
    UiMenu* GetSubMenu(int position) override {
        // Looks up with find because operator[] would create the submenu, and then no path could
        // ever lead nowhere.
        auto it = subMenus.find(position);
        return it == subMenus.end() ? nullptr : &it->second;
    }
    std::map<int, std::string> items;
    std::map<int, FakeMenu> subMenus;
};

// The pointers are not owned, and null means that there is no such menu, parent or child. The
// redraw count shows whether a menu change was followed by a refresh.
class FakeWindow : public UiWindow {
public:
    UiMenu* GetMenuBar() override { return menuBar; }
    void RedrawMenuBar() override { ++redraws; }
    UiWindow* GetParent() override { return parent; }
    UiWindow* GetActiveChild() override { return activeChild; }
    bool IsMaximized() const override { return maximized; }

    UiMenu* menuBar = nullptr;
    UiWindow* parent = nullptr;
    UiWindow* activeChild = nullptr;
    bool maximized = false;
    int redraws = 0;
};

// Index and command id are constants, so the item that must change is known beforehand.
class FakeCommandUpdate : public UiCommandUpdate {
public:
    UiMenu* GetMenu() override { return menu; }
    int GetIndex() const override { return 3; }
    int32_t GetCommandId() const override { return 4711; }
    UiMenu* menu = nullptr;
};

TEST(NationalTextWindowTest, MenuTextsFollowThePositionPath) {
    NationalText text("&Save");
    FakeMenu bar;
    // The lookups create both submenus, at position 1 and at 2 below it.
    bar.subMenus[1].subMenus[2];
    FakeWindow frame;
    frame.menuBar = &bar;

    // The last position before -1 names the item and the ones before it name submenus, so 1, 2, 5
    // sets item 5 in the submenu at 2 of the submenu at 1.
    text.SetWindowMenuText(frame, 1, 2, 5, -1);
    EXPECT_EQ(bar.subMenus[1].subMenus[2].items[5], "0:&Save");
    // The first -1 ends the path, so both 9s are ignored and item 0 of the bar itself is set.
    text.SetWindowMenuText(frame, 0, -1, 9, 9);
    EXPECT_EQ(bar.items[0], "0:&Save");
    EXPECT_EQ(frame.redraws, 2);
    text.SetWindowMenuText(frame, 4, 0, -1, -1);  // no submenu at 4
    EXPECT_EQ(frame.redraws, 2);

    FakeWindow client;
    client.parent = &frame;
    FakeWindow child;
    child.parent = &client;
    // The menu used belongs to the window two levels up: from child over client to frame.
    text.SetFrameMenuText(&child, 7, -1, -1, -1);
    EXPECT_EQ(bar.items[7], "0:&Save");
    text.SetFrameMenuText(&client, 8, -1, -1, -1);  // only one level above: nothing
    // Uses count because operator[] would add the very entry whose absence is checked.
    EXPECT_EQ(bar.items.count(8), 0u);

    FakeCommandUpdate update;
    // There is no menu yet, so this call must do nothing.
    text.SetMenuItemText(update);
    update.menu = &bar;
    text.SetMenuItemText(update);
    EXPECT_EQ(bar.items[3], "4711:&Save");

    // Both conditions are needed: child must be the frame's active child and must be maximized.
    // They are met one after the other below.
    EXPECT_FALSE(NationalText::IsActiveChildMaximized(child));
    frame.activeChild = &child;
    EXPECT_FALSE(NationalText::IsActiveChildMaximized(child));
    child.maximized = true;
    EXPECT_TRUE(NationalText::IsActiveChildMaximized(child));
}

}  // namespace
