// Script-built windows on the offscreen platform: shown from a thread that is not the GUI
// thread, laid out as the window computed, worked by clicks and typing, ended by a button or
// the close box.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "gui/ScriptedObserver.h"
#include "platform/gui/DynamicButton.h"
#include "platform/gui/DynamicCheckBox.h"
#include "platform/gui/DynamicComboBox.h"
#include "platform/gui/DynamicEdit.h"
#include "platform/gui/DynamicFileEdit.h"
#include "platform/gui/DynamicItemList.h"
#include "platform/gui/DynamicListBox.h"
#include "platform/gui/DynamicMenuItem.h"
#include "platform/gui/DynamicNumberEdit.h"
#include "platform/gui/DynamicPopupMenu.h"
#include "platform/gui/DynamicRadioGroup.h"
#include "platform/gui/DynamicStatic.h"
#include "platform/gui/DynamicTree.h"
#include "platform/gui/DynamicWindow.h"
#include "support/TempDirectory.h"

using namespace platform;

namespace {

// Counts its clicks; with a result code it sets it on the window and closes it.
class CountingAction final : public DynamicButtonAction {
public:
    CountingAction(const char* caption, DynamicWindow* closes = nullptr, int32_t code = 0)
        : caption(caption), closes(closes), code(code) {}
    std::string GetCaption() const override { return caption; }
    bool Perform() override {
        ++clicks;
        if (closes == nullptr) {
            return true;
        }
        closes->SetResultCode(code);
        return false;
    }

    int clicks = 0;

private:
    std::string caption;
    DynamicWindow* closes;
    int32_t code;
};

}  // namespace

// A number edit takes a text that is all one integer as atol reads it; a text atol would cut, or
// one that only starts with a number, leaves the value as it was.
TEST(DynamicWindowTest, ANumberEditNeverTakesACutNumber) {
    DynamicWindow window(1);
    DynamicNumberEdit& count = window.AddNumberEdit("Count", 3, 5, 0);
    const struct {
        const char* text;
        int32_t value;
    } steps[] = {{"42", 42}, {"5000000000", 42}, {"2E3", 42}, {"1.5", 42},
                 {"-7", -7}, {"12abc", -7},      {" 8 ", 8},  {"", 0}};
    for (const auto& step : steps) {
        count.TextChanged(step.text);
        EXPECT_EQ(count.GetValue(), step.value) << step.text;
        EXPECT_STREQ(count.GetText(), step.text);
    }
}

TEST(DynamicWindowTest, AShownWindowIsWorkedAndEndsWithTheButtonsResultCode) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicWindow window(1);
    window.SetTitle("Settings");
    window.AddStatic("Choose the settings of the next run, then press OK.", 0);
    DynamicEdit& name = window.AddEdit("Name", "old", 200, 0, 1);
    DynamicNumberEdit& count = window.AddNumberEdit("Count", 3, 5, 0);
    DynamicCheckBox& verbose = window.AddCheckBox("Verbose", false, 0);
    CountingAction apply("Apply");
    CountingAction ok("OK", &window, 7);
    DynamicButton& applyButton = window.AddButton(apply, DynamicButton::kInButtonRow);
    DynamicButton& okButton =
        window.AddButton(ok, DynamicButton::kInButtonRow | DynamicButton::kDefault);

    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_TRUE(probe.ShowsText("Name"));
        EXPECT_TRUE(probe.ShowsText("Choose the settings"));
        // The widgets sit where the window laid its controls out.
        int32_t geometry[4] = {};
        ASSERT_TRUE(probe.GetControlGeometry(5, geometry));
        EXPECT_EQ(geometry[0], okButton.GetRect().x);
        EXPECT_EQ(geometry[1], okButton.GetRect().y);
        EXPECT_EQ(geometry[2], applyButton.GetRect().width);
        EXPECT_EQ(probe.ClientHeight(), okButton.GetRect().y + okButton.GetRect().height + 5);
        EXPECT_TRUE(probe.TypeText(0, "Smith"));
        EXPECT_TRUE(probe.TypeText(1, "42"));
        EXPECT_TRUE(probe.ClickButton("Verbose"));
        EXPECT_TRUE(probe.ClickButton("Apply"));
        EXPECT_TRUE(
            probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("dynamic-window").c_str()));
        EXPECT_TRUE(probe.ClickButton("OK"));
    });
    EXPECT_EQ(window.ShowAndWait(*observer.host, observer.owner), 7);
    EXPECT_EQ(name.GetValue(), "Smith");
    EXPECT_EQ(count.GetValue(), 42);
    EXPECT_TRUE(verbose.IsChecked());
    EXPECT_EQ(apply.clicks, 1);
    EXPECT_EQ(ok.clicks, 1);
    EXPECT_EQ(observer.windowsShown, 1);
}

