/*
 * Keeps one named value in step between a bound object field or a linked remote field, the copies
 * that mirror it and the clients of the group. FieldChanged spreads a change made in an object
 * field, SetLines one that comes from a client, and ReplaceCopies writes given lines to the copies
 * alone. These writes go through PutLines, which reports nothing, so a change does not circle
 * back. Object fields are held by plain pointer and not owned, so they must be detached or removed
 * before they are destroyed.
 */
#include "network/groups/GroupField.h"

#include <algorithm>

#include "datastores/objects/ObjectField.h"
#include "network/ExternalLinkClient.h"
#include "network/groups/ExternalLink.h"
#include "network/groups/FieldGroup.h"

namespace {

std::unique_ptr<StringList> LinesOf(const ObjectField& field) {
    auto lines = std::make_unique<StringList>();
    for (TextElement* line = field.GetFirstLine(); line != nullptr; line = line->Next()) {
        lines->AddString(line->text.GetText());
    }
    return lines;
}

// The link's client takes ownership of the list it is given, so it gets a copy and the caller
// keeps its own. The items must be TextItems, as the cast is unchecked.
std::unique_ptr<StringList> CopyOf(const StringList& lines) {
    auto copy = std::make_unique<StringList>();
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        copy->AddString(static_cast<const TextItem*>(line)->GetText());
    }
    return copy;
}

// Directly, without word of the change to anyone.
void PutLines(ObjectField& field, const StringList& lines, bool append) {
    // With "a", "b" in the field and "c" coming in, append gives "a", "b", "c" and otherwise "c"
    // alone remains.
    if (!append) {
        field.ClearLines();
    }
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        field.AddLine(static_cast<const TextItem*>(line)->text);
    }
}

}  // namespace

GroupField::GroupField(const TextString& fieldName, FieldGroup& owner, bool canUpdate)
    : name(fieldName), updatable(canUpdate), group(owner) {}

GroupField::~GroupField() {
    // The bound field and the copies are told to forget this object, or they would keep a pointer
    // to freed memory.
    DetachAll();
    for (ObjectField* copy : copies) {
        copy->SetGroupLink(nullptr, ObjectField::kEntryField);
    }
}

void GroupField::BindObjectField(ObjectField& field) {
    // A field has one source at a time, so an earlier bound field or link is let go before the new
    // one is set.
    DetachAll();
    boundField = &field;
    field.SetGroupLink(this, ObjectField::kBoundField);
}

void GroupField::AddCopy(ObjectField& field) {
    // A field listed twice would get appended lines twice.
    if (std::find(copies.begin(), copies.end(), &field) == copies.end()) {
        copies.push_back(&field);
    }
    field.SetGroupLink(this, ObjectField::kEntryField);
    // In update mode GetLines has just an empty list for a linked field, and writing that would
    // clear the copy.
    if (link == nullptr || !link->GetClient().IsUpdateMode()) {
        PutLines(field, *GetLines(), false);
    }
}

void GroupField::BindLink(ExternalLink& newLink, const TextString& remote) {
    DetachAll();
    link = &newLink;
    remoteName = remote;
    if (!link->GetClient().IsUpdateMode()) {
        ReplaceCopies(*link->GetClient().GetField(remoteName.GetText()));
    }
}

void GroupField::ClearLink() {
    link = nullptr;
    remoteName.Clear();
}

void GroupField::DetachAll() {
    Detach();
    if (link != nullptr) {
        // Leaves link and remoteName as they are here; ClearLink is what resets them.
        link->RemoveLinkedField(*this);
    }
}

std::unique_ptr<StringList> GroupField::GetLines() const {
    // The bound field comes before the link. With neither, or with a link in update mode, the
    // result is an empty list and not null.
    if (boundField != nullptr) {
        return LinesOf(*boundField);
    }
    if (link != nullptr && !link->GetClient().IsUpdateMode()) {
        return link->GetClient().GetField(remoteName.GetText());
    }
    return std::make_unique<StringList>();
}

// A change from a client reaches the script's fields but no other client. A field that
// mirrors a remote field passes the change on to the remote group.
void GroupField::SetLines(const StringList& lines, bool append, bool checkUpdatable) {
    // The updatable flag matters only when the caller asks for the check.
    if (checkUpdatable && !updatable) {
        return;
    }
    for (ObjectField* copy : copies) {
        PutLines(*copy, lines, append);
    }
    if (boundField != nullptr) {
        PutLines(*boundField, lines, append);
    } else if (link != nullptr) {
        link->GetClient().SetField(CopyOf(lines), remoteName.GetText(), append);
    }
}

void GroupField::ReplaceCopies(const StringList& lines) {
    for (ObjectField* copy : copies) {
        PutLines(*copy, lines, false);
    }
}

bool GroupField::CanUpdate(ObjectField&) {
    return link == nullptr || link->GetClient().CanUpdateField(remoteName.GetText());
}

void GroupField::FieldChanged(ObjectField& changed) {
    // One snapshot of the new value, shared unchanged by the subscribers. It is taken first,
    // before other fields are written.
    const std::shared_ptr<const StringList> lines = LinesOf(changed);
    if (boundField != nullptr && &changed != boundField) {
        PutLines(*boundField, *lines, false);
    }
    if (link != nullptr) {
        link->GetClient().SendFieldUpdate(remoteName.GetText(), CopyOf(*lines), false);
    }
    group.NotifySubscribers(name, lines);
    for (ObjectField* copy : copies) {
        // The field that changed already has the value. If one of two copies changes, the bound
        // field, the remote field or the clients get the lines, then the other copy.
        if (copy != &changed) {
            PutLines(*copy, *lines, false);
        }
    }
}

void GroupField::RemoveEntryFor(ObjectField& field) {
    copies.erase(std::remove(copies.begin(), copies.end(), &field), copies.end());
}

void GroupField::Detach() {
    // Lets go of the bound field alone; copies and link stay.
    if (boundField != nullptr) {
        boundField->SetGroupLink(nullptr, ObjectField::kEntryField);
        boundField = nullptr;
    }
}
