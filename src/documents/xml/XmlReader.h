#pragma once

#include <cstdint>
#include <vector>

#include "documents/xml/XmlTagDefinition.h"
#include "foundation/LinkedList.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

class XmlTagObject;
struct XmlFieldNames;

// Turns XML text into a tree of XmlTagObjects and writes such a tree back as XML text. Lines
// come in and go out through six hooks, which the base class leaves empty; the tree is passed
// the context record of the running definition on every call.
//
// Errors end a read or a write with an XmlAccessException whose message names the line and the
// position. Elements may nest at most kMaxDepth levels, in reading and in writing, so that
// neither a hostile file nor a deep tree can exhaust the stack.
class XmlReader {
public:
    static constexpr int32_t kMaxDepth = 512;

    // The settings of the definition (the DEFINE options).
    struct Settings {
        bool caseSensitive = false;
        bool strict = false;
        bool indent = false;
        bool split = false;
        // Set by the first CONTAINS, MAIN or KEYWORDS declaration.
        bool restricted = false;
        bool single = false;
        bool writeProlog = true;
        bool simpleConvert = false;
        bool simpleTags = false;
        bool keepEmptyValues = true;
        int32_t width = 0;
        bool comments = true;
        bool quotesRequired = true;
        bool autoEnd = false;
        bool commentBlank = true;
        bool emptyEndTags = false;
        bool trim = true;
        TextString commentStart = "<!--";
        TextString commentEnd = "-->";
    };

    XmlReader() = default;
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;
    virtual ~XmlReader() = default;

    Settings settings;

    void SetContext(const XmlFieldNames* names) { context = names; }
    const XmlFieldNames* GetContext() const { return context; }

    // Replaces the children of root by the content of the input. The input is opened before
    // anything is deleted, so an input that cannot be opened leaves root as it was.
    void Read(XmlTagObject& root);
    // Writes the children of root; with null only the prolog.
    void Write(XmlTagObject* root);
    // Ends the running read or write (once per run) and, for a message that is not empty,
    // throws an XmlAccessException with it.
    void RaiseError(const char* message);

    // The object made for the first element of the last read; null when none.
    XmlTagObject* GetDocumentElement() const { return documentElement; }

    // Without regard to case.
    XmlTagDefinition* FindTagDefinition(const TextString& name) const;
    XmlTagDefinition& GetTagDefinition(const TextString& name);
    void DeclareEmpty(const TextString& tag, bool noSlash, bool optionalEndTag);
    // With an empty parent the tag may be the document element.
    void DeclareContains(const TextString& child, const TextString& parent);
    void DeclareKeyword(const TextString& tag, const TextString& attribute);
    void DeclareText(const TextString& tag);
    void DeclareInline(const TextString& tag);

    // Whether the tag may stand under the parent tag (empty: as document element).
    bool IsAllowed(const XmlTagDefinition* tag, const TextString& parentTag) const;
    bool NamesEqual(const TextString& a, const TextString& b) const {
        return a.IsEqual(b.GetText(), settings.caseSensitive);
    }

protected:
    // True once the running read or write has failed.
    bool HasFailed() const { return errorRaised; }

    virtual void OpenInput() {}
    // False at the end of the input.
    virtual bool ReadLine(TextString& text) = 0;
    virtual void CloseInput() {}
    virtual void OpenOutput() {}
    virtual void WriteLine(const TextString& /*text*/) {}
    virtual void CloseOutput() {}

private:
    friend class XmlScanner;
    friend class XmlParser;

    void WriteElement(XmlTagObject& object, XmlTagObject* parent, int32_t indent, int32_t depth);
    void WriteComment(XmlTagObject& object, XmlTagObject* parent, const TextString& indentText);
    void WriteText(XmlTagObject& object, XmlTagObject* parent, const TextString& indentText);
    void WriteTag(XmlTagObject& object, XmlTagObject* parent, int32_t indent, int32_t depth);
    // Adds the attributes to the start tag in line, putting out the lines it breaks.
    void WriteAttributes(XmlTagObject& object, TextString& line, const TextString& lead,
                         const TextString& indentText, bool& firstLine);
    void PutLine(const TextString& text);
    void AppendInline(const TextString& text);
    void AppendToLastLine(const TextString& text);
    void FlushOutput();
    void DeleteEmptyReopenedObjects();

    const XmlFieldNames* context = nullptr;
    bool errorRaised = false;
    bool writing = false;
    bool reading = false;
    LinkedList tagDefinitions;
    StringList outputBuffer;
    std::vector<XmlTagObject*> reopenedObjects;
    TextString pendingInline;
    XmlTagObject* documentElement = nullptr;
    // Reused by the writer for each attribute value line.
    TextString escapeText;
};
