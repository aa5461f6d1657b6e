// The assignments: a whole value, one line (name(n) = value), the element read name(n) of
// expressions, and the list assignments LIST t = ... of enumerated elements, SPLIT, EXTRACT,
// DIFFERENCE, COMMON, COLUMN and GROUP.
//
// A list assignment reads its right-hand side completely before it replaces the target's lines,
// so the target may stand on the right-hand side as well: LIST T = DIFFERENCE T, B compares the
// lines T had before.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/ColumnClause.h"
#include "engine/GroupColumn.h"
#include "engine/GroupTable.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/DecimalNumber.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"

namespace {

using LineSet = std::unordered_set<std::string_view>;

const TextString& TextOf(const ListItem* item) {
    return static_cast<const TextLine*>(item)->GetText();
}

// The LENGTH of COLUMN or SPLIT: 0 when none is given, else one whole number up to the highest
// (one of 0 or below stands for none); false, with the program stopped, for any other text.
bool TakeLength(Action& action, ActionEnvironment& environment, int32_t index, int32_t highest,
                int32_t& length) {
    OptionNumbers numbers;
    length = static_cast<int32_t>(numbers.Whole(environment.TakeTextInPlace(index), "LENGTH",
                                                std::numeric_limits<int32_t>::min(), highest));
    return !action.StoppedByRefusal(numbers);
}

// The number of lines, a value of one empty line counting as none.
int32_t CountLines(const ScriptVariable& variable) {
    return variable.IsEmptyValue() ? 0 : variable.GetLineCount();
}

LineSet LinesOf(const ScriptVariable& variable) {
    LineSet lines;
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        lines.insert(TextOf(item).GetView());
    }
    return lines;
}

// Takes the variables of the pending variable list, in the order of the statement.
std::vector<ScriptVariable*> TakePendingVariables(ProgramEnvironment& core) {
    std::vector<ScriptVariable*> variables;
    while (ScriptVariable* variable = core.TakePendingVariable()) {
        variables.push_back(variable);
    }
    return variables;
}

void ReplaceLines(ScriptVariable& target, const std::vector<std::string_view>& lines) {
    std::vector<TextString> copies;
    copies.reserve(lines.size());
    for (const std::string_view line : lines) {
        copies.emplace_back().AssignBytes(line.data(), static_cast<int>(line.size()));
    }
    target.Clear();
    for (const TextString& line : copies) {
        target.AppendLine(line);
    }
}

struct SplitOptions {
    TextString separator;
    TextString prefix;
    TextString suffix;
    int32_t length = 0;
    bool trim = false;
    bool noEmpty = false;
};

// Cuts the text into pieces at the separator (none: the whole text is one piece) and appends
// them to the target. With a positive length, pieces are packed with their separators up to
// that length and longer ones cut to it.
void SplitInto(ScriptVariable& target, std::string_view rest, const SplitOptions& options) {
    const std::string_view separator = options.separator.GetView();
    const size_t length = options.length > 0 ? static_cast<size_t>(options.length) : 0;
    TextString piece;
    while (!rest.empty()) {
        const size_t at = separator.empty() ? std::string_view::npos : rest.find(separator);
        if (at == std::string_view::npos || (length > 0 && rest.size() <= length)) {
            piece.AssignBytes(rest.data(), static_cast<int>(rest.size()));
            rest = {};
        } else {
            piece.AssignBytes(rest.data(), static_cast<int>(at));
            rest.remove_prefix(at + separator.size());
            size_t next = 0;
            while (length > 0 && (next = rest.find(separator)) != std::string_view::npos &&
                   static_cast<size_t>(piece.GetLength()) + separator.size() + next <= length) {
                piece.AppendBytes(separator.data(), static_cast<int>(separator.size()));
                piece.AppendBytes(rest.data(), static_cast<int>(next));
                rest.remove_prefix(next + separator.size());
            }
        }
        if (options.trim) {
            piece.Trim();
        }
        if (options.noEmpty && piece.IsBlank()) {
            continue;
        }
        if (length > 0 && static_cast<size_t>(piece.GetLength()) > length) {
            piece.SetLength(options.length, true);
        }
        piece.Prepend(options.prefix);
        piece.Append(options.suffix);
        target.AppendLine(piece);
    }
}

