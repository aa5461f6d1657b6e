/*
 * Reads assignments from a control file into a table of defined options and hands the values out
 * with their references filled in. ReadControlFile offers each line that is not blank or a comment
 * to EvaluateCondition, which decides whether the lines after it count, and passes the others to
 * ParseLine while reading is on. Values are stored as written and expanded when read, so a later
 * assignment to a referenced option still shows, whereas a condition sees the options as they
 * stand at its own line. Definitions have to be appended before reading, because an assignment to
 * an unknown name is dropped.
 */
#include "foundation/ProgramOptions.h"

#include <cstring>

#include "foundation/TextLineReader.h"
#include "foundation/WordList.h"

namespace {

constexpr char kFormatDescription[] =
    "The control file has the general format:\n"
    "\n"
    "     optionname=\"optionvalue\"\n"
    "     optionname=\"optionvalue\"\n"
    "     ...\n"
    "\n"
    "Blank lines and lines with a leading semicolon are ignored. You can place optional commands "
    "in the control file like this:\n"
    "\n"
    "     [if optionname=\"optionvalue\"]\n"
    "     [if optionname<>\"optionvalue\"]\n"
    "\n"
    "The options following the condition will only be read if the condition is true. You can use "
    "%optionname% anywhere in the values to refer to the value of options already defined. The "
    "%optionname% string is replaced with the current value of the option.\n";

constexpr int32_t kUsageIndent = 17;

// The offset of the last '%' before limit, or -1.
int LastPercentBefore(const TextString& text, int limit) {
    for (int i = limit - 1; i >= 0; --i) {
        if (text.GetAt(i) == '%') {
            return i;
        }
    }
    return -1;
}

const ProgramOption* NextOption(const ProgramOption* option) {
    return static_cast<const ProgramOption*>(option->GetNext());
}

const char* TypeWord(int32_t type) {
    switch (type) {
        case ProgramOption::kText:
            return "text";
        case ProgramOption::kName:
            return "name";
        case ProgramOption::kFileName:
            return "filename";
        case ProgramOption::kYesNo:
            return "yes|no";
        case ProgramOption::kNumber:
            return "number";
        default:
            return "value";
    }
}

// Splits "name = value" or "name(index) = value"; the value is everything after the equal
// sign, trimmed, with its double quotes removed (anything after the closing quote is dropped).
bool ParseAssignment(const char* line, TextString& name, TextString& index, TextString& value) {
    name.Clear();
    index.Clear();
    value.Clear();
    const WordList words(line);
    int32_t equalSign;
    // Words count from 1: in name = value the equal sign is word 2; in name(index) = value it is
    // word 5, after the name, a bracket, the index and a bracket.
    if (strcmp(words.GetWord(2), "=") == 0) {
        equalSign = 2;
    } else if (strcmp(words.GetWord(2), "(") == 0 && strcmp(words.GetWord(4), ")") == 0 &&
               strcmp(words.GetWord(5), "=") == 0) {
        equalSign = 5;
        index = words.GetWord(3);
    } else {
        return false;
    }
    name = words.GetWord(1);
    const TextString text(line);
    // The value is cut from the line itself rather than put together from words, which keeps the
    // blanks inside it.
    text.GetFrom(words.GetPosition(equalSign) + 1, value);
    value.Trim();
    value.RemoveQuotes(false, '"');
    return true;
}

}  // namespace

ProgramOption* ProgramOptions::AppendItem(std::unique_ptr<ProgramOption> option) {
    return options.AppendItem(std::move(option));
}

ProgramOption* ProgramOptions::Find(const char* name) const {
    for (ListItem* item = options.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* option = static_cast<ProgramOption*>(item);
        if (strcmp(option->GetName(), name) == 0) {
            return option;
        }
    }
    return nullptr;
}

void ProgramOptions::ExpandReferences(TextString& text) const {
    // With x holding "12", "a%x%b" has closing 3 and opening 1: the text is cut back to "a", then
    // "12" and the tail "b" follow, giving "a12b".
    int closing = LastPercentBefore(text, text.GetLength());
    while (closing > 0) {
        const int opening = LastPercentBefore(text, closing);
        if (opening < 0) {
            return;
        }
        TextString name;
        text.GetMid(opening + 1, closing - opening - 1, name);
        if (const ProgramOption* option = Find(name.GetText())) {
            TextString tail;
            text.GetFrom(closing + 1, tail);
            text.DeleteRight(text.GetLength() - opening);
            // The stored value goes in unexpanded, so options that refer to each other cannot
            // loop.
            text.Append(option->GetValue());
            text.Append(tail);
        }
        // The search goes on left of the pair whether or not the name was known, so signs pair up
        // from the right: in "%a%b%" the name is b and the first sign is left over.
        closing = LastPercentBefore(text, opening);
    }
}

