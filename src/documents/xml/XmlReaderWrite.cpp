// The writing half of the XML reader: the children of a root as lines of XML text.
#include "datastores/objects/XmlTagObject.h"
#include "documents/xml/XmlEscape.h"
#include "documents/xml/XmlReader.h"

namespace {

constexpr int kCommentKind = 1;
constexpr int kTextKind = 2;
constexpr int kElementKind = 3;

void Blanks(int32_t count, TextString& out) {
    out.Clear();
    out.SetLength(count, true);
}

}  // namespace

void XmlReader::Write(XmlTagObject* root) {
    errorRaised = false;
    writing = false;
    outputBuffer.Clear();
    pendingInline.Clear();
    // The writing flag is still false here, so an error while opening does not call CloseOutput.
    OpenOutput();
    if (errorRaised) {
        return;
    }
    writing = true;
    if (settings.writeProlog) {
        PutLine(TextString("<?xml version = '1.0'?>"));
    }
    if (root != nullptr) {
        for (XmlTagObject* child = root->FirstChildTag(context); child != nullptr;
             child = child->NextTag(context)) {
            // The null parent marks the document level. Depth starts at 1, so an element at level
            // 512 is still written and one at level 513 raises the error.
            WriteElement(*child, nullptr, 0, 1);
            // Strict writing gives one document element; a comment before it, which strict
            // writing leaves out, does not take its place.
            if (settings.strict && child->GetTagType(context) != kCommentKind) {
                break;
            }
        }
    }
    // The last line is still held back at this point. It goes out while writing is true, so an
    // error raised in WriteLine still closes the output.
    FlushOutput();
    writing = false;
    CloseOutput();
}

void XmlReader::FlushOutput() {
    while (auto* line = outputBuffer.GetFirstObject<TextItem>()) {
        WriteLine(line->text);
        outputBuffer.RemoveHead().reset();
    }
}

// Puts any pending inline start tags in front of the text, then writes all lines but the newest.
// That one stays in the buffer so that an inline end tag can still be added to it.
void XmlReader::PutLine(const TextString& text) {
    TextItem* line = outputBuffer.AddString(pendingInline.GetText());
    line->text.Append(text);
    pendingInline.Clear();
    while (outputBuffer.GetCount() >= 2) {
        WriteLine(outputBuffer.GetFirstObject<TextItem>()->text);
        outputBuffer.RemoveHead().reset();
    }
}

void XmlReader::AppendInline(const TextString& text) {
    pendingInline.Append(text);
}

// Only an inline tag's end comes here, so there is a line to append to: the tag's start is still
// pending, or it went into a line, and PutLine always keeps the last line back in the buffer.
void XmlReader::AppendToLastLine(const TextString& text) {
    if (pendingInline.IsNotEmpty()) {
        PutLine(TextString());
    }
    static_cast<TextItem*>(outputBuffer.GetLast())->text.Append(text);
}

void XmlReader::WriteElement(XmlTagObject& object, XmlTagObject* parent, int32_t indent,
                             int32_t depth) {
    TextString indentText;
    Blanks(indent, indentText);
    const int kind = object.GetTagType(context);
    // XML has no place for what a script put below a comment or a text (an element made in the
    // object that came first in the pool, a comment before the document element): written
    // without it, the document would lose it with OK.
    if ((kind == kCommentKind || kind == kTextKind) && object.FirstChildTag(context) != nullptr) {
        RaiseError(kind == kCommentKind ? "A comment holds objects, which XML cannot write"
                                        : "A text holds objects, which XML cannot write");
    }
    switch (kind) {
        case kCommentKind:
            WriteComment(object, parent, indentText);
            break;
        case kTextKind:
            WriteText(object, parent, indentText);
            break;
        case kElementKind:
            // Text and comments are no level of their own: the reader takes them at any depth.
            if (depth > kMaxDepth) {
                RaiseError("Elements nested too deeply");
            }
            WriteTag(object, parent, indent, depth);
            break;
        // Objects of another kind are left out without an error.
        default:
            break;
    }
}

