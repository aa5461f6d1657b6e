// The HTML statement and HTMLLOC. The statement's start, each clause and its end are
// procedures of their own; each holds the object store's lock while it works on the page.
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "documents/html/HtmlBuilder.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

// Runs the work on the run's page builder under the store's lock.
template <class Work>
void OnPage(ActionEnvironment& environment, Work work) {
    // The builder belongs to the run, not to a single clause, so what one clause leaves in it is
    // there for the next clause's procedure.
    HtmlBuilder& builder = environment.Family<HtmlBuilder>();
    // The builder has to be fetched first because it names the store to lock. The guard lives to
    // the end of the function and so covers the whole of the work, and between two clauses the
    // lock is free again.
    ObjectStoreLock lock(builder.GetStore());
    work(builder);
}

}  // namespace

// HTML [pool]
void HtmlStartupAction::Perform(ActionEnvironment& environment) {
    const TextString pool = environment.TakeText(OptionIndex::HtmlPoolAction);
    // Capturing by reference holds here and in the other clauses because OnPage runs the work
    // before it returns, while the caller's locals still exist. Work that was kept for later would
    // need copies.
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Start(pool); });
}

// ... [STATUS s]: the end of the statement.
void HtmlAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::HtmlStatusAction);
    OnPage(environment, [&](HtmlBuilder& builder) {
        // The slot is null when the statement has no STATUS clause.
        if (status != nullptr) {
            status->SetText(builder.Finish());
        }
    });
}

// CREATE [TITLE t] [STYLE s]
void HtmlCreateAction::Perform(ActionEnvironment& environment) {
    const TextString title = environment.TakeText(OptionIndex::HtmlTitleAction);
    const TextString style = environment.TakeText(OptionIndex::HtmlStyleAction);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Create(title, style); });
}

// AT name
void HtmlAtAction::Perform(ActionEnvironment& environment) {
    TextString name;
    // Operands are popped before OnPage, as options are taken before it, so the store is locked
    // only for the builder's own work.
    PopText(name);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.At(name); });
}

// LOC name
void HtmlLocAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Loc(name); });
}

// A clause with neither options nor operands reads nothing from the script, so its lambda captures
// nothing and just forwards one call.
void HtmlEndAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.End(); });
}

void HtmlEndlistAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.EndList(); });
}

void HtmlEndtableAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.EndTable(); });
}

void HtmlLocalAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Local(); });
}

void HtmlBodyAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Body(); });
}

void HtmlUpAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Up(); });
}

void HtmlDownAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Down(); });
}

// BR and BREAK
void HtmlBrAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Break(); });
}

// Unlike the DOC statement's ADD BOLD, this clause has no START or END form and takes no flag.
void HtmlBoldAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Bold(); });
}

void HtmlCodeAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Code(); });
}

void HtmlItalicAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Italic(); });
}

void HtmlParAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Paragraph(); });
}

// SET name TO value, inside a tag of a TAG clause.
void HtmlTagSetAction::Perform(ActionEnvironment& environment) {
    TextString value;
    TextString name;
    // Operands come off in the reverse of their written order: for SET A TO B the first pop gives
    // B, the value, and the second gives A, the name. Swapping the two pops would still compile
    // and would exchange them.
    PopText(value);
    PopText(name);
    // The pair reaches the builder in a step of its own, apart from the AddTag call that passes
    // the tag.
    OnPage(environment, [&](HtmlBuilder& builder) { builder.AddTagAttribute(name, value); });
}

// tag [SINGLE] [SET ...]: one tag of a TAG clause.
void HtmlTagAction::Perform(ActionEnvironment& environment) {
    const bool single = environment.TakeFlag(OptionIndex::HtmlSingleAction);
    TextString tag;
    PopText(tag);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.AddTag(tag, single); });
}

// The end of a TAG clause.
void HtmlTagEndAction::Perform(ActionEnvironment& environment) {
    // AddTag runs once for each tag of the clause, but this call runs once for the clause as a
    // whole.
    OnPage(environment, [](HtmlBuilder& builder) { builder.RestoreLocation(); });
}

// HEADLINE text [LEVEL n] [ANCHOR a]
void HtmlHeadlineAction::Perform(ActionEnvironment& environment) {
    OptionNumbers numbers;
    // A refused LEVEL does not end the procedure here. The refusal stays in numbers, and level
    // must not be used until IsRefused has been asked.
    const int32_t level =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::HtmlLevelAction), "LEVEL");
    const TextString anchor = environment.TakeText(OptionIndex::HtmlAnchorAction);
    TextString text;
    // The text is popped even when LEVEL was refused, since an operand left behind would be met by
    // the next pop.
    PopText(text);
    // A LEVEL that is not one whole number is the page's failure, which its STATUS tells.
    OnPage(environment, [&](HtmlBuilder& builder) {
        // With LEVEL 2.5, for example, the refusal goes to SetError and Headline is not called, so
        // the clause adds no headline.
        if (numbers.IsRefused()) {
            builder.SetError(numbers.Refusal().GetText(), nullptr);
        } else {
            builder.Headline(text, level, anchor);
        }
    });
}

