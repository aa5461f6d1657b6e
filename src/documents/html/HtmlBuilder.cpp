/*
 * Builds an HTML document as a tree of objects in a store pool: elements carry a tag, value
 * objects a type and lines, and attributes are fields of their element. Start picks the pool, the
 * command methods add objects at the current place, and Finish gives the outcome. The place is
 * cached in current and kept in the pool as an object id named "this", beside other named places
 * such as "body" or "list". A later run on the same pool can therefore continue where the last one
 * stopped.
 */
#include "documents/html/HtmlBuilder.h"

#include <algorithm>

#include "datastores/objects/ObjectPool.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreState.h"
#include "datastores/objects/StoreObject.h"
#include "foundation/StringList.h"
#include "language/ActionEnvironment.h"
#include "language/ScriptVariable.h"

namespace {

constexpr const char* kDefaultPool = "html";
constexpr const char* kTagField = "XMLTAG";
constexpr const char* kTypeField = "XMLTYPE";
constexpr const char* kValueField = "XMLVALUE";

// Returns a reference, so the fallback has to be a static text. A null object, a missing field and
// a field without lines all give the empty text, which lets callers compare without testing first.
const TextString& FirstLineOf(const StoreObject* object, const char* fieldName) {
    static const TextString kEmpty;
    const ObjectField* field = object != nullptr ? object->FindField(fieldName) : nullptr;
    const TextElement* first = field != nullptr ? field->GetFirstLine() : nullptr;
    return first != nullptr ? first->text : kEmpty;
}

const char* PoolNameOr(const TextString& name) {
    return name.IsEmpty() ? kDefaultPool : name.GetText();
}

void Slashes(TextString& path) {
    path.Translate("\\", "/");
}

}  // namespace

HtmlBuilder::HtmlBuilder(ActionEnvironment& environment)
    : store(environment.Family<ObjectStoreState>().GetStore()) {}

// Resets what belongs to one run but not what the pool holds: with current null, EnsureCurrent
// picks up the stored "this".
void HtmlBuilder::Start(const TextString& poolName) {
    pool = store.GetOrCreatePool(PoolNameOr(poolName));
    current = nullptr;
    saved = nullptr;
    status.Clear();
    pendingAttributes.clear();
}

TextString HtmlBuilder::Finish() const {
    return status.IsEmpty() ? TextString("OK") : status;
}

// The first message stays until Start clears it, so follow-up errors can't hide the cause.
void HtmlBuilder::SetError(const char* message, const TextString* quoted) {
    if (status.IsNotEmpty()) {
        return;
    }
    status = message;
    if (quoted != nullptr) {
        status.AppendChar('"');
        status.Append(*quoted);
        status.AppendChar('"');
    }
}

// Places are stored as ids in text form and looked up afresh on each call; id 0 means that the
// name has no object.
StoreObject* HtmlBuilder::GetLocation(const char* name) const {
    if (pool == nullptr) {
        return nullptr;
    }
    const int32_t id = ObjectStore::IdFromText(pool->GetCurrent(name).GetText());
    return id != 0 ? store.FindObject(id) : nullptr;
}

// A null object stores an empty text under the name, which is how Return and Table clear a place.
void HtmlBuilder::SetLocation(const char* name, const StoreObject* object) {
    if (pool == nullptr) {
        return;
    }
    TextString id;
    if (object != nullptr) {
        id.AppendNumber(object->GetId());
    }
    pool->SetCurrent(name, id.GetText());
}

// Reads the pool only when no place is cached. On false the error is already set, so callers just
// give up.
bool HtmlBuilder::EnsureCurrent() {
    if (current == nullptr) {
        current = GetLocation("this");
    }
    if (current == nullptr) {
        SetError("Undefined current location");
    }
    return current != nullptr;
}

// A null parent becomes parent id 0, as for the HTML root in Create.
StoreObject* HtmlBuilder::AddElement(StoreObject* parent, const char* tag) {
    if (pool == nullptr) {
        return nullptr;
    }
    const int32_t id =
        store.CreateObject(pool->GetName().GetText(), parent != nullptr ? parent->GetId() : 0,
                           kTagField, tag, nullptr);
    return store.FindObject(id);
}

