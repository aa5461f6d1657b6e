/*
 * Turns the text of a dialog definition into frames of controls in the editor and runs the dialog
 * on an object. Parse reads command by command, with the current frame, segment and column
 * deciding where the next control goes. Actions may name frames that are defined further down, so
 * they are put on a waiting list, and ResolveFrameReferences must follow a successful Parse and
 * come before Run. Conditions, actions and formats are owned here while the controls hold plain
 * pointers to them, so this object must outlive the use of its frames. Run also translates the
 * return stack between script lines and editor entries.
 */
#include "system/editor/ObjectDialogDefinition.h"

#include <cctype>

#include "datastores/objects/ObjectStore.h"
#include "foundation/DecimalNumber.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "system/editor/DefinitionReader.h"
#include "system/editor/EditorAction.h"
#include "system/editor/EditorCondition.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/EditorFrame.h"
#include "system/editor/ObjectEditor.h"
#include "system/editor/ObjectFormat.h"

namespace {

constexpr int32_t kDefaultLabelPercent = 33;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Strips blanks only, not tabs. Text of nothing but blanks returns early, as substr would throw on
// a start of npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct Keyword {
    const char* name;
    int32_t kind;
};

// The control commands and their kinds (SELECT's kind follows its keywords).
constexpr Keyword kControlCommands[] = {
    {"TEXT", editor::kText},       {"TEXTFIELD", editor::kTextField},
    {"IMAGE", editor::kImage},     {"EDIT", editor::kEdit},
    {"SELECT", editor::kDropDown}, {"SELECTCHILD", editor::kSelectChild},
    {"FLAG", editor::kFlag},       {"BUTTON", editor::kButton}};

// Keywords that set a flag, and the commands that know them.
struct FlagKeyword {
    const char* name;
    uint32_t flag;
    // Mask of the kinds that accept the keyword. It is matched against the kind the command starts
    // with, so the variants of SELECT are all listed under kDropDown.
    int32_t kinds;
};

constexpr int32_t kTexts = editor::kText | editor::kTextField;
// A name may appear twice if the masks do not overlap: RIGHT sets kBoxFirst for a FLAG but kRight
// for an EDIT, and MULTILINE means several lines for an EDIT but several selected values for a
// SELECT.
constexpr FlagKeyword kFlagKeywords[] = {
    {"ASIS", editor::kAsIs, kTexts},
    {"CENTER", editor::kCenter, kTexts | editor::kImage},
    {"RIGHT", editor::kRight, kTexts | editor::kImage | editor::kEdit | editor::kDropDown},
    {"RIGHT", editor::kBoxFirst, editor::kFlag},
    {"ALIGN", editor::kAlign, kTexts | editor::kImage | editor::kFlag},
    {"NUMBER", editor::kNumber, editor::kEdit},
    {"PASSWORD", editor::kPassword, editor::kEdit},
    {"MULTILINE", editor::kMultiLine, editor::kEdit},
    {"UPPERCASE", editor::kUpperCase, editor::kEdit},
    {"READONLY", editor::kReadOnly, editor::kEdit | editor::kDropDown | editor::kSelectChild},
    {"FILE", editor::kFile, editor::kEdit},
    {"MULTILINE", editor::kMultipleSelection, editor::kDropDown | editor::kSelectChild},
    {"RADIO", editor::kRadioButtons, editor::kDropDown},
    {"LIST", editor::kListBox, editor::kDropDown},
    {"COMBO", editor::kComboBox, editor::kDropDown},
    {"LABELLED", editor::kLabelled, editor::kDropDown},
    {"CHILDREN", editor::kChildren, editor::kDropDown},
    {"NOCASE", editor::kNoCase, editor::kSelectChild},
    {"DEFAULT", editor::kDefault, editor::kButton}};

