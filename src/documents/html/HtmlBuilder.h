#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"

class ActionEnvironment;
class ObjectPool;
class ObjectStore;
class ScriptVariable;
class StoreObject;

// Builds an HTML page step by step as objects of a pool of the object store, in the form the
// XML writer understands: elements carry their tag in "XMLTAG" and their attributes as further
// fields, texts and comments have "XMLTYPE" "TXT" or "COM" and their lines in "XMLVALUE".
// Where new elements go is steered by named locations, object ids kept as current settings of
// the pool, so they last from one HTML statement to the next.
//
// The caller holds the store's lock around every operation. Errors do not stop a statement:
// the first one of a statement is kept for its STATUS.
class HtmlBuilder : public FamilyState {
public:
    explicit HtmlBuilder(ActionEnvironment& environment);

    ObjectStore& GetStore() { return store; }

    // Statement frame: the pool (empty: "html") and the status of one statement.
    void Start(const TextString& poolName);
    // The first error of the statement, or "OK".
    TextString Finish() const;

    void Create(const TextString& title, const TextString& style);
    void At(const TextString& name);
    void Body();
    void Loc(const TextString& name);
    void Local();
    void End();
    void EndList();
    void EndTable();
    void Up();
    void Down();
    void Break();
    void Code();
    void Bold();
    void Italic();
    void Paragraph();
    void AddTagAttribute(const TextString& name, const TextString& value);
    void AddTag(const TextString& tag, bool single);
    void RestoreLocation();
    // A level below 1 (none given included) takes the builder's.
    void Headline(const TextString& text, int32_t level, const TextString& anchor);
    // The lines of the list variable when given, else the text as one line.
    void Text(const TextString& text, ScriptVariable* list, TextString href, TextString anchor);
    void Comment(const TextString& text, ScriptVariable* list);
    void List(bool ordered);
    void Item();
    void Table(TextString border, TextString cellspacing, TextString cellpadding,
               TextString bgcolor, bool white);
    void Label(const TextString& text);
    void Row();
    void Column(bool noPar);
    void Preformatted();
    void Image(TextString source, bool center, bool inlineImage, TextString border,
               const TextString& height, const TextString& width);

    // The text stored under the location name in the pool (empty: "html"); empty when the
    // pool or the name does not exist.
    static void LocationText(ObjectStore& store, const TextString& name, const TextString& poolName,
                             TextString& out);
    // The failure the statement's STATUS tells, unless one was set before: the message,
    // followed by the quoted text where one is given.
    void SetError(const char* message, const TextString* quoted = nullptr);

private:
    struct TagAttribute {
        TextString name;
        TextString value;
    };

    StoreObject* GetLocation(const char* name) const;
    void SetLocation(const char* name, const StoreObject* object);
    bool EnsureCurrent();
    // A new element as last child of parent (null: at the top of the pool).
    StoreObject* AddElement(StoreObject* parent, const char* tag);
    StoreObject* AddValueObject(StoreObject* parent, const char* type);
    void SetAttribute(StoreObject* object, const char* name, const TextString& value);
    void AddValueLines(StoreObject* object, const TextString& text, ScriptVariable* list);
    // Back to a location saved by LOCAL, LIST or TABLE.
    void Return(const char* name, const char* error);
    void EnterStyle(const char* tag);
    int32_t GetLevel() const;
    void SetLevel(int32_t level);
    void AddText(StoreObject* parent, const TextString& text, ScriptVariable* list);

    ObjectStore& store;
    ObjectPool* pool = nullptr;
    StoreObject* current = nullptr;
    StoreObject* saved = nullptr;
    TextString status;
    std::vector<TagAttribute> pendingAttributes;
};
