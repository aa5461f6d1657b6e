#include "engine/ProgramVariable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/InputWindowInterface.h"
#include "engine/RunContext.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/ProfileStore.h"
#include "foundation/StringList.h"
#include "language/VariableSymbol.h"

namespace {

constexpr const char* kDefaultProfileSection = "Variable_values";
constexpr int32_t kDefaultReformatWidth = 60;
constexpr int32_t kPromptLinesForWholeValue = 10;

const TextString& EmptyText() {
    static const TextString empty;
    return empty;
}

std::string_view View(const TextString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Byte-wise order of two lines; nocase compares letters as lower case.
int CompareLines(std::string_view a, std::string_view b, bool nocase) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (nocase) {
            x = LowerAscii(x);
            y = LowerAscii(y);
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
    }
    return folded;
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Where a text longer than width is broken: the piece is text[0, pieceLength), the rest starts
// at restStart. Both lie past 0, so every split shortens the text.
struct Split {
    std::size_t pieceLength;
    std::size_t restStart;
};

Split SplitPiece(std::string_view text, std::size_t width, char separator) {
    std::size_t splitAt = width;
    const std::size_t lastSeparator = text.substr(0, width).rfind(separator);
    if (lastSeparator != std::string_view::npos && lastSeparator > 0) {
        splitAt = lastSeparator;
    }
    std::size_t pieceLength = splitAt;
    while (pieceLength > 0 && text[pieceLength - 1] == separator) {
        --pieceLength;
    }
    std::size_t restStart = splitAt;
    while (restStart < text.size() && text[restStart] == separator) {
        ++restStart;
    }
    return {pieceLength, restStart};
}

}  // namespace

const char* ProgramVariable::GetName() const {
    return symbol != nullptr ? symbol->GetName() : "";
}

void ProgramVariable::PromptWhenUnset(bool multiLine, int32_t lineCount) {
    if (isSet || runContext == nullptr || runContext->GetInputWindow() == nullptr) {
        return;
    }
    runContext->GetInputWindow()->AddField(this, GetName(), false, "", false, false, multiLine,
                                           lineCount);
    if (runContext->GetOutput() != nullptr) {
        runContext->GetOutput()->Flush();
    }
    runContext->CheckInputCancelled();
}

const TextString& ProgramVariable::GetText() {
    PromptWhenUnset(false, 1);
    const TextLine* first = GetFirstLine();
    return first != nullptr ? first->text : EmptyText();
}

void ProgramVariable::SetText(const TextString& text) {
    isSet = true;
    lines.Clear();
    if (text.GetLength() > 0) {
        lines.AddTail(std::make_unique<TextLine>(text));
    }
    WriteProfile(text);
}

void ProgramVariable::SetBool(bool flag) {
    SetText(flag ? "TRUE" : "FALSE");
}

void ProgramVariable::SetInteger(int32_t number) {
    TextString text;
    text.AppendNumber(number);
    SetText(text);
}

void ProgramVariable::AppendLine(const TextString& text) {
    lines.AddTail(std::make_unique<TextLine>(text));
    isSet = true;
    if (lines.GetCount() == 1) {
        WriteProfile(text);
    }
}

void ProgramVariable::InsertFirstLine(const TextString& text) {
    lines.AddHead(std::make_unique<TextLine>(text));
    isSet = true;
    if (lines.GetCount() == 1) {
        WriteProfile(text);
    }
}

void ProgramVariable::Clear() {
    isSet = true;
    ClearLines();
}

void ProgramVariable::ClearLines() {
    lines.Clear();
    WriteProfile(EmptyText());
}

LinkedList& ProgramVariable::GetLines() {
    PromptWhenUnset(true, kPromptLinesForWholeValue);
    return lines;
}

const TextString& ProgramVariable::GetLineText(int32_t n) {
    PromptWhenUnset(true, n);
    const TextLine* line = LineAt(n);
    return line != nullptr ? line->text : EmptyText();
}

bool ProgramVariable::IsEmptyValue() const {
    const TextLine* first = GetFirstLine();
    return first == nullptr || (lines.GetCount() == 1 && first->text.GetLength() == 0);
}

TextLine* ProgramVariable::LineAt(int32_t n) const {
    return static_cast<TextLine*>(lines.GetAt(n));
}

void ProgramVariable::SetLineText(int32_t n, const TextString& text) {
    if (n < 1) {
        return;
    }
    while (lines.GetCount() < n) {
        lines.AddTail(std::make_unique<TextLine>());
    }
    LineAt(n)->text = text;
}

void ProgramVariable::TakeOut(TextLine* line, TextString& text) {
    if (line == nullptr) {
        text.SetLength(0, false);
        return;
    }
    std::unique_ptr<ListItem> item = lines.Remove(line);
    text = std::move(line->text);
}

void ProgramVariable::TakeFirstLine(TextString& text) {
    TakeOut(GetFirstLine(), text);
}

void ProgramVariable::TakeLastLine(TextString& text) {
    TakeOut(static_cast<TextLine*>(lines.GetLast()), text);
}

void ProgramVariable::TakeLine(TextString& text, int32_t n) {
    TakeOut(LineAt(n), text);
}

void ProgramVariable::RemoveLine(TextLine* line) {
    std::unique_ptr<ListItem> removed = lines.Remove(line);
}

void ProgramVariable::CopyLinesFrom(const LinkedList& source) {
    lines.Clear();
    for (const ListItem* item = source.GetFirst(); item != nullptr; item = item->GetNext()) {
        lines.AddTail(std::make_unique<TextLine>(static_cast<const TextLine*>(item)->text));
    }
}

void ProgramVariable::Invert() {
    LinkedList reversed;
    while (std::unique_ptr<ListItem> item = lines.RemoveHead()) {
        reversed.AddHead(std::move(item));
    }
    lines = std::move(reversed);
    WriteProfileWithFirstLine();
}

void ProgramVariable::Sort(bool nocase, bool unique, bool decreasing) {
    if (lines.GetCount() < 2) {
        return;
    }
    std::vector<std::unique_ptr<ListItem>> sorted;
    sorted.reserve(static_cast<std::size_t>(lines.GetCount()));
    while (std::unique_ptr<ListItem> item = lines.RemoveHead()) {
        sorted.push_back(std::move(item));
    }
    auto text = [](const std::unique_ptr<ListItem>& item) {
        return View(static_cast<const TextLine&>(*item).text);
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        return CompareLines(text(a), text(b), nocase) < 0;
    });
    const ListItem* kept = nullptr;
    for (std::unique_ptr<ListItem>& item : sorted) {
        if (unique && kept != nullptr &&
            CompareLines(View(static_cast<const TextLine*>(kept)->text), text(item), nocase) == 0) {
            continue;  // the duplicate is deleted with the array
        }
        kept = item.get();
        if (decreasing) {
            lines.AddHead(std::move(item));
        } else {
            lines.AddTail(std::move(item));
        }
    }
    WriteProfileWithFirstLine();
}