// Unlike in AddElement, a null parent makes no object. The null passes on to AddValueLines, which
// ignores it, so AddText needs no test in between.
StoreObject* HtmlBuilder::AddValueObject(StoreObject* parent, const char* type) {
    if (parent == nullptr) {
        return nullptr;
    }
    const int32_t id =
        store.CreateObject(pool->GetName().GetText(), parent->GetId(), kTypeField, type, nullptr);
    return store.FindObject(id);
}

void HtmlBuilder::SetAttribute(StoreObject* object, const char* name, const TextString& value) {
    if (object != nullptr) {
        store.SetFieldValue(object->GetId(), name, value.GetText(), nullptr, true, 0);
    }
}

// When a list is given, its lines are stored and text is ignored.
void HtmlBuilder::AddValueLines(StoreObject* object, const TextString& text, ScriptVariable* list) {
    if (object == nullptr) {
        return;
    }
    if (list == nullptr) {
        store.SetFieldValue(object->GetId(), kValueField, text.GetText(), nullptr, false, 0);
        return;
    }
    StringList lines;
    ScriptVariable::AddVariableLines(lines, list);
    store.SetFieldValue(object->GetId(), kValueField, nullptr, &lines, false, 0);
}

void HtmlBuilder::AddText(StoreObject* parent, const TextString& text, ScriptVariable* list) {
    AddValueLines(AddValueObject(parent, "TXT"), text, list);
}

void HtmlBuilder::Create(const TextString& title, const TextString& style) {
    if (pool == nullptr) {
        return;
    }
    // The name is copied because it is still needed once the pool it comes from is deleted; pool
    // must then be fetched again.
    const TextString poolName = pool->GetName();
    store.DeletePool(poolName.GetText());
    pool = store.GetOrCreatePool(poolName.GetText());
    StoreObject* html = AddElement(nullptr, "HTML");
    StoreObject* head = AddElement(html, "HEAD");
    StoreObject* titleElement = AddElement(head, "TITLE");
    // The TXT object is made even for an empty title, and Headline can fill it later.
    AddText(titleElement, title, nullptr);
    if (style.IsNotEmpty()) {
        StoreObject* link = AddElement(head, "LINK");
        SetAttribute(link, "REL", TextString("STYLESHEET"));
        SetAttribute(link, "TYPE", TextString("text/css"));
        SetAttribute(link, "HREF", style);
    }
    StoreObject* body = AddElement(html, "BODY");
    current = body;
    SetLocation("head", head);
    SetLocation("body", body);
    SetLocation("this", body);
}

// On failure current is null but the pool's "this" is unchanged, so the next EnsureCurrent goes
// back to the earlier place.
void HtmlBuilder::At(const TextString& name) {
    current = GetLocation(name.GetText());
    if (current != nullptr) {
        SetLocation("this", current);
    } else {
        SetError("Illegal Object ID found in AT ", &name);
    }
}

void HtmlBuilder::Body() {
    At(TextString("body"));
}

void HtmlBuilder::Loc(const TextString& name) {
    if (EnsureCurrent()) {
        SetLocation(name.GetText(), current);
    } else {
        SetError("Undefined current location in LOC ", &name);
    }
}

// There is one "local" slot: a second call before End replaces the return place of the first.
void HtmlBuilder::Local() {
    Loc(TextString("local"));
}

// Goes back to a place stored by Local, List or Table and clears that name, so each return needs
// its own opening call. If the name has no object, current stays where it was. The names "list",
// "table" and "row" aren't touched.
void HtmlBuilder::Return(const char* name, const char* error) {
    StoreObject* location = GetLocation(name);
    if (location == nullptr) {
        SetError(error);
        return;
    }
    SetLocation(name, nullptr);
    current = location;
    SetLocation("this", current);
}

