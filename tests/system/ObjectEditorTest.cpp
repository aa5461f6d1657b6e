// The object editor without a toolkit: the dialog-definition language and its errors, the
// frame layout with fixed text metrics (8 x 16 pixels a character), and the editor window
// worked as a user would: navigation with the return stack, the values of each control kind,
// conditions and the actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datastores/objects/ObjectStore.h"
#include "foundation/LinkedList.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "platform/gui/GuiShowOwner.h"
#include "platform/gui/PictureMetrics.h"
#include "platform/gui/TextMetrics.h"
#include "system/editor/EditorAction.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/EditorFrame.h"
#include "system/editor/ObjectDialogDefinition.h"
#include "system/editor/ObjectEditor.h"
#include "system/editor/ObjectEditorWindow.h"
#include "system/editor/ObjectFormat.h"

using platform::EditorWidget;

namespace {

constexpr int32_t kCharWidth = 8;
constexpr int32_t kCharHeight = 16;

class FixedMetrics final : public platform::TextMetrics {
public:
    explicit FixedMetrics(int32_t height = kCharHeight, int32_t width = kCharWidth)
        : lineHeight(height), charWidth(width) {}
    int32_t TextWidth(std::string_view text) const override {
        return static_cast<int32_t>(text.size()) * charWidth;
    }
    int32_t TextHeight() const override { return lineHeight; }

private:
    int32_t lineHeight;
    int32_t charWidth;
};

// Pictures by file name, with their width and height in proportion.
class FixedPictures final : public platform::PictureMetrics {
public:
    bool FitPicture(const char* file, const char* /*type*/, int32_t& width,
                    int32_t& height) override {
        const auto found = shapes.find(file);
        if (found == shapes.end()) {
            return false;
        }
        const auto [across, down] = found->second;
        if (height * across > width * down) {
            height = width * down / across;
        } else {
            width = height * across / down;
        }
        return true;
    }

private:
    const std::map<std::string, std::pair<int32_t, int32_t>> shapes{{"square.bmp", {1, 1}},
                                                                    {"wide.bmp", {4, 1}}};
};

// The lines of a definition, one TextLine each.
LinkedList Lines(const std::string& text) {
    LinkedList lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.AddTail(std::make_unique<TextLine>(TextString(line.c_str())));
    }
    return lines;
}

// A variable outside any run.
class PlainVariable final : public ScriptVariable {
public:
    PlainVariable() : ScriptVariable(nullptr) {}
    void SetProfileSection(const TextString& /*section*/) override {}
};

std::vector<std::string> LinesOf(const ScriptVariable& variable) {
    std::vector<std::string> lines;
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.emplace_back(static_cast<const TextLine*>(item)->GetText().GetView());
    }
    return lines;
}

// A store with one object (the edited one) under the pool P.
class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        store.Lock();
        objectId = store.CreateObject("P", 0, nullptr, nullptr, nullptr);
    }
    ~EditorTest() override { store.Unlock(); }

    StoreObject& Object() { return *store.FindObject(objectId); }
    int32_t AddChild(const char* field, const char* value) {
        return store.CreateObject("P", objectId, field, value, nullptr);
    }
    // A child with the fields NAME and KIND.
    void AddChildOfKind(const char* name, const char* kind) {
        SetField(AddChild("NAME", name), "KIND", kind);
    }
    void SetField(int32_t id, const char* field, const char* value) {
        store.SetFieldValue(id, field, value, nullptr, true, 0);
    }
    void SetLines(int32_t id, const char* field, const std::vector<const char*>& values) {
        StringList lines;
        for (const char* value : values) {
            lines.AddTail(std::make_unique<TextItem>(value));
        }
        store.SetFieldValue(id, field, nullptr, &lines, true, 0);
    }
    std::string Field(int32_t id, const char* field) {
        StringList lines;
        store.GetFieldLines(id, field, lines);
        std::string joined;
        for (ListItem* item = lines.GetFirst(); item != nullptr; item = item->GetNext()) {
            joined +=
                (joined.empty() ? "" : "|") + std::string(static_cast<TextItem*>(item)->GetText());
        }
        return joined;
    }

    // Parses the definition and resolves its frames; the error text, empty on success.
    std::string Parse(const std::string& text) {
        definitionLines = Lines(text);
        std::string error;
        if (!definition.Parse(definitionLines.GetFirst(), error) ||
            !definition.ResolveFrameReferences(error)) {
            return error;
        }
        return {};
    }

    // Parses the definition and opens its first frame on the edited object.
    ObjectEditorWindow& Open(const std::string& text) {
        EXPECT_EQ(Parse(text), "");
        window =
            std::make_unique<ObjectEditorWindow>(editor, *definition.GetStartFrame(), Object());
        window->Rebuild(metrics);
        window->PlacePictures(pictures);
        return *window;
    }
    // Brings the window up to date as the host does after every user action.
    void Follow() {
        if (!window->HasEnded() && window->NeedsRebuild()) {
            window->Rebuild(metrics);
        }
        window->PlacePictures(pictures);
    }
    // The index of the first widget with the caption or of the kind.
    int32_t WidgetWith(const std::string& caption) const {
        const auto& widgets = window->GetWidgets();
        for (size_t index = 0; index < widgets.size(); ++index) {
            if (widgets[index].text == caption) {
                return static_cast<int32_t>(index);
            }
        }
        ADD_FAILURE() << "no widget " << caption;
        return -1;
    }
    int32_t WidgetOf(platform::EditorWidgetKind kind, int32_t nth = 0) const {
        const auto& widgets = window->GetWidgets();
        for (size_t index = 0; index < widgets.size(); ++index) {
            if (widgets[index].kind == kind && nth-- == 0) {
                return static_cast<int32_t>(index);
            }
        }
        ADD_FAILURE() << "no widget of that kind";
        return -1;
    }
    const EditorWidget& Widget(int32_t index) const {
        return window->GetWidgets()[static_cast<size_t>(index)];
    }
    void Click(const std::string& caption) {
        window->Clicked(WidgetWith(caption));
        Follow();
    }
    // The host's flags, exactly one per row it shows, so that a read past them shows.
    void Select(int32_t list, std::vector<bool> selected, int32_t current) {
        const auto flags = std::make_unique<bool[]>(selected.size());
        std::copy(selected.begin(), selected.end(), flags.get());
        window->SelectionChanged(list, current, flags.get(), static_cast<int32_t>(selected.size()));
        Follow();
    }

    ObjectStore store;
    int32_t objectId = 0;
    FixedMetrics metrics;
    FixedPictures pictures;
    platform::GuiShowOwner shows;
    ObjectEditor editor{shows, 80, 10, "", 90};
    ObjectDialogDefinition definition{editor, store};
    LinkedList definitionLines;
    std::unique_ptr<ObjectEditorWindow> window;
};

TEST_F(EditorTest, DefinitionErrorsNameTheCommandAndItsFirstLine) {
    struct Case {
        const char* definition;
        const char* error;
    };
    const Case cases[] = {
        {"* only a comment\n\n", "Missing FRAME command in dialog definitions"},
        {"TEXT LABEL=Hello",
         "Object dialog definition error: Missing FRAME command (in line 1: TEXT LABEL=Hello)"},
        {"FRAME\nEDIT FIELD=NAME FIELD=X",
         "Object dialog definition error: Duplicate keyword (FIELD) (in line 2: EDIT FIELD=NAME "
         "FIELD=X)"},
        {"FRAME\nBUTTON LABEL=Ok WIDTH=5",
         "Object dialog definition error: Illegal keyword (WIDTH) (in line 2: BUTTON LABEL=Ok "
         "WIDTH=5)"},
        {"FRAME\nX", "Object dialog definition error: Unknown command (X) (in line 2: X)"},
        {"FRAME\nBUTTON COND VALUES=A=B",
         "Object dialog definition error: Missing VALUEFIELD parameter (in line 2: BUTTON COND "
         "VALUES=A=B)"},
        {"FRAME\nSELECT FIELD=A SELECTFIELD=B SELECTOBJ=99999",
         "Object dialog definition error: Referenced object not found (in line 2: SELECT "
         "FIELD=A SELECTFIELD=B SELECTOBJ=99999)"},
        {"FRAME\n* note\n  EDIT FIELD=A +\n\tLABEL=B +\n BOGUS\n",
         "Object dialog definition error: Illegal keyword (BOGUS) (in line 3: EDIT FIELD=A "
         "LABEL=B BOGUS)"},
        {"FRAME\nTEXT LABEL=x GOTO",
         "Object dialog definition error: Illegal keyword (GOTO) (in "
         "line 2: TEXT LABEL=x GOTO)"},
        {"FRAME\nTEXT LABEL=x \"\"\"GOTO\"\"\"",
         "Object dialog definition error: Illegal keyword (\"GOTO\") (in line 2: TEXT LABEL=x "
         "\"\"\"GOTO\"\"\")"},
        {"FRAME\nTEXT LABEL=x ,",
         "Object dialog definition error: Illegal keyword (,) (in line 2: TEXT LABEL=x ,)"},
        // Each command asks only for its own keywords.
        {"FRAME\nBUTTON FIELD=A",
         "Object dialog definition error: Illegal keyword (FIELD) (in line 2: BUTTON FIELD=A)"},
        {"FRAME\nTEXT OBJ=1",
         "Object dialog definition error: Illegal keyword (OBJ) (in line 2: TEXT OBJ=1)"},
        {"FRAME\nTEXT FIELD=A",
         "Object dialog definition error: Illegal keyword (FIELD) (in line 2: TEXT FIELD=A)"},
        {"FRAME\nBUTTON LABEL=Ok CENTER",
         "Object dialog definition error: Illegal keyword (CENTER) (in line 2: BUTTON LABEL=Ok "
         "CENTER)"},
        {"FRAME\nTEXTFIELD LABEL=A",
         "Object dialog definition error: Illegal keyword (LABEL) (in line 2: TEXTFIELD LABEL=A)"},
        {"FRAME\nIMAGE LABEL=A",
         "Object dialog definition error: Illegal keyword (LABEL) (in line 2: IMAGE LABEL=A)"},
        {"FRAME\nSELECT VALUES=a EXIT",
         "Object dialog definition error: Illegal keyword (EXIT) (in line 2: SELECT VALUES=a "
         "EXIT)"},
        {"FRAME\nBUTTON LABEL=Next GOTO", "Object Edit Error: frame not found ()"},
        {"FRAME NAME=A\nBUTTON GOTO FRAME=b", "Object Edit Error: frame not found (B)"},
    };
    for (const Case& test : cases) {
        ObjectEditor fresh(shows, 80, 10, "", 90);
        ObjectDialogDefinition reader(fresh, store);
        const LinkedList lines = Lines(test.definition);
        std::string error;
        if (reader.Parse(lines.GetFirst(), error)) {
            reader.ResolveFrameReferences(error);
        }
        EXPECT_EQ(error, test.error) << test.definition;
    }
}

