/*
 * Keeps a process-wide registry of text objects whose texts can be replaced by translations. An
 * object enters the registry on construction and leaves on destruction; the first one creates the
 * registry and the last one deletes it. The trimmed original text is the key, and a text file with
 * pairs of '>' key lines and '=' translation lines sets the texts by key. Objects made with an id
 * alone stay aside until LoadResourceTexts supplies their texts. The remaining methods put an
 * object's current text into menus, titles and tool tips.
 */
#include "foundation/NationalText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/ExternalFile.h"
#include "foundation/UiCommandUpdate.h"
#include "foundation/UiMenu.h"
#include "foundation/UiPropertyPage.h"
#include "foundation/UiPropertySheet.h"
#include "foundation/UiWindow.h"
#include "platform/files/NamedFileOpen.h"

namespace {

// Returned when there is no registry, and therefore no status string to point to.
constexpr char kNoObjects[] = "No NationalText objects defined in program";
constexpr char kStatusOk[] = "OK";
constexpr int kMaxStatusLength = 511;
constexpr char kListSeparator[] = "\r\n";

// Plain comparisons do not depend on the locale, and bytes above 127 do not count as white space.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void TrimWhiteSpaceLeft(TextString& text) {
    int count = 0;
    while (count < text.GetLength() && IsWhiteSpace(text.GetAt(count))) {
        ++count;
    }
    text.DeleteLeft(count);
}

void TrimWhiteSpace(TextString& text) {
    int count = 0;
    while (count < text.GetLength() && IsWhiteSpace(text.GetAt(text.GetLength() - 1 - count))) {
        ++count;
    }
    // The right side goes first; a text of nothing but white space is emptied here, and the left
    // trim then finds nothing to do.
    text.DeleteRight(count);
    TrimWhiteSpaceLeft(text);
}

// Puts a text with line breaks on one line of the file. The backslash is doubled so that a
// backslash followed by the letter n in the text is not read back as a line feed.
void AppendEscaped(std::string& out, const TextString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text.GetAt(i);
        switch (c) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

// A backslash before any other character stays, together with that character.
void Unescape(TextString& text) {
    std::string plain;
    plain.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text.GetAt(i);
        // At the last character next is a null character, so a single backslash at the end matches
        // no escape and is kept.
        char next = i + 1 < text.GetLength() ? text.GetAt(i + 1) : '\0';
        if (c == '\\' && (next == 'r' || next == 'n' || next == 't' || next == '\\')) {
            plain += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            // Skips the second character of the escape. Two backslashes and an n thus give one
            // backslash and an n, not a backslash and a line feed.
            ++i;
        } else {
            plain += c;
        }
    }
    text.AssignBytes(plain.data(), static_cast<int>(plain.size()));
}

// The text after an entry's first character, without leading white space, unescaped.
TextString EntryValue(const TextString& line) {
    TextString value;
    line.GetFrom(1, value);
    // Trimmed before unescaping, so white space written as an escape survives: after '=' and two
    // blanks, an escaped tab and Name give a real tab and Name.
    TrimWhiteSpaceLeft(value);
    Unescape(value);
    return value;
}

void SetErrorStatus(TextString& status, int error) {
    char buffer[256];
    // The GNU strerror_r returns the message and may leave the buffer unused, so the returned
    // pointer is what counts.
    status = strerror_r(error, buffer, sizeof buffer);
    if (status.GetLength() > kMaxStatusLength) {
        status.DeleteRight(status.GetLength() - kMaxStatusLength);
    }
}

// Closes a file that was read or written: the errno of the first failure, the transfer's or
// the close's, or nothing when both went well.
std::optional<int> CloseReportingError(std::FILE* file, bool transferFailed) {
    // Saved first, because fclose can overwrite errno.
    const int transferError = errno;
    // Closing flushes the buffered bytes, so a write error such as a full disk may show up only
    // here.
    if (std::fclose(file) != 0 && !transferFailed) {
        return errno;
    }
    if (transferFailed) {
        return transferError;
    }
    return std::nullopt;
}

}  // namespace

// The process's registry of national texts: the objects with a text in ascending key order (equal
// keys in the order the objects joined), the objects with an id, and the objects that wait for
// their text from the string table. Every access holds the registry lock.
class NationalTextList {
public:
    // Orders by the bytes of the key. The transparent marker lets equal_range search with a plain
    // string, without a NationalText built for the lookup.
    struct KeyOrder {
        using is_transparent = void;
        bool operator()(const NationalText* a, const NationalText* b) const {
            return std::strcmp(a->GetKey().GetText(), b->GetKey().GetText()) < 0;
        }
        bool operator()(const NationalText* a, const char* key) const {
            return std::strcmp(a->GetKey().GetText(), key) < 0;
        }
        bool operator()(const char* key, const NationalText* b) const {
            return std::strcmp(key, b->GetKey().GetText()) < 0;
        }
    };

