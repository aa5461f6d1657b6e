#pragma once

#include <cstdint>
#include <vector>

#include "documents/xml/XmlScanner.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

class XmlReader;
class XmlTagDefinition;
class XmlTagObject;
struct XmlFieldNames;

// Parses the input of one read into the children of the root: the prolog, the DOCTYPE (checked
// and dropped), comments and the document element. Open elements are kept on a stack of their
// own, not on the call stack, and may nest at most XmlReader::kMaxDepth levels.
class XmlParser {
public:
    XmlParser(XmlReader& reader, XmlTagObject& root);

    void ParseDocument();

private:
    struct OpenElement {
        XmlTagObject* object;
        TextString name;
    };
    enum class StartTag { None, Closed, Open };

    void ReadProlog();
    void ReadCommentsAndInstructions();
    // A processing instruction at the current position after blanks, read and dropped: the
    // tree has no place for it. False when none starts here.
    bool SkipProcessingInstruction();
    // A comment at the current position after blanks, created under parent unless it stands
    // in the DOCTYPE; false when none starts here.
    bool ReadComment(XmlTagObject& parent, bool inDoctype);
    void ReadDoctype();
    bool ReadExternalId();
    void ReadEntityDeclaration();
    void ReadNotationDeclaration();
    void ReadElementDeclaration();
    void ReadGroup(int32_t depth, bool outermost);
    bool ReadContentParticle(int32_t depth);
    void ReadAttlistDeclaration();
    void ReadAttributeType();
    void ReadAttributeDefault();
    bool ReadToken();

    StartTag ReadStartTag(XmlTagObject& parent, const TextString& parentTag, XmlTagObject*& created,
                          TextString& tag);
    bool ReadAttribute(XmlTagObject& object, const XmlTagDefinition* definition);
    void ReadElements();
    bool ReadText(const OpenElement& element);
    bool ReadCData(const OpenElement& element);
    // Creates the text under the element when the tag's rules allow it.
    void AddText(const OpenElement& element, StringList& textLines);
    void AddValueObject(XmlTagObject& parent, int kind, const StringList& valueLines);
    void ReadEndTag();
    bool HasDescendantNamed(XmlTagObject& object, const TextString& tag);
    // Continues the open elements above open[match] as copies under open[match]'s parent.
    void ReopenElements(std::size_t match);

    XmlReader& reader;
    XmlTagObject& root;
    const XmlFieldNames* context;
    XmlScanner scanner;
    std::vector<OpenElement> open;
    StringList lines;
    TextString line;
    TextString name;
    TextString work;
};