TEST_F(EditorTest, KeywordsAreReadWithoutRegardToCaseQuotesAndBlanks) {
    EXPECT_EQ(Parse("frame title=\"Edit \"\"it\"\"\" name=main\n"
                    "edit 'field' = NAME \"label\" = \"Full name\" \n"
                    "TEXT ASIS=NO LABEL=a\\tb\n"
                    "TEXT LABEL=a\\rb\n"
                    "BUTTON LABEL=Back GOTO FRAME=MAIN OBJ=current"),
              "");
    EXPECT_EQ(definition.FindNamedFrame("Main"), definition.GetStartFrame());
    window = std::make_unique<ObjectEditorWindow>(editor, *definition.GetStartFrame(), Object());
    window->Rebuild(metrics);
    EXPECT_EQ(window->GetTitle(), "Edit \"it\"");
    const auto& texts = window->GetTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].lines[0].second, "Full name");
    EXPECT_EQ(texts[1].lines[0].second, "a\\tb");
    // A carriage return shows as a blank.
    EXPECT_EQ(texts[2].lines[0].second, "a b");
}

TEST_F(EditorTest, ColumnsTakeTheirWidthUntilTheRowIsFull) {
    EditorFrame& frame = editor.AddFrame("F", 33);
    frame.SetColumnWidth(25);
    frame.SetColumnWidth(25);
    using Shapes = std::vector<std::pair<int32_t, int32_t>>;
    auto shapes = [&frame] {
        Shapes result;
        for (const auto& shape : frame.GetColumnShapes(1)) {
            result.emplace_back(shape.start, shape.width);
        }
        return result;
    };
    EXPECT_EQ(shapes(), (Shapes{{0, 25}, {25, 25}, {50, 50}}));
    frame.SetColumnWidth(0);
    EXPECT_EQ(shapes(), (Shapes{{0, 25}, {25, 25}, {50, 50}}));
    frame.SetColumnWidth(150);
    EXPECT_EQ(shapes(), (Shapes{{0, 25}, {25, 25}, {50, 50}}));
    frame.SetColumnWidth(50);
    EXPECT_EQ(shapes(), (Shapes{{0, 25}, {25, 25}, {50, 50}}));
    frame.AddSegment(33);
    frame.SetColumnWidth(1);
    EXPECT_EQ(frame.GetColumnShapes(2).size(), 2u);
    EXPECT_EQ(frame.GetColumnShapes(2)[1].start, 1);
}

TEST_F(EditorTest, ControlsAreLaidOutByTheCharacterMetrics) {
    SetField(objectId, "COLOUR", "green");
    Open(
        "FRAME\n"
        "EDIT FIELD=A LABEL=One\n"
        "EDIT FIELD=B LABEL=Three HEIGHT=30\n"
        "EDIT FIELD=C LABEL=Number NUMBER WIDTH=5\n"
        "SELECT FIELD=COLOUR LABEL=Colour RADIO VALUES=\"red green blue\"\n"
        "TEXT LABEL=\"one\\ttwo\"\n"
        "TEXT ASIS LABEL=\"one\\ttwo\"\n"
        "TEXT LABEL=\"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm "
        "nnnn oooo pppp qqqq rrrr ssss tttt uuuu vvvv\"\n"
        "TEXT LABEL=" +
        std::string(100, 'x'));
    using Kind = platform::EditorWidgetKind;
    const EditorWidget& one = Widget(WidgetOf(Kind::LineEdit, 0));
    const EditorWidget& three = Widget(WidgetOf(Kind::TextEdit, 0));
    EXPECT_EQ(three.rect.height - one.rect.height, 2 * kCharHeight);
    // An edit field is a line high plus a quarter of a character above and a third below.
    EXPECT_EQ(one.rect.height, kCharHeight + kCharHeight / 4 + kCharHeight / 3);
    const EditorWidget& number = Widget(WidgetOf(Kind::LineEdit, 1));
    EXPECT_LE(number.rect.width, 6 * kCharWidth);
    EXPECT_TRUE(number.digitsOnly);
    // The column starts one character in; the label column is a third of it.
    const int32_t columnWidth = 80 * kCharWidth - 2 * kCharWidth;
    EXPECT_EQ(one.rect.x, kCharWidth + (columnWidth * 33 + 50) / 100);
    const int32_t red = WidgetWith("red");
    // The first button is as high as the label beside it, which paints one pixel more than its
    // line; each further button is a line high.
    EXPECT_EQ(Widget(WidgetWith("blue")).rect.y + Widget(WidgetWith("blue")).rect.height -
                  Widget(red).rect.y,
              3 * kCharHeight + 1);
    EXPECT_TRUE(Widget(WidgetWith("green")).checked);
    const auto& texts = window->GetTexts();
    const auto& tabbed = texts[texts.size() - 4];
    EXPECT_EQ(tabbed.lines[0].second, "one  two");
    EXPECT_EQ(texts[texts.size() - 3].lines[0].second, "one\\ttwo");
    const auto& wrapped = texts[texts.size() - 2];
    ASSERT_GT(wrapped.lines.size(), 1u);
    for (const auto& [y, line] : wrapped.lines) {
        EXPECT_LE(static_cast<int32_t>(line.size()) * kCharWidth, columnWidth - kCharWidth) << line;
        EXPECT_NE(line.front(), ' ');
    }
    EXPECT_EQ(texts.back().lines.size(), 1u);
    // Ten lines at least; a frame that needs more makes the window taller.
    EXPECT_GT(window->GetClientHeight(), 10 * kCharHeight);
}

// Frames, segments and columns place their edits: the window is 640 pixels wide, a column
// starts one character into its share of the 632 pixels left and ends one character short.
TEST_F(EditorTest, SegmentsAndColumnsPlaceTheirControlsWithTheirLabelWidths) {
    Open(
        "FRAME LABELPCT=50\n"
        "EDIT FIELD=A LABEL=A\n"
        "SEGMENT LABELPCT=20\n"
        "EDIT FIELD=B LABEL=B\n"
        "COLUMN WIDTH=40\n"
        "EDIT FIELD=C LABEL=C");
    using Kind = platform::EditorWidgetKind;
    const EditorWidget& a = Widget(WidgetOf(Kind::LineEdit, 0));
    const EditorWidget& b = Widget(WidgetOf(Kind::LineEdit, 1));
    const EditorWidget& c = Widget(WidgetOf(Kind::LineEdit, 2));
    // Half of the 624-pixel column is label.
    EXPECT_EQ(a.rect.x, 8 + 312);
    // The segment starts below; in it a 245-pixel column with a label of a fifth, and beside
    // it one of 371 pixels from x = 261.
    EXPECT_GT(b.rect.y, a.rect.y);
    EXPECT_EQ(c.rect.y, b.rect.y);
    EXPECT_EQ(b.rect.x, 8 + 49);
    EXPECT_EQ(b.rect.x + b.rect.width, 8 + 245);
    EXPECT_EQ(c.rect.x, 261 + 74);
}

// A segment's label column is a third again, whatever the frame's; a column is half the row.
TEST_F(EditorTest, SegmentsColumnsAndFramesWithoutTheirKeywordsTakeTheDefaults) {
    Open(
        "FRAME LABELPCT=50\n"
        "SEGMENT\n"
        "EDIT FIELD=B LABEL=B\n"
        "COLUMN\n"
        "EDIT FIELD=C LABEL=C");
    EXPECT_EQ(window->GetTitle(), "Frelk Dialog");
    using Kind = platform::EditorWidgetKind;
    // Columns of 308 pixels from x = 8 and x = 324, each with a label of 102.
    const EditorWidget& b = Widget(WidgetOf(Kind::LineEdit, 0));
    const EditorWidget& c = Widget(WidgetOf(Kind::LineEdit, 1));
    EXPECT_EQ(std::vector<int32_t>({b.rect.x, b.rect.width, c.rect.x, c.rect.width}),
              std::vector<int32_t>({8 + 102, 206, 324 + 102, 206}));
}