// The stop of one run ends that run's shows only, and for good: a window or a message box of
// another run stays up and takes its button, and what the stopped run shows later does not
// open.
TEST(DynamicWindowTest, AStopEndsOnlyTheShowsOfItsOwnRun) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    GuiShowOwner stopped;
    stopped.Stop();
    const auto stopTheOtherRun = [&observer, &stopped](GuiWindowProbe& probe) {
        observer.host->EndShows(stopped);
        EXPECT_TRUE(probe.ClickButton("OK"));
    };
    // A box that the stop ends as it opens is told of to no one, not even after a while: the
    // window shown next takes the first step.
    observer.host->ShowMessage(stopped, "Frelk message", "Never shown");
    DynamicWindow window;
    CountingAction ok("OK", &window, 7);
    window.AddButton(ok, DynamicButton::kDefault);
    observer.OnWindow(stopTheOtherRun);
    EXPECT_EQ(window.ShowAndWait(*observer.host, observer.owner), 7);
    observer.OnWindow(stopTheOtherRun);
    observer.host->ShowMessage(observer.owner, "Frelk message", "Still here");
    EXPECT_EQ(observer.windowsShown, 2);

    DynamicWindow later;
    later.AddStatic("Never shown", 0);
    later.ShowAndWait(*observer.host, stopped);
    observer.host->ShowMessage(stopped, "Frelk message", "Never shown");
    EXPECT_EQ(observer.windowsShown, 2);
    EXPECT_EQ(observer.menusShown, 0);
}

TEST(DynamicWindowTest, TheCloseBoxEndsTheShowWithTheResultCodeAsItIs) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicWindow window;
    window.AddStatic("Nothing to do", DynamicStatic::kCentred);
    window.SetResultCode(3);
    observer.OnWindow([](GuiWindowProbe& probe) {
        // The text is centred: the left third of its place stays blank.
        int32_t text[4] = {};
        ASSERT_TRUE(probe.GetControlGeometry(0, text));
        EXPECT_GT(probe.CountDarkPixels(text[0], text[1], text[2], text[3]), 20);
        EXPECT_EQ(probe.CountDarkPixels(text[0], text[1], text[2] / 3, text[3]), 0);
        probe.Close();
    });
    EXPECT_EQ(window.ShowAndWait(*observer.host, observer.owner), 3);
    // A second show makes a new window.
    EXPECT_EQ(window.ShowAndWait(*observer.host, observer.owner), 3);
    EXPECT_EQ(observer.windowsShown, 2);
}

