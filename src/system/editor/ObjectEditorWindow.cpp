/*
 * Turns the current frame and object into widgets, painted texts and pictures, and routes the
 * host's events to the controls behind them. Rebuild fills parallel lists, where an index names
 * both the shown item and its control. A move to another frame or object only sets the new place
 * and rebuildNeeded; until the host calls Rebuild again, events are dropped because the lists
 * still describe the old place. Ending works the same way through ended. Objects are deleted only
 * after their places on the return stack are forgotten, since that stack holds plain pointers.
 */
#include "system/editor/ObjectEditorWindow.h"

#include <utility>

#include "datastores/objects/StoreObjectInterface.h"
#include "platform/gui/TextMetrics.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/EditorFrame.h"
#include "system/editor/ObjectEditor.h"

namespace {

// The right and bottom edges are outside: x 10 with width 5 holds 10 to 14 but not 15, so boxes
// that touch share no point.
bool Holds(const platform::DynamicRect& box, int32_t x, int32_t y) {
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

}  // namespace

ObjectEditorWindow::ObjectEditorWindow(ObjectEditor& editor, EditorFrame& frame,
                                       StoreObjectInterface& object)
    : editor(editor), frame(&frame), object(&object) {
    fontName = editor.GetFontName();
    fontSize = editor.GetFontSize();
    title = frame.GetTitle();
}

ObjectEditorWindow::~ObjectEditorWindow() {
    // The frames outlive the window: none of their controls may keep its built state.
    for (const auto& owned : editor.GetFrames()) {
        owned->Bind(nullptr);
    }
}

void ObjectEditorWindow::Rebuild(const platform::TextMetrics& textMetrics) {
    // Borrowed for this call only and reset to null at the end. WrapText measures with it, so
    // AddText works only while the frame is being laid out.
    metrics = &textMetrics;
    title = frame->GetTitle();
    frame->Bind(this);
    // Measured once per window, so the later frames keep the same client width. With a text height
    // of 16 the gap is 5; 80 characters of width 8 give a client width of 640.
    if (metricsNeeded) {
        charWidth = textMetrics.TextWidth("0");
        charHeight = textMetrics.TextHeight();
        lineHeight = textMetrics.TextHeight();
        gap = charHeight / 3;
        clientWidth = editor.GetWidthChars() * charWidth;
        metricsNeeded = false;
    }
    rebuildNeeded = false;
    // The item lists and their control lists must be emptied together, or an index would lead to a
    // control of the old layout.
    widgets.clear();
    texts.clear();
    pictures.clear();
    widgetControls.clear();
    textControls.clear();
    pictureControls.clear();
    childList = nullptr;
    selectedChild = nullptr;
    int32_t y = gap;
    frame->Layout(*this, clientWidth, y);
    // The asked height is a minimum: 20 lines of 16 give 320, but a layout that ends at y 400
    // makes the window 400 high.
    clientHeight = std::max(editor.GetHeightLines() * charHeight, y);
    editor.SetLastPlace(frame, object);
    metrics = nullptr;
}

void ObjectEditorWindow::PlacePictures(platform::PictureMetrics& pictureMetrics) {
    if (ended || rebuildNeeded) {
        return;
    }
    for (EditorControl* control : pictureControls) {
        control->PlacePicture(pictureMetrics);
    }
}

// The common gate of the widget events: an index out of range, an ended window or a pending
// rebuild gives null, and the callers then drop the event.
EditorControl* ObjectEditorWindow::ControlOf(int32_t widget) const {
    if (widget < 0 || static_cast<size_t>(widget) >= widgetControls.size() || ended ||
        rebuildNeeded) {
        return nullptr;
    }
    return widgetControls[static_cast<size_t>(widget)];
}

void ObjectEditorWindow::TextEdited(int32_t widget, const char* text) {
    if (EditorControl* control = ControlOf(widget)) {
        // The widget's own copy is updated first, so that the control finds the new text there
        // when it is told.
        Widget(widget).text = text;
        control->TextEdited(widget, text);
    }
}

void ObjectEditorWindow::Clicked(int32_t widget) {
    if (EditorControl* control = ControlOf(widget)) {
        control->Clicked(widget);
    }
}

void ObjectEditorWindow::ChoiceChanged(int32_t widget, int32_t entry) {
    if (EditorControl* control = ControlOf(widget)) {
        Widget(widget).current = entry;
        control->ChoiceChanged(entry);
    }
}

void ObjectEditorWindow::SelectionChanged(int32_t widget, int32_t current, const bool* selected,
                                          int32_t count) {
    if (EditorControl* control = ControlOf(widget)) {
        platform::EditorWidget& shown = Widget(widget);
        shown.current = current;
        shown.selected.assign(selected, selected + count);
        control->SelectionChanged(current, selected, count);
    }
}

void ObjectEditorWindow::DoubleClicked(int32_t widget) {
    EditorControl* control = ControlOf(widget);
    // Only lists and child lists act on a double click, and only while enabled.
    if (control != nullptr && (control->kind & (editor::kList | editor::kSelectChild)) != 0 &&
        control->IsEnabled()) {
        control->RunAction();
    }
}

// Texts are searched before pictures and in the order they were added, so the first hit wins where
// boxes overlap. A picture not yet shown takes no clicks.
EditorControl* ObjectEditorWindow::ControlAt(int32_t x, int32_t y) const {
    for (size_t index = 0; index < texts.size(); ++index) {
        if (Holds(texts[index].rect, x, y)) {
            return textControls[index];
        }
    }
    for (size_t index = 0; index < pictures.size(); ++index) {
        if (pictures[index].shown && Holds(pictures[index].rect, x, y)) {
            return pictureControls[index];
        }
    }
    return nullptr;
}

void ObjectEditorWindow::MouseReleased(int32_t x, int32_t y, bool right) {
    if (ended || rebuildNeeded) {
        return;
    }
    EditorControl* control = ControlAt(x, y);
    if (control == nullptr) {
        return;
    }
    // The right button only records the control's parameter as the last one; the left button runs
    // the action, except on edit controls.
    if (right) {
        editor.SetLastParameter(control->GetParm());
    } else if (control->kind != editor::kEdit && control->IsClickable()) {
        control->RunAction();
    }
}

void ObjectEditorWindow::EnterPressed() {
    for (size_t index = 0; index < widgets.size(); ++index) {
        // The search stops at the first default button even when it is disabled; a later one is
        // not tried.
        if (widgets[index].defaultButton) {
            EditorControl* control = ControlOf(static_cast<int32_t>(index));
            if (control != nullptr && control->IsEnabled()) {
                control->RunAction();
            }
            return;
        }
    }
}

void ObjectEditorWindow::CloseRequested() {
    ended = true;
}

void ObjectEditorWindow::EndEditor(int32_t result) {
    editor.SetResult(result);
    ended = true;
}

void ObjectEditorWindow::GotoFrame(EditorFrame* target, StoreObjectInterface* targetObject,
                                   bool recordReturn) {
    if (target == frame && targetObject == object) {
        return;
    }
    auto& stack = editor.GetReturnStack();
    // Going to the newest place on the stack counts as going back. With A on the stack and B
    // shown, a move to A pops A instead of pushing B, so switching between two places does not
    // make the stack grow.
    if (!stack.empty() && stack.back().frame == target && stack.back().object == targetObject) {
        ReturnToPrevious();
        return;
    }
    if (recordReturn) {
        stack.push_back({frame, object});
        // The push that makes 121 places drops the oldest, which leaves 120.
        if (stack.size() > ObjectEditor::kReturnStackLimit) {
            stack.pop_front();
        }
    }
    Switch(target, targetObject);
}

bool ObjectEditorWindow::ReturnToPrevious() {
    auto& stack = editor.GetReturnStack();
    if (stack.empty()) {
        return false;
    }
    // Copied, because pop_back destroys the entry, and taken off before Switch, which may erase
    // further entries while it deletes an object.
    const ObjectEditor::ReturnEntry entry = stack.back();
    stack.pop_back();
    Switch(entry.frame, entry.object);
    return true;
}

// Sets the new place before it carries out a pending removal, because the removed object is
// deleted from the object gone back to. Nothing is laid out here: the text metrics arrive only
// with the next Rebuild.
void ObjectEditorWindow::Switch(EditorFrame* target, StoreObjectInterface* targetObject) {
    frame = target;
    object = targetObject;
    if (pendingRemoval != nullptr) {
        StoreObjectInterface* removed = pendingRemoval;
        pendingRemoval = nullptr;
        DeleteChild(*object, removed);
    }
    rebuildNeeded = true;
}

bool ObjectEditorWindow::ReturnRemove(StoreObjectInterface* removed) {
    // Done before the stack is looked at, so that the place returned to cannot be one of the
    // removed object itself.
    ForgetObject(removed);
    if (editor.GetReturnStack().empty()) {
        return false;
    }
    // Switch carries out the removal. It is set only once a way back is certain, so it cannot
    // linger and strike at a later move.
    pendingRemoval = removed;
    return ReturnToPrevious();
}

void ObjectEditorWindow::DeleteChild(StoreObjectInterface& parent, StoreObjectInterface* child) {
    // A place on the return stack (or the child list's choice) must not outlive its object.
    std::vector<StoreObjectInterface*> below{child};
    // The list grows while it is walked, which collects the whole tree level by level: C with
    // children D and E, and F below D, gives C, D, E, F. It goes by index because push_back may
    // move the elements.
    for (size_t index = 0; index < below.size(); ++index) {
        for (StoreObjectInterface* grandChild = below[index]->FirstChild(); grandChild != nullptr;
             grandChild = below[index]->NextChild()) {
            below.push_back(grandChild);
        }
    }
    for (StoreObjectInterface* gone : below) {
        ForgetObject(gone);
        if (selectedChild == gone) {
            selectedChild = nullptr;
        }
    }
    // Comes last, since the walk above still reads the objects.
    parent.DeleteChild(child);
}

void ObjectEditorWindow::ForgetObject(StoreObjectInterface* forgotten) {
    auto& stack = editor.GetReturnStack();
    std::erase_if(stack, [forgotten](const ObjectEditor::ReturnEntry& entry) {
        return entry.object == forgotten;
    });
}

// Empty until the user has chosen something in a child list since the last Rebuild or Refresh,
// because only ChildSelected sets the list.
std::vector<StoreObjectInterface*> ObjectEditorWindow::GetSelectedChildren() const {
    std::vector<StoreObjectInterface*> children;
    if (childList == nullptr) {
        return children;
    }
    const int32_t list = childList->GetMainWidget();
    const platform::EditorWidget& shown = widgets[static_cast<size_t>(list)];
    const auto& entries = childList->GetEntries();
    if ((childList->flags & editor::kMultipleSelection) == 0) {
        // A single selection is the current entry; a negative index means none is chosen.
        if (shown.current >= 0 && static_cast<size_t>(shown.current) < entries.size()) {
            children.push_back(entries[static_cast<size_t>(shown.current)].child);
        }
        return children;
    }
    for (size_t index = 0; index < entries.size() && index < shown.selected.size(); ++index) {
        if (shown.selected[index]) {
            children.push_back(entries[index].child);
        }
    }
    return children;
}

void ObjectEditorWindow::RequestFile(platform::EditorFileRequest request, FileTaker taker) {
    // One request at a time: while one is open, a second is dropped together with its taker.
    if (!fileRequest) {
        fileRequest = std::move(request);
        fileTaker = std::move(taker);
    }
}

void ObjectEditorWindow::FileChosen(const char* path) {
    fileRequest.reset();
    // The request and the taker are cleared before the call, so that the taker can ask for another
    // file itself. A null path just closes the request.
    const FileTaker taker = std::exchange(fileTaker, nullptr);
    if (path != nullptr && taker && !ended && !rebuildNeeded) {
        taker(path);
        Refresh();
    }
}

int32_t ObjectEditorWindow::AddWidget(platform::EditorWidget widget, EditorControl& control) {
    // The index holds until the next Rebuild. A reference from Widget does not: adding another
    // widget may move the vector's elements.
    widgets.push_back(std::move(widget));
    widgetControls.push_back(&control);
    return static_cast<int32_t>(widgets.size() - 1);
}

int32_t ObjectEditorWindow::AddPicture(EditorControl& control) {
    pictures.emplace_back();
    pictureControls.push_back(&control);
    return static_cast<int32_t>(pictures.size() - 1);
}

// Fills lines greedily, word by word. With room for seven equally wide characters, "one two three"
// becomes "one two" and "three". A word wider than the width is not split but gets a line of its
// own, and blanks at the start of a paragraph are lost.
std::vector<std::string> ObjectEditorWindow::WrapText(const std::string& text,
                                                      int32_t width) const {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test includes the end position, so an empty text or one ending in a newline still gives
    // a last, blank line: "a" and a newline make two lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t position = 0;
        while (position <= paragraph.size()) {
            size_t blank = paragraph.find(' ', position);
            if (blank == std::string::npos) {
                blank = paragraph.size();
            }
            const std::string word = paragraph.substr(position, blank - position);
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && metrics->TextWidth(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            position = blank + 1;
        }
        lines.push_back(line.empty() ? " " : line);
        start = end + 1;
    }
    return lines;
}

int32_t ObjectEditorWindow::AddText(int32_t left, int32_t top, int32_t width,
                                    const std::string& text, uint32_t flags,
                                    EditorControl& control) {
    platform::EditorPaintText painted;
    // The x of a text is its anchor: for left 10 and width 100 it is 110 when right-aligned, 60
    // when centred and 10 otherwise.
    const int32_t right = left + width;
    if ((flags & editor::kRight) != 0) {
        painted.alignment = platform::EditorPaintText::kRight;
        painted.x = right;
    } else if ((flags & editor::kCenter) != 0) {
        painted.alignment = platform::EditorPaintText::kCentre;
        painted.x = (left + right) / 2;
    } else {
        painted.x = left;
    }
    int32_t y = top;
    // Wrapped one character narrower than the box. Three lines of height 16 then make a box 49
    // high, with the extra pixel added below.
    for (std::string& line : WrapText(text, width - charWidth)) {
        painted.lines.emplace_back(y, std::move(line));
        y += lineHeight;
    }
    painted.rect = {left, top, width, static_cast<int32_t>(painted.lines.size()) * lineHeight + 1};
    texts.push_back(std::move(painted));
    textControls.push_back(&control);
    return static_cast<int32_t>(texts.size() - 1);
}

void ObjectEditorWindow::ChildSelected(EditorControl& list, StoreObjectInterface* child) {
    childList = &list;
    selectedChild = child;
    // Comes after the new choice is set, so that the enabled states are worked out with it in
    // place.
    frame->UpdateEnabled();
}

void ObjectEditorWindow::StoreAndUpdate() {
    frame->StoreAll();
    frame->UpdateEnabled();
}

void ObjectEditorWindow::Refresh() {
    if (rebuildNeeded || ended) {
        return;
    }
    // Loads the object's values into the existing controls without a new layout. The child choice
    // is dropped afterwards, so actions find none until the user selects again.
    frame->LoadAll();
    frame->UpdateEnabled();
    childList = nullptr;
    selectedChild = nullptr;
}