const char* ProgramOptions::GetOptionValue(const char* name) {
    const ProgramOption* option = Find(name);
    if (option == nullptr) {
        return "";
    }
    // Expansion works on a copy, so the stored value keeps its references for later reads.
    expandedValue = option->GetValue();
    ExpandReferences(expandedValue);
    return expandedValue.GetText();
}

bool ProgramOptions::SetOptionValue(const char* name, const char* value) {
    ProgramOption* option = Find(name);
    if (option == nullptr) {
        return false;
    }
    option->SetValue(value);
    return true;
}

bool ProgramOptions::SetIndexedOptionValue(const char* name, const char* index, const char* value) {
    ProgramOption* option = Find(name);
    if (option == nullptr) {
        return false;
    }
    option->SetIndexedValue(index, value);
    return true;
}

const OptionIndexedValue* ProgramOptions::GetFirstIndexedValue(const char* name) const {
    const ProgramOption* option = Find(name);
    return option != nullptr ? option->GetFirstIndexedValue() : nullptr;
}

bool ProgramOptions::ParseLine(const char* line) {
    TextString name, index, value;
    if (!ParseAssignment(line, name, index, value)) {
        return false;
    }
    if (ProgramOption* option = Find(name.GetText())) {
        // A plain name = value on an indexed option goes under the empty index; an index given to
        // an option of another type is dropped.
        if (option->GetType() == ProgramOption::kIndexed) {
            option->SetIndexedValue(index.GetText(), value.GetText());
        } else {
            option->SetValue(value.GetText());
        }
    }
    return true;
}

bool ProgramOptions::EvaluateCondition(const char* line, bool& result) {
    result = false;
    if (line == nullptr) {
        return false;
    }
    const char* start = line + strspn(line, " ");
    if (*start != '[') {
        return false;
    }
    const WordList words(line);
    if (strcmp(words.GetWord(2), "if") != 0) {
        return false;
    }
    const char* op = words.GetWord(4);
    bool wantEqual;
    TextString expected;
    if (strcmp(op, "=") == 0) {
        wantEqual = true;
        expected = words.GetWord(5);
    } else if (strcmp(op, "<") == 0 && strcmp(words.GetWord(5), ">") == 0) {
        // The operator <> arrives as two words, which moves the value from word 5 to word 6.
        wantEqual = false;
        expected = words.GetWord(6);
    } else {
        // Such a line counts as no condition and fails in ParseLine as well, so ReadControlFile
        // returns false for it unless the line is being skipped.
        return false;
    }
    ExpandReferences(expected);
    // An unknown option compares as empty text. If mode holds "a", the condition mode<>"a" comes
    // down to true == false and does not hold.
    result = expected.IsEqual(GetOptionValue(words.GetWord(3)), true) == wantEqual;
    return true;
}

bool ProgramOptions::ReadControlFile(const char* fileName) {
    TextLineReader reader(fileName);
    if (!reader.IsOpen()) {
        return false;
    }
    bool ok = true;
    bool skipping = false;
    TextString line;
    while (reader.ReadLine(line)) {
        line.Trim();
        if (line.IsEmpty() || line.GetAt(0) == ';') {
            continue;
        }
        bool conditionHolds;
        // Conditions are evaluated even while skipping, and each replaces the one before: they do
        // not nest.
        if (EvaluateCondition(line.GetText(), conditionHolds)) {
            skipping = !conditionHolds;
        } else if (!skipping) {
            // ParseLine stands before ok so that it still runs after an earlier line has failed.
            ok = ParseLine(line.GetText()) && ok;
        }
    }
    return ok && !reader.RefusedALongLine();
}

void ProgramOptions::WriteUsage(TextLineWriter& writer) const {
    writer.SetIndent(0) << "\n" << kFormatDescription;
    if (GetFirstOption() != nullptr) {
        writer << "\nThe options defined for the program are the following:\n";
    }
    for (auto* option = GetFirstOption(); option != nullptr; option = NextOption(option)) {
        writer.SetIndent(0) << "\n" << option->GetName();
        if (option->GetType() == ProgramOption::kIndexed) {
            writer.SetIndent(kUsageIndent) << "(index)=\"value\" ...... " << option->GetHelpText();
            // These are the entries held at the moment of the call, so they are the defaults only
            // if usage is written before a control file changes them.
            const OptionIndexedValue* entry = option->GetFirstIndexedValue();
            if (entry == nullptr) {
                writer << "\n";
                continue;
            }
            writer << " - The default values are:"
                   << "\n\n";
            for (; entry != nullptr; entry = entry->GetNextValue()) {
                writer << option->GetName() << "(" << entry->GetIndex() << ")=\""
                       << entry->GetValue() << "\"\n";
            }
        } else {
            writer << "=\"" << TypeWord(option->GetType());
            writer.SetIndent(kUsageIndent) << "\" ...... " << option->GetHelpText() << "\n";
        }
    }
    // The caller gets the writer back without an indent.
    writer.SetIndent(0);
}