// The rows of LIST t = COLUMN ..., one per line of the longest source; none, and the clause, where
// a column would be wider than ColumnClause::kMaxWidth.
std::vector<TextString> BuildColumns(const ColumnClause* first, CalendarTime& calendar,
                                     const ColumnClause*& tooWide) {
    tooWide = nullptr;
    int32_t count = 0;
    bool hasText = false;
    for (const ColumnClause* clause = first; clause != nullptr;
         clause = static_cast<const ColumnClause*>(clause->GetNext())) {
        if (clause->kind == ColumnClause::kFixedText) {
            hasText = true;
        } else {
            count = std::max(count, CountLines(*clause->source));
        }
    }
    if (hasText && count == 0) {
        count = 1;
    }
    std::vector<TextString> rows(static_cast<size_t>(count));
    TextString piece;
    for (const ColumnClause* clause = first; clause != nullptr;
         clause = static_cast<const ColumnClause*>(clause->GetNext())) {
        if (clause->kind == ColumnClause::kFixedText) {
            for (TextString& row : rows) {
                row.Append(clause->fixedText);
            }
            continue;
        }
        const int32_t width = clause->GetColumnWidth();
        if (width > ColumnClause::kMaxWidth) {
            tooWide = clause;
            return {};
        }
        if (width <= 0) {
            continue;
        }
        const ListItem* line = clause->source->GetLineList().GetFirst();
        for (TextString& row : rows) {
            clause->AppendCell(line != nullptr ? &TextOf(line) : nullptr, width, calendar, piece,
                               row);
            line = line != nullptr ? line->GetNext() : nullptr;
        }
    }
    return rows;
}

// The most places of GROUP totals the number formatter writes.
constexpr int32_t kMostGroupDecimals = 30;

// The places of GROUP totals: the text's integer, as atoi reads it; -1 (the shortest form) for an
// empty text or a negative number. A text that is not one integer up to kMostGroupDecimals is
// refused: more places are not written, and never fewer than asked.
int32_t GroupDecimals(const TextString& text, OptionNumbers& numbers) {
    const int64_t places = numbers.Integer(text, "DECIMALS", INT32_MIN, kMostGroupDecimals, -1);
    return places < 0 ? -1 : static_cast<int32_t>(places);
}

[[gnu::cold]] void StopAtLineBeyondLimit(Action& action, const ScriptVariable& list, double line) {
    TextString number;
    number.AssignDouble(line, -1, false, true);
    TextString message("Line ");
    message.Append(number);
    message.Append(" of ");
    message.Append(list.GetName());
    message.Append(" is beyond the limit of list lines (");
    message.AppendNumber(ScriptVariable::kMaxLineNumber);
    message.Append(")");
    action.StopProgramWithError(message.GetText());
}

}  // namespace

// name = value
void AssignAction::Perform(ActionEnvironment& /*environment*/) {
    if (double number = 0; PopKeptNumber(number)) {
        PopReference()->SetInteger(static_cast<int64_t>(number));
        return;
    }
    const TextString& text = PopTextInPlace();
    PopReference()->SetText(text);
}

// name(n) = value: lines up to n are made as needed; nothing happens for n below 1. A line past
// the end beyond ScriptVariable::kMaxLineNumber stops the program.
void AssignElementAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    const double line = PopWholeNumber();
    ScriptVariable* variable = PopReference();
    if (!(line >= 1)) {
        return;
    }
    if (line > variable->GetLineCount() && line > ScriptVariable::kMaxLineNumber) {
        StopAtLineBeyondLimit(*this, *variable, line);
        return;
    }
    variable->SetLineText(static_cast<int32_t>(line), text);
}

// name(n) in an expression: line n, empty outside the lines.
void ElmAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t line = PopNumber();
    ScriptVariable* variable = PopReference();
    PushText(TextString(variable->GetLineText(line)));
}