// Each kind of control in a column of 624 pixels from x = 8 with a label column of 206,
// starting at y = 5: the height it takes (down to the control below it), where its widgets go
// and how its texts are anchored. Character 8 x 16, gap 5; a label paints one pixel more than
// its line.
TEST_F(EditorTest, EachControlTakesItsHeightAndPlacesItsWidgetsAndTexts) {
    using Rect = std::vector<int32_t>;
    struct Case {
        std::string control;
        int32_t height;
        std::vector<Rect> widgets;
        // Per painted text: its alignment, the x its lines are anchored at, its rectangle.
        std::vector<Rect> texts;
    };
    constexpr int32_t kLeft = platform::EditorPaintText::kLeft;
    constexpr int32_t kCentre = platform::EditorPaintText::kCentre;
    constexpr int32_t kRight = platform::EditorPaintText::kRight;
    const Case cases[] = {
        {"SPACE", 22, {}, {}},
        {"SPACE HEIGHT=4", 12, {}, {}},
        // Sizes beyond 10000 either way count as 10000.
        {"SPACE HEIGHT=99999999999", 16006, {}, {}},
        {"IMAGE FILE=none.bmp HEIGHT=0", 7, {}, {}},
        {"BUTTON LABEL=Go", 38, {{8, 5, 624, 32}}, {}},
        {"TEXT LABEL=hi", 23, {}, {{kLeft, 8, 8, 5, 624, 17}}},
        // Two words that fill the 616 pixels less a character exactly stay on one line.
        {"TEXT LABEL=\"" + std::string(38, 'x') + " " + std::string(38, 'y') + "\"",
         23,
         {},
         {{kLeft, 8, 8, 5, 624, 17}}},
        {"TEXT LABEL=hi CENTER", 23, {}, {{kCentre, 320, 8, 5, 624, 17}}},
        {"TEXT LABEL=hi CENTER RIGHT", 23, {}, {{kRight, 632, 8, 5, 624, 17}}},
        {"TEXTFIELD FIELD=A ALIGN", 23, {}, {{kLeft, 214, 214, 5, 418, 17}}},
        {"EDIT FIELD=A", 31, {{8, 5, 624, 25}}, {}},
        // The label ends a pixel below the edit, which moves down to end with it.
        {"EDIT FIELD=A LABEL=Name", 32, {{214, 6, 418, 25}}, {{kLeft, 8, 8, 9, 198, 17}}},
        {"EDIT FIELD=A LABEL=Name RIGHT", 32, {{214, 6, 418, 25}}, {{kRight, 206, 8, 9, 198, 17}}},
        {"EDIT FIELD=A HEIGHT=14", 37, {{8, 5, 624, 31}}, {}},
        // Without a label column the label takes the whole width, over the edit.
        {"SEGMENT LABELPCT=0\nEDIT FIELD=A LABEL=Name",
         32,
         {{8, 6, 624, 25}},
         {{kLeft, 8, 8, 9, 624, 17}}},
        {"EDIT FIELD=A WIDTH=5", 31, {{8, 5, 48, 25}}, {}},
        {"EDIT FIELD=A WIDTH=2699999999999999998", 31, {{8, 5, 624, 25}}, {}},
        {"EDIT FIELD=A FILE", 31, {{8, 5, 584, 25}, {600, 5, 32, 25}}, {}},
        {"SELECT FIELD=A VALUES=x", 31, {{8, 5, 624, 25}}, {}},
        {"SELECT FIELD=A VALUES=x WIDTH=5", 31, {{8, 5, 72, 25}}, {}},
        {"SELECT FIELD=A VALUES=x LABEL=Name",
         32,
         {{214, 6, 418, 25}},
         {{kLeft, 8, 8, 9, 198, 17}}},
        {"SELECT FIELD=A RADIO VALUES=\"x y z\"",
         54,
         {{8, 5, 624, 16}, {8, 21, 624, 16}, {8, 37, 624, 16}},
         {}},
        {"SELECT FIELD=A RADIO VALUES=x LABEL=Name",
         23,
         {{214, 5, 418, 17}},
         {{kLeft, 8, 8, 5, 198, 17}}},
        {"SELECT FIELD=A LIST VALUES=x", 102, {{8, 5, 624, 96}}, {}},
        // A list lower than the label stays at the top; a child list moves down to end with it.
        {"SELECT FIELD=A LIST VALUES=x HEIGHT=4", 31, {{8, 5, 624, 6}}, {}},
        {"SELECTCHILD FIELD=A HEIGHT=4", 31, {{8, 24, 624, 6}}, {}},
        {"SELECTCHILD FIELD=A WIDTH=5", 102, {{8, 5, 72, 96}}, {}},
        {"FLAG FIELD=A LABEL=F", 22, {{8, 5, 220, 16}}, {}},
        {"FLAG FIELD=A LABEL=F RIGHT", 22, {{8, 5, 624, 16}}, {}},
        {"FLAG FIELD=A LABEL=F ALIGN", 22, {{214, 5, 418, 16}}, {}},
    };
    for (const Case& test : cases) {
        ObjectEditor fresh(shows, 80, 10, "", 90);
        ObjectDialogDefinition reader(fresh, store);
        const LinkedList lines = Lines("FRAME\n" + test.control + "\nBUTTON LABEL=Below");
        std::string error;
        ASSERT_TRUE(reader.Parse(lines.GetFirst(), error)) << error;
        ObjectEditorWindow shownWindow(fresh, *reader.GetStartFrame(), Object());
        shownWindow.Rebuild(metrics);
        std::vector<EditorWidget> widgets = shownWindow.GetWidgets();
        ASSERT_FALSE(widgets.empty());
        EXPECT_EQ(widgets.back().rect.y, 5 + test.height) << test.control;
        widgets.pop_back();
        std::vector<Rect> placed;
        for (const EditorWidget& widget : widgets) {
            placed.push_back({widget.rect.x, widget.rect.y, widget.rect.width, widget.rect.height});
        }
        EXPECT_EQ(placed, test.widgets) << test.control;
        std::vector<Rect> anchored;
        for (const platform::EditorPaintText& text : shownWindow.GetTexts()) {
            anchored.push_back({text.alignment, text.x, text.rect.x, text.rect.y, text.rect.width,
                                text.rect.height});
        }
        EXPECT_EQ(anchored, test.texts) << test.control;
    }
}

// What the host needs to know of each widget beyond its place, per keyword of its control.
TEST_F(EditorTest, WidgetsTellTheHostHowTheyBehave) {
    Open(
        "FRAME\n"
        "EDIT FIELD=A PASSWORD\nEDIT FIELD=B READONLY\nEDIT FIELD=C\n"
        "SELECT FIELD=D RADIO VALUES=\"x y\"\n"
        "SELECT FIELD=E LIST MULTILINE VALUES=x\nSELECT FIELD=F LIST VALUES=x\n"
        "SELECTCHILD FIELD=G MULTILINE\nSELECTCHILD FIELD=H READONLY\n"
        "FLAG FIELD=I LABEL=i\nFLAG FIELD=J LABEL=j RIGHT\n"
        "BUTTON LABEL=k DEFAULT\nBUTTON LABEL=l");
    std::vector<std::string> described;
    for (const EditorWidget& widget : window->GetWidgets()) {
        std::string traits;
        const std::pair<bool, const char*> all[] = {
            {widget.password, " password"},        {widget.readOnly, " read-only"},
            {!widget.focusable, " no focus"},      {widget.multipleSelection, " multiple"},
            {widget.noSelection, " no choice"},    {widget.firstInGroup, " first"},
            {widget.textBeforeBox, " text first"}, {widget.defaultButton, " default"}};
        for (const auto& [set, name] : all) {
            traits += set ? name : "";
        }
        described.push_back(traits);
    }
    EXPECT_EQ(described,
              (std::vector<std::string>{" password", " read-only no focus", "", " first", "",
                                        " multiple", "", " multiple", " no focus no choice",
                                        " text first", "", " default", ""}));
}

// A check box with its label before it ends six sevenths of a line past the label column of
// 206 pixels, a pixel counted from two sevenths on; the 16-pixel line does not show the rounding.
TEST_F(EditorTest, ACheckBoxEndsSixSeventhsOfALinePastTheLabelColumn) {
    ASSERT_EQ(Parse("FRAME\nFLAG FIELD=A LABEL=F"), "");
    const std::pair<int32_t, int32_t> lineHeightsAndBoxWidths[] = {{12, 11}, {16, 14}, {20, 17}};
    for (const auto& [lineHeight, boxWidth] : lineHeightsAndBoxWidths) {
        const FixedMetrics font(lineHeight);
        ObjectEditorWindow shownWindow(editor, *definition.GetStartFrame(), Object());
        shownWindow.Rebuild(font);
        const EditorWidget& box = shownWindow.GetWidgets().at(0);
        EXPECT_EQ(box.rect.x + box.rect.width, 8 + 206 + boxWidth) << lineHeight;
    }
}

// With a font nine pixels wide the window is 720 pixels and its columns share 711: columns,
// their places and their label columns are rounded to the nearest pixel, halves up.
TEST_F(EditorTest, ColumnsRoundToTheNearestPixel) {
    ASSERT_EQ(
        Parse("FRAME LABELPCT=3\nEDIT FIELD=A LABEL=A\nCOLUMN WIDTH=59\nEDIT FIELD=B LABEL=B\n"
              "SEGMENT LABELPCT=50\nEDIT FIELD=C LABEL=C\nCOLUMN WIDTH=50\n"
              "EDIT FIELD=D LABEL=D"),
        "");
    const FixedMetrics font(kCharHeight, 9);
    ObjectEditorWindow shownWindow(editor, *definition.GetStartFrame(), Object());
    shownWindow.Rebuild(font);
    std::vector<std::pair<int32_t, int32_t>> edits;
    for (const EditorWidget& widget : shownWindow.GetWidgets()) {
        if (widget.kind == platform::EditorWidgetKind::LineEdit) {
            edits.emplace_back(widget.rect.x, widget.rect.x + widget.rect.width);
        }
    }
    // Columns of 419.49 and 291.51 pixels (less a character each) from x = 9 and 419.49 + 9,
    // with labels of 12.3 and 8.49; then two of 355.5 with labels of 173.5.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {9 + 12, 9 + 410}, {428 + 8, 428 + 283}, {9 + 174, 9 + 347}, {365 + 174, 365 + 347}};
    EXPECT_EQ(edits, expected);
}

// A column of 624 pixels from x = 8 with a label column of 206; a picture's box starts at
// y = 5 and is 96 pixels high by default.
TEST_F(EditorTest, PicturesFitTheirBoxesAndArePlacedByTheirFlags) {
    struct Case {
        const char* image;
        platform::DynamicRect rect;
    };
    const Case cases[] = {
        {"IMAGE FILE=square.bmp", {8, 5, 96, 96}},
        {"IMAGE FILE=square.bmp CENTER", {272, 5, 96, 96}},
        {"IMAGE FILE=square.bmp RIGHT CENTER", {536, 5, 96, 96}},
        {"IMAGE FILE=square.bmp ALIGN", {214, 5, 96, 96}},
        {"IMAGE FILE=square.bmp ALIGN CENTER", {375, 5, 96, 96}},
        // An odd margin is halved: the rectangle keeps the pixel left over.
        {"IMAGE FILE=square.bmp HEIGHT=61 RIGHT", {534, 5, 98, 97}},
        {"IMAGE FILE=wide.bmp HEIGHT=200", {8, 5, 624, 156}},
        {"IMAGE FILE=wide.bmp HEIGHT=200 RIGHT", {8, 5, 624, 156}},
        {"IMAGE FILE=wide.bmp HEIGHT=200 CENTER", {8, 87, 624, 156}},
    };
    for (const Case& test : cases) {
        ObjectEditor fresh(shows, 80, 10, "", 90);
        ObjectDialogDefinition reader(fresh, store);
        const LinkedList lines = Lines(std::string("FRAME\n") + test.image);
        std::string error;
        ASSERT_TRUE(reader.Parse(lines.GetFirst(), error)) << error;
        ObjectEditorWindow shownWindow(fresh, *reader.GetStartFrame(), Object());
        shownWindow.Rebuild(metrics);
        shownWindow.PlacePictures(pictures);
        ASSERT_EQ(shownWindow.GetPictures().size(), 1u) << test.image;
        const platform::EditorPicture& shown = shownWindow.GetPictures()[0];
        EXPECT_TRUE(shown.shown) << test.image;
        EXPECT_EQ(
            std::vector<int32_t>({shown.rect.x, shown.rect.y, shown.rect.width, shown.rect.height}),
            std::vector<int32_t>({test.rect.x, test.rect.y, test.rect.width, test.rect.height}))
            << test.image;
    }
}