    void Join(NationalText* object, const char* text);
    void Leave(NationalText* object);
    int SetTextByKey(const char* key, const char* text);
    void ResetTexts();
    NationalText* FindById(int32_t id) const;
    void ReadTextFile(std::FILE* file, TextString* unmatched);
    std::string SavedText(bool withTexts) const;
    void ReportMissing(TextString& missing) const;
    void ResolveWaiting(const NationalText::StringTable& table);

    void AddWaiting(NationalText* object) {
        // Once the string table has been applied, an object made with an id alone is not recorded
        // here: it is counted, but a search by key or id does not find it.
        if (!resolved) {
            waiting.push_back(object);
        }
    }

    // Counts all registered objects, including those that wait or have no text; the registry is
    // deleted when it drops to 0.
    size_t objectCount = 0;
    // LoadTextFile and SaveTextFile return a pointer to this text, so a result is good only until
    // the next such call or the end of the registry.
    TextString status;

private:
    std::multiset<NationalText*, KeyOrder> sorted;
    std::multimap<int32_t, NationalText*> byId;
    std::vector<NationalText*> waiting;
    bool resolved = false;
};

namespace {

// Constant-initialised, so that they outlive every static NationalText.
constinit std::mutex registryMutex;
constinit std::unique_ptr<NationalTextList> registry;

}  // namespace

void NationalTextList::Join(NationalText* object, const char* text) {
    object->text = text;
    object->key = text;
    // The key must be final before the insert, since the set is ordered by it. From a text of two
    // blanks and Open the key is Open, while the text keeps its blanks.
    TrimWhiteSpace(object->key);
    sorted.insert(object);
    // Id 0 means no id and is not indexed.
    if (object->id != 0) {
        byId.emplace(object->id, object);
    }
}

void NationalTextList::Leave(NationalText* object) {
    auto [first, last] = sorted.equal_range(object->GetKey().GetText());
    // Several objects can share a key, so the pointer decides which entry goes. An object that
    // still waits for its text is not in the set, and the search then ends at last.
    auto inSorted = std::find(first, last, object);
    if (inSorted != last) {
        sorted.erase(inSorted);
    }
    auto [firstId, lastId] = byId.equal_range(object->id);
    for (auto it = firstId; it != lastId; ++it) {
        if (it->second == object) {
            byId.erase(it);
            break;
        }
    }
    // Without this, ResolveWaiting would later use a destroyed object.
    std::erase(waiting, object);
}

int NationalTextList::SetTextByKey(const char* key, const char* text) {
    // A null key is looked up as the empty key. The result is the number of objects changed, 0
    // when none has the key.
    auto [first, last] = sorted.equal_range(key == nullptr ? "" : key);
    int count = 0;
    for (auto it = first; it != last; ++it) {
        (*it)->text = text;
        (*it)->changed = true;
        ++count;
    }
    return count;
}

void NationalTextList::ResetTexts() {
    for (NationalText* object : sorted) {
        // The text comes back as the trimmed key, without any outer white space the constructor
        // was given.
        object->text = object->key;
        object->changed = false;
    }
}

NationalText* NationalTextList::FindById(int32_t id) const {
    auto [first, last] = byId.equal_range(id);
    // The object that joined last, as a lookup through chains that grow at their head gives.
    return first == last ? nullptr : std::prev(last)->second;
}

// Reads entries of two lines: '> Open' makes Open the pending key, and '= Ouvrir' sets that text
// in all objects with the key Open. If a key occurs twice in the file, the later translation
// stays.
void NationalTextList::ReadTextFile(std::FILE* file, TextString* unmatched) {
    TextString line;
    TextString pendingKey;
    bool pending = false;
    auto reportPending = [&] {
        if (pending && unmatched != nullptr) {
            unmatched->Append(pendingKey);
            unmatched->Append(kListSeparator);
        }
    };
    while (line.ReadLine(file, ExternalFile::kMaxUnboundedSourceLineLength)) {
        TrimWhiteSpace(line);
        // A blank line is skipped without ending the entry, so it may stand between a key and its
        // translation.
        if (line.IsEmpty()) {
            continue;
        }
        if (line.GetAt(0) == '>') {
            // The previous key is still pending here only if no translation followed it; it is
            // then listed as unmatched.
            reportPending();
            pendingKey = EntryValue(line);
            pending = true;
        } else if (line.GetAt(0) == '=') {
            // A translation without a pending key, such as a second '=' line after the same key,
            // is ignored.
            if (!pending) {
                continue;
            }
            TextString translation = EntryValue(line);
            // A count of 0 means that the program has no object with this key.
            if (SetTextByKey(pendingKey, translation) == 0) {
                reportPending();
            }
            if (translation.IsEmpty()) {
                // An empty translation shows the key itself. The objects still count as changed,
                // so they are not reported as missing.
                SetTextByKey(pendingKey, pendingKey);
            }
            pending = false;
        } else {
            // A line of another kind ends the entry; a '=' line after it no longer belongs to the
            // key.
            reportPending();
            pending = false;
        }
    }
}