// An expression of LIST t = a, b, ...: its text waits for the assignment.
void AssignListExpressionAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    ProgramEnvironment::Of(environment).AddListValue(text);
}

// LIST(name) among the elements: the variable's lines wait for the assignment.
void AssignListListAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddListValuesFromVariable(*PopReference());
}

// LIST t = ...: the target gets the waiting lines in order.
void AssignListAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ScriptVariable* target = PopReference();
    target->Clear();
    while (std::unique_ptr<TextLine> line = core.TakeListValue()) {
        target->AppendLine(line->GetText());
    }
}

// LIST t = SPLIT text, options.
void AssignSplitAction::Perform(ActionEnvironment& environment) {
    SplitOptions options;
    const bool separatorGiven = environment.TakeFlag(OptionIndex::AssignSepAction);
    options.separator = environment.TakeText(OptionIndex::AssignSeparatorAction);
    options.suffix = environment.TakeText(OptionIndex::AssignSuffixAction);
    options.prefix = environment.TakeText(OptionIndex::AssignPrefixAction);
    if (!TakeLength(*this, environment, OptionIndex::AssignLengthAction,
                    std::numeric_limits<int32_t>::max(), options.length)) {
        return;
    }
    options.trim = environment.TakeFlag(OptionIndex::AssignTrimAction);
    options.noEmpty = environment.TakeFlag(OptionIndex::AssignNoemptyAction);
    if (!separatorGiven) {
        options.separator = " ";
    }
    TextString text;
    PopText(text);
    ScriptVariable* target = PopReference();
    target->Clear();
    SplitInto(*target, text.GetView(), options);
}

// LIST t = EXTRACT n FROM s: the first n lines of s move to t.
void AssignExtractAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* source = PopReference();
    int32_t count = PopNumber();
    ScriptVariable* target = PopReference();
    std::vector<TextString> moved;
    for (; count > 0 && CountLines(*source) > 0; --count) {
        source->TakeFirstLine(moved.emplace_back());
    }
    target->Clear();
    for (const TextString& line : moved) {
        target->AppendLine(line);
    }
}

// A name of DIFFERENCE or COMMON.
void AssignDifVariableAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddPendingVariable(PopReference());
}

// LIST t = DIFFERENCE a, b, ...: every line missing from at least one of the variables, once,
// in order of first appearance.
void AssignDifferenceAction::Perform(ActionEnvironment& environment) {
    const std::vector<ScriptVariable*> variables =
        TakePendingVariables(ProgramEnvironment::Of(environment));
    ScriptVariable* target = PopReference();
    std::vector<LineSet> lineSets;
    lineSets.reserve(variables.size());
    for (const ScriptVariable* variable : variables) {
        lineSets.push_back(LinesOf(*variable));
    }
    std::vector<std::string_view> result;
    LineSet taken;
    for (const ScriptVariable* variable : variables) {
        for (const ListItem* item = variable->GetLineList().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            const std::string_view line = TextOf(item).GetView();
            const bool missing =
                std::any_of(lineSets.begin(), lineSets.end(),
                            [line](const LineSet& set) { return !set.count(line); });
            if (missing && taken.insert(line).second) {
                result.push_back(line);
            }
        }
    }
    ReplaceLines(*target, result);
}

// LIST t = COMMON a, b, ...: the lines of a that every other variable has, once each.
void AssignCommonAction::Perform(ActionEnvironment& environment) {
    const std::vector<ScriptVariable*> variables =
        TakePendingVariables(ProgramEnvironment::Of(environment));
    ScriptVariable* target = PopReference();
    std::vector<std::string_view> result;
    if (!variables.empty()) {
        std::vector<LineSet> others;
        for (size_t i = 1; i < variables.size(); ++i) {
            others.push_back(LinesOf(*variables[i]));
        }
        LineSet taken;
        for (const ListItem* item = variables.front()->GetLineList().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            const std::string_view line = TextOf(item).GetView();
            const bool everywhere =
                std::all_of(others.begin(), others.end(),
                            [line](const LineSet& set) { return set.count(line); });
            if (everywhere && taken.insert(line).second) {
                result.push_back(line);
            }
        }
    }
    ReplaceLines(*target, result);
}