// The list-like controls start at the bound value and keep what the user chooses: a combo box
// the text, the others the chosen item's number; a list box that allows several the selected
// flags and the first selected item's number.
TEST(DynamicWindowTest, ChoiceControlsKeepTheChosenTextOrNumber) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicItemList colours;
    colours.AddValue("red", 10);
    colours.AddValue("green", 20);
    colours.AddValue("blue", 30);
    DynamicWindow window;
    DynamicComboBox& combo = window.AddComboBox("Colour", "pink", colours, 150, 0);
    DynamicComboBox& size = window.AddDropDownList("Size", 20, colours, 150, 0);
    DynamicListBox& list =
        window.AddListBox("Several", 10, colours, 150, 5, DynamicListBox::kMultiple);
    DynamicRadioGroup& radio = window.AddRadioGroup("One", 99, colours, 0);
    // No item has 99: the first is checked and sets the number.
    EXPECT_EQ(radio.GetValue(), 10);
    observer.OnWindow([](GuiWindowProbe& probe) {
        EXPECT_TRUE(probe.ShowsText("Several"));
        EXPECT_TRUE(probe.SelectItem(0, "green"));
        EXPECT_TRUE(probe.SelectItem(1, "red"));
        EXPECT_TRUE(probe.SelectItem(2, "green"));
        EXPECT_TRUE(probe.SelectItem(2, "blue"));
        EXPECT_TRUE(probe.SelectItem(2, "red"));
        EXPECT_FALSE(probe.SelectItem(2, "black"));
        EXPECT_TRUE(probe.ClickButton("blue"));
        EXPECT_TRUE(probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("choices").c_str()));
        probe.Close();
    });
    window.ShowAndWait(*observer.host, observer.owner);
    EXPECT_EQ(combo.GetTextValue(), "green");
    EXPECT_EQ(size.GetValue(), 10);
    // A list of several choices takes the number of its first chosen entry.
    EXPECT_EQ(list.GetValue(), 10);
    EXPECT_TRUE(colours.GetRoots()[0]->firstFlag);
    EXPECT_TRUE(colours.GetRoots()[1]->firstFlag);
    EXPECT_TRUE(colours.GetRoots()[2]->firstFlag);
    EXPECT_EQ(radio.GetValue(), 30);
}

// Every control's widget starts at the control's value (a drop-down at a number none of its
// entries has at the first, a tree at its first item); a password edit masks its text, and a
// disabled button takes no click.
TEST(DynamicWindowTest, TheWidgetsStartAtTheControlsValues) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicItemList colours;
    colours.AddValue("red", 10).firstFlag = true;
    colours.AddValue("green", 20);
    colours.AddValue("blue", 30).firstFlag = true;
    DynamicWindow window;
    window.AddStatic("Values", 0);
    window.AddEdit("Name", "Smith", 150, 0, 1);
    window.AddEdit("Secret", "MWMW", 150, DynamicEdit::kPassword, 1);
    window.AddEdit("Notes", "one\ntwo", 150, 0, 3);
    window.AddNumberEdit("Count", 42, 4, 0);
    window.AddComboBox("Colour", "pink", colours, 150, 0);
    window.AddDropDownList("Size", 20, colours, 150, 0);
    window.AddListBox("One", 30, colours, 150, 4, 0);
    window.AddListBox("Several", 20, colours, 150, 4, DynamicListBox::kMultiple);
    window.AddRadioGroup("Radio", 20, colours, 0);
    window.AddCheckBox("Verbose", true, 0);
    window.AddCheckBox("Quiet", false, 0);
    window.AddFileEdit("Report", "old.txt", 150, "txt", "", 0);
    window.AddDropDownList("Unknown", 99, colours, 150, 0);
    DynamicItemList places;
    places.AddItem("World", 0);
    places.AddItem("Europe", 1);
    window.AddTree(places, 150, 60, 0);
    CountingAction stop("Stop");
    window.AddButton(stop, DynamicButton::kInButtonRow | DynamicControl::kDisabled);

    observer.OnWindow([&](GuiWindowProbe& probe) {
        const char* const shown[] = {"Values",  "Smith", nullptr,   "one\ntwo", "42",
                                     "pink",    "green", "blue",    "red|blue", "green",
                                     "Verbose", "",      "old.txt", "red",      "World"};
        for (int32_t index = 0; index < static_cast<int32_t>(std::size(shown)); ++index) {
            if (shown[index] != nullptr) {
                EXPECT_TRUE(probe.ControlShows(index, shown[index])) << index;
            }
        }
        EXPECT_FALSE(probe.ControlShows(2, "MWMW"));
        EXPECT_FALSE(probe.ControlShows(2, ""));
        EXPECT_FALSE(probe.ClickButton("Stop"));
        EXPECT_TRUE(probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("start-values").c_str()));
        probe.Close();
    });
    window.ShowAndWait(*observer.host, observer.owner);
    EXPECT_EQ(stop.clicks, 0);
}

