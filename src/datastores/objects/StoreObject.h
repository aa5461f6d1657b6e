#pragma once

#include <cstdint>
#include <memory>

#include "datastores/objects/ObjectField.h"
#include "datastores/objects/ObjectFileNode.h"
#include "datastores/objects/StoreObjectInterface.h"
#include "datastores/objects/XmlTagObject.h"
#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class FieldCoder;
class ObjectIdIndex;
class ObjectPool;
class ObjectStore;
class ObjectTextSource;
class ObjectTextTarget;

// One object of the store: an id that never changes, named fields of lines and child objects,
// both owned and in order. The object sits in its parent's child list through its ListItem
// part; a pool is an object without a parent. The three interfaces let the object editor, the
// object file and the XML reader and writer walk and build objects without knowing the class.
//
// Walks over a subtree are iterative, so a deep tree read from a file cannot exhaust the stack.
class StoreObject : public ListItem,
                    public StoreObjectInterface,
                    public ObjectFileNode,
                    public XmlTagObject {
public:
    // Enters the object in the index; AppendChild gives it a parent.
    StoreObject(int32_t id, ObjectIdIndex& index);
    StoreObject(const StoreObject&) = delete;
    StoreObject& operator=(const StoreObject&) = delete;
    // Destroys the subtree and leaves the index.
    ~StoreObject() override;

    virtual bool IsPool() const { return false; }

    int32_t GetId() const { return id; }
    StoreObject* GetParent() const { return parent; }
    StoreObject* GetFirstChild() const { return AsObject(children.GetFirst()); }
    StoreObject* GetLastChild() const { return AsObject(children.GetLast()); }
    StoreObject* GetNextSibling() const { return AsObject(GetNext()); }
    StoreObject* GetPreviousSibling() const { return AsObject(GetPrevious()); }
    int32_t GetChildCount() const { return children.GetCount(); }
    ObjectField* GetFirstField() const { return static_cast<ObjectField*>(fields.GetFirst()); }

    // Name without regard to case.
    ObjectField* FindField(const char* name) const;
    // Creating a field marks the object changed.
    ObjectField* GetOrCreateField(const char* name) override;
    // The named field, or with pattern every field whose name matches it as a wildcard
    // pattern without regard to case.
    void DeleteFields(const char* name, bool pattern);
    // Clears a field of this object (every line cursor of the object starts again).
    void ClearFieldLines(ObjectField& field);
    // Destroys the first children until at most n are left.
    void LimitChildCount(int32_t n);

    // Appends an object without a parent to the children; returns it.
    StoreObject* AppendChild(std::unique_ptr<StoreObject> child);
    // Takes the object out of its parent's children (the parent pointer stays); null for an
    // object without a parent.
    [[nodiscard]] std::unique_ptr<StoreObject> Unlink();
    // Moves the object under parent, at the head or the tail of its children, and marks it
    // changed. Nothing for a null parent or an object without a parent.
    void LinkTo(StoreObject* newParent, bool atHead);
    // The same for an object already taken out of its list by Unlink, which told the finds'
    // index of the change.
    static void LinkTo(std::unique_ptr<StoreObject> object, StoreObject* newParent, bool atHead);
    // Moves the object before other, among other's siblings.
    void MoveBefore(StoreObject& other);

    // The object itself when it is a pool, else the topmost ancestor when that is a pool.
    ObjectPool* GetPool();
    // The store of the pool above (null when there is none).
    ObjectStore* GetStore();
    // True when this is ancestor or lies below it.
    bool IsWithin(const StoreObject& ancestor) const;

    // Forgets the object's record in an object file, so that the next update writes it anew.
    void MarkChanged();
    // Replaces the fields of the source's names by copies, and appends copies (new ids) of
    // the source's children. Safe when this object lies in the source's subtree.
    void CopyContents(const StoreObject& source, ObjectStore& store);

    // The object, its fields and its descendants in the object text format.
    void WriteText(ObjectTextTarget& target, FieldCoder* coder) const;
    // Reads the block of one object whose start line has been read, creating it and its
    // children with new ids of the store; null when the store has no free id.
    static std::unique_ptr<StoreObject> ReadText(ObjectTextSource& source, ObjectStore& store,
                                                 FieldCoder* coder);

    // ---- The object editor's interface ----
    StoreObject* FirstChild() override;
    StoreObject* NextChild() override;
    StoreObject* Parent() override { return parent; }
    void DeleteChild(StoreObjectInterface* child) override;
    StoreObject* CreateChild(StoreObjectInterface* source) override;
    void SelectField(const char* name, bool existingOnly) override;
    bool NextLine(TextString& out) override;
    void ClearField() override;
    void AddLine(const TextString& text) override;
    bool MoveUp() override;
    bool MoveDown() override;
    bool MoveFirst() override;
    bool MoveLast() override;

    // ---- The object file's interface ----
    StoreObject* NextSibling() override { return GetNextSibling(); }
    ObjectField* FirstField() override { return GetFirstField(); }
    void ClearChildren() override { LimitChildCount(0); }
    StoreObject* CreateChild() override;

    // ---- The XML reader's and writer's interface ----
    StoreObject* CreateChildTag(int kind, const TextString& text,
                                const XmlFieldNames* names) override;
    bool DeleteChildTag(XmlTagObject* child, const XmlFieldNames* names) override;
    StoreObject* FirstChildTag(const XmlFieldNames* names) override;
    StoreObject* NextTag(const XmlFieldNames* names) override;
    StoreObject* ParentTag(const XmlFieldNames* names) override;
    int GetTagType(const XmlFieldNames* names) override;
    bool GetTagName(TextString& out, const XmlFieldNames* names) override;
    void BeginValue(const XmlFieldNames* names) override;
    bool NextValueLine(TextString& out, const XmlFieldNames* names) override;
    ObjectField* BeginKeys(const XmlFieldNames* names) override;
    bool NextKey(TextString& out, const XmlFieldNames* names) override;
    void SelectKey(const TextString& name, const XmlFieldNames* names) override;
    bool NextKeyLine(TextString& out, const XmlFieldNames* names) override;
    void AddValueLine(const TextString& text, const XmlFieldNames* names) override;
    bool BeginKey(const TextString& name, const XmlFieldNames* names) override;
    bool AddKeyLine(const TextString& text, const XmlFieldNames* names) override;

    static StoreObject* AsObject(ListItem* item) { return static_cast<StoreObject*>(item); }

private:
    friend class ObjectIdIndex;

    // A new child with the next id of the store; null when no id is free.
    StoreObject* NewChild(ObjectStore& store);
    void CopyFieldsFrom(const StoreObject& source);
    // A parentless copy of the source (id 0) and its copied children; AdoptContents takes its
    // fields and children over.
    static std::unique_ptr<StoreObject> CopyAside(const StoreObject& source, ObjectStore& store);
    void AdoptContents(StoreObject& aside);
    void ResetLineCursors();
    void ResetTagCursors();
    bool IsTagFieldName(const TextString& name, const XmlFieldNames& names,
                        bool caseSensitive) const;

    int32_t id;
    LinkedList children;
    LinkedList fields;
    StoreObject* parent = nullptr;

    StoreObject* childCursor = nullptr;
    ObjectField* selectedField = nullptr;
    TextElement* lineCursor = nullptr;

    TextElement* valueCursor = nullptr;
    TextElement* keyLineCursor = nullptr;
    ObjectField* keyFieldCursor = nullptr;
    ObjectField* keyFieldFilled = nullptr;

    ObjectIdIndex& index;
    StoreObject* indexNext = nullptr;
};
