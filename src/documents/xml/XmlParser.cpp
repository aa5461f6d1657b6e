/*
 * Parses an XML document and builds the tree of tag objects below root while reading.
 * ParseDocument takes the declaration, comments, instructions, DOCTYPE and first start tag in that
 * order; ReadElements then works through the content with the vector open as a stack whose back is
 * the innermost open element, so nested elements need no recursion. Declarations inside the
 * DOCTYPE are checked for syntax and dropped. The members name, line, lines and work are scratch
 * buffers shared by the methods, so a call may overwrite what the caller left there. Errors go to
 * scanner.Fail, and the code relies on it not returning.
 */
#include "documents/xml/XmlParser.h"

#include <algorithm>
#include <cstring>

#include "datastores/objects/XmlTagObject.h"
#include "documents/xml/XmlReader.h"

namespace {

// Type codes handed to CreateChildTag. HasDescendantNamed compares kElementKind with what
// GetTagType gives back, so the tag objects must report the same numbers.
constexpr int kCommentKind = 1;
constexpr int kTextKind = 2;
constexpr int kElementKind = 3;
constexpr const char* kDefaultCommentEnd = "-->";
// Used for version numbers, pseudo-attribute values and enumeration tokens. A strchr over this
// string also finds its terminating zero, so a character must be tested against 0 first.
constexpr const char* kTokenChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.-_:0123456789";
constexpr const char* kTooDeep = "Elements nested too deeply";

}  // namespace

XmlParser::XmlParser(XmlReader& reader, XmlTagObject& root)
    : reader(reader), root(root), context(reader.GetContext()), scanner(reader) {}

// Input of nothing but blanks is accepted and leaves the tree empty. If the first element closes
// itself, as "<a/>" does, nothing is pushed and ReadElements is not needed.
void XmlParser::ParseDocument() {
    if (!scanner.SkipBlanks()) {
        return;
    }
    ReadProlog();
    ReadCommentsAndInstructions();
    if (scanner.Match("<!DOCTYPE")) {
        ReadDoctype();
        ReadCommentsAndInstructions();
    }
    XmlTagObject* created = nullptr;
    TextString tag;
    if (ReadStartTag(root, TextString(), created, tag) == StartTag::Open) {
        open.push_back({created, tag});
        ReadElements();
    }
    while (SkipProcessingInstruction()) {
    }
    // SkipBlanks returns true when something other than a blank is left. Text where the first
    // start tag should be also ends up here, since ReadStartTag puts it back and reports None.
    if (scanner.SkipBlanks()) {
        scanner.Fail({"XML input has improper ending"});
    }
}

// The XML declaration: the version, then the other pseudo-attributes (encoding, standalone),
// each value in either quote. The text is read as UTF-8 whatever it says.
void XmlParser::ReadProlog() {
    if (!scanner.Match("<?xml")) {
        return;
    }
    // One character of lookahead tells "<?xml " from a longer name that begins the same way. It
    // goes back at once, so both paths continue from the same place.
    const char after = scanner.NextChar();
    scanner.PushBack(after);
    if (after != 0 && std::strchr(kTokenChars, after) != nullptr) {
        // "<?xml-stylesheet" and the like: a processing instruction, not the declaration.
        scanner.PushBackText(TextString("<?xml"));
        return;
    }
    scanner.SkipBlanks();
    if (!scanner.Match("version")) {
        scanner.Fail({"Missing 'version'"});
    }
    scanner.SkipBlanks();
    if (!scanner.Match("=")) {
        scanner.Fail({"Missing equal sign"});
    }
    scanner.SkipBlanks();
    // A two-character string, so that Match can later demand the same quote that opened the value.
    const char quote[] = {scanner.ReadCharIn("'\""), 0};
    if (quote[0] == 0) {
        scanner.Fail({"Missing quote before version number"});
    }
    if (scanner.ReadCharIn(kTokenChars) == 0) {
        scanner.Fail({"Illegal version number format"});
    }
    while (scanner.ReadCharIn(kTokenChars) != 0) {
    }
    if (!scanner.Match(quote)) {
        scanner.Fail({"Missing quote after version number"});
    }
    scanner.SkipBlanks();
    // The names of these pseudo-attributes are not checked, and neither is their order; the values
    // are read past and not kept.
    while (scanner.ReadName(name)) {
        scanner.SkipBlanks();
        if (!scanner.Match("=")) {
            scanner.Fail({"Missing equal sign"});
        }
        scanner.SkipBlanks();
        const char valueQuote[] = {scanner.ReadCharIn("'\""), 0};
        if (valueQuote[0] == 0 || !ReadToken() || !scanner.Match(valueQuote)) {
            scanner.Fail({"Illegal value of '", name.GetText(), "' in <?xml tag"});
        }
        scanner.SkipBlanks();
    }
    if (!scanner.Match("?>")) {
        scanner.Fail({"Missing end ('?>') after <?xml tag"});
    }
}

