#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/EditorSurface.h"

class EditorControl;
class EditorFrame;
class ObjectEditor;
class StoreObjectInterface;

// The frame window of the object editor, without a toolkit: it lays the current frame out
// with the host's text metrics into widgets and painted texts, follows what the user does to
// them, and moves between frames and objects with the editor's return stack. The host shows
// it (GuiHost::ShowEditor); tests work it directly.
class ObjectEditorWindow final : public platform::EditorSurface {
public:
    // Takes the path of a file the user chose.
    using FileTaker = std::function<void(const std::string&)>;

    ObjectEditorWindow(ObjectEditor& editor, EditorFrame& frame, StoreObjectInterface& object);
    ~ObjectEditorWindow();

    // ---- EditorSurface ----
    void Rebuild(const platform::TextMetrics& metrics) override;
    void PlacePictures(platform::PictureMetrics& metrics) override;
    void TextEdited(int32_t widget, const char* text) override;
    void Clicked(int32_t widget) override;
    void ChoiceChanged(int32_t widget, int32_t entry) override;
    void SelectionChanged(int32_t widget, int32_t current, const bool* selected,
                          int32_t count) override;
    void DoubleClicked(int32_t widget) override;
    void MouseReleased(int32_t x, int32_t y, bool right) override;
    void EnterPressed() override;
    void CloseRequested() override;
    void FileChosen(const char* path) override;

    // ---- Used by the actions ----
    ObjectEditor& GetEditor() const { return editor; }
    EditorFrame* GetFrame() const { return frame; }
    StoreObjectInterface* GetObject() const { return object; }
    void EndEditor(int32_t result);
    // Moves to the frame and object; a move to the newest place on the return stack returns.
    void GotoFrame(EditorFrame* target, StoreObjectInterface* targetObject, bool recordReturn);
    bool ReturnToPrevious();
    // Forgets the object's places on the return stack, goes back and removes it from the
    // object gone back to; false (nothing changed) when there is no way back.
    bool ReturnRemove(StoreObjectInterface* removed);
    // Deletes the child with everything below it, after forgetting their places on the
    // return stack.
    void DeleteChild(StoreObjectInterface& parent, StoreObjectInterface* child);
    void ForgetObject(StoreObjectInterface* forgotten);
    StoreObjectInterface* GetSelectedChild() const { return selectedChild; }
    std::vector<StoreObjectInterface*> GetSelectedChildren() const;
    // Asks the host for a file (GetFileRequest); the path the user chooses goes to the taker.
    // A request that is still open is kept.
    void RequestFile(platform::EditorFileRequest request, FileTaker taker);

    // ---- Used by the controls while they are built and used ----
    int32_t CharWidth() const { return charWidth; }
    int32_t CharHeight() const { return charHeight; }
    int32_t LineHeight() const { return lineHeight; }
    int32_t Gap() const { return gap; }
    int32_t AddWidget(platform::EditorWidget widget, EditorControl& control);
    platform::EditorWidget& Widget(int32_t index) {
        assert(index >= 0 && static_cast<size_t>(index) < widgets.size());
        return widgets[static_cast<size_t>(index)];
    }
    // Lays the text out in the width from left at top (flags: centre, right), as high as its
    // lines; the index of the painted text.
    int32_t AddText(int32_t left, int32_t top, int32_t width, const std::string& text,
                    uint32_t flags, EditorControl& control);
    platform::EditorPaintText& Text(int32_t index) { return texts[static_cast<size_t>(index)]; }
    // A picture of the control, not shown until it is placed; its index.
    int32_t AddPicture(EditorControl& control);
    platform::EditorPicture& Picture(int32_t index) { return pictures[static_cast<size_t>(index)]; }
    // The user changed the selection of a child list.
    void ChildSelected(EditorControl& list, StoreObjectInterface* child);
    // Stores the pending edits and updates the enabled states.
    void StoreAndUpdate();
    void Refresh();

private:
    void Switch(EditorFrame* target, StoreObjectInterface* targetObject);
    EditorControl* ControlOf(int32_t widget) const;
    // The control of the first text or shown picture that holds the point, else null.
    EditorControl* ControlAt(int32_t x, int32_t y) const;
    std::vector<std::string> WrapText(const std::string& text, int32_t width) const;

    ObjectEditor& editor;
    EditorFrame* frame;
    StoreObjectInterface* object;
    StoreObjectInterface* pendingRemoval = nullptr;
    EditorControl* childList = nullptr;
    StoreObjectInterface* selectedChild = nullptr;
    std::vector<EditorControl*> widgetControls;
    std::vector<EditorControl*> textControls;
    std::vector<EditorControl*> pictureControls;
    const platform::TextMetrics* metrics = nullptr;
    bool metricsNeeded = true;
    int32_t charWidth = 0;
    int32_t charHeight = 0;
    int32_t lineHeight = 0;
    int32_t gap = 0;
    FileTaker fileTaker;
};