// A window with a place given keeps it (with the width its layout needs); a centred one sits
// in the middle of the screen's free area.
TEST(DynamicWindowTest, AWindowTakesItsGivenPlaceOrTheMiddleOfTheScreen) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicWindow placed;
    placed.SetPosition(40, 30, 400, 200);
    placed.AddStatic("Placed", 0);
    DynamicWindow centred;
    centred.SetCentred();
    centred.AddStatic("Centred", 0);
    int32_t placedGeometry[4] = {};
    int32_t centredGeometry[4] = {};
    int32_t screen[4] = {};
    observer.OnWindow([&](GuiWindowProbe& probe) {
        probe.GetWindowGeometry(placedGeometry, screen);
        probe.Close();
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        probe.GetWindowGeometry(centredGeometry, screen);
        probe.Close();
    });
    placed.ShowAndWait(*observer.host, observer.owner);
    centred.ShowAndWait(*observer.host, observer.owner);
    EXPECT_EQ(placedGeometry[0], 40);
    EXPECT_EQ(placedGeometry[1], 30);
    EXPECT_EQ(placedGeometry[2], 410);
    // Within the frame the platform may draw around the client area.
    EXPECT_NEAR(2 * centredGeometry[0] + centredGeometry[2], 2 * screen[0] + screen[2], 10);
    EXPECT_NEAR(2 * centredGeometry[1] + centredGeometry[3], 2 * screen[1] + screen[3], 10);
}

// A resizable window fits its controls to the new size (a filling tree covers it all); a window
// of fixed size keeps its size.
TEST(DynamicWindowTest, AResizableWindowRefitsItsControlsAndAFixedOneKeepsItsSize) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicItemList items;
    items.AddItem("root", 0);
    DynamicWindow resizable;
    const DynamicTree& tree = resizable.AddTree(items, 200, 100, DynamicTree::kFill);
    DynamicWindow fixed(1);
    fixed.AddStatic("Fixed", 0);
    int32_t treeGeometry[4] = {};
    int32_t fixedSize[2] = {};
    int32_t resizedFixedSize[2] = {};
    observer.OnWindow([&](GuiWindowProbe& probe) {
        probe.Resize(400, 300);
        EXPECT_TRUE(probe.GetControlGeometry(0, treeGeometry));
        probe.Close();
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        fixedSize[0] = probe.ClientWidth();
        fixedSize[1] = probe.ClientHeight();
        probe.Resize(fixedSize[0] + 100, fixedSize[1] + 100);
        resizedFixedSize[0] = probe.ClientWidth();
        resizedFixedSize[1] = probe.ClientHeight();
        probe.Close();
    });
    resizable.ShowAndWait(*observer.host, observer.owner);
    fixed.ShowAndWait(*observer.host, observer.owner);
    EXPECT_EQ(treeGeometry[0], 0);
    EXPECT_EQ(treeGeometry[1], 0);
    EXPECT_EQ(treeGeometry[2], 400);
    EXPECT_EQ(treeGeometry[3], 300);
    EXPECT_EQ(tree.GetRect().width, 400);
    EXPECT_EQ(resizedFixedSize[0], fixedSize[0]);
    EXPECT_EQ(resizedFixedSize[1], fixedSize[1]);
}

// The "..." button opens a chooser at the field's text (the next one at the file chosen) and
// returns at once; the chosen path replaces the text, and the window is the user's again. A
// dismissed chooser leaves the text as it was, and a window that ends closes its chooser.
TEST(DynamicWindowTest, TheBrowseButtonWritesTheChosenFileIntoTheField) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    TempDirectory directory;
    const std::string chosen = directory.Write("report.txt", "report\n");
    DynamicWindow window(1);
    window.SetTitle("Report");
    DynamicFileEdit& field = window.AddFileEdit("Report file", "old.txt", 200, "txt", "", 0);
    bool chooserShown = false;
    bool clickReturned = false;

    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_FALSE(probe.ChooseFile(chosen.c_str()));
        EXPECT_TRUE(probe.ClickButton("..."));
        EXPECT_EQ(field.GetValue(), "old.txt");
        clickReturned = true;
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_TRUE(clickReturned);
        chooserShown = probe.ShowsText("Report file");
        EXPECT_TRUE(probe.OffersFileTypes("txt files (*.txt)|All files (*.*)"));
        EXPECT_TRUE(probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("file-chooser").c_str()));
        EXPECT_TRUE(probe.ChooseFile(chosen.c_str()));
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_EQ(field.GetValue(), chosen);
        EXPECT_TRUE(probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("file-field").c_str()));
        EXPECT_TRUE(probe.ClickButton("..."));
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_TRUE(probe.ChooserSelects(chosen.c_str()));
        probe.Close();
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_EQ(field.GetValue(), chosen);
        EXPECT_TRUE(probe.ClickButton("..."));
        probe.Close();
    });
    window.ShowAndWait(*observer.host, observer.owner);
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(field.GetValue(), chosen);
    // The chooser that the last click opened went with the window, told of by no step.
    EXPECT_EQ(observer.windowsShown, 5);
}