// "A=FA B = FB": each value up to its '=' and the frame name after it.
std::vector<std::pair<std::string, std::string>> ValuePairs(const std::string& text) {
    // The first pass removes the blanks around each '=', so that the second can split at blanks:
    // "A=FA B = FB" becomes "A=FA B=FB" and yields (A, FA) and (B, FB).
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            while (!joined.empty() && joined.back() == ' ') {
                joined.pop_back();
            }
            joined += '=';
            while (i + 1 < text.size() && text[i + 1] == ' ') {
                ++i;
            }
        } else {
            joined += text[i];
        }
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t position = 0;
    while ((position = joined.find_first_not_of(' ', position)) != std::string::npos) {
        const size_t end = joined.find(' ', position);
        // For the last token end is npos: substr then takes the rest, and the next search from
        // npos ends the loop.
        const std::string token = joined.substr(position, end - position);
        position = end;
        // A token without '=' is dropped silently, and only the first '=' splits.
        if (const size_t equals = token.find('='); equals != std::string::npos) {
            pairs.emplace_back(token.substr(0, equals), token.substr(equals + 1));
        }
    }
    return pairs;
}

}  // namespace

ObjectDialogDefinition::ObjectDialogDefinition(ObjectEditor& editor, ObjectStore& store)
    : editor(editor), store(store) {}

ObjectDialogDefinition::~ObjectDialogDefinition() = default;

// Stops at the first command that fails and reports it through the reader. Frames added up to then
// stay in the editor, so after a false result the definition should not be run.
bool ObjectDialogDefinition::Parse(const ListItem* firstLine, std::string& error) {
    DefinitionReader reader(firstLine);
    while (reader.NextCommand()) {
        // The order matters: handling a command asks for the keywords it knows, and only
        // afterwards can the check tell which ones nobody asked for.
        if (!reader.SplitKeywords() || !HandleCommand(reader) || !reader.CheckAllKeywordsUsed()) {
            error = reader.FormatError();
            return false;
        }
    }
    if (startFrame == nullptr) {
        error = "Missing FRAME command in dialog definitions";
        return false;
    }
    return true;
}

bool ObjectDialogDefinition::HandleCommand(DefinitionReader& reader) {
    if (reader.IsCommand("FRAME")) {
        AddFrame(reader);
        return true;
    }
    // Commands other than FRAME work on the current frame, so a definition has to begin with one.
    if (frame == nullptr) {
        reader.SetError("Missing FRAME command");
        return false;
    }
    if (reader.IsCommand("SEGMENT")) {
        frame->AddSegment(reader.GetNumber("LABELPCT", kDefaultLabelPercent));
        // A frame starts with its first segment already open, so the counter begins at 1 and moves
        // in step with AddSegment.
        ++segment;
        column = 1;
        return true;
    }
    if (reader.IsCommand("COLUMN")) {
        // The width applies to the column just filled, and later controls go to the next one. When
        // the width reaches the right edge no column is opened, yet the counter still grows; Add
        // then clamps it to the last column.
        frame->SetColumnWidth(reader.GetNumber("WIDTH", 50));
        ++column;
        return true;
    }
    if (reader.IsCommand("SPACE")) {
        frame->AddSpace(segment, column, reader.GetNumber("HEIGHT", 10));
        return true;
    }
    return AddControl(reader);
}

void ObjectDialogDefinition::AddFrame(DefinitionReader& reader) {
    const std::string title = reader.GetText("TITLE", "Frelk Dialog");
    const std::string name = reader.GetText("NAME");
    frame = &editor.AddFrame(title, reader.GetNumber("LABELPCT", kDefaultLabelPercent));
    // The first frame of the definition is where the dialog starts when Run gets no name.
    if (startFrame == nullptr) {
        startFrame = frame;
    }
    // A frame without a name can be shown, but no action, start name or return stack line can
    // refer to it. Names are kept in upper case because lookups compare in upper case.
    if (!name.empty()) {
        namedFrames.push_back({Upper(name), frame});
    }
    segment = 1;
    column = 1;
}

bool ObjectDialogDefinition::AddControl(DefinitionReader& reader) {
    for (const Keyword& command : kControlCommands) {
        if (!reader.IsCommand(command.name)) {
            continue;
        }
        // The control is filled in completely before the frame takes it, since Add prepares it on
        // insertion. If reading fails, the control is discarded and the frame stays as it was.
        auto control = std::make_unique<EditorControl>(command.kind);
        if (!ReadControl(reader, *control)) {
            return false;
        }
        frame->Add(segment, column, std::move(control));
        return true;
    }
    reader.SetError("Unknown command (" + reader.GetCommand() + ")");
    return false;
}

