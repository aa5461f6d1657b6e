#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datastores/objects/FieldGroupLink.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

class ExternalLink;
class FieldGroup;
class ObjectField;

// A named field of an exported group. It shows the value of one bound object field (OBJ
// EXTERNAL) or of a field of a remote group (through a named link), and passes every value on
// to the object fields that mirror it (OBJ LINK copies).
//
// The bound field and the copies are read and changed only under the object store's lock, so
// an object field that is destroyed under that lock can let go of its group at once.
class GroupField final : public FieldGroupLink {
public:
    GroupField(const TextString& name, FieldGroup& group, bool updatable);
    ~GroupField();
    GroupField(const GroupField&) = delete;
    GroupField& operator=(const GroupField&) = delete;

    const TextString& GetName() const { return name; }
    FieldGroup& GetGroup() const { return group; }
    bool IsUpdatable() const { return updatable; }
    void SetUpdatable(bool flag) { updatable = flag; }
    ExternalLink* GetLink() const { return link; }
    const TextString& GetRemoteName() const { return remoteName; }

    // Under the store lock.
    void BindObjectField(ObjectField& field);
    void AddCopy(ObjectField& field);
    // Under the store lock: the field mirrors the remote field through the link from now on.
    void BindLink(ExternalLink& newLink, const TextString& remote);
    // Forgets the link (which drops its entry for this field itself).
    void ClearLink();
    // Under the store lock: clears the bound field's group link and the bound field, and the
    // link.
    void DetachAll();
    // Under the store lock.
    std::unique_ptr<StringList> GetLines() const;
    void SetLines(const StringList& lines, bool append, bool checkUpdatable);
    // Under the store lock: the lines of every copy become these.
    void ReplaceCopies(const StringList& lines);

    bool CanUpdate(ObjectField& field) override;
    void FieldChanged(ObjectField& field) override;
    void RemoveEntryFor(ObjectField& field) override;
    void Detach() override;

private:
    TextString name;
    bool updatable;
    FieldGroup& group;
    ObjectField* boundField = nullptr;
    std::vector<ObjectField*> copies;
    ExternalLink* link = nullptr;
    TextString remoteName;
};
