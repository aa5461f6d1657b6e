#pragma once

class TextString;

// An element as the object editor walks and edits it. The defaults are those of an element
// without children or fields.
class StoreObjectInterface {
public:
    virtual ~StoreObjectInterface() = default;

    // Child cursor: FirstChild starts it, NextChild advances it; null at the end.
    virtual StoreObjectInterface* FirstChild() { return nullptr; }
    virtual StoreObjectInterface* NextChild() { return nullptr; }
    virtual StoreObjectInterface* Parent() { return nullptr; }
    virtual void DeleteChild(StoreObjectInterface* /*child*/) {}
    // A new child, with copies of the source's fields and children when a source is given.
    virtual StoreObjectInterface* CreateChild(StoreObjectInterface* /*source*/) { return nullptr; }
    // Selects the field that NextLine, ClearField and AddLine work on; an empty or null name
    // clears the selection.
    virtual void SelectField(const char* /*name*/, bool /*existingOnly*/) {}
    virtual bool NextLine(TextString& /*out*/) { return false; }
    virtual void ClearField() {}
    virtual void AddLine(const TextString& /*text*/) {}
    // False when the element is already at that place among its siblings.
    virtual bool MoveUp() { return false; }
    virtual bool MoveDown() { return false; }
    virtual bool MoveFirst() { return false; }
    virtual bool MoveLast() { return false; }
};
