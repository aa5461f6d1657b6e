// The DOC statements over the run's named documents. Each procedure takes every option it owns
// first, then its operands, the document name last. No DOC statement stops the program: file
// errors reach the script only through STATUS.
#include <cstdint>

#include "documents/DocFileName.h"
#include "documents/statements/DocFamily.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"

namespace {

constexpr int32_t kDefaultSaveWidth = 250;

// The entry named by the statement's document operand, created when missing.
DocEntry& PopDocument(Action& action, ActionEnvironment& environment) {
    TextString name;
    action.PopText(name);
    return *environment.Family<DocFamily>().Documents().FindOrCreate(name);
}

DocContent& PopContent(Action& action, ActionEnvironment& environment) {
    return PopDocument(action, environment).Content();
}

void ReportTransfer(const DocTransfer& transfer, ScriptVariable* status, ScriptVariable* lines) {
    if (status != nullptr) {
        status->SetText(transfer.status);
    }
    if (lines != nullptr) {
        lines->SetInteger(transfer.lineCount);
    }
}

// The project file of the help compiler for the RTF HELP output.
void WriteHelpProject(ScriptVariable& project, const TextString& contents, const TextString& file) {
    project.SetText("[OPTIONS]");
    project.AppendLine("COMPRESS=TRUE");
    TextString line("CONTENTS=");
    line.Append(contents);
    project.AppendLine(line);
    project.AppendLine("");
    project.AppendLine("[FILES]");
    project.AppendLine(file);
    project.AppendLine("");
    project.AppendLine("[CONFIG]");
    project.AppendLine("BrowseButtons()");
}

// The START or END form of a range mark: START adds the start mark.
bool TakeStart(ActionEnvironment& environment) {
    return environment.TakeFlag(OptionIndex::DocStartAction);
}

}  // namespace

// DOC n CLEAR: deletes the document; a missing one is no error.
void DocClearAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    DocumentList& documents = environment.Family<DocFamily>().Documents();
    documents.DeleteDocument(documents.Find(name));
}

// DOC n LOAD fmt FILE e / VAR v [STATUS s] [LINES l] [APPEND]
void DocLoadAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::DocStatusAction);
    ScriptVariable* lines = environment.TakeSlot(OptionIndex::DocLinesAction);
    ScriptVariable* source = environment.TakeSlot(OptionIndex::DocVarAction);
    TextString file;
    file = environment.TakeText(OptionIndex::DocFileAction);
    const bool html = environment.TakeFlag(OptionIndex::DocHtmlAction);
    const bool ascii = environment.TakeFlag(OptionIndex::DocAsciiAction);
    const bool internal = environment.TakeFlag(OptionIndex::DocInternalAction);
    const bool free = environment.TakeFlag(OptionIndex::DocFreeAction);
    const bool append = environment.TakeFlag(OptionIndex::DocAppendAction);
    int32_t code = DocEntry::kAscii;
    if (html) {
        code = DocEntry::kHtml;
    } else if (internal && !ascii) {
        code = DocEntry::kInternal;
    }
    DocEntry& document = PopDocument(*this, environment);
    ReportTransfer(document.Load(code, file, source, free, append), status, lines);
}