void XmlParser::ReadCommentsAndInstructions() {
    // Each call takes one item, so comments and instructions may alternate freely. The loop ends
    // when neither is next.
    while (ReadComment(root, false) || SkipProcessingInstruction()) {
    }
}

bool XmlParser::SkipProcessingInstruction() {
    scanner.SkipBlanks();
    if (!scanner.Match("<?")) {
        return false;
    }
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing name of processing instruction"});
    }
    // The content is discarded character by character. NextChar gives 0 at the end of the input,
    // which is what stops an instruction that has no end marker.
    while (!scanner.Match("?>")) {
        if (scanner.NextChar() == 0) {
            scanner.Fail({"Missing '?>' after processing instruction"});
        }
    }
    return true;
}

// Reads one comment if the configured start marker is next and adds it to parent as an object with
// one value line per source line. An empty start marker turns comment reading off. Blanks skipped
// here stay skipped when no comment follows, so in ReadElements the white space between two tags
// does not become a text object.
bool XmlParser::ReadComment(XmlTagObject& parent, bool inDoctype) {
    const XmlReader::Settings& settings = reader.settings;
    scanner.SkipBlanks();
    if (settings.commentStart.IsEmpty() || !scanner.Match(settings.commentStart.GetText())) {
        return false;
    }
    const char* end =
        settings.commentEnd.IsEmpty() ? kDefaultCommentEnd : settings.commentEnd.GetText();
    TextString unfinished;
    // Strict mode refuses the first two characters of the end marker inside a comment. For "-->"
    // that is "--", so "a--b" fails while "a-b" passes. An end marker shorter than three
    // characters has no such check.
    if (settings.strict && std::char_traits<char>::length(end) >= 3) {
        unfinished.AssignBytes(end, 2);
    }
    lines.Clear();
    line.Clear();
    bool any = false;
    // The full end marker has to be tried before the unfinished one, because "-->" itself starts
    // with "--".
    while (!scanner.Match(end)) {
        if (unfinished.IsNotEmpty() && scanner.Match(unfinished.GetText())) {
            scanner.Fail({"Comment contains unfinished '", end, "' end comment marker"});
        }
        const char c = scanner.NextChar();
        if (c == 0) {
            scanner.Fail({"Missing '", end, "' (end comment) marker"});
        }
        any = true;
        if (c == '\n') {
            lines.AddString(line.GetText());
            line.Clear();
        } else {
            line.AppendChar(c);
        }
    }
    // A comment with nothing between its markers is consumed without making an object.
    if (!any) {
        return true;
    }
    // The blank that the writer puts before the end marker is not part of the comment.
    if (settings.commentBlank && line.GetLastChar() == ' ') {
        line.DeleteRight(1);
    }
    lines.AddString(line.GetText());
    XmlScanner::NormalizeLines(lines);
    // The comment is read and checked in either case; the setting and the DOCTYPE only decide
    // whether it reaches the tree.
    if (settings.comments && !inDoctype) {
        AddValueObject(parent, kCommentKind, lines);
    }
    return true;
}