// TEXT(t) of COLUMN: a fixed text on every line.
void AssignColumnSepAction::Perform(ActionEnvironment& environment) {
    auto clause = std::make_unique<ColumnClause>();
    clause->kind = ColumnClause::kFixedText;
    PopText(clause->fixedText);
    ProgramEnvironment::Of(environment).AddColumnClause(std::move(clause));
}

// A variable of COLUMN with its own options. A LENGTH that is not one whole number up to the
// widest column stops the program.
void AssignColumnVarAction::Perform(ActionEnvironment& environment) {
    auto clause = std::make_unique<ColumnClause>();
    if (!TakeLength(*this, environment, OptionIndex::AssignColumnLengthAction,
                    ColumnClause::kMaxWidth, clause->length)) {
        ProgramEnvironment::Of(environment).ClearColumnClauses();
        return;
    }
    clause->format = environment.TakeText(OptionIndex::AssignColumnFormatAction);
    clause->timeFormat = environment.TakeText(OptionIndex::AssignColumnTimeformatAction);
    clause->center = environment.TakeFlag(OptionIndex::AssignColumnCenterAction);
    clause->left = environment.TakeFlag(OptionIndex::AssignColumnLeftAction);
    clause->right = environment.TakeFlag(OptionIndex::AssignColumnRightAction);
    clause->source = PopReference();
    ProgramEnvironment::Of(environment).AddColumnClause(std::move(clause));
}

// LIST t = COLUMN ...: line i joins, clause by clause, the fixed texts and the i-th lines of
// the variables in their columns.
void AssignColumnAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    ScriptVariable* target = PopReference();
    const ColumnClause* tooWide = nullptr;
    const std::vector<TextString> rows =
        BuildColumns(core.GetFirstColumnClause(), core.GetCalendar(), tooWide);
    if (tooWide != nullptr) {
        TextString message("COLUMN width ");
        message.AppendNumber(tooWide->GetColumnWidth());
        message.Append(" of ");
        message.Append(tooWide->source->GetName());
        message.Append(" is beyond ");
        message.AppendNumber(ColumnClause::kMaxWidth);
        core.ClearColumnClauses();
        StopProgramWithError(message.GetText());
        return;
    }
    core.ClearColumnClauses();
    target->Clear();
    for (const TextString& row : rows) {
        target->AppendLine(row);
    }
}

// BY n of GROUP: a key column.
void AssignGroupByAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddGroupColumn(PopNumber(), GroupColumn::kKey);
}

// SUM n of GROUP: a column of totals.
void AssignGroupSumAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddGroupColumn(PopNumber(), GroupColumn::kSum);
}

// COUNT of GROUP: a column counting the lines of each group.
void AssignGroupCountAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment::Of(environment).AddGroupColumn(0, GroupColumn::kCount);
}

// LIST t = GROUP s BY ... SUM ... COUNT: one line per group of lines with equal keys.
void AssignGroupAction::Perform(ActionEnvironment& environment) {
    ProgramEnvironment& core = ProgramEnvironment::Of(environment);
    TextString separator;
    separator = environment.TakeText(OptionIndex::AssignGroupSeparatorAction);
    OptionNumbers numbers;
    const int32_t places =
        GroupDecimals(environment.TakeTextInPlace(OptionIndex::AssignGroupDecimalsAction), numbers);
    if (StoppedByRefusal(numbers)) {
        core.ClearGroupColumns();
        return;
    }
    ScriptVariable* source = PopReference();
    ScriptVariable* target = PopReference();
    GroupTable table(core.GetGroupColumns(), separator.IsEmpty() ? ';' : separator.GetAt(0),
                     places);
    for (const ListItem* item = source->GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        table.AddLine(TextOf(item));
    }
    table.WriteTo(*target);
    core.ClearGroupColumns();
}
