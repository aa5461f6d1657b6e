/*
 * Builds one control of an object editor's frame as widgets of the window, shows the field's value
 * in them and takes the user's changes back to the field. Prepare has to run first, as it supplies
 * the action and condition that later calls use unchecked; Build then adds the widgets, loads the
 * value and sets the enabled state. Input goes through the binder and on to the window's
 * StoreAndUpdate, while buttons run the action. Widgets are known by their index in the window,
 * and ClearBuiltState forgets them so that the control can be built anew.
 */
#include "system/editor/EditorControl.h"

#include <algorithm>

#include "platform/gui/PictureMetrics.h"

#include "datastores/objects/StoreObjectInterface.h"
#include "system/editor/EditorAction.h"
#include "system/editor/EditorCondition.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/EditorFrame.h"
#include "system/editor/FieldBinder.h"
#include "system/editor/ObjectEditor.h"
#include "system/editor/ObjectEditorWindow.h"
#include "system/editor/ObjectFormat.h"

using platform::EditorWidget;
using platform::EditorWidgetKind;

namespace {

constexpr int32_t kTabWidth = 5;
// Control heights are given in tenths of a character height, so 10 stands for one line; an edit
// higher than that becomes a TextEdit.
constexpr int32_t kOneLine = 10;

// Tabs expanded to stops every five columns, carriage returns as blanks; without asIs the
// backslash sequences first become the characters they stand for.
std::string ShownText(const std::string& text, bool asIs) {
    TextString shown(text.c_str());
    if (!asIs) {
        // Unescaping comes first so that a tab or carriage return written as an escape is expanded
        // or blanked below like a real one.
        shown.Unescape(true);
    }
    shown.ExpandTabs(kTabWidth);
    shown.Translate("\r", " ");
    return std::string(shown.GetView());
}

std::string Trimmed(std::string_view text) {
    TextString trimmed(std::string(text).c_str());
    trimmed.Trim();
    return std::string(trimmed.GetView());
}

std::string UpperTrimmed(std::string_view text) {
    TextString upper(std::string(text).c_str());
    upper.Trim();
    upper.MakeUpper();
    return std::string(upper.GetView());
}

// "A|Active|" stores A and shows Active: the last character, occurring earlier too, marks
// the stored text and the shown text.
bool SplitLabelled(const std::string& text, std::string& stored, std::string& shown) {
    // The two-byte marker has to be tried before the one-byte one, since a text ending in the
    // former also ends in the latter and would be split in the middle of the character.
    for (const char* marker : {"#", "|", "\xC2\xA4", "\xA4"}) {
        const std::string mark(marker);
        if (text.size() <= mark.size() ||
            text.compare(text.size() - mark.size(), mark.size(), mark) != 0) {
            continue;
        }
        const size_t first = text.find(mark);
        // The marker at the end mustn't be taken for the first one as well: "A|" has its only
        // marker at 1, and 2 > 1 rejects it, while "A||" passes with an empty shown text.
        if (first + mark.size() > text.size() - mark.size()) {
            continue;
        }
        // In "A|Active|" first is 1, so stored is "A" and shown takes 9 - 1 - 1 - 1 = 6 characters
        // from position 2.
        stored = text.substr(0, first);
        shown = text.substr(first + mark.size(), text.size() - mark.size() - first - mark.size());
        return true;
    }
    return false;
}

// The rectangle of a picture of the fitted size in its box. A picture as high as the box goes
// to the left, the middle (centre) or the right; one as wide as the box goes to the top, or
// the middle (centre).
platform::DynamicRect PlacedPicture(const platform::DynamicRect& box, int32_t width, int32_t height,
                                    uint32_t flags) {
    int32_t left = box.x;
    int32_t right = box.x + box.width;
    int32_t top = box.y;
    int32_t bottom = box.y + box.height;
    // Half of the space left over on each axis. A box 100 wide with a picture 40 wide gives dx 30:
    // right alignment moves the left edge by 60, centring moves both edges by 30, and otherwise
    // the right edge comes in by 60.
    const int32_t dx = (box.width - width) / 2;
    const int32_t dy = (box.height - height) / 2;
    const bool centre = (flags & editor::kCenter) != 0;
    if (dy <= 0) {
        if ((flags & editor::kRight) != 0) {
            left += 2 * dx;
        } else if (centre) {
            left += dx;
            right -= dx;
        } else {
            right -= 2 * dx;
        }
    } else if (centre) {
        top += dy;
        bottom -= dy;
    } else {
        bottom -= 2 * dy;
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace

EditorControl::EditorControl(int32_t kind) : kind(kind) {}

EditorControl::~EditorControl() = default;

// Supplies defaults and brings the texts into the form that later comparisons expect. It is meant
// to run once, as a second run could unescape the text of a kText control again.
void EditorControl::Prepare() {
    // With an action and a condition in place, RunAction and IsEnabled need no null checks; the
    // base action does nothing and the base condition holds. A file edit without an action gets
    // the browsing one for its "..." button.
    if (action == nullptr) {
        ownAction = kind == editor::kEdit && (flags & editor::kFile) != 0
                        ? std::make_unique<FileBrowseAction>()
                        : std::make_unique<EditorAction>();
        action = ownAction.get();
    }
    if (condition == nullptr) {
        ownCondition = std::make_unique<EditorCondition>();
        condition = ownCondition.get();
    }
    if ((flags & editor::kNoCase) != 0) {
        // FillChildList upper-cases just the child's side of the comparison, so the check value
        // has to be upper-cased here.
        checkValue = UpperTrimmed(checkValue);
    }
    if (kind == editor::kText) {
        text = ShownText(text, (flags & editor::kAsIs) != 0);
    }
    if (kind == editor::kFlag) {
        // LoadValue compares the upper-cased field with secondText, and a click writes these same
        // upper-cased texts into the field.
        text = UpperTrimmed(text);
        secondText = UpperTrimmed(secondText);
    }
}

// Creates the text at first need. ExitAction hands its address to the editor, so the object is
// kept across calls and ClearBuiltState leaves it alone.
TextString& EditorControl::ProvideParm() {
    if (!parm) {
        parm = std::make_unique<TextString>();
    }
    return *parm;
}

StoreObjectInterface* EditorControl::TargetObject() const {
    // A bound object goes before the one the window is editing; without one the result is null
    // until Build has set the window.
    if (boundObject != nullptr) {
        return boundObject;
    }
    return window != nullptr ? window->GetObject() : nullptr;
}

// Drops what ties the control to one build and keeps its definition, so that Build can run again.
// The null window makes LoadValue, UpdateEnabled, IsEnabled and PlacePicture return early, and
// Store does nothing without the binder.
void EditorControl::ClearBuiltState() {
    window = nullptr;
    mainWidget = kNone;
    browseWidget = kNone;
    firstRadio = kNone;
    labelText = kNone;
    picture = kNone;
    binder.reset();
    entries.clear();
    checked = false;
    clickable = false;
}

int32_t EditorControl::PlaceLabel(int32_t top, int32_t above, int32_t below) {
    if (label.empty()) {
        return top + above + window->CharHeight() + below;
    }
    // One character width is kept free between label and field: left 10, a label width of 80 and
    // characters 8 wide end the label at 82. With no label width it may run to the control's right
    // edge.
    const int32_t labelRight =
        labelWidthUsed > 0 ? left + labelWidthUsed - window->CharWidth() : right;
    labelText =
        window->AddText(left, top + above, labelRight - left, label, flags & editor::kRight, *this);
    return top + above + below + window->Text(labelText).rect.height;
}

// Adds the widgets from top downwards and returns the height used, including the gap to the next
// control: top 100, bottom 130 and a gap of 4 give 35. The window and the edges are set first
// because the helpers read them; each helper receives the top in its bottom parameter and leaves
// the real bottom there.
int32_t EditorControl::Build(ObjectEditorWindow& editorWindow, int32_t boxLeft, int32_t boxRight,
                             int32_t top, int32_t labelWidth) {
    window = &editorWindow;
    left = boxLeft;
    right = boxRight;
    labelWidthUsed = labelWidth;
    const int32_t charHeight = window->CharHeight();
    int32_t bottom = top;
    switch (kind) {
        case editor::kSpace:
            // The 5 rounds to the nearest pixel: a height of 15 with characters 15 high gives 230
            // / 10 = 23.
            bottom = top + (charHeight * height + 5) / 10;
            break;
        case editor::kText:
        case editor::kTextField: {
            if ((flags & editor::kAlign) != 0) {
                left += labelWidth;
            }
            std::string shown = text;
            if (kind == editor::kTextField) {
                TextString formatted;
                if (format != nullptr) {
                    format->Apply(TargetObject(), formatted);
                    shown = std::string(formatted.GetView());
                } else {
                    shown = ReadDisplayValue();
                }
                // This text comes from the object or the format, so its backslashes are left as
                // they are; just tabs and carriage returns are replaced.
                shown = ShownText(shown, true);
            }
            labelText = window->AddText(left, top, right - left, shown,
                                        flags & (editor::kCenter | editor::kRight), *this);
            bottom = top + window->Text(labelText).rect.height;
            clickable = true;
            break;
        }
        case editor::kButton: {
            bottom = top + 2 * charHeight;
            EditorWidget button;
            button.kind = EditorWidgetKind::Button;
            button.rect = {left, top, right - left, bottom - top};
            button.text = label;
            button.defaultButton = (flags & editor::kDefault) != 0;
            mainWidget = window->AddWidget(std::move(button), *this);
            clickable = true;
            break;
        }
        case editor::kEdit:
            BuildEdit(bottom);
            break;
        case editor::kDropDown:
        case editor::kCombo:
            BuildDropDown(bottom);
            break;
        case editor::kRadio:
            BuildRadio(bottom);
            break;
        case editor::kList:
        case editor::kSelectChild:
            BuildList(bottom);
            break;
        case editor::kFlag:
            BuildFlag(bottom);
            break;
        case editor::kImage:
            BuildImage(bottom);
            break;
        default:
            break;
    }
    // LoadValue may store a default in the field, and the condition may read that field, so the
    // enabled state is worked out afterwards.
    LoadValue();
    UpdateEnabled();
    return bottom + window->Gap() - top + 1;
}

void EditorControl::BuildEdit(int32_t& bottom) {
    const int32_t top = bottom;
    const int32_t charHeight = window->CharHeight();
    const int32_t charWidth = window->CharWidth();
    const int32_t above = charHeight / 4;
    const int32_t below = charHeight / 3;
    bottom = PlaceLabel(top, above, below);
    const int32_t editLeft = After();
    int32_t editTop = top;
    int32_t editBottom = top + above + below + window->LineHeight();
    int32_t editRight = right;
    const bool file = (flags & editor::kFile) != 0;
    if (file) {
        editRight = right - 2 * charHeight - charWidth;
    }
    if (height > kOneLine) {
        // Lines beyond the first: height 30 with characters 16 high adds (20 * 16 + 5) / 10 = 32
        // pixels.
        editBottom += ((height - kOneLine) * charHeight + 5) / 10;
    }
    // When the label reaches lower than the field, the field moves down to end level with it: a
    // label bottom of 60 against 40 shifts the field by 20 and keeps its height.
    if (bottom > editBottom) {
        editTop += bottom - editBottom;
        editBottom = bottom;
    }
    bottom = std::max(bottom, editBottom);
    if (width > 0) {
        // The width counts characters and gets one spare: 20 characters of 8 pixels allow 168,
        // unless the right edge comes first.
        editRight = std::min(editRight, editLeft + (width + 1) * charWidth);
    }
    EditorWidget edit;
    edit.kind = height > kOneLine ? EditorWidgetKind::TextEdit : EditorWidgetKind::LineEdit;
    edit.rect = {editLeft, editTop, editRight - editLeft, editBottom - editTop};
    edit.password = (flags & editor::kPassword) != 0;
    edit.readOnly = (flags & editor::kReadOnly) != 0;
    edit.focusable = !edit.readOnly;
    edit.digitsOnly = (flags & editor::kNumber) != 0;
    mainWidget = window->AddWidget(std::move(edit), *this);
    if (file) {
        EditorWidget browse;
        browse.kind = EditorWidgetKind::Button;
        browse.text = "...";
        browse.rect = {right - 2 * charHeight, editTop, 2 * charHeight, editBottom - editTop};
        browseWidget = window->AddWidget(std::move(browse), *this);
        clickable = true;
    }
    binder = std::make_unique<TextBinder>(TargetObject(), field.c_str(),
                                          (flags & editor::kMultiLine) != 0);
}

void EditorControl::BuildDropDown(int32_t& bottom) {
    const int32_t top = bottom;
    const int32_t charHeight = window->CharHeight();
    const int32_t above = charHeight / 4;
    const int32_t below = charHeight / 3;
    bottom = PlaceLabel(top, above, below);
    const int32_t boxLeft = After();
    int32_t boxTop = top;
    int32_t closedBottom = top + above + below + window->LineHeight();
    int32_t boxRight = right;
    if (width > 0) {
        boxRight =
            std::min(boxRight, boxLeft + (width + 1) * window->CharWidth() + 3 * charHeight / 2);
    }
    if (bottom > closedBottom) {
        boxTop += bottom - closedBottom;
        closedBottom = bottom;
    }
    bottom = std::max(bottom, closedBottom);
    FillEntries();
    EditorWidget box;
    box.kind = kind == editor::kCombo ? EditorWidgetKind::ComboBox : EditorWidgetKind::DropDownList;
    box.rect = {boxLeft, boxTop, boxRight - boxLeft, closedBottom - boxTop};
    mainWidget = window->AddWidget(std::move(box), *this);
    // ShowEntries writes to the widget that mainWidget names, so it can't come before AddWidget.
    ShowEntries();
    binder = std::make_unique<TextBinder>(TargetObject(), field.c_str(), false);
    clickable = true;
}

void EditorControl::BuildRadio(int32_t& bottom) {
    const int32_t top = bottom;
    const int32_t charHeight = window->CharHeight();
    bottom = PlaceLabel(top, 0, 0);
    FillEntries();
    const int32_t buttonLeft = After();
    int32_t buttonTop = top;
    int32_t buttonBottom = bottom;
    // One button per entry, stacked downwards; the first is as high as the label, the others one
    // character height. Other methods find button n at firstRadio + n, so no other widget may be
    // added to the window within this loop.
    for (size_t index = 0; index < entries.size(); ++index) {
        EditorWidget button;
        button.kind = EditorWidgetKind::RadioButton;
        button.text = entries[index].shown;
        button.rect = {buttonLeft, buttonTop, right - buttonLeft, buttonBottom - buttonTop};
        button.firstInGroup = index == 0;
        const int32_t added = window->AddWidget(std::move(button), *this);
        if (index == 0) {
            firstRadio = added;
            mainWidget = added;
        }
        bottom = buttonBottom;
        buttonTop = buttonBottom;
        buttonBottom = buttonTop + charHeight;
    }
    binder = std::make_unique<TextBinder>(TargetObject(), field.c_str(), false);
}

void EditorControl::BuildList(int32_t& bottom) {
    const int32_t top = bottom;
    const int32_t charHeight = window->CharHeight();
    const int32_t above = charHeight / 4;
    const int32_t below = charHeight / 3;
    bottom = PlaceLabel(top, above, below);
    const int32_t listLeft = After();
    int32_t listTop = top;
    int32_t listBottom = top + (charHeight * height + 5) / 10;
    int32_t listRight = right;
    if (width > 0) {
        listRight =
            std::min(listRight, listLeft + (width + 1) * window->CharWidth() + 3 * charHeight / 2);
    }
    if (kind == editor::kSelectChild && bottom > listBottom) {
        listTop += bottom - listBottom;
        listBottom = bottom;
    }
    bottom = std::max(bottom, listBottom);
    EditorWidget list;
    list.kind = EditorWidgetKind::ListBox;
    list.rect = {listLeft, listTop, listRight - listLeft, listBottom - listTop};
    list.noSelection = (flags & editor::kReadOnly) != 0;
    list.focusable = !list.noSelection;
    list.multipleSelection = (flags & editor::kMultipleSelection) != 0;
    mainWidget = window->AddWidget(std::move(list), *this);
    const bool multiple = (flags & editor::kMultipleSelection) != 0;
    if (kind == editor::kList) {
        FillEntries();
        ShowEntries();
        // LoadValue casts the binder of a kList control to ListBinder, so the two have to stay
        // matched.
        binder = std::make_unique<ListBinder>(TargetObject(), field.c_str(), multiple);
    } else {
        binder = std::make_unique<TextBinder>(TargetObject(), field.c_str(), multiple);
    }
    clickable = true;
}

void EditorControl::BuildFlag(int32_t& bottom) {
    const int32_t top = bottom;
    const int32_t charHeight = window->CharHeight();
    bottom = top + charHeight;
    EditorWidget box;
    box.kind = EditorWidgetKind::CheckBox;
    box.text = label;
    int32_t boxLeft = left;
    int32_t boxRight = right;
    if ((flags & editor::kAlign) != 0) {
        boxLeft = left + labelWidthUsed;
    } else if ((flags & editor::kBoxFirst) == 0) {
        // With the text before the box, the widget ends just past the label column: a label width
        // of 80 and characters 16 high put the right edge at left + 80 + 101 / 7 = left + 94.
        boxRight = left + labelWidthUsed + (6 * charHeight + 5) / 7;
    }
    box.textBeforeBox = (flags & editor::kBoxFirst) == 0;
    box.rect = {boxLeft, top, boxRight - boxLeft, bottom - top};
    mainWidget = window->AddWidget(std::move(box), *this);
    binder = std::make_unique<TextBinder>(TargetObject(), field.c_str(), false);
}

void EditorControl::BuildImage(int32_t& bottom) {
    const int32_t top = bottom;
    bottom = top + window->CharHeight() * std::max(height, 1) / 10;
    const int32_t boxLeft = (flags & editor::kAlign) != 0 ? left + labelWidthUsed : left;
    // Only the box is settled here. PlacePicture derives the file, the visibility and the
    // rectangle from it, and can do so again when the field's value has changed.
    pictureBox = {boxLeft, top, right - boxLeft, bottom - top};
    picture = window->AddPicture(*this);
    clickable = true;
}

std::string EditorControl::PictureFileName() {
    if (!file.empty()) {
        return file;
    }
    StoreObjectInterface* target = TargetObject();
    if (field.empty() || target == nullptr) {
        return {};
    }
    TextString firstLine;
    FieldBinder::ReadFirstLine(*target, field.c_str(), true, firstLine);
    return std::string(firstLine.GetView());
}

void EditorControl::PlacePicture(platform::PictureMetrics& metrics) {
    if (window == nullptr || picture < 0) {
        return;
    }
    platform::EditorPicture& shown = window->Picture(picture);
    shown.file = PictureFileName();
    shown.type = text;
    int32_t width = pictureBox.width;
    int32_t height = pictureBox.height;
    // The tests run from left to right, so FitPicture is asked just for a named file and a box
    // with some area.
    shown.shown = !shown.file.empty() && width > 0 && height > 0 &&
                  metrics.FitPicture(shown.file.c_str(), text.c_str(), width, height);
    // Only a shown picture's place is drawn or clicked.
    shown.rect = PlacedPicture(pictureBox, std::clamp(width, 0, pictureBox.width),
                               std::clamp(height, 0, pictureBox.height), flags);
}

// Chooses where the entries come from: the children of the source, the lines of its field, or the
// fixed words of secondText. The source is the named object or else the window's object, not the
// control's bound one, and parentSource moves it up one level. A null source adds nothing.
void EditorControl::FillEntries() {
    entries.clear();
    if (!noneText.empty()) {
        // Its stored text is empty, and its first place makes it the entry that a drop-down list
        // or radio group falls back on.
        AddEntry("", noneText);
    }
    StoreObjectInterface* source = sourceObject != nullptr ? sourceObject : window->GetObject();
    if (parentSource && source != nullptr) {
        source = source->Parent();
    }
    if ((flags & editor::kChildren) != 0) {
        if (source != nullptr) {
            AddChildEntries(*source);
        }
    } else if ((flags & editor::kFieldValues) != 0 || sourceObject != nullptr || parentSource) {
        if (source != nullptr) {
            AddFieldEntries(*source);
        }
    } else {
        AddValueEntries();
    }
}

void EditorControl::AddEntry(std::string stored, std::string shown) {
    if ((flags & editor::kLabelled) != 0) {
        const std::string whole = Trimmed(stored);
        if (!SplitLabelled(whole, stored, shown)) {
            stored = whole;
            shown = whole;
        }
    }
    entries.push_back({std::move(stored), std::move(shown), nullptr});
}

void EditorControl::AddChildEntries(StoreObjectInterface& source) {
    std::vector<StoreObjectInterface*> children;
    // NextChild keeps its place in the source object, so the walk is finished before any child is
    // read and nothing done with a child can disturb it.
    for (StoreObjectInterface* child = source.FirstChild(); child != nullptr;
         child = source.NextChild()) {
        children.push_back(child);
    }
    for (StoreObjectInterface* child : children) {
        if (!checkField.empty()) {
            TextString check;
            FieldBinder::ReadFirstLine(*child, checkField.c_str(), true, check);
            if (UpperTrimmed(check.GetView()) != UpperTrimmed(checkValue)) {
                continue;
            }
        }
        TextString raw;
        FieldBinder::ReadFirstLine(*child, text.c_str(), true, raw);
        std::string shown(raw.GetView());
        if (format != nullptr) {
            TextString formatted;
            format->Apply(child, formatted);
            shown = std::string(formatted.GetView());
        }
        // The raw field text is stored even when a format makes the shown one; a child with
        // nothing to show is left out. The labelled form isn't looked at here.
        if (!shown.empty()) {
            entries.push_back({std::string(raw.GetView()), shown, child});
        }
    }
}

void EditorControl::AddFieldEntries(StoreObjectInterface& source) {
    for (const std::string& line : FieldBinder::ReadLines(source, text.c_str())) {
        std::string value = Trimmed(line);
        if (!value.empty()) {
            AddEntry(value, value);
        }
    }
}

void EditorControl::AddValueEntries() {
    TextString rest(secondText.c_str());
    TextString token;
    while (rest.TakeWord(token, true, nullptr) > 0 && token.IsNotEmpty()) {
        AddEntry(token.GetText(), token.GetText());
    }
}

void EditorControl::ShowEntries() {
    EditorWidget& shown = window->Widget(mainWidget);
    shown.entries.clear();
    for (const ValueEntry& entry : entries) {
        shown.entries.push_back(entry.shown);
    }
    shown.selected.assign(entries.size(), false);
    shown.current = -1;
}

// Lists the object's children that pass the check. An entry keeps the child's pointer for
// SelectionChanged and an empty stored text, and unlike in AddChildEntries a child whose text is
// empty stays in the list.
void EditorControl::FillChildList() {
    entries.clear();
    StoreObjectInterface* parent = TargetObject();
    if (parent == nullptr) {
        return;
    }
    std::vector<StoreObjectInterface*> children;
    for (StoreObjectInterface* child = parent->FirstChild(); child != nullptr;
         child = parent->NextChild()) {
        children.push_back(child);
    }
    const bool noCase = (flags & editor::kNoCase) != 0;
    for (StoreObjectInterface* child : children) {
        if (!checkField.empty()) {
            TextString check;
            FieldBinder::ReadFirstLine(*child, checkField.c_str(), true, check);
            check.Trim();
            if (noCase) {
                check.MakeUpper();
            }
            if (check.GetView() != checkValue) {
                continue;
            }
        }
        TextString shown;
        if (format != nullptr) {
            format->Apply(child, shown);
        } else {
            FieldBinder::ReadFirstLine(*child, field.c_str(), false, shown);
        }
        entries.push_back({"", std::string(shown.GetView()), child});
    }
}

// Compares exactly; of equal stored texts the first entry is found, and -1 stands for no match.
int32_t EditorControl::FindStored(const std::string& value) const {
    for (size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].stored == value) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

std::string EditorControl::ReadDisplayValue() {
    StoreObjectInterface* target = TargetObject();
    if (target == nullptr) {
        return " ";
    }
    std::string shown;
    const std::vector<std::string> lines = FieldBinder::ReadLines(*target, field.c_str());
    for (size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            shown += '\n';
        }
        // A blank line turns into a single blank, as does an absent value below, so the text
        // handed on is never empty.
        shown += TextString(lines[index].c_str()).IsBlank() ? " " : lines[index];
    }
    return shown.empty() ? " " : shown;
}

void EditorControl::LoadValue() {
    // A choice without entries (radio buttons without values) has no widget to show a value in.
    if (window == nullptr || binder == nullptr || mainWidget == kNone) {
        return;
    }
    StoreObjectInterface* target = TargetObject();
    TextString value;
    if (target != nullptr && kind != editor::kSelectChild && kind != editor::kList) {
        if (kind == editor::kEdit && (flags & editor::kMultiLine) != 0) {
            std::string joined;
            for (const std::string& line : FieldBinder::ReadLines(*target, field.c_str())) {
                if (!joined.empty()) {
                    joined += "\r\n";
                }
                joined += line;
            }
            value = joined.c_str();
        } else {
            FieldBinder::ReadFirstLine(*target, field.c_str(), true, value);
        }
    }
    EditorWidget& shown = window->Widget(mainWidget);
    switch (kind) {
        case editor::kEdit:
            shown.text = std::string(value.GetView());
            break;
        case editor::kCombo:
        case editor::kDropDown: {
            // A combo box may show a text outside its list; a drop-down list can't and takes the
            // first entry, which is then written to the field: with A and B to choose from, the
            // value X becomes A.
            int32_t found = FindStored(std::string(value.GetView()));
            if (kind == editor::kCombo) {
                shown.text = std::string(value.GetView());
            } else if (found < 0 && !entries.empty()) {
                found = 0;
            }
            shown.current = found;
            if (found >= 0) {
                binder->StoreNow(TextString(entries[static_cast<size_t>(found)].stored.c_str()));
            } else if (kind == editor::kDropDown) {
                binder->StoreNow(TextString());
            }
            break;
        }
        case editor::kRadio: {
            int32_t found = FindStored(std::string(value.GetView()));
            if (found < 0 && !entries.empty()) {
                found = 0;
            }
            for (size_t index = 0; index < entries.size(); ++index) {
                window->Widget(firstRadio + static_cast<int32_t>(index)).checked =
                    static_cast<int32_t>(index) == found;
            }
            break;
        }
        case editor::kList: {
            auto& list = static_cast<ListBinder&>(*binder);
            list.Load();
            shown.selected.assign(entries.size(), false);
            shown.current = -1;
            // Stored values that match no entry select nothing. Without multiple selection the
            // first match ends the search, so at most one entry is selected.
            for (const std::string& stored : list.GetValues()) {
                const int32_t found = FindStored(stored);
                if (found < 0) {
                    continue;
                }
                shown.selected[static_cast<size_t>(found)] = true;
                if ((flags & editor::kMultipleSelection) == 0) {
                    shown.current = found;
                    break;
                }
            }
            break;
        }
        case editor::kFlag: {
            // Off is an empty value, FALSE, NO, 0 or the control's own off text, whatever the case
            // and outer blanks; anything else is on.
            const std::string flag = UpperTrimmed(value.GetView());
            checked = !(flag.empty() || flag == "FALSE" || flag == "NO" || flag == secondText ||
                        flag == "0");
            shown.checked = checked;
            break;
        }
        case editor::kSelectChild:
            FillChildList();
            ShowEntries();
            break;
        default:
            break;
    }
}

bool EditorControl::IsEnabled() {
    if (window == nullptr) {
        return false;
    }
    const char* name = field.empty() ? label.c_str() : field.c_str();
    return condition->Evaluate(window->GetObject(), name, parm ? parm->GetText() : "");
}

void EditorControl::UpdateEnabled() {
    if (window == nullptr) {
        return;
    }
    const bool enabled = IsEnabled();
    if (labelText >= 0) {
        window->Text(labelText).enabled = enabled;
    }
    if (mainWidget >= 0) {
        window->Widget(mainWidget).enabled = enabled;
    }
    if (browseWidget >= 0) {
        window->Widget(browseWidget).enabled = enabled;
    }
    // Starts at 1 because the first button is mainWidget and already done.
    for (size_t index = 1; firstRadio >= 0 && index < entries.size(); ++index) {
        window->Widget(firstRadio + static_cast<int32_t>(index)).enabled = enabled;
    }
}

void EditorControl::Store() {
    if (binder != nullptr) {
        binder->Store();
    }
}

void EditorControl::RunAction() {
    // The window is kept in a local because the action may lead to another frame, and
    // ClearBuiltState could then have set the member to null before Refresh.
    ObjectEditorWindow* running = window;
    running->GetEditor().SetLastParameter(parm.get());
    // An edit with a bound object passes that one, so a file chosen for it goes to the object its
    // binder works on.
    StoreObjectInterface* object =
        kind == editor::kEdit && boundObject != nullptr ? boundObject : running->GetObject();
    action->SetControl(this);
    const bool changed = action->Execute(object, field.empty() ? label.c_str() : field.c_str());
    if (changed) {
        running->Refresh();
    }
}

void EditorControl::StoreAndUpdate() {
    window->StoreAndUpdate();
}

void EditorControl::TextEdited(int32_t widget, const char* typed) {
    if (widget != mainWidget || binder == nullptr) {
        return;
    }
    TextString value(typed);
    if (kind == editor::kCombo) {
        // Entering a shown text stores what it stands for, such as A for Active; other text is
        // stored as typed.
        for (const ValueEntry& entry : entries) {
            if (entry.shown == typed) {
                value = entry.stored.c_str();
                break;
            }
        }
    }
    binder->SetText(value, kind == editor::kEdit && (flags & editor::kUpperCase) != 0);
    StoreAndUpdate();
}

void EditorControl::Clicked(int32_t widget) {
    switch (kind) {
        case editor::kButton:
            // Asked again at the click, as the object may have changed since the widget was last
            // updated.
            if (IsEnabled()) {
                RunAction();
            }
            break;
        case editor::kEdit:
            if (widget == browseWidget) {
                RunAction();
            }
            break;
        case editor::kFlag:
            // The control's own state is toggled and the widget follows it: from off, a click
            // stores text, the next one secondText.
            checked = !checked;
            window->Widget(mainWidget).checked = checked;
            binder->SetText(TextString((checked ? text : secondText).c_str()), false);
            StoreAndUpdate();
            break;
        case editor::kRadio: {
            // The buttons were added one after another, so the distance from firstRadio is the
            // entry's number; a widget outside the group is ignored.
            const int32_t index = widget - firstRadio;
            if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
                return;
            }
            for (size_t other = 0; other < entries.size(); ++other) {
                window->Widget(firstRadio + static_cast<int32_t>(other)).checked =
                    static_cast<int32_t>(other) == index;
            }
            binder->SetText(TextString(entries[static_cast<size_t>(index)].stored.c_str()), false);
            StoreAndUpdate();
            break;
        }
        default:
            break;
    }
}

void EditorControl::ChoiceChanged(int32_t entry) {
    if (binder == nullptr) {
        return;
    }
    // An entry out of range, such as -1, stores an empty text.
    const bool valid = entry >= 0 && static_cast<size_t>(entry) < entries.size();
    binder->SetText(TextString(valid ? entries[static_cast<size_t>(entry)].stored.c_str() : ""),
                    false);
    StoreAndUpdate();
}

void EditorControl::SelectionChanged(int32_t focused, const bool* chosen, int32_t count) {
    if (kind == editor::kSelectChild) {
        if (focused >= 0 && static_cast<size_t>(focused) < entries.size()) {
            window->ChildSelected(*this, entries[static_cast<size_t>(focused)].child);
        }
        return;
    }
    if (kind != editor::kList || binder == nullptr) {
        return;
    }
    // The values are rebuilt from the flags in entry order: true, false, true stores entries 0 and
    // 2. The loop stops at the shorter of count and entries.
    binder->ClearValues();
    for (int32_t index = 0; index < count && static_cast<size_t>(index) < entries.size(); ++index) {
        if (chosen[index]) {
            binder->AddValue(TextString(entries[static_cast<size_t>(index)].stored.c_str()));
        }
    }
    StoreAndUpdate();
}

bool EditorControl::HasSelection() const {
    if (window == nullptr || mainWidget < 0 ||
        (kind & (editor::kSelectChild | editor::kList)) == 0) {
        return false;
    }
    const EditorWidget& shown = window->Widget(mainWidget);
    if ((flags & editor::kMultipleSelection) != 0) {
        return !shown.entries.empty();
    }
    // Both the current entry and its flag are needed; after ShowEntries current is -1, so the
    // answer is false until an entry is selected.
    return shown.current >= 0 && static_cast<size_t>(shown.current) < shown.selected.size() &&
           shown.selected[static_cast<size_t>(shown.current)];
}

bool EditorControl::HasSingleSelection() const {
    if (window == nullptr || mainWidget < 0 || (flags & editor::kMultipleSelection) == 0) {
        return false;
    }
    const EditorWidget& shown = window->Widget(mainWidget);
    return std::count(shown.selected.begin(), shown.selected.end(), true) == 1;
}
