// The layout arithmetic, item levels and menu ids of script-built windows, with fixed text
// sizes and no toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/DynamicButton.h"
#include "platform/gui/DynamicComboBox.h"
#include "platform/gui/DynamicEdit.h"
#include "platform/gui/DynamicFileEdit.h"
#include "platform/gui/DynamicItemList.h"
#include "platform/gui/DynamicListBox.h"
#include "platform/gui/DynamicPopupMenu.h"
#include "platform/gui/DynamicRadioGroup.h"
#include "platform/gui/DynamicStatic.h"
#include "platform/gui/DynamicTree.h"
#include "platform/gui/DynamicWindow.h"
#include "platform/gui/TextMetrics.h"

using namespace platform;

namespace {

// Every character 10 pixels wide, every line 16 high.
class FixedMetrics final : public TextMetrics {
public:
    int32_t TextWidth(std::string_view text) const override {
        // The size counts bytes, so the sums below hold for ASCII captions only: "Stop" is 4 * 10
        // = 40 before any padding.
        return static_cast<int32_t>(text.size()) * 10;
    }
    int32_t TextHeight() const override { return 16; }
};

// A button takes its caption from its action, so the layout needs one to measure. No test here
// clicks, so the result of Perform plays no part.
class FixedAction final : public DynamicButtonAction {
public:
    explicit FixedAction(std::string caption) : caption(std::move(caption)) {}
    std::string GetCaption() const override { return caption; }
    bool Perform() override { return true; }

private:
    std::string caption;
};

const FixedMetrics kMetrics;

}  // namespace

// "Stop" and "Cancel" are 60 and 80 wide; the static text asks for 300.
TEST(DynamicLayoutTest, ButtonsBesideAWideControlShareTheWidestWidthAndSpreadOut) {
    // With a client width of 0 the content's own 300 decides. 500 is wider than that and stretches
    // the text, but not the gap between the buttons.
    for (const int32_t clientWidth : {0, 500}) {
        SCOPED_TRACE(clientWidth);
        DynamicWindow window;
        FixedAction stop("Stop");
        FixedAction cancel("Cancel");
        // "Hello" measures only 50, so the 300 is the control's own request and not the width of
        // its text.
        DynamicStatic& text = window.AddStatic("Hello", 0);
        DynamicButton& first = window.AddButton(stop, DynamicButton::kInButtonRow);
        DynamicButton& second = window.AddButton(cancel, DynamicButton::kInButtonRow);
        const DynamicSize size = window.Layout(kMetrics, clientWidth);

        // Captions of 40 and 60 get 20 added each, and both buttons then take the larger result,
        // 80.
        EXPECT_EQ(first.GetRect().width, 80);
        EXPECT_EQ(second.GetRect().width, 80);
        EXPECT_EQ(first.GetRect().x, 5);
        // The gap, (300 - 160) / 1, is fixed before the content widens to the client area.
        EXPECT_EQ(second.GetRect().x, 5 + 80 + 140);
        const int32_t contentWidth = std::max(300, clientWidth);
        EXPECT_EQ(text.GetRect().width, contentWidth);
        // The 10 is a margin of 5 on each side of the content.
        EXPECT_EQ(size.width, contentWidth + 10);
        // 5, the text (16), 5, 5 more above the row, the buttons (26), 5.
        EXPECT_EQ(first.GetRect().y, 5 + 16 + 5 + 5);
        EXPECT_EQ(size.height, 5 + 16 + 5 + 5 + 26 + 5);
    }
}

TEST(DynamicLayoutTest, OneControlGetsFivePixelsAboveAndTenBelow) {
    // The heights lie far apart to show that the 15 extra pixels do not depend on the control's
    // own height.
    for (const int32_t height : {1, 50, 300}) {
        DynamicWindow window;
        DynamicItemList items;
        DynamicTree& tree = window.AddTree(items, 20, height, 0);
        const DynamicSize size = window.Layout(kMetrics, 0);
        EXPECT_EQ(size.height, height + 15);
        // The tree asks for just 20, yet the window is 110 wide: content of at least 100, plus the
        // margins.
        EXPECT_EQ(size.width, 110);
        EXPECT_EQ(tree.GetRect().y, 5);
        EXPECT_EQ(tree.GetRect().height, height);
    }
    DynamicWindow window;
    DynamicItemList items;
    window.AddTree(items, 20, 10, 0);
    // A given client width counts as content width, so the margins come on top of it: 240 + 10.
    EXPECT_EQ(window.Layout(kMetrics, 240).width, 250);
}

