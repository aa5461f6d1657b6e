/*
 * Takes each collected INPUT item to one of two places, a control in the dialog frame or a
 * question on the console. For the dialog, an item binds its script variable to a new field of the
 * value store and hands the frame a control that carries the field's name, so the dialog works on
 * the variable's lines through the store. On the console, the item offers the present value as a
 * preset and writes the answer straight to the variable. Either way the variable counts as set
 * afterwards, whether or not the user changes it. Items hold plain pointers to the variables and
 * do not own them, so the variables must outlive them.
 */
#include "system/input/InputItem.h"

#include "foundation/DecimalNumber.h"
#include "foundation/TextString.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/EditorFrame.h"
#include "system/input/InputValueStore.h"
#include "system/input/InputWindow.h"

namespace {

constexpr int32_t kNumberWidth = 12;
constexpr int32_t kSelectHeight = 200;

// The first line's text, read without asking for the value.
std::string FirstLineOf(const ScriptVariable& variable) {
    // A variable without lines yields an empty string here, which the callers treat as having no
    // preset.
    const TextLine* first = variable.GetFirstLine();
    return first != nullptr ? std::string(first->GetText().GetView()) : std::string();
}

std::string UpperTrimmed(const std::string& text) {
    TextString upper(text.c_str());
    upper.Trim();
    upper.MakeUpper();
    return upper.GetText();
}

// The trimmed prompt without one trailing ':'.
std::string Heading(const std::string& prompt) {
    TextString heading(prompt.c_str());
    heading.Trim();
    // Only one colon goes, and the second trim removes a blank that stood before it: "Color :"
    // becomes "Color", while "Size::" becomes "Size:".
    if (heading.GetLastChar() == ':') {
        heading.DeleteRight(1);
        heading.Trim();
    }
    return heading.GetText();
}

// A new field of the store, bound to the variable, which counts as set from now on.
std::string BoundField(InputValueStore& store, ScriptVariable* variable) {
    std::string name = store.NextFieldName();
    // Selecting with false creates the field and makes it current. BindVariable works on the
    // current field only, so this has to come first.
    store.SelectField(name.c_str(), false);
    store.BindVariable(variable);
    // This happens while the dialog is being built, so the variable stays marked even when the
    // dialog is cancelled.
    variable->MarkSet();
    return name;
}

std::vector<std::string> LinesOf(const ScriptVariable& variable) {
    std::vector<std::string> lines;
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.emplace_back(static_cast<const TextLine*>(item)->GetText().GetView());
    }
    return lines;
}

}  // namespace

void InputTextItem::AddToDialog(EditorFrame& frame, InputValueStore&) {
    frame.AddText(1, 1, text.c_str(), editor::kAlign);
}

void InputTextItem::AskOnConsole(InputWindow& window) {
    window.WrapToConsole(text);
}

InputEditItem::InputEditItem(ScriptVariable* variable, std::string prompt, std::string suffix,
                             Kind kind, int32_t lines)
    : variable(variable),
      prompt(std::move(prompt)),
      suffix(std::move(suffix)),
      kind(kind),
      lines(lines) {
    // A file field is neither a number nor a password, so a password field is never one.
    if (this->kind.file) {
        this->kind.number = false;
        this->kind.password = false;
    }
    // Multi-line is applied last and wins over the other three: a field asked for as both file and
    // multi-line ends up as multi-line only.
    if (this->kind.multiLine) {
        this->kind = Kind{false, false, false, true};
    }
}

void InputEditItem::AddToDialog(EditorFrame& frame, InputValueStore& store) {
    auto control = std::make_unique<EditorControl>(editor::kEdit);
    control->field = BoundField(store, variable);
    control->label = prompt;
    control->flags = editor::kRight | (kind.file ? editor::kFile : 0) |
                     (kind.number ? editor::kNumber : 0) | (kind.password ? editor::kPassword : 0) |
                     (kind.multiLine ? editor::kMultiLine : 0);
    // The height grows by 10 per line, so 3 lines give 30.
    control->height = lines * 10;
    control->width = kind.number ? kNumberWidth : 0;
    control->secondText = suffix;
    frame.Add(1, 1, std::move(control));
}

void InputEditItem::AskOnConsole(InputWindow& window) {
    variable->MarkSet();
    std::string value = FirstLineOf(*variable);
    // An empty answer keeps the value, all its lines included.
    if (window.AskOnConsole(prompt, value, kind.password)) {
        variable->SetText(TextString(value.c_str()));
    }
}

void InputFlagItem::AddToDialog(EditorFrame& frame, InputValueStore& store) {
    auto control = std::make_unique<EditorControl>(editor::kFlag);
    control->field = BoundField(store, variable);
    control->label = prompt;
    control->text = "TRUE";
    control->secondText = "FALSE";
    control->flags = editor::kAlign | editor::kBoxFirst;
    frame.Add(1, 1, std::move(control));
}