// A child list without HEIGHT is as high as one of HEIGHT=60.
TEST_F(EditorTest, AChildListIsSixtyHighUnlessToldOtherwise) {
    AddChild("NAME", "one");
    std::vector<int32_t> heights;
    for (const char* height : {"", " HEIGHT=60", " HEIGHT=61", " HEIGHT=59"}) {
        ObjectEditor fresh(shows, 80, 10, "", 90);
        ObjectDialogDefinition reader(fresh, store);
        const LinkedList lines = Lines(std::string("FRAME\nSELECTCHILD FIELD=NAME") + height);
        std::string error;
        ASSERT_TRUE(reader.Parse(lines.GetFirst(), error)) << error;
        ObjectEditorWindow shown(fresh, *reader.GetStartFrame(), Object());
        shown.Rebuild(metrics);
        for (const platform::EditorWidget& widget : shown.GetWidgets()) {
            if (widget.kind == platform::EditorWidgetKind::ListBox) {
                heights.push_back(widget.rect.height);
            }
        }
    }
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_NE(heights[0], heights[2]);
    EXPECT_NE(heights[0], heights[3]);
}

// Once a button has moved to another frame, the pictures of the frame left take no click
// before the window shows the new one.
TEST_F(EditorTest, AClickBeforeTheNewFrameIsShownDoesNothing) {
    Open(
        "FRAME NAME=A\nBUTTON LABEL=Next GOTO FRAME=B OBJ=CURRENT\n"
        "IMAGE FILE=square.bmp PARM=left EXIT\nFRAME NAME=B\nBUTTON LABEL=Back RETURN");
    ASSERT_EQ(window->GetPictures().size(), 1u);
    const platform::EditorPicture picture = window->GetPictures()[0];
    const int32_t x = picture.rect.x + picture.rect.width / 2;
    const int32_t y = picture.rect.y + picture.rect.height / 2;
    window->Clicked(WidgetWith("Next"));
    ASSERT_TRUE(window->NeedsRebuild());
    window->MouseReleased(x, y, false);
    window->MouseReleased(x, y, true);
    EXPECT_FALSE(window->HasEnded());
    EXPECT_EQ(editor.GetLastParameter(), nullptr);
    Follow();
    EXPECT_NO_FATAL_FAILURE(WidgetWith("Back"));
}

TEST_F(EditorTest, APictureNamedByAFieldFollowsTheFieldAndAClickOnItRunsTheAction) {
    SetField(objectId, "PIC", "square.bmp");
    Open(
        "FRAME\nIMAGE FIELD=PIC EXIT PARM=picked\nIMAGE FILE=other.raw FORMAT=BMP\n"
        "EDIT FIELD=PIC");
    const auto& shown = window->GetPictures();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].file, "square.bmp");
    EXPECT_EQ(shown[1].type, "BMP");
    EXPECT_FALSE(shown[1].shown);
    const int32_t edit = WidgetOf(platform::EditorWidgetKind::LineEdit);
    const int32_t editTop = Widget(edit).rect.y;
    window->TextEdited(edit, "wide.bmp");
    Follow();
    EXPECT_TRUE(shown[0].shown);
    EXPECT_EQ(std::vector<int32_t>({shown[0].rect.x, shown[0].rect.width}),
              std::vector<int32_t>({8, 384}));
    // A missing file shows nothing where the picture was, and its box keeps its height.
    window->TextEdited(edit, "missing.bmp");
    Follow();
    EXPECT_FALSE(shown[0].shown);
    EXPECT_EQ(Widget(edit).rect.y, editTop);
    window->MouseReleased(50, 50, false);
    EXPECT_FALSE(window->HasEnded());
    window->TextEdited(edit, "square.bmp");
    Follow();
    // A click hits the picture from its first pixel to its last, and none next to it.
    const platform::DynamicRect placed = shown[0].rect;
    const int32_t lastX = placed.x + placed.width - 1;
    const int32_t lastY = placed.y + placed.height - 1;
    for (const auto& [x, y] : {std::pair{placed.x - 1, placed.y}, std::pair{placed.x, placed.y - 1},
                               std::pair{lastX + 1, lastY}, std::pair{lastX, lastY + 1}}) {
        window->MouseReleased(x, y, true);
        EXPECT_EQ(editor.GetLastParameter(), nullptr) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{placed.x, placed.y}, std::pair{lastX, lastY}}) {
        editor.SetLastParameter(nullptr);
        window->MouseReleased(x, y, true);
        EXPECT_NE(editor.GetLastParameter(), nullptr) << x << "," << y;
    }
    editor.SetLastParameter(nullptr);
    // Beside the picture, in its box, a click does nothing; on it the action runs.
    window->MouseReleased(200, 50, false);
    EXPECT_FALSE(window->HasEnded());
    // A right click hands back the PARM text without running the action.
    window->MouseReleased(50, 50, true);
    EXPECT_FALSE(window->HasEnded());
    ASSERT_NE(editor.GetLastParameter(), nullptr);
    EXPECT_EQ(std::string(editor.GetLastParameter()->GetText()), "picked");
    window->MouseReleased(50, 50, false);
    ASSERT_TRUE(window->HasEnded());
    EXPECT_EQ(editor.GetResult(), 1);
    ASSERT_NE(editor.GetLastParameter(), nullptr);
    EXPECT_EQ(std::string(editor.GetLastParameter()->GetText()), "picked");
}

// Controls whose condition fails ignore clicks and double clicks; once the editor has ended,
// or while the window waits to show another frame, nothing the user does counts.
TEST_F(EditorTest, DisabledControlsAndAnEndedOrMovingWindowIgnoreTheUser) {
    SetField(objectId, "PIC", "square.bmp");
    AddChild("NAME", "kid");
    const int32_t other = store.CreateObject("P", 0, "NAME", "other", nullptr);
    Open(
        "FRAME\n"
        "IMAGE FIELD=PIC EXIT PARM=picture\n"
        "IMAGE FILE=square.bmp EXIT NONEMPTY=MISSING\n"
        "SELECTCHILD FIELD=NAME LABEL=Kids EXIT NONEMPTY=MISSING\n"
        "BUTTON LABEL=Stop CANCEL DEFAULT\n"
        "BUTTON LABEL=Away GOTO FRAME=OTHER OBJ=" +
        std::to_string(other) +
        "\nFRAME NAME=OTHER TITLE=Other\nSELECTCHILD FIELD=NAME LABEL=Them RETURN");
    const int32_t list = WidgetOf(platform::EditorWidgetKind::ListBox);
    Select(list, {true}, 0);
    window->DoubleClicked(list);
    const platform::DynamicRect disabled = window->GetPictures()[1].rect;
    window->MouseReleased(disabled.x + 1, disabled.y + 1, false);
    // Nor do widgets the window does not have.
    for (const int32_t unknown : {-1, static_cast<int32_t>(window->GetWidgets().size())}) {
        window->Clicked(unknown);
        window->DoubleClicked(unknown);
    }
    EXPECT_FALSE(window->HasEnded());
    // Moving: the widgets and pictures shown belong to the frame left.
    const int32_t stop = WidgetWith("Stop");
    window->Clicked(WidgetWith("Away"));
    ASSERT_TRUE(window->NeedsRebuild());
    window->Clicked(stop);
    window->EnterPressed();
    window->MouseReleased(10, 10, false);
    window->PlacePictures(pictures);
    EXPECT_FALSE(window->HasEnded());
    EXPECT_EQ(store.FindObject(other)->FindField("PIC"), nullptr);
    Follow();
    EXPECT_EQ(window->GetTitle(), "Other");
    // The frame shown has neither the texts nor the pictures of the frame left, and a click
    // on its label runs its own list's action.
    EXPECT_TRUE(window->GetPictures().empty());
    ASSERT_EQ(window->GetTexts().size(), 1u);
    const platform::DynamicRect them = window->GetTexts()[0].rect;
    window->MouseReleased(them.x + 1, them.y + 1, false);
    Follow();
    ASSERT_EQ(window->GetFrame(), definition.GetStartFrame());
    window->Clicked(stop);
    ASSERT_TRUE(window->HasEnded());
    // Ended: no action runs any more and the pictures stay as they were.
    window->MouseReleased(10, 10, false);
    window->Clicked(WidgetWith("Away"));
    window->EnterPressed();
    SetField(objectId, "PIC", "wide.bmp");
    window->PlacePictures(pictures);
    EXPECT_EQ(editor.GetResult(), 0);
    EXPECT_EQ(window->GetFrame(), definition.GetStartFrame());
    EXPECT_EQ(window->GetPictures()[0].file, "square.bmp");
}

TEST_F(EditorTest, AShortFrameIsTenLinesHighAndTheWidthInCharacters) {
    Open("FRAME\nTEXT LABEL=hello");
    EXPECT_EQ(window->GetClientWidth(), 80 * kCharWidth);
    EXPECT_EQ(window->GetClientHeight(), 10 * kCharHeight);
}

TEST_F(EditorTest, MovesKeepTheNewest120PlacesAndReturnGoesBackThroughThem) {
    Open(
        "FRAME NAME=A\nBUTTON LABEL=Next GOTO FRAME=B OBJ=CURRENT\n"
        "FRAME NAME=B\nBUTTON LABEL=Next GOTO FRAME=C OBJ=CURRENT\n"
        "BUTTON LABEL=Back RETURN\n"
        "FRAME NAME=C\nBUTTON LABEL=Next GOTO FRAME=A OBJ=CURRENT\n"
        "BUTTON LABEL=Back RETURN");
    for (int move = 0; move < 130; ++move) {
        Click("Next");
    }
    EXPECT_EQ(editor.GetReturnStack().size(), ObjectEditor::kReturnStackLimit);
    EXPECT_EQ(definition.GetFrameName(window->GetFrame()), "B");
    for (size_t back = 0; back < ObjectEditor::kReturnStackLimit; ++back) {
        ASSERT_FALSE(window->HasEnded());
        const EditorFrame* before = window->GetFrame();
        Click(definition.GetFrameName(before) == "A" ? "Next" : "Back");
        if (definition.GetFrameName(before) == "A") {
            break;
        }
    }
    // A RETURN with nothing to go back to ends the run with OK.
    while (!editor.GetReturnStack().empty()) {
        window->ReturnToPrevious();
        Follow();
    }
    if (definition.GetFrameName(window->GetFrame()) == "A") {
        Click("Next");
        editor.GetReturnStack().clear();
    }
    Click("Back");
    EXPECT_TRUE(window->HasEnded());
    EXPECT_EQ(editor.GetResult(), 1);
}

TEST_F(EditorTest, MovingToTheNewestPlaceReturnsInsteadOfRecordingIt) {
    Open(
        "FRAME NAME=A\nBUTTON LABEL=ToB GOTO FRAME=B OBJ=CURRENT\n"
        "FRAME NAME=B\nBUTTON LABEL=ToA GOTO FRAME=A OBJ=CURRENT");
    Click("ToB");
    EXPECT_EQ(editor.GetReturnStack().size(), 1u);
    Click("ToA");
    EXPECT_TRUE(editor.GetReturnStack().empty());
    EXPECT_EQ(window->GetFrame(), definition.GetStartFrame());
    window->CloseRequested();
    EXPECT_TRUE(window->HasEnded());
    EXPECT_EQ(editor.GetResult(), 0);
}

