#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/DynamicRect.h"

namespace platform {

class PictureMetrics;
class TextMetrics;

enum class EditorWidgetKind : int32_t {
    Button,
    LineEdit,
    TextEdit,
    DropDownList,
    ComboBox,
    ListBox,
    RadioButton,
    CheckBox
};

// One child window of an editor frame as the host shows it.
struct EditorWidget {
    EditorWidgetKind kind = EditorWidgetKind::Button;
    DynamicRect rect;
    // Caption, edited text or the text of an editable drop-down.
    std::string text;
    // The shown entries of drop-downs and list boxes.
    std::vector<std::string> entries;
    // Per entry of a list box: selected.
    std::vector<bool> selected;
    // The chosen entry of a drop-down, the entry with the focus of a list box; -1 for none.
    int32_t current = -1;
    bool checked = false;
    bool enabled = true;
    // Reached by Tab (false for read-only controls).
    bool focusable = true;
    bool defaultButton = false;
    bool password = false;
    bool readOnly = false;
    bool digitsOnly = false;
    bool multipleSelection = false;
    // A list box that shows its entries without letting them be selected.
    bool noSelection = false;
    // A check box whose caption stands before the box.
    bool textBeforeBox = false;
    // The first radio button of a group.
    bool firstInGroup = false;
};

// A text painted on the frame's background (labels and fixed texts).
struct EditorPaintText {
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kCentre = 1;
    static constexpr int32_t kRight = 2;

    DynamicRect rect;
    int32_t alignment = kLeft;
    // Where the lines are anchored: the left edge, the middle or the right edge.
    int32_t x = 0;
    // Each line's top and text.
    std::vector<std::pair<int32_t, std::string>> lines;
    // Disabled text is drawn grey.
    bool enabled = true;
};

// A file the editor asks the user for (the "..." button of a file field).
struct EditorFileRequest {
    // Pairs "description|pattern|...", ended by "||".
    std::string filterText;
    std::string defaultSuffix;
    std::string startName;
};

// A picture painted on the frame's background (IMAGE controls).
struct EditorPicture {
    // Where the picture is drawn: inside the control's box, in the picture's proportions.
    DynamicRect rect;
    std::string file;
    // The picture's type for the host's picture cache (empty: the file's extension).
    std::string type;
    // False when the file is missing or no picture: nothing is drawn.
    bool shown = false;
};

// The object editor's frame window as the host shows it. The editor lays the current frame
// out itself (Rebuild, with the host's text metrics) and keeps what the window shows in the
// fields read through the accessors; the host reports what the user does through the virtual
// operations and then brings its widgets up to date: it makes them anew when a rebuild is
// needed, else it copies the values and enabled states, and it closes the window once the
// editor has ended. After every rebuild and every user action it has the pictures placed
// (PlacePictures), since a picture named by a field follows the field. A file the editor asks
// for (GetFileRequest) is chosen in a chooser over the window, a part of its show: the host
// opens it after the user action that asked and answers with FileChosen; the chooser closes
// with the window, and then nothing it chose reaches the editor.
class EditorSurface {
public:
    EditorSurface() = default;
    EditorSurface(const EditorSurface&) = delete;
    EditorSurface& operator=(const EditorSurface&) = delete;

    // Lays the current frame out for the metrics and fills the widgets and texts.
    virtual void Rebuild(const TextMetrics& metrics) = 0;
    // Reads which file each picture shows and places it with the shapes the host reads.
    virtual void PlacePictures(PictureMetrics& metrics) = 0;
    virtual void TextEdited(int32_t widget, const char* text) = 0;
    // A button, check box or radio button was clicked.
    virtual void Clicked(int32_t widget) = 0;
    // A drop-down's chosen entry changed (-1: none).
    virtual void ChoiceChanged(int32_t widget, int32_t entry) = 0;
    // A list box's selection changed: the entry with the focus and one flag per entry.
    virtual void SelectionChanged(int32_t widget, int32_t current, const bool* selected,
                                  int32_t count) = 0;
    virtual void DoubleClicked(int32_t widget) = 0;
    // The left or right button was released over the frame's background.
    virtual void MouseReleased(int32_t x, int32_t y, bool right) = 0;
    // Enter in the frame, or Enter without Shift in a widget.
    virtual void EnterPressed() = 0;
    // The close box.
    virtual void CloseRequested() = 0;
    // The chooser of the file request closed: the chosen path, null when it was dismissed.
    virtual void FileChosen(const char* path) = 0;

    const std::string& GetTitle() const { return title; }
    int32_t GetClientWidth() const { return clientWidth; }
    int32_t GetClientHeight() const { return clientHeight; }
    const std::vector<EditorWidget>& GetWidgets() const { return widgets; }
    const std::vector<EditorPaintText>& GetTexts() const { return texts; }
    const std::vector<EditorPicture>& GetPictures() const { return pictures; }
    bool NeedsRebuild() const { return rebuildNeeded; }
    bool HasEnded() const { return ended; }
    // The file the editor waits for the user to choose; null for none.
    const EditorFileRequest* GetFileRequest() const {
        return fileRequest ? &*fileRequest : nullptr;
    }
    // The face name of the font (empty: the default font) and its size in tenths of a point.
    const std::string& GetFontName() const { return fontName; }
    int32_t GetFontSize() const { return fontSize; }

protected:
    ~EditorSurface() = default;

    std::string title;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    std::vector<EditorWidget> widgets;
    std::vector<EditorPaintText> texts;
    std::vector<EditorPicture> pictures;
    bool rebuildNeeded = true;
    bool ended = false;
    std::optional<EditorFileRequest> fileRequest;
    std::string fontName;
    int32_t fontSize = 0;
};

}  // namespace platform