bool ObjectDialogDefinition::ReadControl(DefinitionReader& reader, EditorControl& control) {
    // Keeps the command's kind: for a SELECT, ReadSelect may change control.kind further down,
    // while the tests on kind must still see kDropDown.
    const int32_t kind = control.kind;
    for (const FlagKeyword& keyword : kFlagKeywords) {
        // A keyword is asked for only where its mask fits, so one that does not belong to the
        // command stays unused and is refused by the check in Parse.
        if ((keyword.kinds & kind) != 0 && reader.HasKeyword(keyword.name)) {
            control.flags |= keyword.flag;
        }
    }
    if (kind != editor::kButton && kind != editor::kText) {
        control.field = reader.GetText("FIELD");
    }
    if (kind != editor::kTextField && kind != editor::kImage) {
        control.label = kind == editor::kText ? "" : reader.GetText("LABEL");
    }
    if (kind == editor::kText) {
        control.text = reader.GetText("LABEL");
    }
    std::string objectId;
    if (kind != editor::kButton && kind != editor::kText) {
        objectId = reader.GetText("OBJ");
        // An id that names no object is no error here, unlike SELECTOBJ in ReadSelect: the control
        // just has no bound object.
        control.boundObject = ObjectOf(objectId);
    }
    if ((kind & (editor::kEdit | editor::kDropDown | editor::kSelectChild)) != 0) {
        control.width = reader.GetNumber("WIDTH", 0);
    }
    switch (kind) {
        case editor::kImage:
            control.file = reader.GetText("FILE");
            // An image keeps its format as plain text, while the other kinds turn it into an
            // ObjectFormat.
            control.text = reader.GetText("FORMAT");
            control.height = reader.GetNumber("HEIGHT", 60);
            break;
        case editor::kTextField:
            control.format = Format(reader.GetText("FORMAT"));
            break;
        case editor::kEdit:
            control.height = reader.GetNumber("HEIGHT", 10);
            control.secondText = reader.GetText("SUFFIX");
            break;
        case editor::kSelectChild:
            control.height = reader.GetNumber("HEIGHT", 60);
            control.checkField = reader.GetText("CHECKFIELD");
            control.checkValue = reader.GetText("CHECKVALUE");
            control.format = Format(reader.GetText("FORMAT"));
            break;
        case editor::kFlag:
            // The two texts stand for the on and off state of the flag; without keywords they are
            // the words TRUE and FALSE.
            control.text = reader.GetText("TRUE", "TRUE");
            control.secondText = reader.GetText("FALSE", "FALSE");
            break;
        case editor::kDropDown:
            if (!ReadSelect(reader, control)) {
                return false;
            }
            break;
        default:
            break;
    }
    control.condition = ReadCondition(reader);
    // Tests control.kind for the list because only ReadSelect can have set it: a SELECT takes
    // actions with LIST, but not as a drop-down, radio group or combo box. For the kinds left out
    // the action keywords are never asked for, so Parse refuses them.
    const bool takesActions =
        (kind & (editor::kImage | editor::kButton | editor::kSelectChild)) != 0 ||
        control.kind == editor::kList;
    return !takesActions || ReadAction(reader, control);
}

bool ObjectDialogDefinition::ReadSelect(DefinitionReader& reader, EditorControl& control) {
    control.height = reader.GetNumber("HEIGHT", 60);
    control.checkField = reader.GetText("CHECKFIELD");
    control.checkValue = reader.GetText("CHECKVALUE");
    control.noneText = reader.GetText("NONE");
    control.secondText = reader.GetText("VALUES");
    control.format = Format(reader.GetText("FORMAT"));
    control.text = reader.GetText("SELECTFIELD");
    const std::string source = reader.GetText("SELECTOBJ");
    // PARENT is a word and not an id, so it must be tested before the text is looked up as an
    // object number. Any other text, even one of blanks, must lead to an existing object or the
    // definition fails.
    if (Upper(Trimmed(source)) == "PARENT") {
        control.parentSource = true;
    } else if (!source.empty()) {
        control.sourceObject = ObjectOf(source);
        if (control.sourceObject == nullptr) {
            reader.SetError("Referenced object not found");
            return false;
        }
    }
    // With SELECTFIELD but neither SELECTOBJ nor CHILDREN, the choices are marked as coming from a
    // field's values.
    if ((control.flags & editor::kChildren) == 0 && !control.text.empty() && source.empty()) {
        control.flags |= editor::kFieldValues;
    }
    // If several of the keywords are given, RADIO wins over LIST and LIST over COMBO; with none
    // the control stays a drop-down.
    if ((control.flags & editor::kRadioButtons) != 0) {
        control.kind = editor::kRadio;
    } else if ((control.flags & editor::kListBox) != 0) {
        control.kind = editor::kList;
    } else if ((control.flags & editor::kComboBox) != 0) {
        control.kind = editor::kCombo;
    }
    return true;
}

