/*
 * Ties a field's lines to the store's change count and to an optional field group. AddLine and
 * ClearLines count the change but do not consult the group; MayUpdate and NotifyChanged are
 * separate calls for that.
 */
#include "datastores/objects/ObjectField.h"

#include <memory>

#include "datastores/objects/FieldGroupLink.h"
#include "datastores/objects/ObjectIdIndex.h"

ObjectField::~ObjectField() {
    ReleaseGroupLink();
}

void ObjectField::ReleaseGroupLink() {
    FieldGroupLink* link = groupLink;
    if (link == nullptr) {
        return;
    }
    // Cleared before the call, so that a group calling back finds no link.
    groupLink = nullptr;
    if (linkKind == kEntryField) {
        link->RemoveEntryFor(*this);
    } else {
        link->Detach();
    }
}

TextElement* ObjectField::AddLine(const TextString& text) {
    CountChange();
    return lines.AppendItem(std::make_unique<TextElement>(text));
}

void ObjectField::ClearLines() {
    CountChange();
    lines.Clear();
}

void ObjectField::CountChange() {
    if (storeIndex != nullptr) {
        storeIndex->NoteChange();
    }
}

bool ObjectField::IsEmpty() const {
    const TextElement* first = GetFirstLine();
    // A single empty line still counts as empty, two empty lines do not.
    return first == nullptr || (first->GetNext() == nullptr && first->text.IsEmpty());
}

void ObjectField::SetGroupLink(FieldGroupLink* link, uint8_t kind) {
    groupLink = link;
    linkKind = kind;
}

bool ObjectField::MayUpdate() {
    return groupLink == nullptr || groupLink->CanUpdate(*this);
}

void ObjectField::NotifyChanged() {
    if (groupLink != nullptr) {
        groupLink->FieldChanged(*this);
    }
}