// Called after "<!DOCTYPE" has been read. The external identifier and the bracketed part are both
// optional, and "<!DOCTYPE a>" passes with neither.
void XmlParser::ReadDoctype() {
    scanner.SkipBlanks();
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing or illegal DOCTYPE name"});
    }
    scanner.SkipBlanks();
    if (ReadExternalId()) {
        scanner.SkipBlanks();
    }
    if (scanner.Match("[")) {
        for (;;) {
            scanner.SkipBlanks();
            if (scanner.Match("<!ELEMENT")) {
                ReadElementDeclaration();
            } else if (scanner.Match("<!ATTLIST")) {
                ReadAttlistDeclaration();
            } else if (scanner.Match("<!ENTITY")) {
                ReadEntityDeclaration();
            } else if (scanner.Match("<!NOTATION")) {
                ReadNotationDeclaration();
            } else if (!ReadComment(root, true) && !SkipProcessingInstruction()) {
                break;
            }
        }
        if (!scanner.Match("]")) {
            scanner.Fail({"Missing ']' after DOCTYPE declaration"});
        }
        scanner.SkipBlanks();
    }
    if (!scanner.Match(">")) {
        scanner.Fail({"Missing '>' after DOCTYPE declaration"});
    }
}

// SYSTEM and its value, or PUBLIC, the public identifier and (usually) the system value;
// false when neither follows.
bool XmlParser::ReadExternalId() {
    if (scanner.Match("SYSTEM")) {
        scanner.SkipBlanks();
        if (!scanner.ReadValue(lines)) {
            scanner.Fail({"Missing or illegal SYSTEM name"});
        }
        return true;
    }
    if (!scanner.Match("PUBLIC")) {
        return false;
    }
    scanner.SkipBlanks();
    if (!scanner.ReadValue(lines)) {
        scanner.Fail({"Missing or illegal PUBLIC name"});
    }
    scanner.SkipBlanks();
    // Looks for an opening quote and puts it back, because ReadValue expects to read the quote
    // itself. Without a quote the system value is simply absent, as in a NOTATION with just a
    // public identifier.
    const char quote = scanner.ReadCharIn("'\"");
    if (quote != 0) {
        scanner.PushBack(quote);
        scanner.ReadValue(lines);
    }
    return true;
}

// "<!NOTATION" has been read: a name and an external identifier, read and dropped.
void XmlParser::ReadNotationDeclaration() {
    scanner.SkipBlanks();
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing or illegal name in NOTATION declaration"});
    }
    scanner.SkipBlanks();
    if (!ReadExternalId()) {
        scanner.Fail({"Missing SYSTEM or PUBLIC in NOTATION declaration"});
    }
    scanner.SkipBlanks();
    if (!scanner.Match(">")) {
        scanner.Fail({"Missing '>' after NOTATION declaration"});
    }
}

// "<!ENTITY" has been read: an internal value or an external identifier, perhaps with NDATA.
// The tree has no place for entities, so the declaration is read and dropped.
void XmlParser::ReadEntityDeclaration() {
    scanner.SkipBlanks();
    // The "%" marks a parameter entity, which is read like a general one.
    if (scanner.Match("%")) {
        scanner.SkipBlanks();
    }
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing or illegal name in ENTITY declaration"});
    }
    scanner.SkipBlanks();
    // The order matters: SYSTEM or PUBLIC is tried first, and a plain quoted value is what
    // remains.
    if (!ReadExternalId() && !scanner.ReadValue(lines)) {
        scanner.Fail({"Missing value in ENTITY declaration"});
    }
    scanner.SkipBlanks();
    if (scanner.Match("NDATA")) {
        scanner.SkipBlanks();
        if (!scanner.ReadName(name)) {
            scanner.Fail({"Missing name after NDATA"});
        }
        scanner.SkipBlanks();
    }
    if (!scanner.Match(">")) {
        scanner.Fail({"Missing '>' after ENTITY declaration"});
    }
}

