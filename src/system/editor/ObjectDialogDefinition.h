#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DefinitionReader;
class EditorAction;
class EditorCondition;
class EditorControl;
class EditorFrame;
class ListItem;
class ObjectEditor;
class ObjectFormat;
class ObjectStore;
class ScriptVariable;
class StoreObjectInterface;

// A dialog definition of OBJ EDIT, read from the lines of a variable into the frames of an
// editor: FRAME, SEGMENT, COLUMN, SPACE and the controls TEXT, TEXTFIELD, IMAGE, EDIT,
// SELECT, SELECTCHILD, FLAG and BUTTON with their keywords, conditions and actions. It owns
// everything it parsed (actions, conditions, templates) for the run.
class ObjectDialogDefinition {
public:
    // The store resolves the object ids the definition names.
    ObjectDialogDefinition(ObjectEditor& editor, ObjectStore& store);
    ObjectDialogDefinition(const ObjectDialogDefinition&) = delete;
    ObjectDialogDefinition& operator=(const ObjectDialogDefinition&) = delete;
    ~ObjectDialogDefinition();

    // Reads every command; false, with the error text, on the first error or when no frame
    // was defined.
    bool Parse(const ListItem* firstLine, std::string& error);
    // Binds the FRAME names of the actions to the frames; false, with the error text, for the
    // first name of no frame.
    bool ResolveFrameReferences(std::string& error);
    // The first frame of the name (upper-cased, not trimmed); null for none.
    EditorFrame* FindNamedFrame(const std::string& name) const;
    // The frame's NAME; empty for a frame without one.
    std::string GetFrameName(const EditorFrame* frame) const;
    EditorFrame* GetStartFrame() const { return startFrame; }

    // Shows the object from the start frame (the first frame for an empty name) and fills the
    // result variables that are given; false when the run was cancelled or the start frame is
    // missing (the status then says why).
    bool Run(const std::string& startFrameName, StoreObjectInterface& object, ScriptVariable* parm,
             ScriptVariable* lastFrame, ScriptVariable* lastObject, ScriptVariable* stack,
             ScriptVariable* status);
    // The STACK variable's lines "id/FRAMENAME" onto the return stack, skipping lines of
    // missing objects or frames; and back.
    void LoadReturnStack(const ScriptVariable& stack);
    void SaveReturnStack(ScriptVariable& stack) const;

    // How the editor is run; tests replace it to work the window themselves.
    using Runner = std::function<bool(ObjectEditor&, EditorFrame&, StoreObjectInterface&)>;
    void SetRunner(Runner runner) { this->runner = std::move(runner); }

private:
    struct NamedFrame {
        std::string name;
        EditorFrame* frame;
    };
    struct FrameReference {
        std::string name;
        std::function<void(EditorFrame*)> bind;
    };

    bool HandleCommand(DefinitionReader& reader);
    void AddFrame(DefinitionReader& reader);
    bool AddControl(DefinitionReader& reader);
    bool ReadControl(DefinitionReader& reader, EditorControl& control);
    bool ReadSelect(DefinitionReader& reader, EditorControl& control);
    EditorCondition* ReadCondition(DefinitionReader& reader);
    // Reads the action keywords; false with the reader's error set on a missing VALUEFIELD.
    bool ReadAction(DefinitionReader& reader, EditorControl& control);
    StoreObjectInterface* ObjectOf(const std::string& idText) const;
    const ObjectFormat* Format(const std::string& text);
    void AwaitFrame(const std::string& name, std::function<void(EditorFrame*)> bind);

    ObjectEditor& editor;
    ObjectStore& store;
    EditorFrame* startFrame = nullptr;
    EditorFrame* frame = nullptr;
    int32_t segment = 1;
    int32_t column = 1;
    std::vector<NamedFrame> namedFrames;
    std::vector<FrameReference> references;
    std::vector<std::unique_ptr<EditorAction>> actions;
    std::vector<std::unique_ptr<EditorCondition>> conditions;
    std::vector<std::unique_ptr<ObjectFormat>> formats;
    Runner runner;
};
