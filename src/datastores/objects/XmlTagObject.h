#pragma once

class FieldInterface;
class TextString;
struct XmlFieldNames;

// An object as the XML reader and writer walk and build it. Every operation takes the running
// definition's settings (null: none). Kinds: 1 comment, 2 text, 3 element, 0 not written.
class XmlTagObject {
public:
    virtual ~XmlTagObject() = default;

    virtual void BeginRead(const XmlFieldNames* /*names*/) {}
    virtual void EndRead(const XmlFieldNames* /*names*/) {}
    virtual void ElementClosed(const TextString& /*tagName*/, const XmlFieldNames* /*names*/) {}

    virtual XmlTagObject* CreateChildTag(int kind, const TextString& text,
                                         const XmlFieldNames* names) = 0;
    virtual bool DeleteChildTag(XmlTagObject* child, const XmlFieldNames* names) = 0;
    virtual XmlTagObject* FirstChildTag(const XmlFieldNames* names) = 0;
    virtual XmlTagObject* NextTag(const XmlFieldNames* names) = 0;
    virtual XmlTagObject* ParentTag(const XmlFieldNames* names) = 0;
    virtual int GetTagType(const XmlFieldNames* names) = 0;
    virtual bool GetTagName(TextString& out, const XmlFieldNames* names) = 0;
    // Value lines (of a comment or text).
    virtual void BeginValue(const XmlFieldNames* names) = 0;
    virtual bool NextValueLine(TextString& out, const XmlFieldNames* names) = 0;
    // Attributes: their names, then the lines of one of them.
    virtual FieldInterface* BeginKeys(const XmlFieldNames* names) = 0;
    virtual bool NextKey(TextString& out, const XmlFieldNames* names) = 0;
    virtual void SelectKey(const TextString& name, const XmlFieldNames* names) = 0;
    virtual bool NextKeyLine(TextString& out, const XmlFieldNames* names) = 0;
    // Building: the value lines, and an attribute begun by name, then filled line by line.
    virtual void AddValueLine(const TextString& text, const XmlFieldNames* names) = 0;
    virtual bool BeginKey(const TextString& name, const XmlFieldNames* names) = 0;
    virtual bool AddKeyLine(const TextString& text, const XmlFieldNames* names) = 0;
};
