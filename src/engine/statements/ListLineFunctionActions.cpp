// The built-in functions that read or shorten the lines of a variable: joining, taking a line
// off, counting and finding lines, and building one text of all lines. The variable is written
// as a bare name and popped as a reference; lines count from 1.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/FindOptions.h"
#include "engine/TextSize.h"
#include "foundation/TextString.h"
#include "foundation/TextStringChars.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "platform/text/DecimalReading.h"

namespace {

const TextString& TextOf(const ListItem* item) {
    return static_cast<const TextLine*>(item)->GetText();
}

bool TextsEqual(const TextString& a, const TextString& b, bool caseSensitive) {
    return a.GetLength() == b.GetLength() &&
           BytesEqual(a.GetText(), b.GetText(), a.GetLength(), caseSensitive);
}

// Whether a line of a list agrees with what was searched for: with MATCH what is a pattern (or
// pattern list); otherwise COUNT and FINDLINES ask for equal lines and FINDLINE for a line that
// holds what.
bool LineAgrees(const FindOptions& options, const TextString& line, const TextString& what,
                bool containment) {
    if (options.IsMatch()) {
        return options.Matches(line, what.GetText());
    }
    if (containment) {
        return line.Find(what.GetText(), 0, options.IsCaseSensitive()) >= 0;
    }
    return TextsEqual(line, what, options.IsCaseSensitive());
}

// Whether the block's lines follow one another in the list from the given line on.
bool BlockStartsAt(const FindOptions& options, const ListItem* line, const ListItem* blockLine,
                   const TextString& emptyLine) {
    const ListItem* block = blockLine;
    do {
        if (line == nullptr ||
            !LineAgrees(options, TextOf(line), block ? TextOf(block) : emptyLine, false)) {
            return false;
        }
        line = line->GetNext();
        block = block ? block->GetNext() : nullptr;
    } while (block != nullptr);
    return true;
}

// The options of CONCAT, taken from the statement's record.
struct ConcatOptions {
    explicit ConcatOptions(ActionEnvironment& environment) {
        separator = environment.TakeText(OptionIndex::ConcatSeparatorAction);
        if (!environment.TakeFlag(OptionIndex::ConcatSepAction)) {
            separator.Assign(" ");
        }
        prefix = environment.TakeText(OptionIndex::ConcatPrefixAction);
        suffix = environment.TakeText(OptionIndex::ConcatSuffixAction);
        lengthText = environment.TakeText(OptionIndex::ConcatLengthAction);
        right = environment.TakeFlag(OptionIndex::ConcatRightAction);
        center = environment.TakeFlag(OptionIndex::ConcatCenterAction);
        left = environment.TakeFlag(OptionIndex::ConcatLeftAction);
        trim = environment.TakeFlag(OptionIndex::ConcatTrimAction);
        quoted = environment.TakeFlag(OptionIndex::ConcatQuotedAction);
    }

    // The LENGTH as the language reads it; false, with the run stopped, for a width beyond the
    // longest text.
    bool TakeWidth(Action& action) {
        return TextSizeWithin(action, platform::ReadTruncatedDecimal(lengthText.GetView()),
                              TextString::kMaxLength, "CONCAT LENGTH", width);
    }

    // The line as one element of the result.
    void Shape(TextString& line) const {
        if (trim) {
            line.Trim();
        }
        if (width > 0) {
            if (right) {
                line.AlignRight(width);
            } else if (center) {
                line.Center(width);
            } else if (left) {
                line.AlignLeft(width);
            } else {
                line.SetLength(width, true);
            }
        }
        line.Prepend(prefix);
        line.Append(suffix);
        if (quoted) {
            line.Quote(false, true);
        }
    }

    TextString separator;
    TextString prefix;
    TextString suffix;
    TextString lengthText;
    int32_t width = 0;
    bool right = false;
    bool center = false;
    bool left = false;
    bool trim = false;
    bool quoted = false;
};

}  // namespace

void ConAction::Perform(ActionEnvironment& /*environment*/) {
    TextString joined;
    const LinkedList& lines = PopReference()->GetLines();
    for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
        if (line != lines.GetFirst()) {
            joined.AppendChar('\n');
        }
        joined.Append(TextOf(line));
    }
    PushText(std::move(joined));
}

void RemovefirstAction::Perform(ActionEnvironment& /*environment*/) {
    TextString line;
    PopReference()->TakeFirstLine(line);
    PushText(std::move(line));
}

void RemovelastAction::Perform(ActionEnvironment& /*environment*/) {
    TextString line;
    PopReference()->TakeLastLine(line);
    PushText(std::move(line));
}

void RemovelineAction::Perform(ActionEnvironment& /*environment*/) {
    const int32_t number = PopNumber();
    TextString line;
    PopReference()->TakeLine(line, number);
    PushText(std::move(line));
}

void CountAction::Perform(ActionEnvironment& environment) {
    const FindOptions options(environment);
    TextString what;
    PopText(what);
    int32_t count = 0;
    for (const ListItem* line = PopReference()->GetLines().GetFirst(); line != nullptr;
         line = line->GetNext()) {
        count += LineAgrees(options, TextOf(line), what, false) ? 1 : 0;
    }
    PushInteger(count);
}

void FindlineAction::Perform(ActionEnvironment& environment) {
    const FindOptions options(environment);
    TextString what;
    PopText(what);
    int32_t number = 1;
    for (const ListItem* line = PopReference()->GetLines().GetFirst(); line != nullptr;
         line = line->GetNext(), ++number) {
        if (LineAgrees(options, TextOf(line), what, true)) {
            PushInteger(number);
            return;
        }
    }
    PushBool(false);
}

void FindlineActions::Perform(ActionEnvironment& environment) {
    const FindOptions options(environment);
    const ListItem* block = PopReference()->GetLines().GetFirst();
    const TextString emptyLine;
    int32_t number = 1;
    for (const ListItem* line = PopReference()->GetLines().GetFirst(); line != nullptr;
         line = line->GetNext(), ++number) {
        if (BlockStartsAt(options, line, block, emptyLine)) {
            PushInteger(number);
            return;
        }
    }
    PushBool(false);
}

void ConcatAction::Perform(ActionEnvironment& environment) {
    ConcatOptions options(environment);
    ScriptVariable* variable = PopReference();
    if (!options.TakeWidth(*this)) {
        return;
    }
    const LinkedList& lines = variable->GetLines();
    TextString result;
    if (!variable->IsEmptyValue()) {
        TextString element;
        for (const ListItem* line = lines.GetFirst(); line != nullptr; line = line->GetNext()) {
            element = TextOf(line);
            options.Shape(element);
            result.Append(element);
            if (line->GetNext() != nullptr) {
                result.Append(options.separator);
            }
        }
    }
    PushText(std::move(result));
}
