#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TextString.h"
#include "platform/gui/DynamicRect.h"

class EditorAction;
class EditorCondition;
class FieldBinder;
class ObjectEditorWindow;
class ObjectFormat;
class StoreObjectInterface;

namespace platform {
class PictureMetrics;
}

// One control of an editor frame: what the definition (or the INPUT dialog) said, and the
// state built for it while its frame is shown: its widgets, its painted text, its value
// binder and the entries it offers.
class EditorControl {
public:
    // One selectable value of a SELECT (or a child listed by a SELECTCHILD).
    struct ValueEntry {
        std::string stored;
        std::string shown;
        StoreObjectInterface* child = nullptr;
    };

    explicit EditorControl(int32_t kind);
    EditorControl(const EditorControl&) = delete;
    EditorControl& operator=(const EditorControl&) = delete;
    ~EditorControl();

    // Settles the texts as the control shows them and gives the control an action and a
    // condition of its own where none was given.
    void Prepare();

    // Builds the control in the box from left to right at top; the height it takes.
    int32_t Build(ObjectEditorWindow& window, int32_t left, int32_t right, int32_t top,
                  int32_t labelWidth);
    void ClearBuiltState();
    void LoadValue();
    void UpdateEnabled();
    // IMAGE: reads which file the picture shows and places it in the control's box.
    void PlacePicture(platform::PictureMetrics& metrics);
    // Stores the pending change of the value.
    void Store();
    // Runs the control's action. Every change of a value is stored as it is made (the
    // notifications below), so nothing is pending when an action runs or the frame changes.
    void RunAction();
    bool IsEnabled();
    bool IsClickable() { return clickable && IsEnabled(); }

    // ---- Notifications of the control's widgets ----
    void TextEdited(int32_t widget, const char* text);
    void Clicked(int32_t widget);
    void ChoiceChanged(int32_t entry);
    void SelectionChanged(int32_t current, const bool* selected, int32_t count);

    bool HasSelection() const;
    bool HasSingleSelection() const;
    // The PARM text; a control without one gets an empty one.
    TextString& ProvideParm();
    const TextString* GetParm() const { return parm.get(); }
    void SetParm(const char* text) { parm = std::make_unique<TextString>(text); }
    // The object the control works on: its bound object, else the window's current one.
    StoreObjectInterface* TargetObject() const;
    int32_t GetMainWidget() const { return mainWidget; }
    const std::vector<ValueEntry>& GetEntries() const { return entries; }

    // ---- What the control is ----
    int32_t kind;
    uint32_t flags = 0;
    EditorAction* action = nullptr;
    EditorCondition* condition = nullptr;
    std::string label;
    std::string field;
    // TEXT: the text; SELECT: the field of the values; SELECTCHILD: CHECKVALUE; FLAG: the TRUE
    // text; IMAGE: the picture format.
    std::string text;
    // EDIT: SUFFIX; SELECT: the VALUES list; SELECTCHILD: CHECKFIELD; FLAG: the FALSE text.
    std::string secondText;
    std::string checkField;
    std::string checkValue;
    std::string noneText;
    std::string file;
    // Tenths of a line, and characters.
    int32_t height = 0;
    int32_t width = 0;
    StoreObjectInterface* boundObject = nullptr;
    StoreObjectInterface* sourceObject = nullptr;
    bool parentSource = false;
    const ObjectFormat* format = nullptr;

private:
    // Paints the label from the top plus above; the bottom of the label plus below.
    int32_t PlaceLabel(int32_t top, int32_t above, int32_t below);
    int32_t After() const { return labelText >= 0 ? left + labelWidthUsed : left; }
    void BuildEdit(int32_t& bottom);
    void BuildDropDown(int32_t& bottom);
    void BuildRadio(int32_t& bottom);
    void BuildList(int32_t& bottom);
    void BuildFlag(int32_t& bottom);
    void BuildImage(int32_t& bottom);
    std::string PictureFileName();
    void FillEntries();
    void AddChildEntries(StoreObjectInterface& source);
    void AddFieldEntries(StoreObjectInterface& source);
    void AddValueEntries();
    void AddEntry(std::string stored, std::string shown);
    void FillChildList();
    int32_t FindStored(const std::string& value) const;
    std::string ReadDisplayValue();
    void ShowEntries();
    void StoreAndUpdate();

    std::unique_ptr<TextString> parm;
    // The action and condition of a control that was given none. Each control has its own: an
    // action keeps the window it is bound to, and the editors of several runs are shown at once.
    std::unique_ptr<EditorAction> ownAction;
    std::unique_ptr<EditorCondition> ownCondition;
    // Built state.
    ObjectEditorWindow* window = nullptr;
    int32_t left = 0;
    int32_t right = 0;
    int32_t labelWidthUsed = 0;
    // The index of no widget, text or picture.
    static constexpr int32_t kNone = -1;
    int32_t mainWidget = kNone;
    int32_t browseWidget = kNone;
    int32_t firstRadio = kNone;
    int32_t labelText = kNone;
    int32_t picture = kNone;
    platform::DynamicRect pictureBox;
    std::unique_ptr<FieldBinder> binder;
    std::vector<ValueEntry> entries;
    bool checked = false;
    bool clickable = false;
};