TEST(DynamicLayoutTest, AFillingTreeCoversTheClientAreaAtEverySize) {
    DynamicWindow window;
    DynamicItemList items;
    DynamicTree& tree = window.AddTree(items, 200, 100, DynamicTree::kFill);
    const DynamicSize size = window.Layout(kMetrics, 0);
    // Layout comes first and its result is handed to FitToClient. The filling tree then covers the
    // margins too: 200 + 10 wide and 100 + 15 high, starting at x 0.
    window.FitToClient(size.width, size.height);
    EXPECT_EQ(tree.GetRect().x, 0);
    EXPECT_EQ(tree.GetRect().width, 210);
    EXPECT_EQ(tree.GetRect().height, 115);
    // A later fit needs no new Layout, and the tree follows the new size exactly.
    window.FitToClient(400, 300);
    EXPECT_EQ(tree.GetRect().width, 400);
    EXPECT_EQ(tree.GetRect().height, 300);
}

// "Name" is 40 wide and "Password" 80: the label column is 90 for both edits.
TEST(DynamicLayoutTest, LabelledControlsShareOneLabelColumn) {
    DynamicWindow window;
    DynamicEdit& name = window.AddEdit("Name", "", 150, 0, 1);
    DynamicEdit& notes = window.AddEdit("Password", "", 150, 0, 3);
    window.Layout(kMetrics, 0);
    EXPECT_EQ(window.GetLabelColumnWidth(), 90);
    // The edit starts at the column width itself; the left margin is not added to it.
    EXPECT_EQ(name.GetRect().x, 90);
    // The preferred width is the column, the 150 asked for and 6 more for the frame. Taking the
    // column off again leaves 156 for the edit.
    EXPECT_EQ(name.GetRect().width, 90 + 150 + 6 - 90);
    EXPECT_EQ(name.GetLabelRect().width, 83);
    // The edit's top is at 5, and its label sits 3 lower, half of the 6 that the frame adds to the
    // height.
    EXPECT_EQ(name.GetLabelRect().y, 5 + 3);
    EXPECT_EQ(name.GetRect().height, 16 + 6);
    EXPECT_EQ(notes.GetRect().height, 3 * 16 + 6);
    EXPECT_EQ(notes.GetRect().y, 5 + 22 + 5);
}

// The button "..." takes 30 + 20 and a gap of 5 beside the edit's own width.
TEST(DynamicLayoutTest, AFileFieldAsksForItsButtonBesideTheEdit) {
    DynamicWindow window;
    DynamicFileEdit& report = window.AddFileEdit("Report", "", 150, "txt", "", 0);
    // Both labels are 60 wide, which makes the label column 70. The last argument chooses between
    // opening (0) and saving (1).
    DynamicFileEdit& script = window.AddFileEdit("Script", "", 150, "frk", "Script files", 1);
    const DynamicSize size = window.Layout(kMetrics, 0);
    EXPECT_EQ(report.PreferredWidth(kMetrics), 70 + 150 + 6 + 50 + 5);
    EXPECT_EQ(DynamicFileEdit::ButtonWidth(kMetrics), 50);
    EXPECT_EQ(report.GetRect().width, 150 + 6 + 50 + 5);
    EXPECT_EQ(size.width, 70 + 150 + 6 + 50 + 5 + 10);
    // An empty description is replaced by one built from the extension; a given one is kept as it
    // is.
    EXPECT_EQ(report.GetDescription(), "txt files");
    EXPECT_FALSE(report.IsForSaving());
    EXPECT_EQ(script.GetDescription(), "Script files");
    EXPECT_TRUE(script.IsForSaving());
    // The label, the edit and the button each take an id.
    EXPECT_EQ(script.GetId(), report.GetId() + 3);
}

// The label column is "Several" (70) + 10; items "red", "green", "blue".
TEST(DynamicLayoutTest, ChoiceControlsAskForTheirItemsRoom) {
    DynamicItemList items;
    items.AddValue("red", 1);
    items.AddValue("green", 2);
    items.AddValue("blue", 3);
    DynamicWindow window;
    const DynamicComboBox& combo = window.AddComboBox("Several", "", items, 150, 0);
    const DynamicListBox& shortList = window.AddListBox("One", 1, items, 150, 2, 0);
    const DynamicListBox& longList = window.AddListBox("One", 1, items, 150, 9, 0);
    const DynamicListBox& noLines = window.AddListBox("One", 1, items, 150, 0, 0);
    const DynamicRadioGroup& radio = window.AddRadioGroup("One", 2, items, 0);
    window.Layout(kMetrics, 0);
    EXPECT_EQ(window.GetLabelColumnWidth(), 80);
    EXPECT_EQ(combo.PreferredWidth(kMetrics), 80 + 150 + 6);
    EXPECT_EQ(combo.GetRect().height, 16 + 6);
    // At most one line more than there are items; no line at all for a list box of none.
    EXPECT_EQ(shortList.GetRect().height, 2 * 16 + 6);
    // Nine lines are asked for, but three items allow 3 + 1 = 4, so the height is 70.
    EXPECT_EQ(longList.GetRect().height, 4 * 16 + 6);
    EXPECT_EQ(noLines.GetRect().height, 6);
    // The widest item, "green", takes 50; the group adds 20 and 6 to it beside the label column.
    EXPECT_EQ(radio.PreferredWidth(kMetrics), 80 + 50 + 20 + 6);
    // One line for each item, without the 6 that the combo box and the list boxes add to their
    // height.
    EXPECT_EQ(radio.GetRect().height, 3 * 16);
    // An item has the number 2, so the group keeps it. A number that no item has would give way to
    // the first item's.
    EXPECT_EQ(radio.GetValue(), 2);
}