void XmlParser::ReadElementDeclaration() {
    scanner.SkipBlanks();
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing or invalid name in ELEMENT declaration"});
    }
    scanner.SkipBlanks();
    if (scanner.Match("EMPTY") || scanner.Match("ANY")) {
    } else if (scanner.Match("(")) {
        scanner.SkipBlanks();
        if (scanner.Match("#PCDATA")) {
            bool named = false;
            for (;;) {
                scanner.SkipBlanks();
                if (!scanner.Match("|")) {
                    break;
                }
                scanner.SkipBlanks();
                if (!scanner.ReadName(name)) {
                    scanner.Fail({"Missing or illegal name after '|'"});
                }
                // Once a name follows #PCDATA, the group has to end in ")*", as in "(#PCDATA |
                // b)*".
                named = true;
            }
            if (!scanner.Match(")")) {
                scanner.Fail({"Missing ')' after contents specification"});
            }
            if (named && !scanner.Match("*")) {
                scanner.Fail({"Missing ')*' after contents specification"});
            }
        } else {
            ReadGroup(1, true);
            scanner.ReadCharIn("?*+");
        }
    }
    scanner.SkipBlanks();
    if (!scanner.Match(">")) {
        scanner.Fail({"Missing '>' after ELEMENT declaration"});
    }
}

// The group's "(" has been read.
void XmlParser::ReadGroup(int32_t depth, bool outermost) {
    // ReadGroup and ReadContentParticle call each other for nested parentheses, so this limit
    // bounds the call stack. The outer group is depth 1, and in "((a),b)" the inner one is depth
    // 2.
    if (depth > XmlReader::kMaxDepth) {
        scanner.Fail({kTooDeep});
    }
    scanner.SkipBlanks();
    if (!ReadContentParticle(depth)) {
        // The flag outermost changes nothing but the wording of this message.
        scanner.Fail(
            {outermost ? "Missing choice/seq definition" : "Illegal syntax in ELEMENT definition"});
    }
    for (;;) {
        scanner.SkipBlanks();
        // Either separator is accepted after each particle; the one used is not remembered or
        // compared with the others.
        if (scanner.ReadCharIn("|,") == 0) {
            break;
        }
        scanner.SkipBlanks();
        if (!ReadContentParticle(depth)) {
            scanner.Fail({"Illegal syntax in ELEMENT definition"});
        }
    }
    scanner.SkipBlanks();
    if (!scanner.Match(")")) {
        scanner.Fail({"Missing ')' after contents specification"});
    }
}

// Reads a name or a nested group with its optional repeat mark. The mark must follow directly,
// since no blanks are skipped before it. False means that neither was found, and ReadGroup turns
// that into an error.
bool XmlParser::ReadContentParticle(int32_t depth) {
    if (scanner.Match("(")) {
        ReadGroup(depth + 1, false);
    } else if (!scanner.ReadName(name)) {
        return false;
    }
    scanner.ReadCharIn("?*+");
    return true;
}

void XmlParser::ReadAttlistDeclaration() {
    scanner.SkipBlanks();
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing ATTLIST name"});
    }
    for (;;) {
        scanner.SkipBlanks();
        // Each turn reads one attribute as name, type and default. The list may be empty, and the
        // first thing that is not a name ends it.
        if (!scanner.ReadName(name)) {
            break;
        }
        scanner.SkipBlanks();
        ReadAttributeType();
        scanner.SkipBlanks();
        ReadAttributeDefault();
    }
    scanner.SkipBlanks();
    if (!scanner.Match(">")) {
        scanner.Fail({"Missing '>' after ATTLIST declaration"});
    }
}