void HtmlBuilder::End() {
    Return("local", "No previous LOCAL definition to END");
}

void HtmlBuilder::EndList() {
    Return("nolist", "No previous LIST definition to ENDLIST");
}

void HtmlBuilder::EndTable() {
    Return("notable", "No previous TABLE definition to END");
}

int32_t HtmlBuilder::GetLevel() const {
    return pool != nullptr ? ObjectStore::IdFromText(pool->GetCurrent("level").GetText()) : 0;
}

void HtmlBuilder::SetLevel(int32_t level) {
    if (pool != nullptr) {
        TextString text;
        text.AppendNumber(level);
        pool->SetCurrent("level", text.GetText());
    }
}

// Levels stay from 1 to 9: Up changes nothing at 1, nor Down at 9.
void HtmlBuilder::Up() {
    SetLevel(std::max(GetLevel() - 1, 1));
}

void HtmlBuilder::Down() {
    SetLevel(std::min(GetLevel() + 1, 9));
}

// BR is added as a single tag, so what follows goes beside it and not inside it.
void HtmlBuilder::Break() {
    AddTag(TextString("BR"), true);
    RestoreLocation();
}

void HtmlBuilder::EnterStyle(const char* tag) {
    // Must come before the new element is made, so that End returns to the parent and thus leaves
    // the style.
    Local();
    if (current != nullptr) {
        current = AddElement(current, tag);
        SetLocation("this", current);
    }
}

void HtmlBuilder::Code() {
    EnterStyle("CODE");
}

void HtmlBuilder::Bold() {
    EnterStyle("B");
}

void HtmlBuilder::Italic() {
    EnterStyle("I");
}

// Moves into the new P but stores no return place for it; At or Body leads out again.
void HtmlBuilder::Paragraph() {
    if (EnsureCurrent()) {
        current = AddElement(current, "P");
        SetLocation("this", current);
    }
}

// Attributes wait here for the next AddTag, so they must be given before their tag.
void HtmlBuilder::AddTagAttribute(const TextString& name, const TextString& value) {
    pendingAttributes.push_back({name, value});
}

// A single tag leaves current in place and notes it in saved; any other tag becomes current, so
// further tags nest in it. The pool's "this" follows only in RestoreLocation, which has to end the
// sequence.
void HtmlBuilder::AddTag(const TextString& tag, bool single) {
    if (!EnsureCurrent()) {
        // Dropped on failure too, or they would end up on the next tag.
        pendingAttributes.clear();
        return;
    }
    if (single && saved == nullptr) {
        saved = current;
    }
    StoreObject* element = AddElement(current, tag.GetText());
    for (const TagAttribute& attribute : pendingAttributes) {
        SetAttribute(element, attribute.name.GetText(), attribute.value);
    }
    pendingAttributes.clear();
    if (!single && element != nullptr) {
        current = element;
    }
}

// Goes back to the place noted at the first single tag. Without one, the last opened tag stays
// current and becomes "this".
void HtmlBuilder::RestoreLocation() {
    if (saved != nullptr) {
        current = saved;
        saved = nullptr;
    }
    SetLocation("this", current);
}

