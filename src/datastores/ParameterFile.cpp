#include "datastores/ParameterFile.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "foundation/ExternalFile.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/ReplaceFileContents.h"

namespace {

constexpr char kBlank = ' ';

std::string_view View(const TextString& text) {
    return std::string_view(text.GetText(), static_cast<size_t>(text.GetLength()));
}

char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsWildcardAt(std::string_view pattern, size_t position) {
    return position < pattern.size() && (pattern[position] == '%' || pattern[position] == '?');
}

size_t SkipBlanks(std::string_view text, size_t position) {
    while (position < text.size() && text[position] == kBlank) {
        ++position;
    }
    return position;
}

// A name or value taken from a line: trimmed, and without its enclosing double quotes.
TextString CapturedText(std::string_view text) {
    TextString captured;
    captured.AssignBytes(text.data(), static_cast<int>(text.size()));
    captured.RemoveQuotes(false);
    return captured;
}

// Matches a line against a line pattern in which '%' captures the name and '?' the value, each
// up to the pattern character that follows it. Blanks around the fixed characters of the
// pattern are not significant.
bool MatchLinePattern(std::string_view line, std::string_view pattern, TextString& name,
                      TextString& value) {
    size_t at = SkipBlanks(line, 0);
    size_t patternAt = SkipBlanks(pattern, 0);
    if (at == line.size() || patternAt == pattern.size()) {
        return at == line.size() && patternAt == pattern.size();
    }
    std::string_view nameText;
    std::string_view valueText;
    while (at < line.size()) {
        if (IsWildcardAt(pattern, patternAt)) {
            const char wildcard = pattern[patternAt];
            patternAt = SkipBlanks(pattern, patternAt + 1);
            size_t end = line.size();
            if (patternAt < pattern.size()) {
                end = std::min(line.find(pattern[patternAt], at), line.size());
            }
            (wildcard == '%' ? nameText : valueText) = line.substr(at, end - at);
            at = end;
            continue;
        }
        at = SkipBlanks(line, at);
        patternAt = SkipBlanks(pattern, patternAt);
        if (at == line.size() && patternAt == pattern.size()) {
            break;
        }
        if (IsWildcardAt(pattern, patternAt)) {
            continue;  // a blank stood before a wildcard: "%: ?"
        }
        if (at == line.size() || patternAt == pattern.size() || line[at] != pattern[patternAt]) {
            return false;
        }
        ++at;
        ++patternAt;
    }
    // A wildcard the line ended before captures nothing: "x=" sets x to the empty value.
    patternAt = SkipBlanks(pattern, patternAt);
    while (IsWildcardAt(pattern, patternAt)) {
        patternAt = SkipBlanks(pattern, patternAt + 1);
    }
    name = CapturedText(nameText);
    value = CapturedText(valueText);
    return patternAt == pattern.size();
}

// A text as it appears in a written line: in double quotes (inner ones doubled) unless it is a
// single word of letters and digits and quoting is not forced.
std::string_view LineText(TextString& text, bool alwaysQuoted) {
    text.Quote(!alwaysQuoted, false);
    return View(text);
}

// Builds a line from a pattern, putting the name for '%' and the value for '?'.
void AppendPatternLine(std::string& out, std::string_view pattern, TextString name,
                       TextString value, bool quoted) {
    const std::string_view nameText = LineText(name, false);
    const std::string_view valueText = LineText(value, quoted);
    for (const char c : pattern) {
        if (c == '%') {
            out += nameText;
        } else if (c == '?') {
            out += valueText;
        } else {
            out += c;
        }
    }
    out += '\n';
}

// Of the empty comment lines at the end, only the first stays.
void DropTrailingEmptyComments(std::vector<TextString>& comments) {
    const auto lastText = std::find_if(comments.rbegin(), comments.rend(),
                                       [](const TextString& c) { return c.IsNotEmpty(); });
    const size_t keep = static_cast<size_t>(comments.rend() - lastText) + 1;
    if (comments.size() > keep) {
        comments.resize(keep);
    }
}

void AppendQuoted(TextString& text, const TextString& inner) {
    text.Append("'");
    text.Append(inner);
    text.Append("'");
}

}  // namespace

