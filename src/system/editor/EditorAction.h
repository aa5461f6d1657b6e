#pragma once

#include <memory>
#include <string>
#include <vector>

class EditorControl;
class EditorFrame;
class ObjectEditorWindow;
class StoreObjectInterface;

// What a control of the object editor does when it is used. Execute returns true when
// something changed and the frame is to be refreshed. The base does nothing.
class EditorAction {
public:
    EditorAction() = default;
    EditorAction(const EditorAction&) = delete;
    EditorAction& operator=(const EditorAction&) = delete;
    virtual ~EditorAction() = default;

    virtual bool Execute(StoreObjectInterface* /*object*/, const char* /*text*/) { return false; }

    void Bind(ObjectEditorWindow* window) { this->window = window; }
    void SetControl(EditorControl* control) { this->control = control; }

protected:
    // Ends the editor's run with the result (1 OK, 0 cancelled).
    void EndEditor(int result);
    // Goes back to the previous place; ends with OK when there is none.
    void Return();
    void Goto(EditorFrame* frame, StoreObjectInterface* object, bool recordReturn);
    // The children selected in the child list the user changed last, in list order.
    std::vector<StoreObjectInterface*> GetSelectedChildren() const;

    ObjectEditorWindow* window = nullptr;
    EditorControl* control = nullptr;
};

// EXIT: ends with OK; with CHILD the ids of the selected children go to the PARM text.
class ExitAction final : public EditorAction {
public:
    explicit ExitAction(bool child) : child(child) {}
    bool Execute(StoreObjectInterface* object, const char* text) override;

private:
    bool child;
};

// INPUT's OK button.
class DialogOkAction final : public EditorAction {
public:
    bool Execute(StoreObjectInterface* object, const char* text) override;
};

class DialogCancelAction final : public EditorAction {
public:
    bool Execute(StoreObjectInterface* object, const char* text) override;
};

class DialogReturnAction final : public EditorAction {
public:
    bool Execute(StoreObjectInterface* object, const char* text) override;
};

// RETURN REMOVE: goes back and removes the object left from the object returned to.
class ReturnRemoveAction final : public EditorAction {
public:
    bool Execute(StoreObjectInterface* object, const char* text) override;
};

class DeleteChildrenAction final : public EditorAction {
public:
    bool Execute(StoreObjectInterface* object, const char* text) override;
};

// UP, DOWN, FIRST and LAST among the siblings.
class MoveChildrenAction final : public EditorAction {
public:
    enum class Move { Up, Down, First, Last };
    explicit MoveChildrenAction(Move move) : move(move) {}
    bool Execute(StoreObjectInterface* object, const char* text) override;

private:
    Move move;
};

// An action that moves to a frame resolved after parsing.
class FrameAction : public EditorAction {
public:
    explicit FrameAction(bool recordReturn) : recordReturn(recordReturn) {}
    void SetFrame(EditorFrame* target) { frame = target; }

protected:
    EditorFrame* frame = nullptr;
    bool recordReturn;
};

// GOTO with an object: that object; without (or an unknown id): the selected child; with
// CURRENT: the edited object.
class GotoAction final : public FrameAction {
public:
    enum class Target { Object, Selected, Current };
    GotoAction(Target target, StoreObjectInterface* object, bool recordReturn)
        : FrameAction(recordReturn), target(target), targetObject(object) {}
    bool Execute(StoreObjectInterface* object, const char* text) override;

private:
    Target target;
    StoreObjectInterface* targetObject;
};

// CREATE: a new child (a copy of the model when there is one) shown in the frame.
class CreateChildAction final : public FrameAction {
public:
    CreateChildAction(StoreObjectInterface* model, bool recordReturn)
        : FrameAction(recordReturn), model(model) {}
    bool Execute(StoreObjectInterface* object, const char* text) override;

private:
    StoreObjectInterface* model;
};

// COND and CONDCHILD: the first line of the value field (of the object, or of the selected
// child) chooses the frame.
class CondAction final : public EditorAction {
public:
    CondAction(std::string valueField, bool child, bool recordReturn)
        : valueField(std::move(valueField)), child(child), recordReturn(recordReturn) {}
    // Adds a value whose frame is resolved later; the frame slot is returned.
    EditorFrame** AddValue(std::string value);
    bool Execute(StoreObjectInterface* object, const char* text) override;

private:
    struct CondValue {
        std::string value;
        EditorFrame* frame = nullptr;
    };
    std::string valueField;
    bool child;
    bool recordReturn;
    std::vector<std::unique_ptr<CondValue>> values;
};

// The "..." button of a file EDIT: asks the window for a file, which goes into the field once
// the user has chosen it.
class FileBrowseAction final : public EditorAction {
public:
    bool Execute(StoreObjectInterface* object, const char* text) override;

    // The open-file dialog's filter for the current name and the default extension.
    static std::string FilterText(const std::string& currentName, const std::string& suffix);
};