// Adds the headline to the body, wherever the place was, and leaves the place at the body. A level
// below 1 means the stored level; the result is clamped, so 12 gives H9. The level used is stored:
// after an H2, Down makes the next headline without a level an H3.
void HtmlBuilder::Headline(const TextString& text, int32_t level, const TextString& anchor) {
    if (level < 1) {
        level = GetLevel();
    }
    level = std::clamp(level, 1, 9);
    current = GetLocation("body");
    if (current == nullptr) {
        SetError("Undefined BODY location in HEADLINE ", &text);
        return;
    }
    // While the title text is empty, the headline also becomes the document title. The search goes
    // from HEAD to its TITLE child and on to the TXT child of that, which is added when missing.
    if (StoreObject* head = GetLocation("head")) {
        StoreObject* title = head->GetFirstChild();
        while (title != nullptr && !FirstLineOf(title, kTagField).IsEqual("TITLE", false)) {
            title = title->GetNextSibling();
        }
        if (title != nullptr) {
            StoreObject* titleText = title->GetFirstChild();
            while (titleText != nullptr && !FirstLineOf(titleText, kTypeField).IsEqual("TXT")) {
                titleText = titleText->GetNextSibling();
            }
            if (titleText == nullptr) {
                titleText = AddValueObject(title, "TXT");
            }
            const ObjectField* value =
                titleText != nullptr ? titleText->FindField(kValueField) : nullptr;
            if (titleText != nullptr && (value == nullptr || value->IsEmpty())) {
                store.SetFieldValue(titleText->GetId(), kValueField, text.GetText(), nullptr, true,
                                    0);
            }
        }
    }
    TextString tag("H");
    tag.AppendNumber(level);
    StoreObject* holder = AddElement(current, tag.GetText());
    if (anchor.IsNotEmpty()) {
        holder = AddElement(holder, "A");
        SetAttribute(holder, "NAME", anchor);
    }
    AddText(holder, text, nullptr);
    SetLevel(level);
    SetLocation("this", current);
}

void HtmlBuilder::Text(const TextString& text, ScriptVariable* list, TextString href,
                       TextString anchor) {
    // Names are stored without the leading mark: "#top" becomes "top".
    if (anchor.GetAt(0) == '#') {
        anchor.DeleteLeft(1);
    }
    if (!EnsureCurrent()) {
        return;
    }
    if (href.IsNotEmpty()) {
        Slashes(href);
        StoreObject* link = AddElement(current, "A");
        SetAttribute(link, "HREF", href);
        // With both given, the named A sits inside the link and the text inside the named A.
        if (anchor.IsNotEmpty()) {
            link = AddElement(link, "A");
            SetAttribute(link, "NAME", anchor);
        }
        AddText(link, text, list);
        return;
    }
    if (anchor.IsNotEmpty()) {
        StoreObject* mark = AddElement(current, "A");
        SetAttribute(mark, "NAME", anchor);
        AddText(mark, text, list);
        return;
    }
    // Plain text joins the last child if that is a TXT object. After any other child a new object
    // is made, which keeps text and elements in document order.
    StoreObject* last = current->GetLastChild();
    if (!FirstLineOf(last, kTypeField).IsEqual("TXT")) {
        last = AddValueObject(current, "TXT");
    }
    AddValueLines(last, text, list);
}

void HtmlBuilder::Comment(const TextString& text, ScriptVariable* list) {
    if (!EnsureCurrent()) {
        return;
    }
    // Only a COM object is continued, so comment lines don't mix with visible text.
    StoreObject* last = current->GetLastChild();
    if (!FirstLineOf(last, kTypeField).IsEqual("COM")) {
        last = AddValueObject(current, "COM");
    }
    AddValueLines(last, text, list);
}

void HtmlBuilder::List(bool ordered) {
    if (!EnsureCurrent()) {
        return;
    }
    // Must be stored before current moves into the list, because EndList returns here.
    SetLocation("nolist", current);
    current = AddElement(current, ordered ? "OL" : "UL");
    SetLocation("list", current);
    SetLocation("this", current);
}

// Adds to "list" and not to current, so a new item starts beside the previous one however deep the
// content of that one went.
void HtmlBuilder::Item() {
    StoreObject* list = GetLocation("list");
    if (list == nullptr) {
        SetError("Undefined current list in ITEM");
        return;
    }
    current = AddElement(list, "LI");
    SetLocation("this", current);
}