// The answer is always stored, which marks the variable set.
void InputFlagItem::AskOnConsole(InputWindow& window) {
    const std::string current = UpperTrimmed(FirstLineOf(*variable));
    // The whole chain of comparisons is the condition, so a variable that is empty or holds "0" is
    // offered as FALSE and one that holds "1" as TRUE.
    std::string value = current.empty() || current == "FALSE" || current == "0" ? "FALSE" : "TRUE";
    window.AskOnConsole(prompt, value, false);
    // The result of the question is not needed: after an empty answer the value still holds the
    // preset, which is then stored. Trimming and upper-casing let " f" count as "F".
    const std::string answer = UpperTrimmed(value);
    const bool no =
        answer.empty() || answer == "FALSE" || answer == "0" || answer == "N" || answer == "F";
    variable->SetText(no ? "FALSE" : "TRUE");
}

void InputSelectItem::AddToDialog(EditorFrame& frame, InputValueStore& store) {
    auto control = std::make_unique<EditorControl>(editor::kDropDown);
    control->field = BoundField(store, target);
    // The choices travel through the store as well: the control's text names a second field, bound
    // to the source. For the first item of a dialog the target gets "field0" and the source
    // "field1".
    control->text = BoundField(store, source);
    control->label = prompt;
    control->height = kSelectHeight;
    control->sourceObject = &store;
    control->flags = editor::kRight | (kind.many ? editor::kMultipleSelection : 0);
    // At most one of these applies, with combo before list before radio; without any of them the
    // control stays a drop-down.
    if (kind.combo) {
        control->kind = editor::kCombo;
    } else if (kind.list) {
        control->kind = editor::kList;
    } else if (kind.radio) {
        control->kind = editor::kRadio;
    }
    frame.Add(1, 1, std::move(control));
}

void InputSelectItem::AskOnConsole(InputWindow& window) {
    target->MarkSet();
    source->MarkSet();
    const std::string heading = Heading(prompt);
    // A combo takes free text, so no numbered list is written and the answer need not be one of
    // the source's lines. An empty answer stores the preset, which is the target's first line or,
    // failing that, the source's.
    if (kind.combo) {
        std::string value = FirstLineOf(*target);
        if (value.empty()) {
            value = FirstLineOf(*source);
        }
        window.AskOnConsole(prompt, value, false);
        target->SetText(TextString(value.c_str()));
        return;
    }
    window.WrapToConsole(heading + " value(s):");
    const std::vector<std::string> choices = LinesOf(*source);
    for (size_t index = 0; index < choices.size(); ++index) {
        window.WrapToConsole("   " + std::to_string(index + 1) + "=" + choices[index]);
    }
    if (kind.many) {
        AskMany(window, heading);
    } else {
        AskOne(window);
    }
}

// Translates between lines and their numbers in both directions. With the choices red, green and
// blue and a target holding red and blue, the preset is "1 3"; the answer "2 3" leaves green and
// blue in the target.
void InputSelectItem::AskMany(InputWindow& window, const std::string& heading) {
    const std::vector<std::string> choices = LinesOf(*source);
    const std::vector<std::string> chosen = LinesOf(*target);
    std::string numbers;
    for (size_t index = 0; index < choices.size(); ++index) {
        for (const std::string& line : chosen) {
            if (line == choices[index]) {
                numbers += (numbers.empty() ? "" : " ") + std::to_string(index + 1);
                // One match is enough, so a line that the target holds twice still gives its
                // number once.
                break;
            }
        }
    }
    window.AskOnConsole(heading + " [multiple selections allowed]", numbers, false);
    // The choices were copied beforehand, so clearing does not disturb them even if the target is
    // also the source. Target lines that match no choice are dropped here.
    target->Clear();
    TextString answer(numbers.c_str());
    while (answer.IsNotEmpty()) {
        const int number = answer.TakeNumber();
        // A 0 ends the reading: "1 0 3" selects the first choice only.
        if (number == 0) {
            break;
        }
        // Numbers beyond the list are skipped. A negative one turns into a huge size_t and fails
        // the same test, so the index below stays in range.
        if (static_cast<size_t>(number) <= choices.size()) {
            target->AppendLine(TextString(choices[static_cast<size_t>(number) - 1].c_str()));
        }
    }
}

void InputSelectItem::AskOne(InputWindow& window) {
    const std::vector<std::string> choices = LinesOf(*source);
    const std::string current = FirstLineOf(*target);
    // Without a match the first choice is the preset. The loop does not stop at a match, so among
    // equal choices the last one's number is offered.
    size_t preset = 1;
    for (size_t index = 0; index < choices.size(); ++index) {
        if (choices[index] == current) {
            preset = index + 1;
        }
    }
    std::string value = std::to_string(preset);
    window.AskOnConsole(prompt, value, false);
    // Anything below 1 is raised to 1, so 0 picks the first choice. A number past the end, or an
    // empty source, leaves the target as it was.
    const int32_t number = std::max<int32_t>(DecimalNumber(value.c_str()), 1);
    if (static_cast<size_t>(number) <= choices.size()) {
        target->SetText(TextString(choices[static_cast<size_t>(number) - 1].c_str()));
    }
}