// TXT (text | LIST(v)) [HREF h] [ANCHOR a]
void HtmlTextAction::Perform(ActionEnvironment& environment) {
    // Both forms are fetched whichever one the script wrote, and both are passed on, so the choice
    // between text and list is made in the builder.
    const TextString text = environment.TakeText(OptionIndex::HtmlTxtAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::HtmlListvarAction);
    const TextString href = environment.TakeText(OptionIndex::HtmlHrefAction);
    const TextString anchor = environment.TakeText(OptionIndex::HtmlAnchorAction);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Text(text, list, href, anchor); });
}

// COM (text | LIST(v))
void HtmlCommentAction::Perform(ActionEnvironment& environment) {
    // COM reads the same two option indexes as TXT, so a change to either index affects both
    // clauses.
    const TextString text = environment.TakeText(OptionIndex::HtmlTxtAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::HtmlListvarAction);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Comment(text, list); });
}

// LIST [ORDERED]
void HtmlListAction::Perform(ActionEnvironment& environment) {
    // Plain LIST gives List(false) and LIST ORDERED gives List(true).
    const bool ordered = environment.TakeFlag(OptionIndex::HtmlOrderedAction);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.List(ordered); });
}

void HtmlItemAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Item(); });
}

// TABLE [BORDER b] [CELLSPACING s] [CELLPADDING p] [BGCOLOR c] [WHITE]
void HtmlTableAction::Perform(ActionEnvironment& environment) {
    // The measures stay text and are not checked here, unlike the LEVEL of HEADLINE. They share
    // one type, so the compiler would not notice if their order in the Table call were changed.
    const TextString border = environment.TakeText(OptionIndex::HtmlBorderAction);
    const TextString spacing = environment.TakeText(OptionIndex::HtmlCellspacingAction);
    const TextString padding = environment.TakeText(OptionIndex::HtmlCellpaddingAction);
    const TextString color = environment.TakeText(OptionIndex::HtmlBgcolorAction);
    const bool white = environment.TakeFlag(OptionIndex::HtmlWhiteAction);
    OnPage(environment,
           [&](HtmlBuilder& builder) { builder.Table(border, spacing, padding, color, white); });
}

// LABEL text
void HtmlLabelAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Label(text); });
}

void HtmlRowAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Row(); });
}

// COL [NOPAR]
void HtmlColAction::Perform(ActionEnvironment& environment) {
    const bool noPar = environment.TakeFlag(OptionIndex::HtmlNoparAction);
    OnPage(environment, [&](HtmlBuilder& builder) { builder.Column(noPar); });
}

void HtmlPreAction::Perform(ActionEnvironment& environment) {
    OnPage(environment, [](HtmlBuilder& builder) { builder.Preformatted(); });
}

// IMAGE source [BORDER b] [WIDTH w] [HEIGHT h] [CENTER] [INLINE]
void HtmlImageAction::Perform(ActionEnvironment& environment) {
    const TextString border = environment.TakeText(OptionIndex::HtmlBorderAction);
    const TextString width = environment.TakeText(OptionIndex::HtmlWidthAction);
    const TextString height = environment.TakeText(OptionIndex::HtmlHeightAction);
    const bool center = environment.TakeFlag(OptionIndex::HtmlCenterAction);
    const bool inlineImage = environment.TakeFlag(OptionIndex::HtmlInlineAction);
    TextString source;
    PopText(source);
    OnPage(environment, [&](HtmlBuilder& builder) {
        // Height goes before width, the reverse of the order in which they are taken above. Both
        // are text, and center and inlineImage are both flags, so a mix-up within either pair
        // would compile.
        builder.Image(source, center, inlineImage, border, height, width);
    });
}

// HTMLLOC(name [POOL p]): the location's text.
void HtmlLocFuncAction::Perform(ActionEnvironment& environment) {
    // HTMLLOC has a pool index of its own, separate from the one that the HTML statement takes at
    // its start.
    const TextString pool = environment.TakeText(OptionIndex::HtmlLocPoolAction);
    TextString name;
    PopText(name);
    // The store is reached directly and LocationText is called on the class, so the function works
    // without the run's page builder and cannot use OnPage.
    ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
    TextString text;
    {
        // The inner block ends the lock before the result is pushed; text is declared outside it
        // so that it outlives the lock.
        ObjectStoreLock lock(store);
        HtmlBuilder::LocationText(store, name, pool, text);
    }
    // The text is not used again, so it can be moved. The push is the function's result and has to
    // happen on every path.
    PushText(std::move(text));
}