// RETURN REMOVE goes back past the places of the child it leaves, and drops that child;
// NORETURN moves without a way back.
TEST_F(EditorTest, ReturnRemoveDropsTheChildLeftAndNoReturnRecordsNoWayBack) {
    AddChild("NAME", "kept");
    Open(
        "FRAME\n"
        "SELECTCHILD FIELD=NAME\n"
        "BUTTON LABEL=Add CREATE FRAME=NEW\n"
        "BUTTON LABEL=Jump GOTO FRAME=OTHER OBJ=CURRENT NORETURN\n"
        "BUTTON LABEL=Drop RETURN REMOVE\n"
        "FRAME NAME=NEW\nEDIT FIELD=NAME\nBUTTON LABEL=More GOTO FRAME=MORE OBJ=CURRENT\n"
        "FRAME NAME=MORE\nBUTTON LABEL=Discard RETURN REMOVE\n"
        "FRAME NAME=OTHER TITLE=Other\nBUTTON LABEL=Back RETURN");
    // With no way back RETURN REMOVE does nothing, now or at a later move.
    Click("Drop");
    EXPECT_FALSE(window->HasEnded());
    Click("Add");
    EXPECT_EQ(editor.GetReturnStack().size(), 1u);
    window->TextEdited(WidgetOf(platform::EditorWidgetKind::LineEdit), "draft");
    Click("More");
    EXPECT_EQ(editor.GetReturnStack().size(), 2u);
    Click("Discard");
    EXPECT_EQ(window->GetFrame(), definition.GetStartFrame());
    EXPECT_EQ(Widget(WidgetOf(platform::EditorWidgetKind::ListBox)).entries,
              std::vector<std::string>{"kept"});
    EXPECT_TRUE(editor.GetReturnStack().empty());
    Click("Jump");
    EXPECT_EQ(window->GetTitle(), "Other");
    EXPECT_TRUE(editor.GetReturnStack().empty());
    Click("Back");
    EXPECT_TRUE(window->HasEnded());
}

TEST_F(EditorTest, EditsStoreTheirFieldsAsTyped) {
    Open(
        "FRAME\n"
        "EDIT FIELD=NOTES MULTILINE HEIGHT=30\n"
        "EDIT FIELD=LINE\n"
        "EDIT FIELD=NAME UPPERCASE\n"
        "EDIT FIELD=ANSWER OBJ=99999");
    using Kind = platform::EditorWidgetKind;
    // Showing the frame creates every bound field, also on an id of no object.
    EXPECT_EQ(Field(objectId, "ANSWER"), "");
    EXPECT_TRUE(Object().FindField("ANSWER") != nullptr);
    window->TextEdited(WidgetOf(Kind::TextEdit), "first\r\nsecond\nthird");
    window->TextEdited(WidgetOf(Kind::LineEdit, 0), "one\r\ntwo");
    window->TextEdited(WidgetOf(Kind::LineEdit, 1), "hello");
    EXPECT_EQ(Field(objectId, "NOTES"), "first|second|third");
    EXPECT_EQ(Field(objectId, "LINE"), "one two");
    EXPECT_EQ(Field(objectId, "NAME"), "HELLO");
    window->Refresh();
    EXPECT_EQ(Widget(WidgetOf(Kind::LineEdit, 1)).text, "HELLO");
    EXPECT_EQ(Widget(WidgetOf(Kind::TextEdit)).text, "first\r\nsecond\r\nthird");
    // LF CR is one break as CR LF is; two alike are two; a break at the end adds no line.
    window->TextEdited(WidgetOf(Kind::TextEdit), "a\n\rb\r\rc\n");
    EXPECT_EQ(Field(objectId, "NOTES"), "a|b||c");
}

TEST_F(EditorTest, ChoicesShowAndStoreTheirEntries) {
    SetField(objectId, "SIZE", "huge");
    SetField(objectId, "STATE", "2");
    SetLines(objectId, "PICKED", {"B", "C"});
    SetField(objectId, "FLAG1", "no");
    SetField(objectId, "FLAG2", "x");
    SetField(objectId, "KIND", "m");
    SetField(objectId, "NOCHOICE", "old");
    SetField(objectId, "SHAPE", "zzz");
    SetField(objectId, "NORADIO", "kept");
    SetLines(objectId, "ONE", {"C", "B"});
    Open(
        "FRAME\n"
        "SELECT FIELD=SIZE VALUES=\"small large\"\n"
        "SELECT FIELD=STATE LABELLED VALUES=\"1|One| 2#Two# x| 3||\"\n"
        "SELECT FIELD=PICKED LIST MULTILINE VALUES=\"A B C\"\n"
        "SELECT FIELD=KIND COMBO LABELLED VALUES=\"k|Kilo| m|Mega|\"\n"
        "SELECT FIELD=NOCHOICE VALUES=\"\"\n"
        "SELECT FIELD=SHAPE RADIO VALUES=\"p q\"\n"
        "SELECT RADIO= FIELD=NORADIO LABEL=\"No buttons\"\n"
        "SELECT FIELD=ONE LIST VALUES=\"A B C\"\n"
        "FLAG FIELD=FLAG1 LABEL=First\n"
        "FLAG FIELD=FLAG2 LABEL=Second TRUE=yes FALSE=no\n"
        "FLAG FIELD=FLAG3 LABEL=Third TRUE=\" on\\tair \"");
    using Kind = platform::EditorWidgetKind;
    // An unknown value shows the first entry and stores it at once.
    EXPECT_EQ(Widget(WidgetOf(Kind::DropDownList, 0)).current, 0);
    EXPECT_EQ(Field(objectId, "SIZE"), "small");
    const EditorWidget& state = Widget(WidgetOf(Kind::DropDownList, 1));
    // A text that does not end in a mark that also comes earlier is stored and shown whole.
    EXPECT_EQ(state.entries, (std::vector<std::string>{"One", "Two", "x|", ""}));
    EXPECT_EQ(state.current, 1);
    // A choice without entries empties its field; radio buttons check the first for a value
    // they do not offer, without storing it.
    EXPECT_EQ(Field(objectId, "NOCHOICE"), "");
    EXPECT_TRUE(Widget(WidgetWith("p")).checked);
    EXPECT_FALSE(Widget(WidgetWith("q")).checked);
    EXPECT_EQ(Field(objectId, "SHAPE"), "zzz");
    // Radio buttons without values show their label alone and leave their field as it is.
    EXPECT_EQ(Field(objectId, "NORADIO"), "kept");
    const EditorWidget& combo = Widget(WidgetOf(Kind::ComboBox));
    EXPECT_EQ(combo.text, "m");
    EXPECT_EQ(combo.current, 1);
    window->ChoiceChanged(WidgetOf(Kind::DropDownList, 1), 0);
    EXPECT_EQ(Field(objectId, "STATE"), "1");
    const int32_t list = WidgetOf(Kind::ListBox);
    EXPECT_EQ(Widget(list).selected, (std::vector<bool>{false, true, true}));
    // A list of single selection shows the field's first line only.
    const EditorWidget& one = Widget(WidgetOf(Kind::ListBox, 1));
    EXPECT_EQ(one.selected, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(one.current, 2);
    Select(list, {false, false, false}, 0);
    EXPECT_EQ(Field(objectId, "PICKED"), "");
    Select(list, {true, false, true}, 2);
    EXPECT_EQ(Field(objectId, "PICKED"), "A|C");
    // A host that shows fewer rows than the list has: only its own flags count.
    Select(list, {false, true}, 1);
    EXPECT_EQ(Field(objectId, "PICKED"), "B");
    window->TextEdited(WidgetOf(Kind::ComboBox), "Mega");
    EXPECT_EQ(Field(objectId, "KIND"), "m");
    window->TextEdited(WidgetOf(Kind::ComboBox), "other");
    EXPECT_EQ(Field(objectId, "KIND"), "other");
    const int32_t first = WidgetOf(Kind::CheckBox, 0);
    const int32_t second = WidgetOf(Kind::CheckBox, 1);
    EXPECT_FALSE(Widget(first).checked);
    EXPECT_TRUE(Widget(second).checked);
    window->Clicked(first);
    window->Clicked(second);
    EXPECT_EQ(Field(objectId, "FLAG1"), "TRUE");
    EXPECT_EQ(Field(objectId, "FLAG2"), "NO");
    // A flag's texts are trimmed and upper-cased, their backslashes kept as they stand.
    window->Clicked(WidgetOf(Kind::CheckBox, 2));
    EXPECT_EQ(Field(objectId, "FLAG3"), "ON\\TAIR");
    // A list left alone keeps every line of its field, also those it does not show.
    EXPECT_EQ(Field(objectId, "ONE"), "C|B");
}

TEST_F(EditorTest, AChoiceOfChildrenOffersTheCheckedOnesThatShowAText) {
    AddChildOfKind("alpha", "a");
    AddChildOfKind("", "a");
    AddChildOfKind("beta", "b");
    AddChildOfKind("delta", " A ");
    Open(
        "FRAME\n"
        "SELECT FIELD=PICK CHILDREN SELECTFIELD=NAME CHECKFIELD=KIND CHECKVALUE=a\n"
        "SELECT FIELD=SHOWN CHILDREN SELECTFIELD=NAME FORMAT=\"[NAME]/[KIND]\" NONE=none");
    using Kind = platform::EditorWidgetKind;
    const int32_t checked = WidgetOf(Kind::DropDownList, 0);
    EXPECT_EQ(Widget(checked).entries, (std::vector<std::string>{"alpha", "delta"}));
    window->ChoiceChanged(checked, 1);
    EXPECT_EQ(Field(objectId, "PICK"), "delta");
    // A template changes only what is shown; the stored text stays the child's field.
    const int32_t formatted = WidgetOf(Kind::DropDownList, 1);
    EXPECT_EQ(Widget(formatted).entries,
              (std::vector<std::string>{"none", "alpha/a", "/a", "beta/b", "delta/ A "}));
    window->ChoiceChanged(formatted, 3);
    EXPECT_EQ(Field(objectId, "SHOWN"), "beta");
}

// Choices may come from the lines of a field of the object, of another object or of the parent;
// CREATE MODEL makes the new child a copy of the model.
TEST_F(EditorTest, OtherObjectsSupplyChoicesAndNewChildren) {
    SetLines(objectId, "COLOURS", {" red ", "", "green"});
    const int32_t model = store.CreateObject("P", 0, "NAME", "template", nullptr);
    SetLines(model, "SIZES", {"S", "M"});
    const std::string id = std::to_string(model);
    Open(
        "FRAME\n"
        "SELECT FIELD=SIZE SELECTOBJ=" +
        id +
        " SELECTFIELD=SIZES\n"
        "SELECT FIELD=COLOUR SELECTFIELD=COLOURS\n"
        "SELECTCHILD FIELD=NAME\n"
        "BUTTON LABEL=Add CREATE MODEL=" +
        id +
        " FRAME=KID\n"
        "FRAME NAME=KID\n"
        "SELECT FIELD=PICK SELECTOBJ=PARENT SELECTFIELD=COLOURS\n"
        "BUTTON LABEL=Done RETURN");
    using Kind = platform::EditorWidgetKind;
    EXPECT_EQ(Widget(WidgetOf(Kind::DropDownList)).entries, (std::vector<std::string>{"S", "M"}));
    // Without SELECTOBJ the lines come from the edited object itself, trimmed, blank ones left out.
    EXPECT_EQ(Widget(WidgetOf(Kind::DropDownList, 1)).entries,
              (std::vector<std::string>{"red", "green"}));
    Click("Add");
    EXPECT_EQ(Widget(WidgetOf(Kind::DropDownList)).entries,
              (std::vector<std::string>{"red", "green"}));
    Click("Done");
    EXPECT_EQ(Widget(WidgetOf(Kind::ListBox)).entries, std::vector<std::string>{"template"});
}

// The radio buttons come first, so that their group starts with the window's first widget.
TEST_F(EditorTest, ConditionsEnableControlsAsTheFieldsChange) {
    Open(
        "FRAME\n"
        "SELECT FIELD=SIZE RADIO VALUES=\"S M L\" NONEMPTY=NAME\n"
        "BUTTON LABEL=Save NONEMPTY=NAME\n"
        "TEXT LABEL=Named NONEMPTY=NAME\n"
        "EDIT FIELD=NAME LABEL=Name\n"
        "BUTTON LABEL=New EMPTY=NAME IF=\"\"\n"
        "BUTTON LABEL=Odd EMPTY=NAME IF=\"LONE NAME = bob\"\n"
        "BUTTON LABEL=Fix NONEMPTY=NAME IF=\"NAME<>BOB NAME<>ALICE\"\n"
        "BUTTON LABEL=Blank IF=\"NAME =\"\n"
        "BUTTON LABEL=Tabbed IF=\"NAME =\tbob\"");
    const auto radios = [this] {
        std::vector<bool> enabled;
        for (const char* caption : {"S", "M", "L"}) {
            enabled.push_back(Widget(WidgetWith(caption)).enabled);
        }
        return enabled;
    };
    EXPECT_EQ(radios(), (std::vector<bool>{false, false, false}));
    // A text shows its own control's state: the condition's, or enabled without one.
    const auto& texts = window->GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FALSE(texts[0].enabled);
    EXPECT_TRUE(texts[1].enabled);
    EXPECT_FALSE(Widget(WidgetWith("Save")).enabled);
    EXPECT_TRUE(Widget(WidgetWith("New")).enabled);
    EXPECT_FALSE(Widget(WidgetWith("Odd")).enabled);
    EXPECT_TRUE(Widget(WidgetWith("Blank")).enabled);
    window->TextEdited(WidgetOf(platform::EditorWidgetKind::LineEdit), "B");
    EXPECT_FALSE(Widget(WidgetWith("Blank")).enabled);
    EXPECT_TRUE(window->GetTexts()[0].enabled);
    EXPECT_TRUE(window->GetTexts()[1].enabled);
    EXPECT_TRUE(Widget(WidgetWith("Save")).enabled);
    EXPECT_FALSE(Widget(WidgetWith("New")).enabled);
    EXPECT_TRUE(Widget(WidgetWith("Fix")).enabled);
    EXPECT_EQ(radios(), (std::vector<bool>{true, true, true}));
    window->TextEdited(WidgetOf(platform::EditorWidgetKind::LineEdit), " bob ");
    EXPECT_TRUE(Widget(WidgetWith("Odd")).enabled);
    // A tab before the value is a blank too.
    EXPECT_TRUE(Widget(WidgetWith("Tabbed")).enabled);
    EXPECT_FALSE(Widget(WidgetWith("Fix")).enabled);
    // Every test of an IF must hold.
    window->TextEdited(WidgetOf(platform::EditorWidgetKind::LineEdit), "Alice");
    EXPECT_FALSE(Widget(WidgetWith("Fix")).enabled);
}

TEST_F(EditorTest, TemplatesAndCondMovesFollowTheFieldValues) {
    SetField(objectId, "STATE", "a");
    SetField(objectId, "NAME", "Smith");
    SetField(objectId, "TYPE", "A");
    SetLines(objectId, "NOTES", {"first", "", "third"});
    Open(
        "FRAME\n"
        "TEXTFIELD FORMAT=\"[STATE A=Active I=Inactive] [NAME]\"\n"
        "TEXTFIELD FIELD=NOTES\n"
        "BUTTON LABEL=Go COND VALUEFIELD=TYPE VALUES=\"=FB junk A = FA B=FB\"\n"
        "FRAME NAME=FA TITLE=Alpha\nFRAME NAME=FB TITLE=Beta");
    EXPECT_EQ(window->GetTexts()[0].lines[0].second, "Active Smith");
    // Without a template each line of the field is a line of the text, a blank one a blank.
    std::vector<std::string> notes;
    for (const auto& [y, line] : window->GetTexts()[1].lines) {
        notes.push_back(line);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"first", " ", "third"}));
    Click("Go");
    EXPECT_EQ(window->GetTitle(), "Alpha");
    window->ReturnToPrevious();
    Follow();
    SetField(objectId, "TYPE", "a");
    Click("Go");
    EXPECT_EQ(window->GetFrame(), definition.GetStartFrame());
    // An empty value chooses no frame, not even one given for the empty value.
    SetField(objectId, "TYPE", " ");
    Click("Go");
    EXPECT_EQ(window->GetFrame(), definition.GetStartFrame());
    SetField(objectId, "TYPE", " B ");
    Click("Go");
    EXPECT_EQ(window->GetTitle(), "Beta");
}

