#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "system/editor/EditorFrame.h"

class ActionEnvironment;
class StoreObjectInterface;
class TextString;

namespace platform {
class GuiShowOwner;
}

// A failure of the editor's model, reported as "Object Edit Error: " and its message.
struct ObjectEditorException {
    std::string message;
};

// One run of the object editor: its frames, the way back (the return stack, oldest first) and
// what the run ended with.
class ObjectEditor {
public:
    // A place to come back to.
    struct ReturnEntry {
        EditorFrame* frame;
        StoreObjectInterface* object;
    };
    // Moves keep at most this many places to come back to.
    static constexpr size_t kReturnStackLimit = 120;

    // The editor of the owner's run. Width in characters, height in lines; an empty font name
    // takes the default font, whose size is in tenths of a point.
    ObjectEditor(const platform::GuiShowOwner& owner, int32_t widthChars, int32_t heightLines,
                 std::string fontName, int32_t fontSize);
    ObjectEditor(const ObjectEditor&) = delete;
    ObjectEditor& operator=(const ObjectEditor&) = delete;
    ~ObjectEditor();

    EditorFrame& AddFrame(const std::string& title, int32_t labelPercent);
    // Throws ObjectEditorException for a frame of another editor or a missing object.
    void PushReturn(EditorFrame* frame, StoreObjectInterface* object);
    // Shows the frame with the object until an action or the close box ends the run; true for
    // OK. False also when no window could be shown: TellFailure then says why.
    bool Run(EditorFrame& start, StoreObjectInterface& object);
    // Writes why the last Run showed no window, if it showed none, to the run's output as an
    // error line.
    void TellFailure(ActionEnvironment& environment) const;

    int32_t GetWidthChars() const { return widthChars; }
    int32_t GetHeightLines() const { return heightLines; }
    const std::string& GetFontName() const { return fontName; }
    int32_t GetFontSize() const { return fontSize; }
    const std::vector<std::unique_ptr<EditorFrame>>& GetFrames() const { return frames; }
    std::deque<ReturnEntry>& GetReturnStack() { return returnStack; }
    bool OwnsFrame(const EditorFrame* frame) const;

    int32_t GetResult() const { return result; }
    void SetResult(int32_t value) { result = value; }
    const TextString* GetLastParameter() const { return lastParameter; }
    void SetLastParameter(const TextString* parm) { lastParameter = parm; }
    EditorFrame* GetLastFrame() const { return lastFrame; }
    StoreObjectInterface* GetLastObject() const { return lastObject; }
    void SetLastPlace(EditorFrame* frame, StoreObjectInterface* object) {
        lastFrame = frame;
        lastObject = object;
    }
    // Clears what an earlier run left.
    void ResetResult();

private:
    const platform::GuiShowOwner& owner;
    int32_t widthChars;
    int32_t heightLines;
    std::string fontName;
    int32_t fontSize;
    std::vector<std::unique_ptr<EditorFrame>> frames;
    std::deque<ReturnEntry> returnStack;
    int32_t result = 0;
    const TextString* lastParameter = nullptr;
    EditorFrame* lastFrame = nullptr;
    StoreObjectInterface* lastObject = nullptr;
    std::string failure;
};
