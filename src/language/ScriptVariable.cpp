/*
 * Keeps a value as a list of text lines with two caches beside it: a whole number whose digits may
 * not yet be written as text, and a cursor on the line last reached by number. Reading goes
 * through Lines(), which writes pending digits first. Changes start with ChangeLines,
 * AppendableLines or ReplaceLines, which differ in whether the digits are still written and
 * whether the cursor survives. FirstLineMayHaveChanged is called once the lines are in their new
 * state, so that a watching subclass can read them.
 */
#include "language/ScriptVariable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/StringList.h"
#include "language/VariableSymbol.h"

namespace {

constexpr int32_t kDefaultReformatWidth = 60;
// Passed to the prompt as its line count when all lines are read; GetLineText passes the wanted
// line number instead.
constexpr int32_t kPromptLinesForWholeValue = 10;

// One lasting object, so that GetText and GetLineText can return a reference even when there is no
// line.
const TextString& EmptyText() {
    static const TextString empty;
    return empty;
}

std::string_view View(const TextString& text) {
    return {text.GetText(), static_cast<std::size_t>(text.GetLength())};
}

// Bytes outside A to Z pass unchanged, so nocase treats only ASCII letters alike.
unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Byte-wise order of two lines; nocase compares letters as lower case.
int CompareLines(std::string_view a, std::string_view b, bool nocase) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Unsigned, so that bytes from 128 up sort after ASCII even where char is signed.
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
    // When one text begins the other, the shorter comes first: "ab" before "abc".
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool SameBytes(std::string_view a, std::string_view b, bool nocase) {
    return a.size() == b.size() && (nocase ? CompareLines(a, b, true) == 0 : a == b);
}

// Where the first occurrence of the text starts (without regard to case with nocase), or npos.
std::size_t FindText(std::string_view text, std::string_view wanted, bool nocase) {
    if (!nocase) {
        return text.find(wanted);
    }
    // The bound is a sum because a difference of unsigned sizes would wrap around when the wanted
    // text is the longer one.
    for (std::size_t i = 0; i + wanted.size() <= text.size(); ++i) {
        if (SameBytes(text.substr(i, wanted.size()), wanted, true)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The part of a line that ContainsLine compares: without its first skip characters, cut to
// width characters and before the first occurrence of until. With nocase the parts compare
// without regard to case, which is the same as comparing them upper-cased.
std::string_view LineKey(std::string_view line, bool nocase, std::string_view until, int32_t skip,
                         int32_t width) {
    // The cuts build on each other: with skip 2, width 4 and until ";", the line "abcd;efg"
    // becomes "cd;efg", then "cd;e", then "cd".
    if (skip > 0) {
        line.remove_prefix(std::min(line.size(), static_cast<std::size_t>(skip)));
    }
    if (width > 0 && static_cast<std::size_t>(width) < line.size()) {
        line = line.substr(0, static_cast<std::size_t>(width));
    }
    if (!until.empty()) {
        // FindText gives npos when until does not occur, and the minimum then keeps the whole
        // line.
        line = line.substr(0, std::min(line.size(), FindText(line, until, nocase)));
    }
    return line;
}

// Two lines have the same folded text exactly when CompareLines with nocase finds them equal, so
// it can serve as a set key.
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
// at restStart, which lies past 0, so every split shortens the text.
struct Split {
    std::size_t pieceLength;
    std::size_t restStart;
};

// Needs a text longer than width and a width of at least 1. For "ab  cdef" with width 5 and a
// blank as separator, the last blank within the first five characters is at 3; the piece shrinks
// to "ab" and the rest starts at 4 with "cdef".
Split SplitPiece(std::string_view text, std::size_t width, char separator) {
    std::size_t splitAt = width;
    const std::size_t lastSeparator = text.substr(0, width).rfind(separator);
    // Without a separator past the first character the text is cut at width, even inside a word; a
    // split at 0 would give only an empty piece.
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

const char* ScriptVariable::GetName() const {
    return symbol != nullptr ? symbol->GetName() : "";
}

// Const because reading triggers it: the text catches up with the number already kept. The first
// line must exist, which KeepWholeNumber's callers ensure.
void ScriptVariable::WriteDigits() const {
    digitsPending = false;
    // A 64-bit integer needs at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       static_cast<int64_t>(GetNumber()));
    FirstLine()->text.AssignBytes(digits.data(), static_cast<int>(written.ptr - digits.data()));
}

LinkedList& ScriptVariable::ChangeLines() {
    ForgetCursor();
    return AppendableLines();
}

LinkedList& ScriptVariable::AppendableLines() {
    // Called for its effect: once the number is forgotten, digits still pending could no longer be
    // written.
    Lines();
    ForgetNumber();
    return lineList;
}

LinkedList& ScriptVariable::ReplaceLines() {
    // The old first line's text may be stale from here on, so the caller must overwrite or delete
    // that line.
    digitsPending = false;
    ForgetNumber();
    ForgetCursor();
    return lineList;
}

const TextString& ScriptVariable::GetText() {
    AskWhenUnset(false, 1);
    const TextLine* first = GetFirstLine();
    return first != nullptr ? first->text : EmptyText();
}

void ScriptVariable::SetText(const TextString& text) {
    // The text may be the first line's own, whose pending digits it then needs.
    Lines();
    isSet = true;
    LinkedList& lines = ReplaceLines();
    if (text.GetLength() == 0) {
        lines.Clear();
        FirstLineMayHaveChanged();
        return;
    }
    TextLine* first = OnlyFirstLine();
    // The first line keeps its storage. The text is copied before the other lines go, as it
    // may be one of them.
    first->text = text;
    RemoveLinesAfter(first);
    FirstLineMayHaveChanged();
}

void ScriptVariable::AppendToText(const TextString& suffix) {
    AskWhenUnset(false, 1);
    Lines();
    TextLine* first = FirstLine();
    // With nothing to extend, SetText makes the line, or leaves no line when both texts are empty.
    if (first == nullptr || first->text.GetLength() + suffix.GetLength() == 0) {
        SetText(suffix);
        return;
    }
    isSet = true;
    // After SetInteger(12) the suffix "a" gives "12a": the digits were written above, and the
    // number 12 is forgotten here as it no longer matches the text.
    ChangeLines();
    // Appended before the other lines go, as the suffix may be the text of one of them.
    first->text.Append(suffix);
    RemoveLinesAfter(first);
    FirstLineMayHaveChanged();
}

void ScriptVariable::SetBool(bool flag) {
    SetText(flag ? "TRUE" : "FALSE");
}

void ScriptVariable::SetInteger(int64_t number) {
    constexpr auto kLimit = static_cast<int64_t>(kWholeNumberLimit);
    // Raw access is enough, as digits still pending are superseded anyway. The last line being
    // also the first proves that there is exactly one.
    const TextLine* first = FirstLine();
    // The common case, a one-line variable set to a number of the loop it counts, takes no
    // call.
    if (number >= kLimit || number <= -kLimit || first == nullptr || lineList.GetLast() != first)
        [[unlikely]] {
        SetAnyInteger(number);
        return;
    }
    KeepWholeNumber(number);
}

void ScriptVariable::SetAnyInteger(int64_t number) {
    // The size is taken as a double because the smallest int64_t has no positive counterpart.
    // Numbers this large are stored as text alone, written from the integer itself.
    if (std::abs(static_cast<double>(number)) >= kWholeNumberLimit) {
        TextString text;
        text.AppendInt64(number);
        SetText(text);
        return;
    }
    RemoveLinesAfter(OnlyFirstLine());
    KeepWholeNumber(number);
}

// The variable must already have exactly one line. Its text stays stale until Lines() sees
// digitsPending, so a counting loop formats no digits for values that nobody reads.
void ScriptVariable::KeepWholeNumber(int64_t number) {
    isSet = true;
    KeepNumber(static_cast<double>(number));
    // Raised before the notification, so that a subclass reading the text there gets the new
    // digits.
    digitsPending = true;
    FirstLineMayHaveChanged();
}

TextLine* ScriptVariable::OnlyFirstLine() {
    TextLine* first = FirstLine();
    return first != nullptr ? first : lineList.AppendItem(std::make_unique<TextLine>());
}

void ScriptVariable::AppendLine(const TextString& text) {
    LinkedList& lines = AppendableLines();
    lines.AddTail(std::make_unique<TextLine>(text));
    isSet = true;
    // Appending changes the first line only when the list was empty before.
    if (lines.GetCount() == 1) {
        FirstLineMayHaveChanged();
    }
}

void ScriptVariable::InsertFirstLine(const TextString& text) {
    // Existing lines all move up by one number, so the cursor cannot be kept as it is in
    // AppendLine.
    LinkedList& lines = ChangeLines();
    lines.AddHead(std::make_unique<TextLine>(text));
    isSet = true;
    if (lines.GetCount() == 1) {
        FirstLineMayHaveChanged();
    }
}

void ScriptVariable::Clear() {
    // Marked first, so that the notification sent by ClearLines already finds the variable set.
    isSet = true;
    ClearLines();
}

void ScriptVariable::ClearLines() {
    ReplaceLines().Clear();
    FirstLineMayHaveChanged();
}

const LinkedList& ScriptVariable::GetLines() {
    AskWhenUnset(true, kPromptLinesForWholeValue);
    return Lines();
}

const TextString& ScriptVariable::GetLineText(int32_t n) {
    AskWhenUnset(true, n);
    // LineAt does not write pending digits, so they must be in the text before it is called.
    Lines();
    const TextLine* line = LineAt(n);
    return line != nullptr ? line->text : EmptyText();
}

bool ScriptVariable::IsEmptyValue() const {
    const TextLine* first = GetFirstLine();
    // Two empty lines already count as a value; only a single one is the same as none.
    return first == nullptr || (lineList.GetCount() == 1 && first->text.GetLength() == 0);
}

TextLine* ScriptVariable::LineAt(int32_t n) const {
    const int32_t count = lineList.GetCount();
    if (n < 1 || n > count) {
        return nullptr;
    }
    ListItem* line = lineList.GetFirst();
    int32_t number = 1;
    // With 10 lines and n = 8, starting from the last line takes 2 steps instead of 7 from the
    // first.
    if (count - n < n - number) {
        line = lineList.GetLast();
        number = count;
    }
    if (cursorLine != nullptr && std::abs(cursorNumber - n) < std::abs(number - n)) {
        line = cursorLine;
        number = cursorNumber;
    }
    for (; number < n; ++number) {
        line = line->GetNext();
    }
    for (; number > n; --number) {
        line = line->GetPrevious();
    }
    cursorLine = static_cast<TextLine*>(line);
    cursorNumber = n;
    return cursorLine;
}

void ScriptVariable::SetLineText(int32_t n, const TextString& text) {
    if (n < 1) {
        return;
    }
    LinkedList& lines = AppendableLines();
    while (lines.GetCount() < n) {
        lines.AddTail(std::make_unique<TextLine>());
    }
    LineAt(n)->text = text;
}

void ScriptVariable::TakeOut(TextLine* line, TextString& text) {
    if (line == nullptr) {
        text.SetLength(0, false);
        return;
    }
    // Asked before unlinking, after which another line would be the first.
    const bool wasFirst = line == FirstLine();
    // ChangeLines writes pending digits, so a number just set is taken out as text. It also
    // forgets the cursor, which TakeLine has just placed on this very line.
    std::unique_ptr<ListItem> item = ChangeLines().Remove(line);
    // The line is still owned by item until the method ends, so its text can be moved out after
    // unlinking.
    text = std::move(line->text);
    if (wasFirst) {
        FirstLineMayHaveChanged();
    }
}

void ScriptVariable::TakeFirstLine(TextString& text) {
    TakeOut(FirstLine(), text);
}

void ScriptVariable::TakeLastLine(TextString& text) {
    TakeOut(static_cast<TextLine*>(lineList.GetLast()), text);
}

void ScriptVariable::TakeLine(TextString& text, int32_t n) {
    TakeOut(LineAt(n), text);
}

void ScriptVariable::RemoveLine(const TextLine* line) {
    const bool wasFirst = line == FirstLine();
    // The line is one of this variable's own, which it may change.
    std::unique_ptr<ListItem> removed = ChangeLines().Remove(const_cast<TextLine*>(line));
    if (wasFirst) {
        FirstLineMayHaveChanged();
    }
}

void ScriptVariable::CopyLinesFrom(const LinkedList& source) {
    // Clearing the variable's own list would destroy the lines before they were copied.
    if (&source == &lineList) {
        return;
    }
    LinkedList& lines = ReplaceLines();
    lines.Clear();
    for (const ListItem* item = source.GetFirst(); item != nullptr; item = item->GetNext()) {
        lines.AddTail(std::make_unique<TextLine>(static_cast<const TextLine*>(item)->text));
    }
}

// The source must be a list other than this variable's own, because the old lines are cleared
// before any are taken.
void ScriptVariable::TakeLinesFrom(LinkedList& source) {
    LinkedList& lines = ReplaceLines();
    lines.Clear();
    lines.TakeAll(source);
    isSet = true;
    FirstLineMayHaveChanged();
}

void ScriptVariable::Invert() {
    LinkedList& lines = ChangeLines();
    LinkedList reversed;
    // Each line leaves the head of one list for the head of the other, so A, B, C grows as A, then
    // B A, then C B A. An empty list gives a null item, which ends the loop.
    while (std::unique_ptr<ListItem> item = lines.RemoveHead()) {
        reversed.AddHead(std::move(item));
    }
    lines = std::move(reversed);
    FirstLineMayHaveChanged();
}

void ScriptVariable::Sort(bool nocase, bool unique, bool decreasing) {
    // Nothing to reorder, so a kept number and the cursor survive.
    if (lineList.GetCount() < 2) {
        return;
    }
    LinkedList& lines = ChangeLines();
    std::vector<std::unique_ptr<ListItem>> owned;
    owned.reserve(static_cast<std::size_t>(lines.GetCount()));
    while (std::unique_ptr<ListItem> item = lines.RemoveHead()) {
        owned.push_back(std::move(item));
    }
    // The sort moves small plain entries: each line's text, looked up once, and its place in
    // the array that owns the lines.
    struct SortEntry {
        std::string_view text;
        std::size_t line;
    };
    std::vector<SortEntry> sorted;
    sorted.reserve(owned.size());
    for (std::size_t i = 0; i < owned.size(); ++i) {
        // The view points into the line object, which stays in place while only its owning pointer
        // moves, first within the array and later into the list.
        sorted.push_back(SortEntry{View(static_cast<const TextLine&>(*owned[i]).text), i});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [nocase](const SortEntry& a, const SortEntry& b) {
                         return CompareLines(a.text, b.text, nocase) < 0;
                     });
    // With nocase and unique, the lines b, A, a sort to A, a, b; a is dropped as equal to A, so
    // the one that stood first survives. Decreasing order comes from adding at the head, giving b,
    // A.
    const SortEntry* kept = nullptr;
    for (const SortEntry& entry : sorted) {
        if (unique && kept != nullptr && CompareLines(kept->text, entry.text, nocase) == 0) {
            continue;  // the duplicate is deleted with the array
        }
        kept = &entry;
        if (decreasing) {
            lines.AddHead(std::move(owned[entry.line]));
        } else {
            lines.AddTail(std::move(owned[entry.line]));
        }
    }
    FirstLineMayHaveChanged();
}

void ScriptVariable::RemoveLinesFoundIn(const ScriptVariable& other, bool nocase) {
    // A variable's lines are all found in itself. Leaving here also keeps the views in the set
    // below from pointing at lines that the loop deletes.
    if (&other == this) {
        ClearLines();
        return;
    }
    // Only one of the sets is filled. Exact keys can borrow the other variable's text, which stays
    // unchanged here, while folded keys need their own storage.
    std::unordered_set<std::string_view> exact;
    std::unordered_set<std::string> folded;
    for (const ListItem* item = other.Lines().GetFirst(); item != nullptr; item = item->GetNext()) {
        const std::string_view line = View(static_cast<const TextLine*>(item)->text);
        if (nocase) {
            folded.insert(Folded(line));
        } else {
            exact.insert(line);
        }
    }
    LinkedList& lines = ChangeLines();
    ListItem* item = lines.GetFirst();
    while (item != nullptr) {
        // Fetched first, because removing the item deletes it.
        ListItem* next = item->GetNext();
        const std::string_view line = View(static_cast<const TextLine*>(item)->text);
        if (nocase ? folded.contains(Folded(line)) : exact.contains(line)) {
            std::unique_ptr<ListItem> removed = lines.Remove(item);
        }
        item = next;
    }
    FirstLineMayHaveChanged();
}

bool ScriptVariable::ContainsLine(const TextString& text, bool nocase, const TextString& until,
                                  int32_t skip, int32_t width) const {
    // The wanted text is cut like the lines: with skip 2, "01abc" matches a line "99abc", as both
    // keys are "abc".
    const std::string_view wanted = LineKey(View(text), nocase, View(until), skip, width);
    for (const ListItem* item = Lines().GetFirst(); item != nullptr; item = item->GetNext()) {
        const std::string_view key = LineKey(View(static_cast<const TextLine*>(item)->text), nocase,
                                             View(until), skip, width);
        if (SameBytes(key, wanted, nocase)) {
            return true;
        }
    }
    return false;
}

void ScriptVariable::Reformat(bool flow, const TextString& separatorText, int32_t width) {
    // The limit is at least 1; with 0 a split might not advance and breakLong would never end.
    const std::size_t limit = static_cast<std::size_t>(width < 1 ? kDefaultReformatWidth : width);
    const char separator = separatorText.GetLength() > 0 ? separatorText.GetAt(0) : ' ';
    LinkedList& lines = ChangeLines();
    // The old lines stay alive here, as the views below point into their text while new lines are
    // added.
    LinkedList old = std::move(lines);
    auto appendPiece = [&lines](std::string_view piece) {
        auto line = std::make_unique<TextLine>();
        line->text.AssignBytes(piece.data(), static_cast<int>(piece.size()));
        lines.AddTail(std::move(line));
    };
    // Appends the pieces of text longer than the limit; returns where the rest starts.
    auto breakLong = [&](std::string_view text) {
        std::size_t start = 0;
        // With limit 5, "aaa bbb ccc" gives the pieces "aaa" and "bbb", and 8 is returned as the
        // start of "ccc", which fits.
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
        // Trailing blanks and tabs go before measuring, so they alone never make a line too long.
        while (!line.empty() && IsBlankOrTab(line.back())) {
            line.remove_suffix(1);
        }
        if (!flow) {
            // The argument is evaluated first, so the long pieces are appended before the rest. An
            // empty line stays an empty line.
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
        // Only the unfinished rest is carried on, at most limit characters. With limit 5, "aaa
        // bbb" appends "aaa" and keeps "bbb"; a next line "cc" makes "bbb cc", which appends "bbb"
        // and keeps "cc".
        running.erase(0, breakLong(running));
    }
    // Only flow fills running, so this adds the paragraph's last piece and does nothing in the
    // other mode.
    if (!running.empty()) {
        appendPiece(running);
    }
    FirstLineMayHaveChanged();
}

void ScriptVariable::AddVariableLines(StringList& list, const ScriptVariable* variable) {
    if (variable == nullptr) {
        return;
    }
    // Lines() writes pending digits but asks nobody, so an unset variable adds just the lines it
    // has.
    for (const ListItem* item = variable->Lines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        list.AddString(static_cast<const TextLine*>(item)->text.GetText());
    }
}

void ScriptVariable::CopyToVariable(const StringList& list, ScriptVariable* variable) {
    if (variable == nullptr) {
        return;
    }
    // This also marks the variable set, so an empty list leaves it set and without lines.
    variable->Clear();
    for (const ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        variable->AppendLine(static_cast<const TextItem*>(item)->text);
    }
}
