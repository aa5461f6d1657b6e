#pragma once

#include <cstdint>

#include "datastores/objects/FieldInterface.h"
#include "datastores/objects/TextElement.h"
#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class FieldGroupLink;
class ObjectIdIndex;

// A named field of an object: an ordered list of lines. An exported field group may watch it;
// the group then decides whether it may change and hears of every change. A field of an object
// counts every change of its lines in the store's index.
class ObjectField : public ListItem, public FieldInterface {
public:
    // Link kinds.
    static constexpr uint8_t kBoundField = 0;
    static constexpr uint8_t kEntryField = 1;

    explicit ObjectField(const char* name, ObjectIdIndex* storeIndex = nullptr)
        : name(name), storeIndex(storeIndex) {}
    ObjectField(const ObjectField&) = delete;
    ObjectField& operator=(const ObjectField&) = delete;
    // Lets go of the group that watches the field.
    ~ObjectField() override;

    const TextString& GetName() const { return name; }
    bool HasName(const char* other) const { return name.IsEqual(other, false); }
    const LinkedList& GetLines() const { return lines; }
    TextElement* GetFirstLine() const { return static_cast<TextElement*>(lines.GetFirst()); }
    int32_t GetLineCount() const { return lines.GetCount(); }

    TextElement* AddLine(const TextString& text) override;
    void ClearLines();
    // No line, or one empty line.
    bool IsEmpty() const;

    void SetGroupLink(FieldGroupLink* link, uint8_t kind);
    FieldGroupLink* GetGroupLink() const { return groupLink; }
    // Under the store lock: the watching group lets go of the field.
    void ReleaseGroupLink();
    // True unless a watching group refuses the change.
    bool MayUpdate();
    void NotifyChanged();

    ObjectField* NextField() override { return static_cast<ObjectField*>(GetNext()); }
    TextElement* FirstLine() override { return GetFirstLine(); }
    void CopyName(TextString& out) override { out = name; }

private:
    void CountChange();

    TextString name;
    LinkedList lines;
    ObjectIdIndex* storeIndex;
    FieldGroupLink* groupLink = nullptr;
    uint8_t linkKind = kEntryField;
};