ParameterFile::~ParameterFile() {
    try {
        WriteBack();
    } catch (const std::exception&) {
        // Out of memory while building the file: the old file stays as it was.
    }
}

void ParameterFile::SetNoCase(bool noCase) {
    if (noCase == this->noCase) {
        return;
    }
    this->noCase = noCase;
    const auto keyOf = [this](const TextString& name) { return LookupKey(name); };
    groupIndex.clear();
    for (ParameterGroup& group : groups) {
        groupIndex.emplace(keyOf(group.GetName()), &group);
        group.RebuildIndex(keyOf);
    }
}

void ParameterFile::Define(const TextString& name, const TextString& value,
                           const TextString& group) {
    errorText.Clear();
    ParameterGroup* target = FindGroup(group, true);
    const std::string key = LookupKey(name);
    if (!target->FindParameter(key)) {
        target->AddParameter(key, name, value, value).defined = true;
    }
}

bool ParameterFile::SetValue(const TextString& name, const TextString& value,
                             const TextString& group) {
    Load();
    if (!StoreValue(name, value, group)) {
        return false;
    }
    if (readFailed) {
        errorText = InputFailureText();
        return false;
    }
    return true;
}

TextString ParameterFile::GetValue(const TextString& name, const TextString& group) {
    Load();
    ParameterGroup* found = FindGroup(group, false);
    const Parameter* parameter = found ? FindParameter(*found, name, false) : nullptr;
    return parameter ? parameter->value : TextString();
}

bool ParameterFile::Load() {
    if (loaded) {
        return true;
    }
    loaded = true;
    if (fileName.IsEmpty()) {
        return true;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        platform::OpenNamedStream(FilePath().c_str(), "r"), &std::fclose);
    if (!file) {
        // A missing file is a new one, written at the end; any other failure means the file
        // holds parameters that a write would lose.
        readFailed = errno != ENOENT;
        errorText = InputFailureText();
        return false;
    }
    bool ok = false;
    try {
        ok = ReadLines(file.get());
    } catch (const std::length_error&) {
        // A device that never ends a line (/dev/zero) is no parameter file.
        readFailed = true;
        errorText = InputFailureText();
        errorText.Append(": a line is longer than ");
        errorText.AppendNumber(ExternalFile::kMaxUnboundedSourceLineLength);
        errorText.Append(" bytes");
        return false;
    }
    if (std::ferror(file.get())) {
        readFailed = true;
        errorText = InputFailureText();
        return false;
    }
    return ok;
}

bool ParameterFile::Write() {
    errorText.Clear();
    if (fileName.IsEmpty()) {
        errorText = "No filename specified";
        return false;
    }
    if (!platform::ReplaceFileContents(FilePath(), BuildText())) {
        errorText = "Cannot open output file ";
        AppendQuoted(errorText, fileName);
        return false;
    }
    loaded = true;
    modified = false;
    return true;
}

// A set without a file is never written: its values live for the run only.
bool ParameterFile::WriteBack() {
    if (!modified || noSave || readFailed || fileName.IsEmpty()) {
        return true;
    }
    return Write();
}

std::string ParameterFile::LookupKey(const TextString& name) const {
    std::string key(View(name));
    if (noCase) {
        std::transform(key.begin(), key.end(), key.begin(), ToUpperAscii);
    }
    return key;
}

ParameterGroup* ParameterFile::FindGroup(const TextString& name, bool create) {
    std::string key = LookupKey(name);
    const auto found = groupIndex.find(key);
    if (found != groupIndex.end()) {
        return found->second;
    }
    if (!create && name.IsNotEmpty()) {
        errorText = "Undefined group ";
        AppendQuoted(errorText, name);
        return nullptr;
    }
    ParameterGroup& group = name.IsEmpty() ? groups.emplace_front(name) : groups.emplace_back(name);
    groupIndex.emplace(std::move(key), &group);
    return &group;
}

Parameter* ParameterFile::FindParameter(ParameterGroup& group, const TextString& name,
                                        bool create) {
    std::string key = LookupKey(name);
    if (Parameter* found = group.FindParameter(key)) {
        return found;
    }
    if (create) {
        return &group.AddParameter(key, name, TextString(), TextString());
    }
    errorText = "Undefined parameter ";
    AppendQuoted(errorText, name);
    if (group.HasName()) {
        errorText.Append(" in [");
        errorText.Append(group.GetName());
        errorText.Append("]");
    }
    return nullptr;
}