TEST_F(EditorTest, TemplatesMapFieldValuesBetweenTheirLiterals) {
    SetField(objectId, "STATE", " a ");
    SetField(objectId, "NAME", "Smith");
    struct Case {
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"Name: [NAME].", "Name: Smith."},
        {"[STATE X=Other I=Inactive]", " a "},
        {"[STATE I=Inactive A]", ""},
        {"[STATE a=first A=second]", "first"},
        {"[STATE \"a =quoted\"]", "quoted"},
        {"x[NAME", "x"},
        {"[]y", "y"},
        {"[MISSING]|", "|"},
        {"[MISSING =none]", "none"},
    };
    for (const Case& test : cases) {
        TextString shown;
        ObjectFormat(test.format).Apply(&Object(), shown);
        EXPECT_EQ(std::string(shown.GetView()), test.shown) << test.format;
    }
    EXPECT_NE(Object().FindField("MISSING"), nullptr);
    TextString literals;
    ObjectFormat("Name: [NAME].").Apply(nullptr, literals);
    EXPECT_EQ(std::string(literals.GetView()), "Name: .");
}

TEST_F(EditorTest, ExitChildHandsBackTheSelectedChildrenInThePARMText) {
    const int32_t first = AddChild("NAME", "one");
    AddChild("NAME", "two");
    const int32_t third = AddChild("NAME", "three");
    Open(
        "FRAME\n"
        "SELECTCHILD FIELD=NAME MULTILINE\n"
        "BUTTON LABEL=Take EXIT CHILD PARM=SEL\n"
        "BUTTON LABEL=Plain EXIT CHILD");
    const int32_t list = WidgetOf(platform::EditorWidgetKind::ListBox);
    EXPECT_EQ(Widget(list).entries, (std::vector<std::string>{"one", "two", "three"}));
    Select(list, {true, false, true}, 2);
    Click("Take");
    ASSERT_TRUE(window->HasEnded());
    EXPECT_EQ(editor.GetResult(), 1);
    ASSERT_NE(editor.GetLastParameter(), nullptr);
    EXPECT_EQ(std::string(editor.GetLastParameter()->GetText()),
              "SEL " + std::to_string(first) + " " + std::to_string(third));
}

// A control without PARM text collects the ids in a text of its own.
TEST_F(EditorTest, ExitChildWithoutAPARMTextHandsBackTheIdsAlone) {
    AddChild("NAME", "one");
    const int32_t second = AddChild("NAME", "two");
    AddChild("NAME", "three");
    Open("FRAME\nSELECTCHILD FIELD=NAME\nBUTTON LABEL=Plain EXIT CHILD");
    Select(WidgetOf(platform::EditorWidgetKind::ListBox), {false, true, false}, 1);
    Click("Plain");
    ASSERT_NE(editor.GetLastParameter(), nullptr);
    EXPECT_EQ(std::string(editor.GetLastParameter()->GetText()), std::to_string(second));
}

// A double click on a child list runs its action; on a button it does nothing.
TEST_F(EditorTest, ADoubleClickRunsTheActionOfAList) {
    AddChild("NAME", "one");
    const int32_t second = AddChild("NAME", "two");
    Open("FRAME\nBUTTON LABEL=Stop CANCEL\nSELECTCHILD FIELD=NAME EXIT CHILD");
    const int32_t children = WidgetOf(platform::EditorWidgetKind::ListBox);
    Select(children, {false, true}, 1);
    window->DoubleClicked(WidgetWith("Stop"));
    EXPECT_FALSE(window->HasEnded());
    window->DoubleClicked(children);
    ASSERT_TRUE(window->HasEnded());
    ASSERT_NE(editor.GetLastParameter(), nullptr);
    EXPECT_EQ(std::string(editor.GetLastParameter()->GetText()), std::to_string(second));
}

