/*
 * Carries one run of the object editor: it owns the frames, keeps the return stack and holds what
 * the run ended with. Run clears the result and the failure text, opens the GUI host and hands it
 * a window that lives only for that call; the window reports its result and last place through the
 * editor's setters. Run leaves the frames and the return stack alone, so places pushed beforehand
 * are there when the window opens.
 */
#include "system/editor/ObjectEditor.h"

#include <string>
#include <utility>

#include "language/ActionEnvironment.h"
#include "platform/gui/GuiHost.h"
#include "system/editor/ObjectEditorWindow.h"

ObjectEditor::ObjectEditor(const platform::GuiShowOwner& owner, int32_t widthChars,
                           int32_t heightLines, std::string fontName, int32_t fontSize)
    : owner(owner),
      widthChars(widthChars),
      heightLines(heightLines),
      fontName(std::move(fontName)),
      fontSize(fontSize) {}

ObjectEditor::~ObjectEditor() = default;

EditorFrame& ObjectEditor::AddFrame(const std::string& title, int32_t labelPercent) {
    frames.push_back(std::make_unique<EditorFrame>(title, labelPercent));
    return *frames.back();
}

bool ObjectEditor::OwnsFrame(const EditorFrame* frame) const {
    for (const auto& owned : frames) {
        if (owned.get() == frame) {
            return true;
        }
    }
    return false;
}

void ObjectEditor::PushReturn(EditorFrame* frame, StoreObjectInterface* object) {
    if (!OwnsFrame(frame)) {
        throw ObjectEditorException{"Unknown frame added to Return Stack"};
    }
    if (object == nullptr) {
        throw ObjectEditorException{"NULL node added to Return Stack"};
    }
    returnStack.push_back({frame, object});
}

void ObjectEditor::ResetResult() {
    result = 0;
    lastParameter = nullptr;
    lastFrame = nullptr;
    lastObject = nullptr;
}

bool ObjectEditor::Run(EditorFrame& start, StoreObjectInterface& object) {
    ResetResult();
    failure.clear();
    const char* reason = nullptr;
    platform::GuiHost* host = platform::GuiHost::Open(reason);
    if (host == nullptr) {
        failure = std::string("Cannot create Object Editor window: ") + reason;
        return false;
    }
    ObjectEditorWindow window(*this, start, object);
    host->ShowEditor(window, owner);
    // Tested before the result, so a lost display makes the run fail even if an action had already
    // set one.
    if (const char* lost = host->DisplayLost()) {
        failure = std::string("The Object Editor window was closed: ") + lost;
        return false;
    }
    // The close box sets no result, so the 0 from ResetResult remains and the run counts as
    // cancelled.
    return result != 0;
}

void ObjectEditor::TellFailure(ActionEnvironment& environment) const {
    if (!failure.empty()) {
        environment.WriteOutputLine(ActionEnvironment::kErrorLine, TextString(failure.c_str()));
    }
}
