// The list statements: ADD, ADDFIRST, TRIMLINES, REMOVE, REMOVELAST, REMOVELINE, EXTRACT,
// COMMON, UPPER, LOWER, INVERT, SORT, REFORMAT and CUT. Each changes the lines of a variable in
// place.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "foundation/DecimalNumber.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ResultLines.h"

namespace {

constexpr const char* kRemoveFromUnsetList =
    "Trying to remove lines from non-initialized list variable ";

// A list with a single empty line counts as no line, as a removal sees it.
int32_t RemovableLineCount(const ScriptVariable& list) {
    return list.IsEmptyValue() ? 0 : list.GetLineCount();
}

// Copies of the variable's line texts, for statements whose source may be their target.
std::vector<TextString> LineTexts(const ScriptVariable& variable) {
    std::vector<TextString> texts;
    texts.reserve(static_cast<std::size_t>(variable.GetLineCount()));
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        texts.push_back(static_cast<const TextLine*>(item)->GetText());
    }
    return texts;
}

// Stops the program when the list was never given a value; true when it did.
bool CheckListIsSet(Action& action, const ScriptVariable& list) {
    if (list.IsSet()) {
        return true;
    }
    TextString message(kRemoveFromUnsetList);
    message.Append(list.GetName());
    action.StopProgramWithError(message.GetText());
    return false;
}

void ConvertPendingCase(ActionEnvironment& environment, bool upper) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    while (ScriptVariable* variable = core.TakePendingVariable()) {
        variable->EditLines([upper](TextString& text) {
            if (upper) {
                text.MakeUpper();
            } else {
                text.MakeLower();
            }
            return true;
        });
    }
}

}  // namespace

// ADD text TO list, ADDLAST text TO list
void AddlastAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* list = PopReference();
    TextString text;
    PopText(text);
    list->AppendLine(text);
}

// ADD LIST(source) TO target
void AddlastListAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* target = PopReference();
    const ScriptVariable* source = PopReference();
    for (const TextString& text : LineTexts(*source)) {
        target->AppendLine(text);
    }
}

// ADDFIRST text TO list
void AddfirstAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* list = PopReference();
    TextString text;
    PopText(text);
    list->InsertFirstLine(text);
}

// ADDFIRST LIST(source) TO target: the source lines go in front, in their order.
void AddfirstListAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* target = PopReference();
    const ScriptVariable* source = PopReference();
    const std::vector<TextString> texts = LineTexts(*source);
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        target->InsertFirstLine(*text);
    }
}

// TRIMLINES list: blank lines at both ends go.
void TrimlinesAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* list = PopReference();
    TextString removed;
    while (list->GetFirstLine() != nullptr && list->GetFirstLine()->GetText().IsBlank()) {
        list->TakeFirstLine(removed);
    }
    while (list->GetLineList().GetLast() != nullptr &&
           static_cast<const TextLine*>(list->GetLineList().GetLast())->GetText().IsBlank()) {
        list->TakeLastLine(removed);
    }
}

// REMOVE n FROM list [TO target], REMOVEFIRST n ...: the first n lines, in order, to the target.
// The removed lines are given to the target at the end, so that the target may be the list
// itself or hold the count.
void RemovefirstStmAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* target = environment.TakeSlot(OptionIndex::RemoveToAction);
    ScriptVariable* list = PopReference();
    TextString countText;
    PopText(countText);
    const int32_t count = std::min(DecimalNumber(countText), RemovableLineCount(*list));
    ResultLines removed;
    TextString line;
    for (int32_t i = 0; i < count; ++i) {
        list->TakeFirstLine(line);
        removed.Append(line);
    }
    removed.GiveTo(target);
}

// REMOVELAST n FROM list [TO target]: the target keeps the lines in the list's order.
void RemovelastStmAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* target = environment.TakeSlot(OptionIndex::RemoveToAction);
    ScriptVariable* list = PopReference();
    if (!CheckListIsSet(*this, *list)) {
        return;
    }
    TextString countText;
    PopText(countText);
    const int32_t count = std::min(DecimalNumber(countText), RemovableLineCount(*list));
    ResultLines removed;
    TextString line;
    for (int32_t i = 0; i < count; ++i) {
        list->TakeLastLine(line);
        removed.Prepend(line);
    }
    removed.GiveTo(target);
}

// REMOVELINE n FROM list [TO target]: the target gets the line, or an empty one when there is
// no line n.
void RemovelineStmAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* target = environment.TakeSlot(OptionIndex::RemoveToAction);
    ScriptVariable* list = PopReference();
    if (!CheckListIsSet(*this, *list)) {
        return;
    }
    TextString numberText;
    PopText(numberText);
    TextString line;
    list->TakeLine(line, DecimalNumber(numberText));
    ResultLines removed;
    removed.Append(line);
    removed.GiveTo(target);
}