std::string NationalTextList::SavedText(bool withTexts) const {
    std::string out;
    for (auto it = sorted.begin(); it != sorted.end(); ++it) {
        auto next = std::next(it);
        if (next != sorted.end() && (*next)->GetKey() == (*it)->GetKey().GetText()) {
            continue;  // the last object of a key writes it
        }
        out += "> ";
        AppendEscaped(out, (*it)->key);
        out += "\n= ";
        // Without texts the file is a template to fill in: each '=' line stays empty, which a load
        // takes as the key itself.
        if (withTexts) {
            AppendEscaped(out, (*it)->text);
        }
        out += "\n";
    }
    return out;
}

void NationalTextList::ReportMissing(TextString& missing) const {
    // Goes by object, not by key: two untranslated objects with the same key give two lines.
    for (const NationalText* object : sorted) {
        if (!object->changed) {
            missing.Append(object->key);
            missing.Append(kListSeparator);
        }
    }
}

void NationalTextList::ResolveWaiting(const NationalText::StringTable& table) {
    if (resolved) {
        return;
    }
    resolved = true;
    // Newest first, the order of a list that grows at its head.
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        // Without a table function the object joins with an empty text and key. The function runs
        // with the registry mutex held, so it must not create, destroy or look up a NationalText.
        TextString text = table ? table((*it)->id) : TextString();
        // FindById returns the last to join, so of two waiting objects with the same id it finds
        // the one that was constructed first.
        Join(*it, text);
    }
    waiting.clear();
}

NationalText::NationalText(const char* text) {
    Register(text, false);
}

NationalText::NationalText(int32_t id, const char* text) : id(id) {
    Register(text, false);
}

NationalText::NationalText(int32_t id) : id(id) {
    Register(nullptr, true);
}

NationalText::~NationalText() {
    std::lock_guard<std::mutex> lock(registryMutex);
    // A static text of another library can outlive the registry at program exit.
    if (!registry) {
        return;
    }
    registry->Leave(this);
    if (--registry->objectCount == 0) {
        registry.reset();
    }
}

void NationalText::Register(const char* text, bool waitForResource) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!registry) {
        // A registry made anew after the last object has gone starts unresolved, so objects can
        // wait for the string table again.
        registry = std::make_unique<NationalTextList>();
    }
    ++registry->objectCount;
    if (text != nullptr) {
        registry->Join(this, text);
    } else if (waitForResource) {
        // An object constructed with a null text gets to neither branch: it is counted but does
        // not join.
        registry->AddWaiting(this);
    }
}

TextString& NationalText::CopyText(TextString& out) const {
    out = text;
    return out;
}

// Counts lines from 0 and splits at line feeds only. With the lines Open and Opens a file, index 1
// gives Opens a file, and index 2 fails because no second line feed is found. An empty line also
// gives false.
bool NationalText::GetLine(int index, TextString& out) const {
    out.Clear();
    const char* begin = text.GetText();
    const char* end = begin + text.GetLength();
    const char* start = begin;
    for (int line = 0; line < index; ++line) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', end - start));
        if (lineFeed == nullptr) {
            return false;
        }
        start = lineFeed + 1;
    }
    // The loop does not run for a negative index, which is therefore turned away here.
    if (index < 0) {
        return false;
    }
    const auto* lineEnd = static_cast<const char*>(std::memchr(start, '\n', end - start));
    out.AssignBytes(start, static_cast<int>((lineEnd != nullptr ? lineEnd : end) - start));
    return out.IsNotEmpty();
}

void NationalText::SetMenuItemText(UiCommandUpdate& update) const {
    if (UiMenu* menu = update.GetMenu()) {
        menu->ModifyItem(update.GetIndex(), update.GetCommandId(), text);
    }
}

void NationalText::SetMenuText(UiMenu* menu, int position) const {
    if (menu != nullptr) {
        menu->ModifyItem(position, 0, text);
    }
}

void NationalText::SetWindowMenuText(UiWindow& window, int a, int b, int c, int d) const {
    UiMenu* menu = window.GetMenuBar();
    if (menu == nullptr) {
        return;
    }
    const int path[] = {a, b, c, d};
    int depth = 0;
    // A negative position ends the path. For 1, 2, -1, -1 the loop enters submenu 1 once and stops
    // at depth 1, so item 2 of that submenu gets the text. The first position is not tested.
    while (depth + 1 < static_cast<int>(std::size(path)) && path[depth + 1] >= 0) {
        menu = menu->GetSubMenu(path[depth]);
        if (menu == nullptr) {
            return;
        }
        ++depth;
    }
    SetMenuText(menu, path[depth]);
    window.RedrawMenuBar();
}