// A child list shows only the children whose check field matches: trimmed and exactly, or
// without regard to case with NOCASE; a READONLY list offers no selection.
TEST_F(EditorTest, AChildListShowsTheCheckedChildren) {
    AddChildOfKind("a", "x");
    AddChildOfKind("b", " X ");
    AddChildOfKind("c", "y");
    const int32_t other = store.CreateObject("P", 0, "KIND", "holder", nullptr);
    store.CreateObject("P", other, "NAME", "sub", nullptr);
    const int32_t nameless = store.CreateObject("P", other, "KIND", "x", nullptr);
    Open(
        "FRAME\n"
        "SELECTCHILD FIELD=NAME CHECKFIELD=KIND CHECKVALUE=x\n"
        "SELECTCHILD FIELD=NAME CHECKFIELD=KIND CHECKVALUE=x NOCASE FORMAT=\"[NAME]!\" READONLY\n"
        "SELECTCHILD FIELD=NAME OBJ=" +
        std::to_string(other));
    using Kind = platform::EditorWidgetKind;
    // With OBJ the children of that object; listing them creates the field neither in them nor
    // in their parent.
    EXPECT_EQ(Widget(WidgetOf(Kind::ListBox, 2)).entries, (std::vector<std::string>{"sub", ""}));
    EXPECT_EQ(store.FindObject(nameless)->FindField("NAME"), nullptr);
    EXPECT_EQ(store.FindObject(other)->FindField("NAME"), nullptr);
    EXPECT_EQ(Widget(WidgetOf(Kind::ListBox, 0)).entries, std::vector<std::string>{"a"});
    const EditorWidget& noCase = Widget(WidgetOf(Kind::ListBox, 1));
    EXPECT_EQ(noCase.entries, (std::vector<std::string>{"a!", "b!"}));
    EXPECT_FALSE(Widget(WidgetOf(Kind::ListBox, 0)).noSelection);
    EXPECT_TRUE(noCase.noSelection);
}

TEST_F(EditorTest, ChildActionsWorkOnTheSelectionAndRefreshTheList) {
    AddChild("NAME", "one");
    const int32_t two = AddChild("NAME", "two");
    AddChild("NAME", "three");
    Open(
        "FRAME\n"
        "SELECTCHILD FIELD=NAME MULTILINE\n"
        "BUTTON LABEL=Up UP\nBUTTON LABEL=Last LAST\nBUTTON LABEL=Delete DELETE\n"
        "BUTTON LABEL=Down DOWN\nBUTTON LABEL=First FIRST\n"
        "BUTTON LABEL=Add CREATE FRAME=NEW\n"
        "BUTTON LABEL=Open CONDCHILD VALUEFIELD=NAME VALUES=\"two=TWO four=NEW\"\n"
        "FRAME NAME=NEW\nEDIT FIELD=NAME\nBUTTON LABEL=Done RETURN\n"
        "FRAME NAME=TWO TITLE=Second");
    const int32_t list = WidgetOf(platform::EditorWidgetKind::ListBox);
    Click("Up");
    EXPECT_EQ(Widget(list).entries, (std::vector<std::string>{"one", "two", "three"}));
    Select(list, {false, true, true}, 2);
    Click("Up");
    EXPECT_EQ(Widget(list).entries, (std::vector<std::string>{"two", "three", "one"}));
    // The refreshed list has neither a selected nor a current child.
    EXPECT_EQ(Widget(list).selected, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Widget(list).current, -1);
    Select(list, {true, false, false}, 0);
    Click("Last");
    EXPECT_EQ(Widget(list).entries, (std::vector<std::string>{"three", "one", "two"}));
    Select(list, {false, true, false}, 1);
    Click("Delete");
    EXPECT_EQ(Widget(list).entries, (std::vector<std::string>{"three", "two"}));
    Click("Add");
    window->TextEdited(WidgetOf(platform::EditorWidgetKind::LineEdit), "four");
    Click("Done");
    const int32_t shown = WidgetOf(platform::EditorWidgetKind::ListBox);
    EXPECT_EQ(Widget(shown).entries, (std::vector<std::string>{"three", "two", "four"}));
    // Moves of several children keep their order among themselves.
    Select(shown, {true, true, false}, 1);
    Click("Down");
    EXPECT_EQ(Widget(shown).entries, (std::vector<std::string>{"four", "three", "two"}));
    Select(shown, {false, true, true}, 2);
    Click("First");
    EXPECT_EQ(Widget(shown).entries, (std::vector<std::string>{"three", "two", "four"}));
    // The selected child's field chooses the frame, which shows that child.
    Select(shown, {false, true, false}, 1);
    Click("Open");
    EXPECT_EQ(window->GetTitle(), "Second");
    EXPECT_EQ(window->GetObject(), store.FindObject(two));
}

TEST_F(EditorTest, ListConditionsFollowTheSelectionOfTheNamedList) {
    AddChild("NAME", "one");
    AddChild("NAME", "two");
    Open(
        "FRAME\n"
        "SELECTCHILD FIELD=NAME MULTILINE\n"
        "BUTTON LABEL=Open CHILDSELECT=\"NOPE NAME\"\n"
        "BUTTON LABEL=Edit SINGLE=NAME\n"
        "BUTTON LABEL=None CHILDSELECT=NOPE\n"
        "SELECT FIELD=KIND LIST VALUES=\"a b\" EXIT PARM=list\n"
        "BUTTON LABEL=Pick CHILDSELECT=KIND\n"
        "BUTTON LABEL=One SINGLE=KIND");
    const int32_t list = WidgetOf(platform::EditorWidgetKind::ListBox);
    EXPECT_TRUE(Widget(WidgetWith("Open")).enabled);
    EXPECT_FALSE(Widget(WidgetWith("Edit")).enabled);
    EXPECT_FALSE(Widget(WidgetWith("None")).enabled);
    Select(list, {true, false}, 0);
    EXPECT_TRUE(Widget(WidgetWith("Edit")).enabled);
    Select(list, {true, true}, 1);
    EXPECT_FALSE(Widget(WidgetWith("Edit")).enabled);
    // A list of single selection counts once an entry is selected; it has no count for SINGLE.
    const int32_t kinds = WidgetOf(platform::EditorWidgetKind::ListBox, 1);
    EXPECT_FALSE(Widget(WidgetWith("Pick")).enabled);
    Select(kinds, {true, false}, 0);
    EXPECT_TRUE(Widget(WidgetWith("Pick")).enabled);
    EXPECT_FALSE(Widget(WidgetWith("One")).enabled);
    // A double click on a value list runs its action.
    window->DoubleClicked(kinds);
    ASSERT_TRUE(window->HasEnded());
    ASSERT_NE(editor.GetLastParameter(), nullptr);
    EXPECT_EQ(std::string(editor.GetLastParameter()->GetText()), "list");
}

// The file a click on "..." asks the host for: its filter, default suffix and start name, empty
// when it asks for none.
std::string Requested(const ObjectEditorWindow& window) {
    const platform::EditorFileRequest* request = window.GetFileRequest();
    return request != nullptr
               ? request->filterText + " " + request->defaultSuffix + " " + request->startName
               : "";
}

// The "..." button asks the host for a file and waits: the field changes only once the file is
// chosen, and a second click while the host's chooser is up asks for nothing else.
TEST_F(EditorTest, TheBrowseButtonPutsTheChosenFileIntoTheField) {
    SetField(objectId, "REPORT", "report.csv");
    const int32_t other = store.CreateObject("P", 0, "REPORT", "old.txt", nullptr);
    Open("FRAME\nEDIT FIELD=REPORT FILE SUFFIX=LOG\nEDIT FIELD=REPORT FILE LABEL=Log OBJ=" +
         std::to_string(other));
    using Kind = platform::EditorWidgetKind;
    Click("...");
    const std::string offered =
        FileBrowseAction::FilterText("report.csv", "LOG") + " LOG report.csv";
    EXPECT_EQ(Requested(*window), offered);
    EXPECT_EQ(Field(objectId, "REPORT"), "report.csv");
    window->Clicked(WidgetOf(Kind::Button, 1));
    EXPECT_EQ(Requested(*window), offered);
    window->FileChosen("/tmp/new.LOG");
    Follow();
    EXPECT_EQ(Requested(*window), "");
    EXPECT_EQ(Field(objectId, "REPORT"), "/tmp/new.LOG");
    EXPECT_EQ(Field(other, "REPORT"), "old.txt");
    EXPECT_EQ(Widget(WidgetOf(Kind::LineEdit, 0)).text, "/tmp/new.LOG");
    // An edit with OBJ shows and chooses for that object; a click on its label chooses nothing.
    EXPECT_EQ(Widget(WidgetOf(Kind::LineEdit, 1)).text, "old.txt");
    const platform::DynamicRect label = window->GetTexts()[0].rect;
    window->MouseReleased(label.x + 1, label.y + 1, false);
    EXPECT_EQ(Requested(*window), "");
    window->Clicked(WidgetOf(Kind::Button, 1));
    Follow();
    EXPECT_EQ(Requested(*window), FileBrowseAction::FilterText("old.txt", "") + "  old.txt");
    window->FileChosen("/tmp/new.LOG");
    EXPECT_EQ(Field(other, "REPORT"), "/tmp/new.LOG");
    // A chooser left without a choice changes nothing, and an answer after the editor has
    // ended reaches nothing.
    SetField(other, "REPORT", "kept.txt");
    window->Clicked(WidgetOf(Kind::Button, 1));
    window->FileChosen(nullptr);
    EXPECT_EQ(Requested(*window), "");
    EXPECT_EQ(Field(other, "REPORT"), "kept.txt");
    window->Clicked(WidgetOf(Kind::Button, 1));
    window->CloseRequested();
    window->FileChosen("/tmp/late.txt");
    EXPECT_EQ(Field(other, "REPORT"), "kept.txt");
}

// Two runs' editors, each with a file field and both shown: each "..." asks its own window, and
// the end of one window leaves the other's request and answer alone.
TEST_F(EditorTest, EachEditorsBrowseButtonAsksItsOwnWindow) {
    ObjectEditor otherEditor{shows, 80, 10, "", 90};
    EditorFrame& otherFrame = otherEditor.AddFrame("Other", 33);
    auto field = std::make_unique<EditorControl>(editor::kEdit);
    field->field = "REPORT";
    field->flags = editor::kFile;
    otherFrame.Add(1, 1, std::move(field));
    const int32_t otherId = store.CreateObject("P", 0, "REPORT", "other.txt", nullptr);
    Open("FRAME\nEDIT FIELD=REPORT FILE");
    auto otherWindow =
        std::make_unique<ObjectEditorWindow>(otherEditor, otherFrame, *store.FindObject(otherId));
    otherWindow->Rebuild(metrics);

    Click("...");
    EXPECT_NE(window->GetFileRequest(), nullptr);
    EXPECT_EQ(otherWindow->GetFileRequest(), nullptr);
    // Both frames are laid out alike: the field, then its "...".
    otherWindow->Clicked(WidgetOf(platform::EditorWidgetKind::Button, 0));
    ASSERT_NE(otherWindow->GetFileRequest(), nullptr);
    EXPECT_EQ(otherWindow->GetFileRequest()->startName, "other.txt");
    otherWindow.reset();
    window->FileChosen("/tmp/mine.txt");
    EXPECT_EQ(Field(objectId, "REPORT"), "/tmp/mine.txt");
    EXPECT_EQ(Field(otherId, "REPORT"), "other.txt");
}