void ProgramVariable::RemoveLinesFoundIn(const ProgramVariable& other, bool nocase) {
    if (&other == this) {
        lines.Clear();
        return;
    }
    std::unordered_set<std::string_view> exact;
    std::unordered_set<std::string> folded;
    for (const ListItem* item = other.lines.GetFirst(); item != nullptr; item = item->GetNext()) {
        const std::string_view line = View(static_cast<const TextLine*>(item)->text);
        if (nocase) {
            folded.insert(Folded(line));
        } else {
            exact.insert(line);
        }
    }
    ListItem* item = lines.GetFirst();
    while (item != nullptr) {
        ListItem* next = item->GetNext();
        const std::string_view line = View(static_cast<const TextLine*>(item)->text);
        if (nocase ? folded.contains(Folded(line)) : exact.contains(line)) {
            std::unique_ptr<ListItem> removed = lines.Remove(item);
        }
        item = next;
    }
}

void ProgramVariable::LineKey(TextString& key, bool nocase, const TextString& until, int32_t skip,
                              int32_t width) {
    if (nocase) {
        key.MakeUpper();
    }
    if (skip > 0) {
        key.DeleteLeft(skip);
    }
    if (width > 0 && width < key.GetLength()) {
        key.SetLength(width, true);
    }
    if (until.GetLength() > 0) {
        const int position = key.Find(until.GetText(), 0, !nocase);
        if (position >= 0) {
            key.SetLength(position, true);
        }
    }
}