void NationalText::SetFrameMenuText(UiWindow* window, int a, int b, int c, int d) const {
    // The menu belongs to the window two levels up; if the window, its parent or that frame is
    // missing, nothing happens.
    UiWindow* parent = window != nullptr ? window->GetParent() : nullptr;
    UiWindow* frame = parent != nullptr ? parent->GetParent() : nullptr;
    if (frame != nullptr) {
        SetWindowMenuText(*frame, a, b, c, d);
    }
}

void NationalText::SetPageTitle(UiPropertyPage& page) const {
    page.SetOwnTitle(text);
}

void NationalText::SetSheetTitle(UiPropertySheet& sheet) const {
    sheet.SetPlainTitle(text);
}

int NationalText::SetTextByKey(const char* key, const char* text) {
    std::lock_guard<std::mutex> lock(registryMutex);
    return registry ? registry->SetTextByKey(key, text) : 0;
}

void NationalText::ResetTexts() {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (registry) {
        registry->ResetTexts();
    }
}

const char* NationalText::LoadTextFile(const char* path, TextString* unmatched,
                                       TextString* missing) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!registry) {
        return kNoObjects;
    }
    TextString& status = registry->status;
    status = kStatusOk;
    // A blank path reports OK and leaves the texts and both lists as they were.
    if (path == nullptr || TextString(path).IsBlank()) {
        return status;
    }
    if (unmatched != nullptr) {
        unmatched->Clear();
    }
    if (missing != nullptr) {
        missing->Clear();
    }
    // Reset before the file is opened: after a failed open the objects show their keys, not the
    // previous translation.
    registry->ResetTexts();
    std::FILE* file = platform::OpenNamedStream(path, "r");
    if (file == nullptr) {
        SetErrorStatus(status, errno);
        return status;
    }
    try {
        registry->ReadTextFile(file, unmatched);
    } catch (const std::length_error&) {
        // A device that never ends a line (/dev/zero) is no text file.
        std::fclose(file);
        // Translations read before the overlong line stay in effect.
        SetErrorStatus(status, EFBIG);
        return status;
    }
    if (const std::optional<int> error = CloseReportingError(file, std::ferror(file) != 0)) {
        SetErrorStatus(status, *error);
        return status;
    }
    // Filled only after a complete read; after an error the list stays empty.
    if (missing != nullptr) {
        registry->ReportMissing(*missing);
    }
    return status;
}

const char* NationalText::SaveTextFile(const char* path, bool withTexts) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (!registry) {
        return kNoObjects;
    }
    TextString& status = registry->status;
    status = kStatusOk;
    if (path == nullptr || TextString(path).IsBlank()) {
        return status;
    }
    std::FILE* file = platform::OpenNamedStream(path, "w");
    if (file == nullptr) {
        SetErrorStatus(status, errno);
        return status;
    }
    std::string text = registry->SavedText(withTexts);
    const bool failed = std::fwrite(text.data(), 1, text.size(), file) != text.size();
    if (const std::optional<int> error = CloseReportingError(file, failed)) {
        SetErrorStatus(status, *error);
    }
    return status;
}

void NationalText::LoadResourceTexts(const StringTable& table) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (registry) {
        registry->ResolveWaiting(table);
    }
}

NationalText* NationalText::FindById(int32_t id) {
    std::lock_guard<std::mutex> lock(registryMutex);
    // The lock ends with this call, so the caller must make sure that the object lives as long as
    // the pointer is used.
    return registry && id != 0 ? registry->FindById(id) : nullptr;
}

bool NationalText::FillToolTip(std::array<char, 80>& tipText, int32_t id) {
    NationalText* object = FindById(id);
    TextString line;
    // The tool tip is the second line of the text; without one, tipText is left untouched.
    if (object == nullptr || !object->GetLine(1, line)) {
        return false;
    }
    // Leaves room for the terminator: of a line of 100 bytes the first 79 are copied, and the null
    // goes to index 79.
    size_t length = std::min(static_cast<size_t>(line.GetLength()), tipText.size() - 1);
    std::memcpy(tipText.data(), line.GetText(), length);
    tipText[length] = '\0';
    return true;
}

bool NationalText::IsActiveChildMaximized(UiWindow& window) {
    UiWindow* parent = window.GetParent();
    UiWindow* frame = parent != nullptr ? parent->GetParent() : nullptr;
    UiWindow* active = frame != nullptr ? frame->GetActiveChild() : nullptr;
    // A frame that gives itself as its active child does not count as having one.
    return active != nullptr && active != frame && active->IsMaximized();
}
