// XML DEFINE, TAG, CLEAR and TRANSLATE over the run's XML definitions. Each takes every option
// it owns first.
#include "documents/xml/XmlAccessList.h"
#include "documents/xml/XmlEscape.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"

namespace {

// Tags that an HTML definition writes without an end tag when they have no content.
constexpr const char* kHtmlEmptyTags[] = {
    "AREA",  "BASE",    "BASEFONT", "BR",   "COLGROUP", "DT",     "DD",    "EMBED", "HR", "IMG",
    "INPUT", "ISINDEX", "LI",       "LINK", "META",     "OPTION", "PARAM", "TBODY", "TD"};

}  // namespace

// XML name DEFINE [options]
void XmDefineAction::Perform(ActionEnvironment& environment) {
    const TextString tagField = environment.TakeText(OptionIndex::XmlIdAction);
    const TextString typeField = environment.TakeText(OptionIndex::XmlTypeAction);
    const TextString valueField = environment.TakeText(OptionIndex::XmlValueAction);
    const TextString keyMask = environment.TakeText(OptionIndex::XmlKeymaskAction);
    TextString commentStart = environment.TakeText(OptionIndex::XmlComstartAction);
    TextString commentEnd = environment.TakeText(OptionIndex::XmlComendAction);
    OptionNumbers numbers;
    // A bad WIDTH does not stop the statement here: the refusal waits in numbers until the
    // remaining options and the name have been taken. Until that check has passed, width must not
    // be used.
    const int32_t width =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::XmlWidthAction), "WIDTH");
    const bool caseSensitive = environment.TakeFlag(OptionIndex::XmlCaseAction);
    bool single = environment.TakeFlag(OptionIndex::XmlSingleAction);
    const bool strict = environment.TakeFlag(OptionIndex::XmlStrictAction);
    bool noCommentBlank = environment.TakeFlag(OptionIndex::XmlNocommentblankAction);
    bool noQuotes = environment.TakeFlag(OptionIndex::XmlNoquotesAction);
    const bool noComment = environment.TakeFlag(OptionIndex::XmlNocommentAction);
    bool emptyEndTags = environment.TakeFlag(OptionIndex::XmlEmptyendtagsAction);
    const bool simpleConvert = environment.TakeFlag(OptionIndex::XmlSimpleconvertAction);
    bool simpleTags = environment.TakeFlag(OptionIndex::XmlSimpletagsAction);
    const bool indent = environment.TakeFlag(OptionIndex::XmlIndentAction);
    const bool split = environment.TakeFlag(OptionIndex::XmlSplitAction);
    const bool noEmpty = environment.TakeFlag(OptionIndex::XmlNoemptyAction);
    bool noXmlTag = environment.TakeFlag(OptionIndex::XmlNotagAction);
    bool autoEnd = environment.TakeFlag(OptionIndex::XmlAutoendAction);
    bool noTrim = environment.TakeFlag(OptionIndex::XmlNotrimAction);
    const bool html = environment.TakeFlag(OptionIndex::XmlHtmlAction);
    TextString name;
    PopText(name);
    // XML DEFINE has no STATUS: a WIDTH that is not one whole number stops the program.
    if (StoppedByRefusal(numbers)) {
        return;
    }

    // Nothing in the list has been touched before this point, so a refused WIDTH leaves an earlier
    // definition of the same name as it was.
    auto& list = environment.Family<XmlAccessList>();
    // DEFINE starts afresh. Without the delete, FindOrCreate would hand back the earlier
    // definition, and its tag declarations and field names would live on beneath the new options.
    list.Delete(name);
    XmlAccess& definition = list.FindOrCreate(name);
    // HTML only switches options on, so it adds to the flags that were given and leaves the
    // others, such as STRICT or INDENT, alone. The comment marks are filled in separately: with
    // COMSTART "<!--" and no COMEND, the start stays "<!--" and the end becomes ">".
    if (html) {
        simpleTags = emptyEndTags = noTrim = noQuotes = noCommentBlank = single = autoEnd =
            noXmlTag = true;
        if (commentStart.IsEmpty()) {
            commentStart = "<!";
        }
        if (commentEnd.IsEmpty()) {
            commentEnd = ">";
        }
    }
    XmlFieldNames& fields = definition.GetFieldNames();
    // An empty text leaves the name that the new definition came with. The flags below differ in
    // this: each is assigned whether or not its option was given.
    if (tagField.IsNotEmpty()) {
        fields.tagField = tagField;
    }
    if (typeField.IsNotEmpty()) {
        fields.typeField = typeField;
    }
    if (valueField.IsNotEmpty()) {
        fields.valueField = valueField;
    }
    if (keyMask.IsNotEmpty()) {
        fields.keyMask = keyMask;
    }
    // Case sensitivity is held twice, in the field names and in the settings, and both must get
    // the same value.
    fields.caseSensitive = caseSensitive;
    XmlReader::Settings& settings = definition.settings;
    settings.caseSensitive = caseSensitive;
    settings.single = single;
    settings.strict = strict;
    // The options say what to leave out while the settings say what to do, hence the negations:
    // NOCOMMENTBLANK makes commentBlank false, and NOEMPTY makes keepEmptyValues false.
    settings.commentBlank = !noCommentBlank;
    settings.keepEmptyValues = !noEmpty;
    if (commentStart.IsNotEmpty()) {
        settings.commentStart = commentStart;
    }
    if (commentEnd.IsNotEmpty()) {
        settings.commentEnd = commentEnd;
    }
    settings.width = width;
    settings.quotesRequired = !noQuotes;
    settings.indent = indent;
    settings.split = split;
    settings.comments = !noComment;
    settings.trim = !noTrim;
    settings.emptyEndTags = emptyEndTags;
    settings.simpleConvert = simpleConvert;
    settings.simpleTags = simpleTags;
    settings.writeProlog = !noXmlTag;
    settings.autoEnd = autoEnd;
    // These calls have the same effect as XML TAG statements on the new definition: A is declared
    // as with CLOSE, and each listed tag as with OPTIONALENDTAG and no NOSLASH. Later TAG
    // statements can add to them.
    if (html) {
        definition.DeclareInline(TextString("A"));
        for (const char* tag : kHtmlEmptyTags) {
            definition.DeclareEmpty(TextString(tag), false, true);
        }
    }
}