// DOC n SAVE fmt FILE e / VAR v [STATUS s] [WIDTH w] [LINES l] [CONTENTS t] [PROJECT p]
void DocSaveAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::DocStatusAction);
    ScriptVariable* lines = environment.TakeSlot(OptionIndex::DocLinesAction);
    ScriptVariable* project = environment.TakeSlot(OptionIndex::DocProjectAction);
    ScriptVariable* target = environment.TakeSlot(OptionIndex::DocVarAction);
    TextString file;
    TextString contents;
    file = environment.TakeText(OptionIndex::DocFileAction);
    // 0, a negative width or none give the default; a WIDTH that is not one whole number is
    // refused.
    OptionNumbers numbers;
    const int32_t width =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::DocWidthAction), "WIDTH");
    contents = environment.TakeText(OptionIndex::DocContentsAction);
    if (contents.IsEmpty()) {
        contents.Assign("CONTENTS");
    }
    const bool html = environment.TakeFlag(OptionIndex::DocHtmlAction);
    const bool ascii = environment.TakeFlag(OptionIndex::DocAsciiAction);
    const bool rtf = environment.TakeFlag(OptionIndex::DocRtfAction);
    const bool help = environment.TakeFlag(OptionIndex::DocHelpAction);
    const bool internal = environment.TakeFlag(OptionIndex::DocInternalAction);
    int32_t code = DocEntry::kAscii;
    if (html) {
        code = DocEntry::kHtml;
    } else if (ascii) {
        code = DocEntry::kAscii;
    } else if (rtf) {
        code = DocEntry::kRtf;
    } else if (internal) {
        code = DocEntry::kInternal;
    }
    DocEntry& document = PopDocument(*this, environment);
    if (numbers.IsRefused()) {
        if (status != nullptr) {
            status->SetText(numbers.Refusal());
        }
        return;
    }
    const DocTransfer transfer =
        document.Save(code, file, target, width > 0 ? width : kDefaultSaveWidth, help, contents);
    ReportTransfer(transfer, status, lines);
    if (project != nullptr) {
        WriteHelpProject(*project, contents, file);
    }
}

// One operand of DOC n APPEND e1, e2, ...: the name of a document to merge.
void DocAppExpressionAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    environment.Family<DocFamily>().PendingNames().AddString(name);
}

// DOC n APPEND e1, e2, ...: merges each named document that exists, in order; a document may be
// appended to itself.
void DocAppAction::Perform(ActionEnvironment& environment) {
    DocFamily& family = environment.Family<DocFamily>();
    DocEntry& document = PopDocument(*this, environment);
    TextString name;
    while (family.PendingNames().TakeFirstText(name)) {
        if (DocEntry* source = family.Documents().Find(name)) {
            document.AppendDocument(*source);
        }
    }
}

// DOC n CONTENTS [LABEL e] [TOP] [EVERY] [ALL] [SUB] [CURRENT]
void DocContAction::Perform(ActionEnvironment& environment) {
    TextString label;
    label = environment.TakeText(OptionIndex::DocLabelAction);
    DocContentsOptions options;
    options.top = environment.TakeFlag(OptionIndex::DocTopAction);
    options.every = environment.TakeFlag(OptionIndex::DocEveryAction);
    options.all = environment.TakeFlag(OptionIndex::DocAllAction);
    options.sub = environment.TakeFlag(OptionIndex::DocSubAction);
    options.current = environment.TakeFlag(OptionIndex::DocCurrentAction);
    PopContent(*this, environment).BuildContents(label, options);
}

// DOC n SET TITLE = e, FILE = e
void DocSetAction::Perform(ActionEnvironment& environment) {
    const bool setTitle = environment.TakeFlag(OptionIndex::DocTitleSetAction);
    const bool setFile = environment.TakeFlag(OptionIndex::DocFilenameSetAction);
    TextString title;
    TextString file;
    title = environment.TakeText(OptionIndex::DocTitleAction);
    file = environment.TakeText(OptionIndex::DocFilenameAction);
    DocContent& content = PopContent(*this, environment);
    if (setFile) {
        content.SetFileName(file);
    }
    if (setTitle) {
        content.SetTitle(title);
    }
}

// DOC n GET a = FILE, b = DIR, c = TITLE, d = REFS
void DocGetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* files = environment.TakeSlot(OptionIndex::DocFilenameVarAction);
    ScriptVariable* directory = environment.TakeSlot(OptionIndex::DocDirVarAction);
    ScriptVariable* title = environment.TakeSlot(OptionIndex::DocTitleVarAction);
    ScriptVariable* references = environment.TakeSlot(OptionIndex::DocRefsVarAction);
    DocContent& content = PopContent(*this, environment);
    if (files != nullptr) {
        files->Clear();
        for (const ListItem* item = content.FileNames().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            files->AppendLine(static_cast<const DocFileName*>(item)->text);
        }
    }
    if (directory != nullptr) {
        directory->SetText(content.GetDirectory());
    }
    if (title != nullptr) {
        title->SetText(content.GetTitle());
    }
    if (references != nullptr) {
        StringList list;
        content.CollectReferences(list);
        ScriptVariable::CopyToVariable(list, references);
    }
}