bool ProgramVariable::ContainsLine(const TextString& text, bool nocase, const TextString& until,
                                   int32_t skip, int32_t width) const {
    TextString wanted(text);
    LineKey(wanted, nocase, until, skip, width);
    TextString key;
    for (const ListItem* item = lines.GetFirst(); item != nullptr; item = item->GetNext()) {
        key = static_cast<const TextLine*>(item)->text;
        LineKey(key, nocase, until, skip, width);
        if (View(key) == View(wanted)) {
            return true;
        }
    }
    return false;
}

void ProgramVariable::Reformat(bool flow, const TextString& separatorText, int32_t width) {
    const std::size_t limit = static_cast<std::size_t>(width < 1 ? kDefaultReformatWidth : width);
    const char separator = separatorText.GetLength() > 0 ? separatorText.GetAt(0) : ' ';
    LinkedList old = std::move(lines);
    auto appendPiece = [this](std::string_view piece) {
        auto line = std::make_unique<TextLine>();
        line->text.AssignBytes(piece.data(), static_cast<int>(piece.size()));
        lines.AddTail(std::move(line));
    };
    // Appends the pieces of text longer than the limit; returns where the rest starts.
    auto breakLong = [&](std::string_view text) {
        std::size_t start = 0;
        while (text.size() - start > limit) {
            const Split split = SplitPiece(text.substr(start), limit, separator);
            appendPiece(text.substr(start, split.pieceLength));
            start += split.restStart;
        }
        return start;
    };
    std::string running;
    for (const ListItem* item = old.GetFirst(); item != nullptr; item = item->GetNext()) {
        std::string_view line = View(static_cast<const TextLine*>(item)->text);
        while (!line.empty() && IsBlankOrTab(line.back())) {
            line.remove_suffix(1);
        }
        if (!flow) {
            appendPiece(line.substr(breakLong(line)));
            continue;
        }
        while (!line.empty() && IsBlankOrTab(line.front())) {
            line.remove_prefix(1);
        }
        if (!running.empty()) {
            running.push_back(separator);
        }
        running.append(line);
        running.erase(0, breakLong(running));
    }
    if (!running.empty()) {
        appendPiece(running);
    }
}

void ProgramVariable::SetProfileSection(const TextString& section) {
    profileBound = true;
    profileSection = section;
    profileSection.Trim();
    if (profileSection.GetLength() == 0) {
        profileSection = kDefaultProfileSection;
    }
    TextString value;
    if (symbol != nullptr) {
        value = symbol->GetSecondText();
    }
    ProfileStore* profile = runContext != nullptr ? runContext->GetApplicationProfile() : nullptr;
    if (profile != nullptr) {
        profile->GetString(profileSection.GetText(), GetName(), value);
    }
    SetText(value);
}

void ProgramVariable::WriteProfile(const TextString& text) {
    if (!profileBound || runContext == nullptr) {
        return;
    }
    if (ProfileStore* profile = runContext->GetApplicationProfile()) {
        profile->SetString(profileSection.GetText(), GetName(), text.GetText());
    }
}

void ProgramVariable::WriteProfileWithFirstLine() {
    const TextLine* first = GetFirstLine();
    WriteProfile(first != nullptr ? first->text : EmptyText());
}

void ProgramVariable::AddVariableLines(StringList& list, const ProgramVariable* variable) {
    if (variable == nullptr) {
        return;
    }
    for (const ListItem* item = variable->lines.GetFirst(); item != nullptr;
         item = item->GetNext()) {
        list.AddString(static_cast<const TextLine*>(item)->text.GetText());
    }
}

void ProgramVariable::CopyToVariable(const StringList& list, ProgramVariable* variable) {
    if (variable == nullptr) {
        return;
    }
    variable->Clear();
    for (const ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        variable->AppendLine(static_cast<const TextItem*>(item)->text);
    }
}