void XmlParser::ReadAttributeType() {
    for (const char* type : {"CDATA", "IDREF", "ENTITY", "ENTITIES", "NMTOKENS", "NMTOKEN", "ID"}) {
        if (scanner.Match(type)) {
            return;
        }
    }
    if (scanner.Match("NOTATION")) {
        scanner.SkipBlanks();
        if (!scanner.Match("(")) {
            scanner.Fail({"Missing '(' after 'NOTATION'"});
        }
        scanner.SkipBlanks();
        if (!scanner.ReadName(name)) {
            scanner.Fail({"Missing name in NOTATION definition"});
        }
        for (;;) {
            scanner.SkipBlanks();
            if (!scanner.Match("|")) {
                break;
            }
            scanner.SkipBlanks();
            if (!scanner.ReadName(name)) {
                scanner.Fail({"Missing name after '|' in NOTATION definition"});
            }
        }
        scanner.SkipBlanks();
        if (!scanner.Match(")")) {
            scanner.Fail({"Missing ')' after NOTATION definition"});
        }
        return;
    }
    // What is neither a keyword type nor NOTATION has to be an enumeration such as "(yes|no)". Its
    // members are tokens, not names.
    if (!scanner.Match("(")) {
        scanner.Fail({"Missing '(' before enumeration"});
    }
    scanner.SkipBlanks();
    if (!ReadToken()) {
        scanner.Fail({"Missing token in enumeration definition"});
    }
    for (;;) {
        scanner.SkipBlanks();
        if (!scanner.Match("|")) {
            break;
        }
        scanner.SkipBlanks();
        if (!ReadToken()) {
            scanner.Fail({"Missing token after '|' in enumeration definition"});
        }
    }
    if (!scanner.Match(")")) {
        scanner.Fail({"Missing ')' after enumeration"});
    }
}

// Accepts #REQUIRED, #IMPLIED, or a quoted value with or without #FIXED before it. The value is
// read into lines and not used: attributes left out of a tag get no default from here.
void XmlParser::ReadAttributeDefault() {
    if (scanner.Match("#REQUIRED") || scanner.Match("#IMPLIED")) {
        return;
    }
    if (scanner.Match("#FIXED")) {
        scanner.SkipBlanks();
    }
    if (!scanner.ReadValue(lines)) {
        scanner.Fail({"Missing value in DEFAULT definition"});
    }
}

bool XmlParser::ReadToken() {
    if (scanner.ReadCharIn(kTokenChars) == 0) {
        return false;
    }
    while (scanner.ReadCharIn(kTokenChars) != 0) {
    }
    return true;
}

// Reads a start tag with its attributes and creates its object below parent. None means that no
// start tag is next and the input was put back; Closed means that the element takes no content;
// Open means that the caller must push it on the stack. The parentTag is empty for the document
// element. On None, created keeps its earlier value and must not be used.
XmlParser::StartTag XmlParser::ReadStartTag(XmlTagObject& parent, const TextString& parentTag,
                                            XmlTagObject*& created, TextString& tag) {
    for (;;) {
        scanner.SkipBlanks();
        const char c = scanner.NextChar();
        if (c != '<') {
            scanner.PushBack(c);
            return StartTag::None;
        }
        const char next = scanner.NextChar();
        if (next != '/') {
            scanner.PushBack(next);
            break;
        }
        // An end tag whose definition has optionalEndTag set is read past here without closing
        // anything, and the loop looks for a start tag again.
        const bool named = scanner.ReadName(tag);
        const XmlTagDefinition* definition = named ? reader.FindTagDefinition(tag) : nullptr;
        if (definition == nullptr || !definition->optionalEndTag) {
            // Pushed back in reverse, name, slash, bracket, so that ReadEndTag reads "</name" in
            // the right order.
            scanner.PushBackText(tag);
            scanner.PushBack('/');
            scanner.PushBack('<');
            return StartTag::None;
        }
        scanner.SkipBlanks();
        if (!scanner.Match(">")) {
            scanner.Fail({"Missing '>' (end) in tag '", tag.GetText(), "'"});
        }
    }
    if (!scanner.ReadName(tag)) {
        scanner.Fail({"Missing tag name"});
    }
    const XmlTagDefinition* definition = reader.FindTagDefinition(tag);
    if (reader.settings.strict && !reader.IsAllowed(definition, parentTag)) {
        scanner.Fail({"Tag <", tag.GetText(), "> not allowed here"});
    }
    created = parent.CreateChildTag(kElementKind, tag, context);
    if (created == nullptr) {
        scanner.Fail({"Cannot create object for tag '", tag.GetText(), "'"});
    }
    // The first element created is taken as the document element. The pointer has to be null when
    // a parse begins, or the new one is not recorded.
    if (reader.documentElement == nullptr) {
        reader.documentElement = created;
    }
    scanner.SkipBlanks();
    while (ReadAttribute(*created, definition)) {
        scanner.SkipBlanks();
    }
    if (scanner.Match("/>")) {
        created->ElementClosed(tag, context);
        return StartTag::Closed;
    }
    if (scanner.Match(">")) {
        // With noEndTag set, a plain ">" already completes the element. It is not pushed, so what
        // follows it belongs to its parent.
        return definition != nullptr && definition->noEndTag ? StartTag::Closed : StartTag::Open;
    }
    scanner.Fail({"Missing '>' (end) in tag '", tag.GetText(), "'"});
}