void XmlReader::WriteComment(XmlTagObject& object, XmlTagObject* parent,
                             const TextString& indentText) {
    if (!settings.comments || (settings.strict && parent == nullptr)) {
        return;
    }
    if (settings.split) {
        PutLine(TextString(" "));
    }
    TextString value;
    object.BeginValue(context);
    // A comment without a value line produces no markers.
    if (!object.NextValueLine(value, context)) {
        return;
    }
    TextString line(indentText);
    line.Append(settings.commentStart);
    if (settings.commentBlank) {
        line.AppendChar(' ');
    }
    line.Append(value);
    // A line is put only once another one is known to follow, so the end marker lands on the last
    // line. With the default markers, the values "a" and "b" give "<!-- a" and "b -->".
    while (object.NextValueLine(value, context)) {
        PutLine(line);
        line = indentText;
        line.Append(value);
    }
    if (settings.commentBlank) {
        line.AppendChar(' ');
    }
    line.Append(settings.commentEnd);
    PutLine(line);
}

void XmlReader::WriteText(XmlTagObject& object, XmlTagObject* parent,
                          const TextString& indentText) {
    // Text directly under the root stands outside the document element and is not written.
    if (parent == nullptr) {
        return;
    }
    TextString value;
    if (object.GetTagName(value, context)) {
        const XmlTagDefinition* definition = FindTagDefinition(value);
        // Text whose own tag name has a definition marked as text is left out.
        if (definition != nullptr && definition->text) {
            return;
        }
    }
    TextString line;
    object.BeginValue(context);
    while (object.NextValueLine(value, context)) {
        // The 0 says that no quote delimits the text; attribute values pass a double quote here.
        // The result replaces whatever escapeText held.
        XmlEscape(value, settings.simpleConvert, 0, escapeText);
        line = indentText;
        line.Append(escapeText);
        PutLine(line);
    }
}

void XmlReader::WriteTag(XmlTagObject& object, XmlTagObject* parent, int32_t indent,
                         int32_t depth) {
    TextString name;
    // An element without a name is dropped together with everything below it.
    if (!object.GetTagName(name, context) || name.IsEmpty()) {
        return;
    }
    if (settings.split) {
        PutLine(TextString(" "));
    }
    const XmlTagDefinition* definition = FindTagDefinition(name);
    TextString parentTag;
    if (parent != nullptr) {
        parent->GetTagName(parentTag, context);
    }
    // IsAllowed takes an empty parent name to mean the document level. The check for a name keeps
    // a child of a nameless parent from being accepted as a document element.
    const bool allowed = parent != nullptr ? definition != nullptr && parentTag.IsNotEmpty() &&
                                                 IsAllowed(definition, parentTag)
                                           : IsAllowed(definition, TextString());
    // Leaving here drops the whole subtree, not just this tag. Without strict or restricted
    // settings, undeclared tags are written too.
    if (!allowed && (settings.strict || settings.restricted)) {
        return;
    }
    TextString indentText;
    Blanks(indent, indentText);
    TextString lead;
    if (settings.split) {
        // The two extra columns are the "<" and the blank after the name. For "item" the lead is
        // 6, which puts continued attributes under the first one.
        Blanks(name.GetLength() + 2, lead);
    }
    TextString line("<");
    line.Append(name);
    bool firstLine = true;
    WriteAttributes(object, line, lead, indentText, firstLine);

    const bool noEndTag = definition != nullptr && definition->noEndTag;
    bool hasEndTag = !noEndTag;
    // Below the document level, an element gets an end tag only if it has children. A tag declared
    // with noEndTag can get one only there, and only with optionalEndTag. A document element
    // without noEndTag gets one even when empty.
    if (parent != nullptr && (hasEndTag || (definition != nullptr && definition->optionalEndTag))) {
        hasEndTag = object.FirstChildTag(context) != nullptr;
    }
    const bool inlineTag = definition != nullptr && definition->inlineTag;
    if (hasEndTag) {
        line.Append(">");
    } else if (settings.emptyEndTags) {
        if (!noEndTag) {
            line.Append("></");
            line.Append(name);
        }
        line.Append(">");
    } else {
        if (definition == nullptr || !definition->noSlash) {
            line.Append("/");
        }
        line.Append(">");
    }
    TextString finished(indentText);
    // A false firstLine means that WriteAttributes has already put out the start of the tag, and
    // line holds only the rest.
    if (settings.split && !firstLine) {
        finished.Append(lead);
    }
    finished.Append(line);
    // Without an end tag there is nowhere to put children, so the method returns before the loop
    // that writes them.
    if (!hasEndTag) {
        PutLine(finished);
        return;
    }
    // The inline start tag waits for the next line put. At indent 0, "<b>" followed by the text
    // "hi" becomes "<b>hi", and the end tag makes it "<b>hi</b>".
    if (inlineTag) {
        AppendInline(finished);
    } else {
        PutLine(finished);
    }
    const int32_t childIndent = settings.indent ? indent + 2 : indent;
    for (XmlTagObject* child = object.FirstChildTag(context); child != nullptr;
         child = child->NextTag(context)) {
        WriteElement(*child, &object, childIndent, depth + 1);
    }
    TextString endTag("</");
    endTag.Append(name);
    endTag.Append(">");
    if (inlineTag) {
        AppendToLastLine(endTag);
    } else {
        finished = indentText;
        finished.Append(endTag);
        PutLine(finished);
    }
}