// XML name CLEAR
void XmlClearAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    // The declarations and settings go with the definition, so a later TAG under this name begins
    // with a new one.
    environment.Family<XmlAccessList>().Delete(name);
}

// CONTAINS tag, ...: one tag of the XML TAG statement that runs.
void XmlContainsAction::Perform(ActionEnvironment& environment) {
    TextString tag;
    PopText(tag);
    // The clause knows neither its containing tag nor the definition, so the name waits in the
    // run's list until the TAG statement picks it up.
    environment.Family<XmlAccessList>().pendingContains.AddString(tag.GetText());
}

// KEYWORDS name, ...: one attribute name of the XML TAG statement that runs.
void XmlKeywordsAction::Perform(ActionEnvironment& environment) {
    TextString keyword;
    PopText(keyword);
    // Kept waiting like the CONTAINS tags, but in a list of its own, since TAG declares the two
    // differently.
    environment.Family<XmlAccessList>().pendingKeywords.AddString(keyword.GetText());
}

// XML name TAG tag [NOENDTAG] [NOSLASH] [MAIN] [TEXT] [OPTIONALENDTAG] [CLOSE]
// [CONTAINS t, ...] [KEYWORDS k, ...]
void XmlTagAction::Perform(ActionEnvironment& environment) {
    const bool noEndTag = environment.TakeFlag(OptionIndex::XmlNoendtagAction);
    const bool noSlash = environment.TakeFlag(OptionIndex::XmlNoslashAction);
    const bool main = environment.TakeFlag(OptionIndex::XmlMainAction);
    const bool text = environment.TakeFlag(OptionIndex::XmlTextAction);
    const bool optionalEndTag = environment.TakeFlag(OptionIndex::XmlOptionalendtagAction);
    const bool close = environment.TakeFlag(OptionIndex::XmlCloseAction);
    TextString tag;
    TextString name;
    // Operands come off in the reverse of the order written: the definition's name stands before
    // the tag, so the tag is popped first. Swapping the two would declare the name as a tag.
    PopText(tag);
    PopText(name);

    auto& list = environment.Family<XmlAccessList>();
    // An existing definition is kept and extended, so several TAG statements can build it up. One
    // that does not exist yet is created, but a DEFINE that follows under the same name discards
    // what was declared here.
    XmlAccess& definition = list.FindOrCreate(name);
    // NOSLASH has an effect only beside NOENDTAG or OPTIONALENDTAG, as it is merely passed along
    // with them.
    if (noEndTag || optionalEndTag) {
        definition.DeclareEmpty(tag, noSlash, optionalEndTag);
    }
    // DeclareContains takes the inner tag first and its container second; MAIN gives an empty
    // container.
    if (main) {
        definition.DeclareContains(tag, TextString());
    }
    if (text) {
        definition.DeclareText(tag);
    }
    if (close) {
        definition.DeclareInline(tag);
    }
    // For TAG LIST CONTAINS ITEM, NOTE this declares ITEM in LIST and then NOTE in LIST. The
    // keyword loop below passes the tag first instead.
    for (auto* child = list.pendingContains.GetFirstObject<TextItem>(); child != nullptr;
         child = LinkedList::GetNextObject(child)) {
        definition.DeclareContains(child->text, tag);
    }
    for (auto* keyword = list.pendingKeywords.GetFirstObject<TextItem>(); keyword != nullptr;
         keyword = LinkedList::GetNextObject(keyword)) {
        definition.DeclareKeyword(tag, keyword->text);
    }
    // The waiting lists belong to the run, not to this statement. Left filled, they would give the
    // next TAG these children and keywords as well.
    list.pendingContains.Clear();
    list.pendingKeywords.Clear();
}

// XML TRANSLATE variable [ASCII]: escapes each line (with ASCII: replaces its references by
// characters); a line changes only when the translation did.
void XmlTranslateAction::Perform(ActionEnvironment& environment) {
    const bool ascii = environment.TakeFlag(OptionIndex::XmlAsciiAction);
    ScriptVariable* variable = PopReference();
    // One buffer serves all lines. It is copied into a line only after a translation that returned
    // true, and the callback's result tells EditLines whether the line changed.
    TextString translated;
    variable->EditLines([&](TextString& line) {
        if (!XmlTranslateText(line, translated, ascii)) {
            return false;
        }
        line = translated;
        return true;
    });
}