// Reads one name="value" pair and passes it to the object; false means that no name is next. The
// value is read in full before the settings are consulted, so a skipped attribute still leaves the
// scanner behind it. For an attribute that the definition does not list, strict fails and is
// tested first, restricted skips it silently, and without either it is stored.
bool XmlParser::ReadAttribute(XmlTagObject& object, const XmlTagDefinition* definition) {
    if (!scanner.ReadName(name)) {
        return false;
    }
    scanner.SkipBlanks();
    if (!scanner.Match("=")) {
        scanner.Fail({"Missing equal sign"});
    }
    scanner.SkipBlanks();
    if (!scanner.ReadValue(lines)) {
        scanner.Fail({"Missing value of '", name.GetText(), "' keyword"});
    }
    bool declared = false;
    if (definition != nullptr) {
        for (auto* keyword = definition->keywords.GetFirstObject<TextItem>(); keyword != nullptr;
             keyword = LinkedList::GetNextObject(keyword)) {
            declared = declared || reader.NamesEqual(keyword->text, name);
        }
    }
    if (!declared && reader.settings.strict) {
        scanner.Fail({"Keyword '", name.GetText(), "' not allowed"});
    }
    if (!declared && reader.settings.restricted) {
        return true;
    }
    if (!reader.settings.keepEmptyValues) {
        bool blank = true;
        for (auto* item = lines.GetFirstObject<TextItem>(); item != nullptr;
             item = LinkedList::GetNextObject(item)) {
            // The trim works on a copy, so a value that is kept retains its outer blanks. A value
            // without lines counts as blank too.
            work = item->text;
            work.Trim();
            blank = blank && work.IsEmpty();
        }
        if (blank) {
            return true;
        }
    }
    bool accepted = object.BeginKey(name, context);
    // Stops at the first line that the object refuses, and the refusal ends the parse below.
    for (auto* item = lines.GetFirstObject<TextItem>(); accepted && item != nullptr;
         item = LinkedList::GetNextObject(item)) {
        accepted = object.AddKeyLine(item->text, context);
    }
    if (!accepted) {
        scanner.Fail({"Cannot set value of '", name.GetText(), "' keyword"});
    }
    return true;
}

// Handles one piece of content per turn until the stack is empty. Comments, CDATA and instructions
// all start with "<", so they must be tried before ReadStartTag, which would fail on them for want
// of a tag name. ReadText takes nothing when "<" is next. If no reader applies, an end tag or the
// end of the input is left for ReadEndTag.
void XmlParser::ReadElements() {
    while (!open.empty()) {
        // This refers into the vector, so it is not valid after ReadEndTag or push_back; both come
        // last in their turn.
        const OpenElement& element = open.back();
        if (ReadComment(*element.object, false) || ReadText(element) || ReadCData(element) ||
            SkipProcessingInstruction()) {
            continue;
        }
        XmlTagObject* created = nullptr;
        TextString tag;
        const StartTag started = ReadStartTag(*element.object, element.name, created, tag);
        if (started == StartTag::None) {
            ReadEndTag();
            continue;
        }
        // An empty element counts as a level too, so that what was read can be written.
        if (static_cast<int32_t>(open.size()) >= XmlReader::kMaxDepth) {
            scanner.Fail({kTooDeep});
        }
        if (started == StartTag::Open) {
            open.push_back({created, tag});
        }
    }
}