void XmlReader::WriteAttributes(XmlTagObject& object, TextString& line, const TextString& lead,
                                const TextString& indentText, bool& firstLine) {
    const bool simple = settings.simpleTags || settings.simpleConvert;
    StringList values;
    TextString attribute;
    TextString value;
    TextString trimmed;
    bool firstAttribute = true;
    // Puts out what line holds and empties it, so the caller goes on with a fresh line. Clearing
    // firstLine gives later lines the lead when split is set.
    auto breakLine = [&]() {
        TextString finished(indentText);
        if (settings.split && !firstLine) {
            finished.Append(lead);
        }
        finished.Append(line);
        PutLine(finished);
        firstLine = false;
        line.Clear();
    };
    object.BeginKeys(context);
    while (object.NextKey(attribute, context)) {
        values.Clear();
        object.SelectKey(attribute, context);
        bool blank = true;
        bool doubleQuote = false;
        // The value is collected in full before anything is written, because one double quote in a
        // later line decides the delimiter of the whole value. It counts as blank only if each of
        // its lines is blank.
        while (object.NextKeyLine(value, context)) {
            trimmed = value;
            trimmed.Trim();
            blank = blank && trimmed.IsEmpty();
            doubleQuote = doubleQuote || value.ContainsChar('"');
            values.AddString("")->text = value;
        }
        if (!settings.keepEmptyValues && blank) {
            continue;
        }
        // The width is compared with the line before the attribute is added, and without
        // indentation. With a width of 40, a line of 38 characters still takes another attribute
        // and may grow past 40.
        if ((settings.split && !firstAttribute) ||
            (settings.width > 0 && settings.width <= line.GetLength())) {
            breakLine();
        } else {
            line.AppendChar(' ');
        }
        firstAttribute = false;
        const char quote = doubleQuote ? '\'' : '"';
        line.Append(attribute);
        line.AppendChar('=');
        line.AppendChar(quote);
        for (auto* item = values.GetFirstObject<TextItem>(); item != nullptr;
             item = LinkedList::GetNextObject(item)) {
            // With single, only the first value line is written. Otherwise the value runs on in
            // the next output line, and ReadValue drops the blanks put in front of it when it
            // reads the value back without single.
            if (item != values.GetFirst()) {
                if (settings.single) {
                    break;
                }
                breakLine();
            }
            XmlEscape(item->text, simple, '"', escapeText);
            // The apostrophe that delimits the value is never written bare.
            if (simple && quote == '\'') {
                escapeText.Replace("'", "&#39;", true);
            }
            line.Append(escapeText);
        }
        line.AppendChar(quote);
    }
}