// Each keyword is asked for even after a match, so that none is reported as unused. A later one
// replaces an earlier one: with NONEMPTY and IF both given, only the IF condition remains. Returns
// null when there is none.
EditorCondition* ObjectDialogDefinition::ReadCondition(DefinitionReader& reader) {
    std::unique_ptr<EditorCondition> condition;
    if (const std::string names = reader.GetText("NONEMPTY"); !names.empty()) {
        condition = std::make_unique<NonEmptyCondition>(names);
    }
    if (const std::string names = reader.GetText("EMPTY"); !names.empty()) {
        condition = std::make_unique<EmptyCondition>(names);
    }
    if (const std::string names = reader.GetText("CHILDSELECT"); !names.empty()) {
        condition = std::make_unique<ChildSelectCondition>(names, false);
    }
    if (const std::string names = reader.GetText("SINGLE"); !names.empty()) {
        condition = std::make_unique<ChildSelectCondition>(names, true);
    }
    if (const std::string tests = reader.GetText("IF"); !tests.empty()) {
        condition = std::make_unique<IfCondition>(tests);
    }
    if (!condition) {
        return nullptr;
    }
    // The list holds unique_ptrs, so the pointer given to the control stays valid when the list
    // grows.
    conditions.push_back(std::move(condition));
    return conditions.back().get();
}