TEST(DynamicLayoutTest, StaticTextBreaksAfterTheWordThatOverflows) {
    struct Case {
        const char* text;
        int32_t width;
        int32_t lines;
    };
    // At width 100 a line may be 70 pixels, 7 characters.
    const Case cases[] = {
        {"short", 100, 1},    {"one two three", 100, 1},    {"one two three four", 100, 2},
        {"one\ntwo", 300, 2}, {"abcdefghijklmnop", 100, 1}, {"aa bb cc dd ee ff", 100, 2},
        {"", 100, 1},
    };
    for (const Case& test : cases) {
        DynamicWindow window;
        const DynamicStatic& text = window.AddStatic(test.text, 0);
        // The word that passes the limit stays on its line. "one two" fills 70 exactly, "three"
        // overflows and ends the line, so only "four" opens a second one. In the last but one case
        // "aa bb cc" is 80 and breaks after "cc". A single long word is not split, a newline
        // breaks at any width, and an empty text still counts as one line.
        EXPECT_EQ(text.CountLines(kMetrics, test.width), test.lines) << test.text;
    }
}

TEST(DynamicLayoutTest, ItemLevelsGiveTheParents) {
    struct Case {
        std::vector<int32_t> levels;
        // The index of each item's parent, -1 for a root, and its stored number.
        std::vector<int32_t> parents;
        std::vector<int32_t> numbers;
    };
    // An item goes at most one level below the item before it, and the first is a root whatever
    // its level. So 0, 5, 5 is stored as 0, 1, 2, and 3, 0 as 0, 0. The parent is the latest item
    // one level up: in the first case the item at level 2 hangs under index 2, not under index 1.
    const Case cases[] = {
        {{0, 1, 1, 2, 1}, {-1, 0, 0, 2, 0}, {0, 1, 1, 2, 1}},
        {{0, 5, 5}, {-1, 0, 1}, {0, 1, 2}},
        {{0, 2, 1}, {-1, 0, 0}, {0, 1, 1}},
        {{3, 0}, {-1, -1}, {0, 0}},
    };
    for (const Case& test : cases) {
        DynamicItemList list;
        // These pointers are taken while the list still grows and compared afterwards, so adding
        // an item must not move the earlier ones.
        std::vector<DynamicItem*> items;
        for (const int32_t level : test.levels) {
            items.push_back(&list.AddItem("item" + std::to_string(items.size()), level));
        }
        for (size_t index = 0; index < items.size(); ++index) {
            const int32_t parent = test.parents[index];
            EXPECT_EQ(items[index]->GetParent(), parent < 0 ? nullptr : items[parent]) << index;
            EXPECT_EQ(items[index]->GetNumber(), test.numbers[index]) << index;
        }
    }
    DynamicItemList list;
    list.AddItem("a", 0);
    list.AddItem("b", 1);
    list.AddItem("c", 0);
    // "c" was added third but is the second root, because "b" went under "a".
    EXPECT_EQ(list.FindByText("c"), list.GetRoots()[1].get());
    // The search looks at the roots only, so a child is not found by its text.
    EXPECT_EQ(list.FindByText("b"), nullptr);
    // Both roots have the number 0, and the first one wins.
    EXPECT_EQ(list.FindByNumber(0), list.GetRoots()[0].get());
}

TEST(DynamicLayoutTest, MenuItemsTakeIdsFromTheMenuAndSubMenusShowDots) {
    DynamicPopupMenu menu;
    // The menu takes over the item, and the returned reference stays usable for as long as the
    // menu keeps it.
    DynamicMenuItem& open = menu.Add(std::make_unique<DynamicMenuItem>("Open"));
    DynamicMenuItem& more = menu.Add(std::make_unique<DynamicMenuItem>("More"));
    // The sub item is added once its parent is already in the menu, and draws the next id from the
    // same sequence, so no id occurs twice across the levels.
    DynamicMenuItem& deep = more.AddSubItem(std::make_unique<DynamicMenuItem>("Deep"));
    EXPECT_EQ(open.GetCommandId(), 10000);
    EXPECT_EQ(more.GetCommandId(), 10001);
    EXPECT_EQ(deep.GetCommandId(), 10002);
    EXPECT_EQ(open.GetShownCaption(), "Open");
    // The dots belong to the shown caption and appear although the sub item came after the caption
    // was set.
    EXPECT_EQ(more.GetShownCaption(), "More...");
    // Find also goes down into sub menus. The last check asks for the id just after the highest
    // one given out.
    EXPECT_EQ(menu.Find(10002), &deep);
    EXPECT_EQ(menu.Find(0), nullptr);
    EXPECT_EQ(menu.Find(10003), nullptr);
}
