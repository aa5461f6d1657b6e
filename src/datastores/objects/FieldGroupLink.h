#pragma once

class ObjectField;

// What an exported field group offers the fields it watches: whether a field may change, word
// of a change, and letting go of a field that is destroyed. All of it is called under the
// object store's lock, which also guards the group's side of the binding.
class FieldGroupLink {
public:
    virtual bool CanUpdate(ObjectField& field) = 0;
    virtual void FieldChanged(ObjectField& field) = 0;
    // Forget a further entry field that is destroyed.
    virtual void RemoveEntryFor(ObjectField& field) = 0;
    // Unbind from the bound field, which is destroyed.
    virtual void Detach() = 0;

protected:
    ~FieldGroupLink() = default;
};