bool ObjectDialogDefinition::ReadAction(DefinitionReader& reader, EditorControl& control) {
    // Every action keyword is asked for, so that each one is accepted.
    static const char* const kKinds[] = {"CONDCHILD", "COND",   "EXIT", "CANCEL",
                                         "DELETE",    "UP",     "DOWN", "FIRST",
                                         "LAST",      "RETURN", "GOTO", "CREATE"};
    std::string kind;
    for (const char* name : kKinds) {
        // HasKeyword stands first in the test so that it runs for each name even after a match. If
        // several are given, the first in the table wins: DELETE with EXIT becomes EXIT.
        if (reader.HasKeyword(name) && kind.empty()) {
            kind = name;
        }
    }
    // The modifiers are read whatever the action is, so one that does not fit, such as REMOVE with
    // EXIT, is accepted and has no effect. OBJ and VALUES may have been read for the control
    // already; the same text then serves both purposes.
    const bool child = reader.HasKeyword("CHILD");
    const bool remove = reader.HasKeyword("REMOVE");
    const bool recordReturn = !reader.HasKeyword("NORETURN");
    const bool hasParm = reader.HasKeyword("PARM");
    const std::string parm = reader.GetText("PARM");
    const bool hasFrame = reader.HasKeyword("FRAME");
    const std::string frameName = reader.GetText("FRAME");
    const std::string valueField = reader.GetText("VALUEFIELD");
    const std::string model = reader.GetText("MODEL");
    const std::string objectId = reader.GetText("OBJ");
    const std::string values = reader.GetText("VALUES");
    // The presence of the keyword is tested, not its text, so an empty PARM is also passed on.
    if (hasParm) {
        control.SetParm(parm.c_str());
    }
    std::unique_ptr<EditorAction> action;
    if (kind == "CONDCHILD" || kind == "COND") {
        if (valueField.empty()) {
            reader.SetError("Missing VALUEFIELD parameter");
            return false;
        }
        auto cond = std::make_unique<CondAction>(valueField, kind == "CONDCHILD", recordReturn);
        for (const auto& [value, target] : ValuePairs(values)) {
            // The slot is written when the references are resolved, so its address must stay valid
            // while further values are added to the action.
            EditorFrame** slot = cond->AddValue(value);
            AwaitFrame(target, [slot](EditorFrame* found) { *slot = found; });
        }
        action = std::move(cond);
    } else if (kind == "EXIT") {
        action = std::make_unique<ExitAction>(child);
    } else if (kind == "CANCEL") {
        action = std::make_unique<DialogCancelAction>();
    } else if (kind == "DELETE") {
        action = std::make_unique<DeleteChildrenAction>();
    } else if (kind == "UP" || kind == "DOWN" || kind == "FIRST" || kind == "LAST") {
        using Move = MoveChildrenAction::Move;
        const Move move = kind == "UP"      ? Move::Up
                          : kind == "DOWN"  ? Move::Down
                          : kind == "FIRST" ? Move::First
                                            : Move::Last;
        action = std::make_unique<MoveChildrenAction>(move);
    } else if (kind == "RETURN") {
        // The two arms have different types, so one is converted to the base pointer to give the
        // expression a common type.
        action = remove ? std::unique_ptr<EditorAction>(std::make_unique<ReturnRemoveAction>())
                        : std::make_unique<DialogReturnAction>();
    } else if (kind == "GOTO" || kind == "CREATE") {
        std::unique_ptr<FrameAction> move;
        if (kind == "CREATE") {
            move = std::make_unique<CreateChildAction>(ObjectOf(model), recordReturn);
        } else if (Upper(Trimmed(objectId)) == "CURRENT") {
            move = std::make_unique<GotoAction>(GotoAction::Target::Current, nullptr, recordReturn);
        } else if (StoreObjectInterface* target = ObjectOf(objectId)) {
            move = std::make_unique<GotoAction>(GotoAction::Target::Object, target, recordReturn);
        } else {
            move =
                std::make_unique<GotoAction>(GotoAction::Target::Selected, nullptr, recordReturn);
        }
        // The plain pointer outlives the moves of the unique_ptr below, because the action itself
        // stays in place and ends up in the list of actions.
        FrameAction* waiting = move.get();
        AwaitFrame(hasFrame ? frameName : "",
                   [waiting](EditorFrame* found) { waiting->SetFrame(found); });
        action = std::move(move);
    }
    // Without an action keyword the control keeps the action it already has.
    if (action) {
        control.action = action.get();
        actions.push_back(std::move(action));
    }
    return true;
}

// Stores the name trimmed and in upper case together with the step that hands over the frame.
// Nothing is looked up yet, so the order of the frames in the definition does not matter.
void ObjectDialogDefinition::AwaitFrame(const std::string& name,
                                        std::function<void(EditorFrame*)> bind) {
    references.push_back({Upper(Trimmed(name)), std::move(bind)});
}

// Gives null for blank text without asking the store, so that a missing id is not looked up as a
// number.
StoreObjectInterface* ObjectDialogDefinition::ObjectOf(const std::string& idText) const {
    if (Trimmed(idText).empty()) {
        return nullptr;
    }
    return store.FindObject(DecimalNumber(idText.c_str()));
}

const ObjectFormat* ObjectDialogDefinition::Format(const std::string& text) {
    if (text.empty()) {
        return nullptr;
    }
    // Each call makes a new format that lives as long as this object; the control gets only a
    // pointer to it.
    formats.push_back(std::make_unique<ObjectFormat>(text.c_str()));
    return formats.back().get();
}

bool ObjectDialogDefinition::ResolveFrameReferences(std::string& error) {
    // Stops at the first unknown name. References before it are bound by then, but those after it
    // are not, so the dialog must not run after a failure.
    for (const FrameReference& reference : references) {
        EditorFrame* found = FindNamedFrame(reference.name);
        if (found == nullptr) {
            error = "Object Edit Error: frame not found (" + reference.name + ")";
            return false;
        }
        reference.bind(found);
    }
    return true;
}

EditorFrame* ObjectDialogDefinition::FindNamedFrame(const std::string& name) const {
    const std::string wanted = Upper(name);
    // If two frames share a name, the one defined first is found.
    for (const NamedFrame& named : namedFrames) {
        if (named.name == wanted) {
            return named.frame;
        }
    }
    return nullptr;
}