// EXTRACT a FROM b [NOCASE]: b loses every line that a holds.
void ExtractAction::Perform(ActionEnvironment& environment) {
    const bool nocase = environment.TakeFlag(OptionIndex::ExtractNocaseAction);
    ScriptVariable* from = PopReference();
    const ScriptVariable* lines = PopReference();
    from->RemoveLinesFoundIn(*lines, nocase);
}

// COMMON a b ... IN t [NOCASE] [UNTIL text] [FROM n] [WIDTH n]: t gets the lines of a, once
// per key, whose key every other list holds.
void CommonAction::Perform(ActionEnvironment& environment) {
    const bool nocase = environment.TakeFlag(OptionIndex::CommonNocaseAction);
    TextString until;
    until = environment.TakeText(OptionIndex::CommonUntilAction);
    OptionNumbers numbers;
    const int32_t from =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::CommonFromAction), "FROM");
    const int32_t skip = from > 1 ? from - 1 : 0;
    const int32_t width =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::CommonWidthAction), "WIDTH");

    ScriptVariable* target = PopReference();
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    if (StoppedByRefusal(numbers)) {
        while (core.TakePendingVariable() != nullptr) {
        }
        return;
    }
    // Made apart and given to the target at the end, so that the target may be one of the lists.
    ProgramVariable common(nullptr, nullptr);
    if (const ScriptVariable* first = core.TakePendingVariable()) {
        for (const TextString& text : LineTexts(*first)) {
            if (text.GetLength() > 0 && !common.ContainsLine(text, nocase, until, skip, width)) {
                common.AppendLine(text);
            }
        }
    }
    while (const ScriptVariable* other = core.TakePendingVariable()) {
        const TextLine* line = common.GetFirstLine();
        while (line != nullptr) {
            const TextLine* next = static_cast<const TextLine*>(line->GetNext());
            if (!other->ContainsLine(line->GetText(), nocase, until, skip, width)) {
                common.RemoveLine(line);
            }
            line = next;
        }
    }
    target->Clear();
    target->CopyLinesFrom(common.GetLineList());
}

// UPPER a, b, ...
void MakeupperAction::Perform(ActionEnvironment& environment) {
    ConvertPendingCase(environment, true);
}

// LOWER a, b, ...
void MakelowerAction::Perform(ActionEnvironment& environment) {
    ConvertPendingCase(environment, false);
}

// INVERT list
void InvertAction::Perform(ActionEnvironment& /*environment*/) {
    PopReference()->Invert();
}

// SORT list [NOCASE] [NODUPLICATE] [DECREASING]
void SortAction::Perform(ActionEnvironment& environment) {
    const bool nocase = environment.TakeFlag(OptionIndex::SortNocaseAction);
    const bool unique = environment.TakeFlag(OptionIndex::SortNoduplicateAction);
    const bool decreasing = environment.TakeFlag(OptionIndex::SortDecreasingAction);
    PopReference()->Sort(nocase, unique, decreasing);
}

// REFORMAT list [SEPARATOR text] [WIDTH n] [FLOAT]. The expression must be a variable's name;
// any other value stops the program with the value stack's error instead of rewrapping nothing.
void ReformatAction::Perform(ActionEnvironment& environment) {
    TextString separator;
    separator = environment.TakeText(OptionIndex::ReformatSeparatorAction);
    OptionNumbers numbers;
    const int32_t width =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::ReformatWidthAction), "WIDTH");
    const bool flow = environment.TakeFlag(OptionIndex::ReformatFloatAction);
    ScriptVariable* list = PopReference();
    if (!StoppedByRefusal(numbers)) {
        list->Reformat(flow, separator, width);
    }
}

// CUT [BEFORE n] [AFTER m] FROM list: every line keeps the columns between them.
void CutAction::Perform(ActionEnvironment& environment) {
    // A column option not given is absent (-1).
    OptionNumbers numbers;
    const int32_t before =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::CutBeforeAction), "BEFORE", -1);
    const int32_t after =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::CutAfterAction), "AFTER", -1);
    ScriptVariable* list = PopReference();
    if (StoppedByRefusal(numbers)) {
        return;
    }
    // Columns count from 1; the cut counts the characters kept in front from 0.
    const int32_t first = before >= 1 ? before - 1 : -1;
    const int32_t last = after >= 0 ? after : -1;
    list->EditLines([first, last](TextString& text) {
        text.Cut(first, last);
        return true;
    });
}