// DOC n ADD TEXT e [PREFORMATTED]
void DocAddTextAction::Perform(ActionEnvironment& environment) {
    const bool preformatted = environment.TakeFlag(OptionIndex::DocPreformattedAction);
    TextString text;
    PopText(text);
    DocContent& content = PopContent(*this, environment);
    if (preformatted) {
        content.AddPreformattedStart();
    }
    content.AddText(text);
    if (preformatted) {
        content.AddPreformattedEnd();
    }
}

// DOC n ADD TEXT LIST(v) [PREFORMATTED]: one text per line; preformatted lines are kept apart
// by breaks. An empty variable adds nothing at all.
void DocAddTextListAction::Perform(ActionEnvironment& environment) {
    const bool preformatted = environment.TakeFlag(OptionIndex::DocPreformattedAction);
    ScriptVariable* lines = PopReference();
    DocContent& content = PopContent(*this, environment);
    if (lines == nullptr || lines->IsEmptyValue()) {
        return;
    }
    if (preformatted) {
        content.AddPreformattedStart();
    }
    for (const ListItem* item = lines->GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        content.AddText(static_cast<const TextLine*>(item)->GetText());
        if (preformatted && item->GetNext() != nullptr) {
            content.AddBreak();
        }
    }
    if (preformatted) {
        content.AddPreformattedEnd();
    }
}

// DOC n ADD HEADLINE(level) text
void DocAddHeadlineAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    const int32_t level = PopNumber();
    PopContent(*this, environment).AddHeadline(level, text);
}

void DocAddBreakAction::Perform(ActionEnvironment& environment) {
    PopContent(*this, environment).AddBreak();
}

void DocAddLineAction::Perform(ActionEnvironment& environment) {
    PopContent(*this, environment).AddLine();
}

void DocAddParagraphAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddParagraph(start);
}

void DocAddBoldAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddBold(start);
}

void DocAddItalicAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddItalic(start);
}

void DocAddUnderlineAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddUnderline(start);
}

void DocAddIndentAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddIndent(start);
}

void DocAddCodeAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddCode(start);
}

void DocAddOrderedAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddOrderedList(start);
}

void DocAddUnorderedAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddUnorderedList(start);
}

void DocAddItemAction::Perform(ActionEnvironment& environment) {
    const bool start = TakeStart(environment);
    PopContent(*this, environment).AddListItem(start);
}

// DOC n ADD COLOR(number) START / COLOR END
void DocAddColorAction::Perform(ActionEnvironment& environment) {
    if (!TakeStart(environment)) {
        PopContent(*this, environment).AddFontEnd();
        return;
    }
    const int32_t color = PopNumber();
    PopContent(*this, environment).AddColor(color);
}

// DOC n ADD FONT(face) START / FONT END
void DocAddFontAction::Perform(ActionEnvironment& environment) {
    if (!TakeStart(environment)) {
        PopContent(*this, environment).AddFontEnd();
        return;
    }
    TextString face;
    PopText(face);
    PopContent(*this, environment).AddFont(face);
}

// DOC n ADD SIZE(size) START / SIZE END
void DocAddSizeAction::Perform(ActionEnvironment& environment) {
    if (!TakeStart(environment)) {
        PopContent(*this, environment).AddFontEnd();
        return;
    }
    const int32_t size = PopNumber();
    PopContent(*this, environment).AddSize(size);
}

// DOC n ADD ANCHOR name
void DocAddAnchorAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    PopContent(*this, environment).AddAnchor(name);
}

// DOC n ADD HYPERTEXT text FILE(f) or LOCAL, ANCHOR(a) or TOP
void DocAddHypertextAction::Perform(ActionEnvironment& environment) {
    TextString anchor;
    TextString file;
    TextString text;
    PopText(anchor);
    PopText(file);
    PopText(text);
    PopContent(*this, environment).AddHypertext(text, anchor, file);
}

// LOCAL and TOP stand for an empty file and anchor operand.
void DocEmptyExpressionAction::Perform(ActionEnvironment& /*environment*/) {
    PushText("");
}

// DOC n CHECK
void DocCheckAction::Perform(ActionEnvironment& environment) {
    PopContent(*this, environment).Check();
}
