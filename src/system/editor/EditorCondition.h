#pragma once

#include <string>
#include <vector>

class ObjectEditorWindow;
class StoreObjectInterface;

// Decides whether an editor control is enabled. The base holds always.
class EditorCondition {
public:
    EditorCondition() = default;
    EditorCondition(const EditorCondition&) = delete;
    EditorCondition& operator=(const EditorCondition&) = delete;
    virtual ~EditorCondition() = default;

    // The object is the edited one (may be null); text and parm are the control's.
    virtual bool Evaluate(StoreObjectInterface* /*object*/, const char* /*text*/,
                          const char* /*parm*/) {
        return true;
    }
    void Bind(ObjectEditorWindow* window) { this->window = window; }

protected:
    ObjectEditorWindow* window = nullptr;
};

// NONEMPTY: every named field has a first line that is not blank.
class NonEmptyCondition final : public EditorCondition {
public:
    explicit NonEmptyCondition(const std::string& names);
    bool Evaluate(StoreObjectInterface* object, const char* text, const char* parm) override;

private:
    std::vector<std::string> fields;
};

// EMPTY: no object, or no named field has a first line that is not blank.
class EmptyCondition final : public EditorCondition {
public:
    explicit EmptyCondition(const std::string& names);
    bool Evaluate(StoreObjectInterface* object, const char* text, const char* parm) override;

private:
    std::vector<std::string> fields;
};

// CHILDSELECT and SINGLE: the first list control of the frame for one of the named fields
// has a current entry (single: exactly one selected entry).
class ChildSelectCondition final : public EditorCondition {
public:
    ChildSelectCondition(const std::string& names, bool single);
    bool Evaluate(StoreObjectInterface* object, const char* text, const char* parm) override;

private:
    std::vector<std::string> fields;
    bool single;
};

// IF: every test "field=value" or "field<>value" holds for the first line (trimmed, upper
// case); also true without an object.
class IfCondition final : public EditorCondition {
public:
    explicit IfCondition(const std::string& tests);
    bool Evaluate(StoreObjectInterface* object, const char* text, const char* parm) override;

private:
    struct Test {
        std::string field;
        std::string value;
        bool equal;
    };
    std::vector<Test> tests;
};