// Collects the characters up to the next "<" or the end of the input, split at line feeds. False
// means that there were none. True means that text was consumed, even if the settings then keep it
// out of the tree.
bool XmlParser::ReadText(const OpenElement& element) {
    lines.Clear();
    line.Clear();
    bool any = false;
    const bool trim = reader.settings.trim;
    for (;;) {
        const char c = scanner.NextChar();
        if (c == 0) {
            break;
        }
        if (c == '<') {
            scanner.PushBack(c);
            break;
        }
        any = true;
        if (c == '&') {
            // The decoded character goes straight into line, so a "<" written as "&lt;" does not
            // end the text. What is not a reference keeps its ampersand. Decoding happens before
            // the trim.
            if (!scanner.ReadReference(line)) {
                line.AppendChar('&');
            }
        } else if (c == '\n') {
            if (trim) {
                line.Trim();
            }
            lines.AddString(line.GetText());
            line.Clear();
        } else {
            line.AppendChar(c);
        }
    }
    if (!any) {
        return false;
    }
    if (trim) {
        line.Trim();
    }
    // The last line is added only if something is in it, so "a" followed by a line feed gives one
    // line and not two.
    if (line.IsNotEmpty()) {
        lines.AddString(line.GetText());
    }
    XmlScanner::NormalizeLines(lines);
    AddText(element, lines);
    return true;
}

// Reads a CDATA section literally: references are not decoded, lines are not trimmed, and line
// feeds stay inside the one value line that is made. An empty section adds nothing.
bool XmlParser::ReadCData(const OpenElement& element) {
    if (!scanner.Match("<![CDATA[")) {
        return false;
    }
    line.Clear();
    for (;;) {
        const char c = scanner.NextChar();
        if (c == 0) {
            scanner.Fail({"Missing ']]>' (CDATA end tag)"});
        }
        // The test is repeated at each bracket, so "]]]>" gives one "]" as content: the first
        // bracket is not followed by "]>", the second is.
        if (c == ']' && scanner.Match("]>")) {
            break;
        }
        line.AppendChar(c);
    }
    if (line.IsNotEmpty()) {
        lines.Clear();
        lines.AddString("")->text = line;
        AddText(element, lines);
    }
    return true;
}

// Text is allowed when the element has a definition with text set. Otherwise strict fails,
// restricted drops the text silently, and without either it is added like allowed text.
void XmlParser::AddText(const OpenElement& element, StringList& textLines) {
    if (textLines.IsEmpty()) {
        return;
    }
    const XmlTagDefinition* definition = reader.FindTagDefinition(element.name);
    const bool allowed = definition != nullptr && definition->text;
    if (!allowed && reader.settings.strict) {
        scanner.Fail({"Text not allowed inside this tag"});
    }
    if (allowed || !reader.settings.restricted) {
        AddValueObject(*element.object, kTextKind, textLines);
    }
}

void XmlParser::AddValueObject(XmlTagObject& parent, int kind, const StringList& valueLines) {
    XmlTagObject* object = parent.CreateChildTag(kind, TextString(), context);
    // A parent may decline a comment or text object, and the value is then dropped. This differs
    // from elements, where a null object ends the parse.
    if (object == nullptr) {
        return;
    }
    for (auto* item = valueLines.GetFirstObject<TextItem>(); item != nullptr;
         item = LinkedList::GetNextObject(item)) {
        // An empty last line is left out, while empty lines before it are kept: "a", "", "" is
        // passed on as "a", "".
        if (item->GetNext() != nullptr || item->text.IsNotEmpty()) {
            object->AddValueLine(item->text, context);
        }
    }
}