// GOTO without OBJ (or with an id of no object) shows the selected child, also in the frame
// already shown; with an object's id it shows that object.
TEST_F(EditorTest, GotoShowsTheNamedObjectOrTheSelectedChild) {
    const int32_t one = AddChild("NAME", "one");
    const int32_t below = store.CreateObject("P", one, "NAME", "below", nullptr);
    const int32_t two = AddChild("NAME", "two");
    const int32_t other = store.CreateObject("P", 0, "NAME", "other", nullptr);
    Open(
        "FRAME NAME=LIST TITLE=List\n"
        "SELECTCHILD FIELD=NAME\n"
        "BUTTON LABEL=Open GOTO FRAME=LIST\n"
        "BUTTON LABEL=Unknown GOTO FRAME=ITEM OBJ=99999\n"
        "BUTTON LABEL=Other GOTO FRAME=ITEM OBJ=" +
        std::to_string(other) +
        "\n"
        "BUTTON LABEL=Back RETURN\n"
        "FRAME NAME=ITEM TITLE=Item\nEDIT FIELD=NAME\nBUTTON LABEL=Back RETURN");
    using Kind = platform::EditorWidgetKind;
    Click("Open");
    EXPECT_EQ(window->GetObject(), &Object());
    EXPECT_TRUE(editor.GetReturnStack().empty());
    Select(WidgetOf(Kind::ListBox), {true, false}, 0);
    Click("Open");
    EXPECT_EQ(window->GetObject(), store.FindObject(one));
    EXPECT_EQ(window->GetTitle(), "List");
    EXPECT_EQ(Widget(WidgetOf(Kind::ListBox)).entries, std::vector<std::string>{"below"});
    EXPECT_EQ(editor.GetReturnStack().size(), 1u);
    // The frame of the newest place with another object is a move, not a way back.
    Select(WidgetOf(Kind::ListBox), {true}, 0);
    Click("Open");
    EXPECT_EQ(window->GetObject(), store.FindObject(below));
    EXPECT_EQ(editor.GetReturnStack().size(), 2u);
    Click("Back");
    // The child chosen in the frame left is no choice in the frame shown.
    Click("Unknown");
    EXPECT_EQ(window->GetTitle(), "List");
    Click("Back");
    EXPECT_EQ(window->GetObject(), &Object());
    Select(WidgetOf(Kind::ListBox), {false, true}, 1);
    Click("Unknown");
    EXPECT_EQ(window->GetTitle(), "Item");
    EXPECT_EQ(window->GetObject(), store.FindObject(two));
    Click("Back");
    Click("Other");
    EXPECT_EQ(window->GetObject(), store.FindObject(other));
    EXPECT_EQ(Widget(WidgetOf(Kind::LineEdit)).text, "other");
}

// Of several action keywords the first in the order CONDCHILD, COND, EXIT, CANCEL, DELETE,
// UP, DOWN, FIRST, LAST, RETURN, GOTO, CREATE counts; PARM alone is handed back without any.
TEST_F(EditorTest, TheFirstActionKindInItsOrderIsTheControlsAction) {
    struct Case {
        const char* button;
        bool ended;
        int32_t result;
        // The PARM text handed back; null for none.
        const char* parm;
    };
    const Case cases[] = {
        {"BUTTON LABEL=B CANCEL EXIT", true, 1, ""},
        {"BUTTON LABEL=B DELETE CANCEL", true, 0, nullptr},
        {"BUTTON LABEL=B GOTO FRAME=F OBJ=CURRENT CANCEL", true, 0, nullptr},
        {"BUTTON LABEL=B EXIT COND VALUEFIELD=T VALUES=x=F", false, 0, nullptr},
        {"BUTTON LABEL=B PARM=kept", false, 0, "kept"},
    };
    for (const Case& test : cases) {
        ObjectEditor fresh(shows, 80, 10, "", 90);
        ObjectDialogDefinition reader(fresh, store);
        const LinkedList lines = Lines(std::string("FRAME NAME=F\n") + test.button);
        std::string error;
        ASSERT_TRUE(reader.Parse(lines.GetFirst(), error) && reader.ResolveFrameReferences(error))
            << error;
        ObjectEditorWindow shownWindow(fresh, *reader.GetStartFrame(), Object());
        shownWindow.Rebuild(metrics);
        shownWindow.Clicked(0);
        EXPECT_EQ(shownWindow.HasEnded(), test.ended) << test.button;
        EXPECT_EQ(fresh.GetResult(), test.result) << test.button;
        EXPECT_EQ(shownWindow.GetFrame(), reader.GetStartFrame()) << test.button;
        const TextString* parm = fresh.GetLastParameter();
        EXPECT_EQ(parm != nullptr ? std::string(parm->GetText()) : "(none)",
                  test.parm != nullptr ? test.parm : "(none)")
            << test.button;
    }
}

TEST_F(EditorTest, DeletingAChildForgetsItsPlacesOnTheReturnStack) {
    const int32_t child = AddChild("NAME", "gone");
    const int32_t grandChild = store.CreateObject("P", child, "NAME", "below", nullptr);
    Open(
        "FRAME NAME=LIST\nSELECTCHILD FIELD=NAME\nBUTTON LABEL=Delete DELETE\n"
        "BUTTON LABEL=Back RETURN");
    editor.PushReturn(definition.GetStartFrame(), store.FindObject(grandChild));
    editor.PushReturn(definition.GetStartFrame(), store.FindObject(child));
    Select(WidgetOf(platform::EditorWidgetKind::ListBox), {true}, 0);
    Click("Delete");
    EXPECT_EQ(store.FindObject(child), nullptr);
    EXPECT_TRUE(editor.GetReturnStack().empty());
    Click("Back");
    EXPECT_TRUE(window->HasEnded());
    EXPECT_EQ(editor.GetResult(), 1);
}

TEST_F(EditorTest, TheReturnStackTravelsThroughTheSTACKLines) {
    const int32_t child = AddChild("NAME", "kid");
    ASSERT_EQ(Parse("FRAME NAME=Top\nBUTTON LABEL=Back RETURN\n"
                    "FRAME NAME=KID\nBUTTON LABEL=Out RETURN"),
              "");
    const std::string id = std::to_string(objectId);
    const std::string kid = std::to_string(child);
    PlainVariable stack;
    for (const std::string& line : {kid + "/KID", std::string("99999/KID"), std::string("/KID"),
                                    kid + "/NOPE", id + "/top"}) {
        stack.AppendLine(TextString(line.c_str()));
    }
    PlainVariable parm;
    PlainVariable lastFrame;
    PlainVariable lastObject;
    PlainVariable status;
    parm.SetText("old");
    definition.SetRunner([this](ObjectEditor&, EditorFrame& start, StoreObjectInterface& object) {
        window = std::make_unique<ObjectEditorWindow>(editor, start, object);
        window->Rebuild(metrics);
        EXPECT_EQ(editor.GetReturnStack().size(), 2u);
        Click("Back");
        window->CloseRequested();
        return editor.GetResult() != 0;
    });
    EXPECT_FALSE(definition.Run("", Object(), &parm, &lastFrame, &lastObject, &stack, &status));
    EXPECT_EQ(LinesOf(stack), std::vector<std::string>{kid + "/KID"});
    EXPECT_EQ(LinesOf(lastFrame), std::vector<std::string>{"TOP"});
    EXPECT_EQ(LinesOf(lastObject), std::vector<std::string>{id});
    EXPECT_TRUE(LinesOf(parm).empty());

    lastFrame.SetText("kept?");
    EXPECT_FALSE(
        definition.Run(" nope", Object(), &parm, &lastFrame, &lastObject, &stack, &status));
    EXPECT_EQ(LinesOf(status),
              std::vector<std::string>{"Start frame ' nope' not found in dialog definitions"});
    EXPECT_TRUE(LinesOf(lastFrame).empty());
    EXPECT_EQ(LinesOf(stack), std::vector<std::string>{kid + "/KID"});

    // Without a move the start frame and the edited object are the last ones shown.
    definition.SetRunner([this](ObjectEditor&, EditorFrame& start, StoreObjectInterface& object) {
        window = std::make_unique<ObjectEditorWindow>(editor, start, object);
        window->Rebuild(metrics);
        window->CloseRequested();
        return false;
    });
    stack.Clear();
    EXPECT_FALSE(definition.Run(" kid ", *store.FindObject(child), &parm, &lastFrame, &lastObject,
                                &stack, &status));
    EXPECT_EQ(LinesOf(lastFrame), std::vector<std::string>{"KID"});
    EXPECT_EQ(LinesOf(lastObject), std::vector<std::string>{kid});

    // A failure of the editor's model ends the run, which counts as not cancelled.
    definition.SetRunner([](ObjectEditor&, EditorFrame&, StoreObjectInterface&) -> bool {
        throw ObjectEditorException{"broken"};
    });
    EXPECT_TRUE(definition.Run("", Object(), &parm, &lastFrame, &lastObject, &stack, &status));
    EXPECT_EQ(LinesOf(status), std::vector<std::string>{"Object Edit Error: broken"});
    // Each result variable is optional.
    const TextString handedBack("x");
    definition.SetRunner(
        [this, &handedBack](ObjectEditor&, EditorFrame& start, StoreObjectInterface& object) {
            editor.SetLastParameter(&handedBack);
            editor.SetLastPlace(&start, &object);
            return true;
        });
    EXPECT_TRUE(definition.Run("", Object(), nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(definition.Run("nope", Object(), nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(FileBrowseFilter, OffersTheCurrentExtensionTheSuffixTextAndAllFiles) {
    EXPECT_EQ(FileBrowseAction::FilterText("report.csv", "LOG"),
              "csv Files (*.csv)|*.csv|LOG Files (*.LOG)|*.LOG|Text Files (*.txt)|*.txt|All "
              "Files (*.*)|*.*||");
    EXPECT_EQ(FileBrowseAction::FilterText("notes.TXT", "txt"),
              "TXT Files (*.TXT)|*.TXT|All Files (*.*)|*.*||");
    EXPECT_EQ(FileBrowseAction::FilterText("", ""),
              "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(FileBrowseAction::FilterText("data.csv", ""),
              "csv Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(FileBrowseAction::FilterText("data.txt", "LOG"),
              "txt Files (*.txt)|*.txt|LOG Files (*.LOG)|*.LOG|All Files (*.*)|*.*||");
    EXPECT_EQ(FileBrowseAction::FilterText("data.csv", "Txt"),
              "csv Files (*.csv)|*.csv|Txt Files (*.Txt)|*.Txt|All Files (*.*)|*.*||");
}

}  // namespace