// A file field for saving takes a new name, with the extension added when it has none, and an
// existing file without asking whether to replace it.
TEST(DynamicWindowTest, AFileFieldForSavingTakesNewAndExistingNames) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    TempDirectory directory;
    const std::string existing = directory.Write("old.txt", "old\n");
    DynamicWindow window(1);
    DynamicFileEdit& field = window.AddFileEdit("Log", "", 200, "txt", "", 1);
    std::string firstChoice;
    observer.OnWindow([&](GuiWindowProbe& probe) { EXPECT_TRUE(probe.ClickButton("...")); });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_TRUE(probe.ChooseFile(directory.Path("new").c_str()));
    });
    observer.OnWindow([&](GuiWindowProbe& probe) {
        firstChoice = field.GetValue();
        EXPECT_TRUE(probe.ClickButton("..."));
    });
    observer.OnWindow(
        [&](GuiWindowProbe& probe) { EXPECT_TRUE(probe.ChooseFile(existing.c_str())); });
    window.ShowAndWait(*observer.host, observer.owner);
    EXPECT_EQ(firstChoice, directory.Path("new.txt"));
    EXPECT_EQ(field.GetValue(), existing);
    EXPECT_EQ(observer.windowsShown, 5);
}

// A window whose tree items open a menu of one entry, and which keeps the choices it is told of.
class ItemMenuWindow final : public DynamicWindow {
public:
    ItemMenuWindow() { menu.Add(std::make_unique<DynamicMenuItem>("Open")); }

    const DynamicPopupMenu* ItemMenu(DynamicItem&) override { return &menu; }
    void ItemMenuChosen(DynamicItem&, int32_t commandId) override { chosen.push_back(commandId); }

    DynamicPopupMenu menu;
    std::vector<int32_t> chosen;
};

// A tree item's menu opens without holding the window's handler (the right click returns before
// the menu is worked), and goes with its window: a choice made once the window's run was stopped
// reaches the window no more.
TEST(DynamicWindowTest, AnItemsMenuIsAPartOfItsWindowsShow) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    ItemMenuWindow window;
    DynamicItemList places;
    places.AddItem("World", 0).data = &places;
    window.AddTree(places, 150, 60, 0);
    bool clickReturned = false;
    observer.OnWindow([&](GuiWindowProbe& probe) {
        EXPECT_TRUE(probe.ClickItem("World", GuiClick::Right));
        clickReturned = true;
    });
    observer.OnMenu([&](GuiMenuProbe& menu) {
        EXPECT_TRUE(clickReturned);
        EXPECT_TRUE(menu.Choose("Open"));
    });
    observer.OnWindow(
        [](GuiWindowProbe& probe) { EXPECT_TRUE(probe.ClickItem("World", GuiClick::Right)); });
    observer.OnMenu([&](GuiMenuProbe& menu) {
        observer.owner.Stop();
        observer.host->EndShows(observer.owner);
        menu.Choose("Open");
    });
    window.ShowAndWait(*observer.host, observer.owner);
    EXPECT_EQ(window.chosen, std::vector<int32_t>{DynamicPopupMenu::kFirstCommandId});
    EXPECT_EQ(observer.menusShown, 2);
}