void HtmlBuilder::Table(TextString border, TextString cellspacing, TextString cellpadding,
                        TextString bgcolor, bool white) {
    if (!EnsureCurrent()) {
        return;
    }
    if (border.IsEmpty()) {
        border = "0";
    }
    if (cellspacing.IsEmpty()) {
        cellspacing = "5";
    }
    if (cellpadding.IsEmpty()) {
        cellpadding = "5";
    }
    // white wins even over a given bgcolor.
    if (white) {
        bgcolor = "#ffffff";
    } else if (bgcolor.IsEmpty()) {
        bgcolor = "#e6e6e6";
    }
    SetLocation("notable", current);
    StoreObject* dir = AddElement(current, "DIR");
    current = AddElement(dir, "TABLE");
    SetAttribute(current, "BORDER", border);
    SetAttribute(current, "CELLSPACING", cellspacing);
    SetAttribute(current, "CELLPADDING", cellpadding);
    SetAttribute(current, "BGCOLOR", bgcolor);
    SetLocation("table", current);
    // Forgets the row of an earlier table; otherwise Column and Label would add their cells there.
    // After this Column needs a Row first, while Label makes its own.
    SetLocation("row", nullptr);
    SetLocation("this", current);
}

void HtmlBuilder::Row() {
    StoreObject* table = GetLocation("table");
    if (table == nullptr) {
        SetError("Previous TABLE not found in ROW");
        return;
    }
    current = AddElement(table, "TR");
    SetLocation("row", current);
    SetLocation("this", current);
}

// Adds a cell to the last row and moves into it: into a P within the TD, or with noPar into the TD
// itself.
void HtmlBuilder::Column(bool noPar) {
    StoreObject* row = GetLocation("row");
    if (row == nullptr) {
        SetError("Previous ROW not found in COL");
        return;
    }
    current = AddElement(row, "TD");
    SetAttribute(current, "VALIGN", TextString("TOP"));
    if (!noPar) {
        current = AddElement(current, "P");
    }
    SetLocation("this", current);
}

// Leaves current and "this" alone, so the content beside the label needs a Column call. A row made
// here is stored, and that Column then uses the same one.
void HtmlBuilder::Label(const TextString& text) {
    StoreObject* row = GetLocation("row");
    if (row == nullptr) {
        StoreObject* table = GetLocation("table");
        if (table == nullptr) {
            SetError("Previous TABLE not found in LABEL ", &text);
            return;
        }
        row = AddElement(table, "TR");
        SetLocation("row", row);
    }
    StoreObject* cell = AddElement(row, "TD");
    SetAttribute(cell, "VALIGN", TextString("TOP"));
    StoreObject* italic = AddElement(AddElement(cell, "P"), "I");
    AddText(italic, text, nullptr);
}

void HtmlBuilder::Preformatted() {
    // Body comes first so that Local stores the body as the place End returns to.
    Body();
    Local();
    if (current == nullptr) {
        return;
    }
    current = AddElement(AddElement(current, "DIR"), "PRE");
    SetLocation("this", current);
}

// The place doesn't move, so what follows comes after the image or its wrapper. inlineImage
// overrides center and puts the IMG straight at the place; otherwise a centred P or a DIR holds
// it.
void HtmlBuilder::Image(TextString source, bool center, bool inlineImage, TextString border,
                        const TextString& height, const TextString& width) {
    if (!EnsureCurrent()) {
        return;
    }
    Slashes(source);
    if (border.IsEmpty()) {
        border = "0";
    }
    StoreObject* parent = current;
    if (!inlineImage) {
        parent = AddElement(current, center ? "P" : "DIR");
        if (center) {
            SetAttribute(parent, "ALIGN", TextString("CENTER"));
        }
    }
    StoreObject* image = AddElement(parent, "IMG");
    SetAttribute(image, "BORDER", border);
    if (height.IsNotEmpty()) {
        SetAttribute(image, "HEIGHT", height);
    }
    if (width.IsNotEmpty()) {
        SetAttribute(image, "WIDTH", width);
    }
    SetAttribute(image, "SRC", source);
}

// Uses FindPool, so a query creates no pool; out is empty when there is none. The result is the
// stored text itself: an object id or, for "level", the level number.
void HtmlBuilder::LocationText(ObjectStore& store, const TextString& name,
                               const TextString& poolName, TextString& out) {
    const ObjectPool* found = store.FindPool(PoolNameOr(poolName));
    out = found != nullptr ? found->GetCurrent(name.GetText()) : TextString();
}