// Gives the name in upper case, or empty text for null and for a frame without a name.
std::string ObjectDialogDefinition::GetFrameName(const EditorFrame* shown) const {
    for (const NamedFrame& named : namedFrames) {
        if (named.frame == shown) {
            return named.name;
        }
    }
    return {};
}

// Reads lines of the form id/frame, pushing them in line order: "12/main" returns to object 12 in
// the frame MAIN. Lines without a slash or an id, and those whose object or frame is unknown, are
// skipped, so a stack saved with other definitions can still be loaded in part.
void ObjectDialogDefinition::LoadReturnStack(const ScriptVariable& stack) {
    for (const ListItem* item = stack.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        const std::string line(static_cast<const TextLine*>(item)->GetText().GetView());
        const size_t slash = line.find('/');
        if (slash == std::string::npos || slash == 0) {
            continue;
        }
        StoreObjectInterface* object = ObjectOf(line.substr(0, slash));
        EditorFrame* named = FindNamedFrame(line.substr(slash + 1));
        if (object != nullptr && named != nullptr) {
            editor.PushReturn(named, object);
        }
    }
}

void ObjectDialogDefinition::SaveReturnStack(ScriptVariable& stack) const {
    stack.Clear();
    for (const ObjectEditor::ReturnEntry& entry : editor.GetReturnStack()) {
        // An entry whose object is null or not a StoreObject has no id and is written with 0. A
        // frame without a name leaves nothing after the slash, and LoadReturnStack skips such a
        // line.
        const auto* object = dynamic_cast<const StoreObject*>(entry.object);
        const std::string line = std::to_string(object != nullptr ? object->GetId() : 0) + "/" +
                                 GetFrameName(entry.frame);
        stack.AppendLine(TextString(line.c_str()));
    }
}

bool ObjectDialogDefinition::Run(const std::string& startFrameName, StoreObjectInterface& object,
                                 ScriptVariable* parm, ScriptVariable* lastFrame,
                                 ScriptVariable* lastObject, ScriptVariable* stack,
                                 ScriptVariable* status) {
    // Cleared before anything can fail, so the caller never sees results of an earlier run. The
    // stack is left out because it is also an input.
    for (ScriptVariable* emptied : {parm, lastFrame, lastObject}) {
        if (emptied != nullptr) {
            emptied->Clear();
        }
    }
    // Dereferenced below without a test, so Parse must have succeeded and set startFrame.
    EditorFrame* start = startFrame;
    // A name of blanks counts as none and selects the first frame. The error text quotes the name
    // as the caller gave it.
    if (const std::string name = Upper(Trimmed(startFrameName)); !name.empty()) {
        start = FindNamedFrame(name);
        if (start == nullptr) {
            if (status != nullptr) {
                const std::string text =
                    "Start frame '" + startFrameName + "' not found in dialog definitions";
                status->SetText(TextString(text.c_str()));
            }
            return false;
        }
    }
    bool result = true;
    try {
        if (stack != nullptr) {
            LoadReturnStack(*stack);
        }
        // A runner, if set, takes the place of the editor's own loop and gets the same frame and
        // object.
        result = runner ? runner(editor, *start, object) : editor.Run(*start, object);
        if (parm != nullptr && editor.GetLastParameter() != nullptr) {
            parm->SetText(*editor.GetLastParameter());
        }
    } catch (const ObjectEditorException& error) {
        if (status != nullptr) {
            status->SetText(TextString(("Object Edit Error: " + error.message).c_str()));
        }
        // An editor error still counts as a run: the caller learns of it from status, and the last
        // frame, last object and stack are reported as usual.
        result = true;
    }
    if (lastObject != nullptr) {
        // If the last object is null or not a StoreObject, the variable stays empty as cleared
        // above.
        if (const auto* shown = dynamic_cast<const StoreObject*>(editor.GetLastObject())) {
            lastObject->SetInteger(shown->GetId());
        }
    }
    if (lastFrame != nullptr) {
        lastFrame->SetText(TextString(GetFrameName(editor.GetLastFrame()).c_str()));
    }
    if (stack != nullptr) {
        // Replaces the lines that came in with the entries left on the editor's stack, so that a
        // later run can continue from there.
        SaveReturnStack(*stack);
    }
    return result;
}