namespace {

// The dark pixels of each row band of the rectangle that holds any, top to bottom: the lines of
// text drawn in it.
std::vector<int32_t> DarkPixelsByTextLine(const GuiWindowProbe& probe, const int32_t area[4]) {
    std::vector<int32_t> lines;
    bool inLine = false;
    for (int32_t y = area[1]; y < area[1] + area[3]; ++y) {
        const int32_t dark = probe.CountDarkPixels(area[0], y, area[2], 1);
        if (dark > 0 && !inLine) {
            lines.push_back(0);
        }
        if (dark > 0) {
            lines.back() += dark;
        }
        inLine = dark > 0;
    }
    return lines;
}

}  // namespace

// A window shows a text through its title, a label, a button or a tree item, and shows no
// text it does not hold.
TEST(DynamicWindowTest, TheProbeSeesTheTextsAWindowShowsAndNoOthers) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    CountingAction button("abc");
    DynamicItemList items;
    items.AddItem("abc", 0);
    const struct {
        const char* shownBy;
        std::function<void(DynamicWindow&)> build;
    } cases[] = {
        {"title", [](DynamicWindow& window) { window.SetTitle("abc"); }},
        {"label", [](DynamicWindow& window) { window.AddStatic("abc", 0); }},
        {"button", [&](DynamicWindow& window) { window.AddButton(button, 0); }},
        {"tree item", [&](DynamicWindow& window) { window.AddTree(items, 100, 60, 0); }},
    };
    for (const auto& c : cases) {
        DynamicWindow window;
        c.build(window);
        observer.OnWindow([&](GuiWindowProbe& probe) {
            EXPECT_TRUE(probe.ShowsText("abc")) << c.shownBy;
            EXPECT_FALSE(probe.ShowsText("xyz")) << c.shownBy;
            probe.Close();
        });
        window.ShowAndWait(*observer.host, observer.owner);
    }
    EXPECT_EQ(observer.windowsShown, 4);
}

// A tree item with the bold flag is drawn in bold: more ink than the same text without it.
TEST(DynamicWindowTest, BoldTreeItemsAreDrawnBold) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicItemList items;
    items.AddItem("first", 0);
    items.AddItem("MWMWMWMW", 0);
    items.AddItem("MWMWMWMW", 0).secondFlag = true;
    DynamicWindow window;
    window.AddTree(items, 200, 120, 0);
    std::vector<int32_t> ink;
    observer.OnWindow([&](GuiWindowProbe& probe) {
        int32_t tree[4] = {};
        ASSERT_TRUE(probe.GetControlGeometry(0, tree));
        ink = DarkPixelsByTextLine(probe, tree);
        EXPECT_TRUE(probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("bold-tree").c_str()));
        probe.Close();
    });
    window.ShowAndWait(*observer.host, observer.owner);
    // The first item may be drawn highlighted, light on dark: the last two lines are the others.
    ASSERT_GE(ink.size(), 2u);
    const int32_t plain = ink[ink.size() - 2];
    const int32_t bold = ink.back();
    EXPECT_GT(bold * 10, plain * 12) << plain << " plain, " << bold << " bold";
}

// Texts and labels are shown as they are written, never read as markup: "<i></i>" shows its
// seven characters.
TEST(DynamicWindowTest, TextsAndLabelsAreShownAsPlainText) {
    ScriptedObserver observer;
    ASSERT_NE(observer.host, nullptr);
    DynamicWindow window;
    window.AddStatic("<i></i>", 0);
    window.AddEdit("<i></i>", "", 100, 0, 1);
    int32_t staticInk = 0;
    int32_t labelInk = 0;
    observer.OnWindow([&](GuiWindowProbe& probe) {
        int32_t text[4] = {};
        int32_t edit[4] = {};
        ASSERT_TRUE(probe.GetControlGeometry(0, text));
        ASSERT_TRUE(probe.GetControlGeometry(1, edit));
        staticInk = probe.CountDarkPixels(text[0], text[1], text[2], text[3]);
        labelInk = probe.CountDarkPixels(0, edit[1], edit[0], edit[3]);
        EXPECT_TRUE(probe.SaveScreenshot(ScriptedObserver::ScreenshotPath("plain-text").c_str()));
        probe.Close();
    });
    window.ShowAndWait(*observer.host, observer.owner);
    EXPECT_GT(staticInk, 20);
    EXPECT_GT(labelInk, 20);
}