bool ParameterFile::StoreValue(const TextString& name, const TextString& value,
                               const TextString& group) {
    ParameterGroup* target = FindGroup(group, !check);
    Parameter* parameter = target ? FindParameter(*target, name, !check) : nullptr;
    if (!parameter) {
        return false;
    }
    parameter->value = value;
    modified = true;
    return true;
}

bool ParameterFile::ReadLines(std::FILE* file) {
    bool ok = true;
    TextString line;
    TextString currentGroup;
    TextString currentParameter;
    bool haveParameter = false;
    while (line.ReadLine(file, ExternalFile::kMaxUnboundedSourceLineLength)) {
        line.TrimLeft();
        if (!TakeLine(line, currentGroup, currentParameter, haveParameter)) {
            ok = false;
        }
    }
    return ok;
}

// A line starting with the comment marker is a comment even when it looks like a parameter,
// so that a commented-out "; name=value" stays a comment. Other lines are tried as a group
// line, then as a parameter line, and are otherwise comments as a whole.
bool ParameterFile::TakeLine(const TextString& line, TextString& currentGroup,
                             TextString& currentParameter, bool& haveParameter) {
    if (IsCommentLine(line)) {
        TextString text;
        line.GetFrom(commentMarker.GetLength(), text);
        return AddComment(text, currentGroup, currentParameter, haveParameter);
    }
    TextString name;
    TextString value;
    if (MatchLinePattern(View(line), View(groupPattern), name, value)) {
        currentGroup = name;
        haveParameter = false;
        // The group exists from its line on, so that the comments after it have a place.
        // Under the check flag only defined groups are taken in.
        if (!check) {
            FindGroup(name, true);
        }
        return true;
    }
    if (MatchLinePattern(View(line), View(parameterPattern), name, value)) {
        currentParameter = name;
        haveParameter = true;
        return StoreValue(name, value, currentGroup);
    }
    return AddComment(line, currentGroup, currentParameter, haveParameter);
}

bool ParameterFile::AddComment(const TextString& text, const TextString& currentGroup,
                               const TextString& currentParameter, bool haveParameter) {
    ParameterGroup* group = FindGroup(currentGroup, false);
    if (!group) {
        return false;
    }
    std::vector<TextString>* comments = &group->GetComments();
    if (haveParameter) {
        Parameter* parameter = FindParameter(*group, currentParameter, false);
        if (!parameter) {
            return false;
        }
        comments = &parameter->comments;
    }
    comments->push_back(text);
    modified = true;
    return true;
}

bool ParameterFile::IsCommentLine(const TextString& line) const {
    return commentMarker.IsNotEmpty() && View(line).starts_with(View(commentMarker));
}

std::string ParameterFile::BuildText() {
    std::string text;
    for (ParameterGroup& group : groups) {
        DropTrailingEmptyComments(group.GetComments());
        if (group.HasName()) {
            AppendPatternLine(text, View(groupPattern), group.GetName(), TextString(), false);
        }
        AppendComments(text, group.GetComments());
        for (Parameter& parameter : group.GetParameters()) {
            DropTrailingEmptyComments(parameter.comments);
            if (all || !parameter.defined ||
                View(parameter.value) != View(parameter.defaultValue)) {
                AppendPatternLine(text, View(parameterPattern), parameter.name, parameter.value,
                                  quoted);
            }
            AppendComments(text, parameter.comments);
        }
    }
    return text;
}

// A comment with text is the marker, a blank (unless the text starts with one) and the text;
// an empty comment is an empty line.
void ParameterFile::AppendComments(std::string& text, std::vector<TextString>& comments) const {
    for (const TextString& comment : comments) {
        if (comment.IsNotEmpty()) {
            text += View(commentMarker);
            if (comment.GetAt(0) != kBlank) {
                text += kBlank;
            }
            text += View(comment);
        }
        text += '\n';
    }
}

// Backslashes separate directories as slashes do.
std::string ParameterFile::FilePath() const {
    std::string path(View(fileName));
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

TextString ParameterFile::InputFailureText() const {
    TextString text("Cannot open input file ");
    AppendQuoted(text, fileName);
    return text;
}