// Closes the innermost element, or with autoEnd repairs tags that do not match. With autoEnd off,
// a missing or different end tag fails. At the end of the input with autoEnd on, each call closes
// one element, which lets ReadElements empty its stack.
void XmlParser::ReadEndTag() {
    const bool autoEnd = reader.settings.autoEnd;
    if (!scanner.Match("</")) {
        if (!autoEnd) {
            scanner.Fail({"Missing end tag after <", open.back().name.GetText(), ">"});
        }
        // A copy, because pop_back destroys the name that ElementClosed still needs.
        const TextString closed = open.back().name;
        open.pop_back();
        (open.empty() ? root : *open.back().object).ElementClosed(closed, context);
        return;
    }
    if (!scanner.ReadName(name)) {
        scanner.Fail({"Missing end tag name, should be '", open.back().name.GetText(), "'"});
    }
    const bool same = reader.NamesEqual(name, open.back().name);
    if (same || !autoEnd) {
        if (!same) {
            scanner.Fail({"End tag name should be '", open.back().name.GetText(), "'"});
        }
        open.pop_back();
    } else if (!HasDescendantNamed(*open.back().object, name)) {
        // Runs from the second innermost element down to index 1. With three open elements that is
        // index 1 alone. Index 0 is left out because ReopenElements needs an element at match - 1.
        for (std::size_t k = open.size() - 1; k-- > 1;) {
            if (reader.NamesEqual(open[k].name, name)) {
                ReopenElements(k);
                break;
            }
        }
    }
    scanner.SkipBlanks();
    if (!scanner.Match(">")) {
        scanner.Fail({"Missing '>' after end tag"});
    }
    (open.empty() ? root : *open.back().object).ElementClosed(name, context);
}

// Walks everything below object in document order without recursion, children before siblings. The
// tag must not be the buffer work, which receives the name of each element visited.
bool XmlParser::HasDescendantNamed(XmlTagObject& object, const TextString& tag) {
    XmlTagObject* node = object.FirstChildTag(context);
    while (node != nullptr) {
        if (node->GetTagType(context) == kElementKind && node->GetTagName(work, context) &&
            reader.NamesEqual(work, tag)) {
            return true;
        }
        XmlTagObject* next = node->FirstChildTag(context);
        // With no child left, climbs until an ancestor has a next sibling. Reaching object itself
        // leaves next null, which ends the search without looking at its siblings.
        while (next == nullptr && node != &object) {
            next = node->NextTag(context);
            if (next == nullptr) {
                node = node->ParentTag(context);
            }
        }
        node = next;
    }
    return false;
}

// Closes the element at match and carries on those nested in it as new objects beside it. For
// "<a><b><i>x</b>y</i></a>" the stack a, b, i gets match 1 at "</b>": a second i is created below
// a, the stack becomes a, i, and "y" goes into the new i.
void XmlParser::ReopenElements(std::size_t match) {
    XmlTagObject* parent = open[match - 1].object;
    std::vector<OpenElement> copies;
    // The copies are nested in one another as the originals were. They get the tag name here, but
    // no attributes.
    for (std::size_t i = match + 1; i < open.size(); ++i) {
        XmlTagObject* copy = parent->CreateChildTag(kElementKind, open[i].name, context);
        if (copy == nullptr) {
            scanner.Fail({"Cannot create object for tag '", open[i].name.GetText(), "'"});
        }
        // Stored in pairs, the copy first and then its original, so a reader of this list must
        // step by two.
        reader.reopenedObjects.push_back(copy);
        reader.reopenedObjects.push_back(open[i].object);
        copies.push_back({copy, open[i].name});
        parent = copy;
    }
    // Cuts the stack only after the copies are made, since the loop above still reads the names
    // and objects of the entries removed here.
    open.resize(match);
    for (OpenElement& copy : copies) {
        open.push_back(std::move(copy));
    }
}
