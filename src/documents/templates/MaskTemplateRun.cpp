/*
 * Interprets a mask template line by line, replacing variable references in a copy of the line and
 * then either obeying it as a control line or writing it out. ControlLine splits keyword and
 * argument and calls a handler, which works on the frame stacks, the locals or the output. Repeats
 * move currentLine back to the opening line, and skipping is read from the top IF and LOOP frames.
 * IF conditions go through a recursive reader that shares the remaining text, one pushed-back
 * token and an error flag. Handlers report an error by filling errorText and returning false.
 */
#include "documents/templates/MaskTemplateRun.h"

#include <algorithm>

#include "documents/templates/MaskLoop.h"
#include "documents/templates/MaskLoopInstance.h"
#include "documents/templates/MaskOutput.h"
#include "documents/templates/MaskPopupHost.h"
#include "documents/templates/MaskTemplateEngine.h"
#include "documents/templates/MaskValues.h"
#include "documents/templates/MaskVariable.h"
#include "foundation/DecimalNumber.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "language/Action.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Whether the keyword stands at the position: equal without regard to case and, for a word,
// not followed by a letter (nor, when searched inside a text, preceded by one); a keyword of
// symbols must not be followed by "=" or ">".
bool KeywordAt(const TextString& text, int position, const char* keyword, bool inside) {
    const int length = static_cast<int>(std::char_traits<char>::length(keyword));
    if (position + length > text.GetLength()) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        const char a = text.GetAt(position + i);
        const char b = keyword[i];
        // Only the text is raised to upper case, so the keyword must be passed in upper case.
        const char upperA = (a >= 'a' && a <= 'z') ? static_cast<char>(a - 'a' + 'A') : a;
        if (upperA != b) {
            return false;
        }
    }
    // The index can equal the text length here, so GetAt has to accept the position just after the
    // last character.
    const char after = text.GetAt(position + length);
    if (IsLetter(keyword[0])) {
        return !IsLetter(after) && !(inside && position > 0 && IsLetter(text.GetAt(position - 1)));
    }
    // Lets ReadComparison try ">" before ">=": at ">= 5" the ">" is refused because "=" follows
    // it.
    return after != '=' && after != '>';
}

// Gives the first match or -1. Since words must stand alone, "TO" is not found in "STOP". Callers
// also refuse position 0, because a name or value has to stand before the keyword.
int FindKeyword(const TextString& text, const char* keyword) {
    for (int position = 0; position < text.GetLength(); ++position) {
        if (KeywordAt(text, position, keyword, true)) {
            return position;
        }
    }
    return -1;
}

// Replaces the text with the number instead of adding to it, so a reused buffer needs no clearing
// first.
void AppendInteger(TextString& text, int64_t value) {
    text.Clear();
    text.AppendInt64(value);
}

// The text before and after a keyword position, each trimmed and unquoted.
void SplitAt(const TextString& text, int position, int keywordLength, TextString& before,
             TextString& after) {
    text.GetMid(0, position, before);
    before.RemoveQuotes(false);
    text.GetFrom(position + keywordLength, after);
    // Quotes stay on the second part: DoSet still has to take a value token from it, and DoFor
    // removes them itself.
    after.Trim();
}

}  // namespace

MaskTemplateRun::MaskTemplateRun(MaskTemplateEngine& engine, MaskValues& values, MaskOutput& output,
                                 MaskPopupHost* popupHost)
    : engine(engine), values(values), output(output), popupHost(popupHost) {}

bool MaskTemplateRun::Execute(TextString& error) {
    errorText = &error;
    error.Clear();
    // Prefix and suffix may have been changed since the values were filled, so their patterns are
    // rebuilt before the first substitution.
    values.RecomputePatterns(engine.GetPrefix(), engine.GetSuffix());
    const TextString& controlPrefix = engine.GetControlPrefix();
    TextString work;
    // currentLine is a member because DoNext and DoEndLoop set it back to the FOR or LOOP line.
    // The step of this loop then moves on to the line after it, so the opening line itself is not
    // obeyed again.
    for (currentLine = static_cast<const TextItem*>(engine.GetLines().GetFirst());
         currentLine != nullptr;
         currentLine = static_cast<const TextItem*>(currentLine->GetNext())) {
        work = currentLine->text;
        // Works on a copy, so a repeated line starts again from its references. Substitution comes
        // before the prefix test, so a value can also supply the control prefix or the keyword.
        Substitute(work);
        // An empty control prefix would match every line, so it turns control lines off instead.
        if (controlPrefix.IsNotEmpty() && work.GetLength() >= controlPrefix.GetLength() &&
            std::char_traits<char>::compare(work.GetText(), controlPrefix.GetText(),
                                            controlPrefix.GetLength()) == 0) {
            work.DeleteLeft(controlPrefix.GetLength());
            if (!ControlLine(work)) {
                return false;
            }
        } else if (!IsIfInactive() && !IsLoopSkipping()) {
            output.WriteLine(work);
        }
    }
    return error.IsEmpty();
}

void MaskTemplateRun::Substitute(TextString& text) const {
    // Goes from the narrowest scope to the widest: locals, loop instances from the innermost
    // outwards, then globals. When a name exists in several scopes, the first one replaces the
    // reference and the later ones no longer find it.
    locals.Substitute(text);
    for (auto frame = loopFrames.rbegin(); frame != loopFrames.rend(); ++frame) {
        if (frame->instance != nullptr) {
            frame->instance->Substitute(text);
        }
    }
    values.SubstituteGlobals(text);
}

// The top frame is enough because DoIf records in inheritedSkip whether the surrounding branch was
// already inactive.
bool MaskTemplateRun::IsIfInactive() const {
    return !ifFrames.empty() && (ifFrames.back().inheritedSkip || !ifFrames.back().value);
}

// Reading only the innermost frame works because DoLoop hands the skip state down to loops opened
// inside a skipped one.
bool MaskTemplateRun::IsLoopSkipping() const {
    return !loopFrames.empty() && loopFrames.back().skip;
}

bool MaskTemplateRun::ControlLine(TextString& text) {
    text.Trim();
    int split = 0;
    // Cuts the keyword at the first blank or tab; "SET X = 5" gives "SET" and the argument "X =
    // 5".
    while (split < text.GetLength() && !IsBlankOrTab(text.GetAt(split))) {
        ++split;
    }
    text.GetMid(0, split, keyword);
    keyword.MakeUpper();
    text.GetFrom(split, argument);
    argument.Trim();
    // A control line with nothing after the prefix counts as a remark, like REM.
    if (keyword.IsEmpty() || keyword == "REM") {
        return true;
    }
    const bool ifInactive = IsIfInactive();
    const bool loopSkipping = IsLoopSkipping();
    const bool skipped = ifInactive || loopSkipping;
    // The IF group is ignored as a whole inside a skipped loop, and the LOOP group inside an
    // inactive IF branch. Opening and closing lines are thus ignored together and the frame stacks
    // stay balanced.
    if (keyword == "IF") {
        return loopSkipping || DoIf(argument);
    }
    if (keyword == "ELSE") {
        return loopSkipping || DoElse(argument);
    }
    if (keyword == "ENDIF") {
        return loopSkipping || DoEndIf(argument);
    }
    if (keyword == "LOOP") {
        return ifInactive || DoLoop(argument);
    }
    if (keyword == "ENDLOOP") {
        return ifInactive || DoEndLoop(argument);
    }
    if (keyword == "SET") {
        return skipped || DoSet(argument);
    }
    if (keyword == "ADD") {
        return skipped || DoAdd(argument);
    }
    // FOR and NEXT are skipped under the same test, so a skipped FOR leaves no frame and its NEXT
    // does not look for one.
    if (keyword == "FOR") {
        return skipped || DoFor(argument);
    }
    if (keyword == "NEXT") {
        return skipped || DoNext(argument);
    }
    if (keyword == "OUTPUT") {
        if (!skipped) {
            DoOutput(argument);
        }
        return true;
    }
    if (keyword == "INCLUDE") {
        return skipped || DoInclude(argument);
    }
    if (keyword == "POPUP") {
        if (!skipped && popupHost != nullptr) {
            popupHost->ShowPopup(engine.GetPopupCaption(), argument);
        }
        return true;
    }
    if (keyword == "LOG") {
        if (!skipped) {
            engine.AddLogLine(argument);
        }
        return true;
    }
    // Reached in skipped parts as well, so an unknown keyword ends the run wherever it stands.
    return Fail("Illegal control keyword in: ", "", "");
}

bool MaskTemplateRun::DoSet(const TextString& argument) {
    const int equals = FindKeyword(argument, "=");
    if (equals <= 0) {
        return Fail("Missing '=' in ", "SET", " control line: ");
    }
    TextString name;
    TextString after;
    SplitAt(argument, equals, 1, name, after);
    TextString value;
    after.TakeToken(value, ' ', false, "(", nullptr);
    value.Trim();
    after.Trim();
    // An optional (start, length) cuts a piece out of the value, counting from 1. For ABCDEF with
    // (3, 2), two characters are deleted on the left, leaving CDEF, and the length then cuts it to
    // CD.
    if (after.GetAt(0) == '(') {
        const int64_t start = after.TakeNumber();
        const int64_t length = std::min<int64_t>(after.TakeNumber(), kMaxSetLength);
        if (start > 1) {
            // A start beyond the end deletes the whole value, which is then padded to the length:
            // ABC with start 10 deletes min(9, 3) = 3 characters.
            value.DeleteLeft(static_cast<int>(std::min<int64_t>(start - 1, value.GetLength())));
        }
        if (length >= 1) {
            value.SetLength(static_cast<int>(length), true);
        } else {
            // A length below 1 gives an empty value.
            value.Clear();
        }
    } else if (after.IsNotEmpty()) {
        return Fail("Illegal trailing text in ", "SET", " control line: ");
    }
    SetLocal(name, value);
    return true;
}

bool MaskTemplateRun::DoAdd(const TextString& argument) {
    TextString rest(argument);
    TextString number;
    TextString keyword;
    TextString name;
    rest.TakeToken(number, ' ', false, nullptr, nullptr);
    rest.TakeToken(keyword, ' ', false, nullptr, nullptr);
    if (!keyword.IsEqual("TO", false)) {
        return Fail("Missing ", "TO", " keyword in line: ");
    }
    rest.TakeToken(name, ' ', false, nullptr, nullptr);
    rest.Trim();
    if (rest.IsNotEmpty()) {
        return Fail("Illegal trailing text in ", "ADD", " control line: ");
    }
    int64_t sum = DecimalNumber(number);
    // Only locals are looked up, so a loop or global variable of the same name does not count. ADD
    // 5 TO X gives 12 when the local X is 7, and 5 when there is no local X yet.
    if (const MaskVariable* variable = locals.Find(name)) {
        sum += DecimalNumber(variable->value);
    }
    TextString text;
    AppendInteger(text, sum);
    SetLocal(name, text);
    return true;
}

bool MaskTemplateRun::DoFor(const TextString& argument) {
    const int equals = FindKeyword(argument, "=");
    if (equals <= 0) {
        return Fail("Missing '=' in ", "FOR", " control line: ");
    }
    TextString name;
    TextString range;
    SplitAt(argument, equals, 1, name, range);
    const int to = FindKeyword(range, "TO");
    if (to <= 0) {
        return Fail("Missing 'TO' in ", "FOR", " control line: ");
    }
    TextString from;
    TextString end;
    SplitAt(range, to, 2, from, end);
    end.RemoveQuotes(false);
    // Both bounds are fixed here, since NEXT returns to the line after FOR and does not read them
    // again. The end is tested only in DoNext, so the body runs at least once, even for 5 TO 3.
    const int64_t first = DecimalNumber(from);
    forFrames.push_back(ForFrame{first, DecimalNumber(end), name, currentLine});
    TextString text;
    AppendInteger(text, first);
    SetLocal(name, text);
    return true;
}

bool MaskTemplateRun::DoNext(const TextString& argument) {
    if (argument.IsNotEmpty()) {
        return IllegalInformation("NEXT");
    }
    if (forFrames.empty()) {
        return NoMatch("NEXT", "FOR");
    }
    // NEXT belongs to the innermost FOR. With 1 TO 3 the counter goes to 2 and 3 and jumps back
    // each time; at 4 the frame is dropped and the variable keeps the value 3.
    ForFrame& frame = forFrames.back();
    ++frame.current;
    if (frame.current <= frame.end) {
        AppendInteger(number, frame.current);
        SetLocal(frame.name, number);
        currentLine = frame.line;
    } else {
        forFrames.pop_back();
    }
    return true;
}

bool MaskTemplateRun::DoLoop(const TextString& argument) {
    TextString name(argument);
    name.RemoveQuotes(false);
    MaskLoop* loop = FindLoop(name);
    if (loop == nullptr) {
        // An unknown loop is no error: its frame skips the body and gives the matching ENDLOOP
        // something to remove.
        loopFrames.push_back(LoopFrame{true, nullptr, currentLine});
        return true;
    }
    // A loop inside a skipped one is skipped even if it has instances. Otherwise its frame, being
    // the innermost, would switch the output on again.
    const bool skip = IsLoopSkipping() || !loop->HasInstances();
    loopFrames.push_back(LoopFrame{skip, loop->GetFirstInstance(), currentLine});
    return true;
}

bool MaskTemplateRun::DoEndLoop(const TextString& argument) {
    if (argument.IsNotEmpty()) {
        return IllegalInformation("ENDLOOP");
    }
    if (loopFrames.empty()) {
        return NoMatch("ENDLOOP", "LOOP");
    }
    LoopFrame& frame = loopFrames.back();
    // The instance is null when LOOP found no loop, so GetNextInstance has to accept null.
    frame.instance = MaskLoop::GetNextInstance(frame.instance);
    if (frame.instance != nullptr) {
        currentLine = frame.line;
    } else {
        loopFrames.pop_back();
    }
    return true;
}

// Searches the nested loops of the open instances from the innermost outwards, then the top-level
// loops, so an inner loop hides an outer one of the same name. Frames without an instance have no
// nested loops to offer.
MaskLoop* MaskTemplateRun::FindLoop(const TextString& name) const {
    for (auto frame = loopFrames.rbegin(); frame != loopFrames.rend(); ++frame) {
        if (frame->instance != nullptr) {
            if (MaskLoop* loop = frame->instance->FindNestedLoop(name)) {
                return loop;
            }
        }
    }
    return values.FindLoop(name);
}

bool MaskTemplateRun::DoIf(const TextString& argument) {
    const bool inheritedSkip = IsIfInactive();
    // Evaluate does not reset this itself, and a token left from an earlier condition would be
    // read as the first one of this condition.
    hasPushedBack = false;
    // In an inactive branch the condition is not read at all, so its syntax is not checked there.
    // The frame is still pushed, because the matching ENDIF will remove one.
    const bool value = !inheritedSkip && Evaluate(argument);
    if (syntaxError) {
        return Fail("Syntax error in logical expression in  ", "IF", " control line: ");
    }
    ifFrames.push_back(IfFrame{value, inheritedSkip});
    return true;
}

bool MaskTemplateRun::DoElse(const TextString& argument) {
    if (argument.IsNotEmpty()) {
        return IllegalInformation("ELSE");
    }
    if (ifFrames.empty()) {
        return NoMatch("ELSE", "IF");
    }
    // Inside an inactive outer branch this flip has no effect, since IsIfInactive also tests
    // inheritedSkip.
    ifFrames.back().value = !ifFrames.back().value;
    return true;
}

bool MaskTemplateRun::DoEndIf(const TextString& argument) {
    if (argument.IsNotEmpty()) {
        return IllegalInformation("ENDIF");
    }
    if (ifFrames.empty()) {
        return NoMatch("ENDIF", "IF");
    }
    ifFrames.pop_back();
    return true;
}

void MaskTemplateRun::DoOutput(const TextString& argument) {
    TextString rest(argument);
    TextString fileName;
    rest.TakeToken(fileName, ' ', false, nullptr, nullptr);
    rest.Trim();
    // The options may stand together in one pair of quotes; without the quotes they can be split
    // at blanks. Words other than APPEND and NOREPLACE are ignored.
    if (rest.GetAt(0) == '"') {
        rest.RemoveQuotes(false);
    }
    bool append = false;
    bool noReplace = false;
    TextString word;
    while (rest.TakeToken(word, ' ', false, nullptr, nullptr) != TextString::kNoToken) {
        word.MakeUpper();
        append = append || word == "APPEND";
        noReplace = noReplace || word == "NOREPLACE";
    }
    output.SwitchOutput(fileName, append, noReplace);
}

bool MaskTemplateRun::DoInclude(const TextString& argument) {
    TextString rest(argument);
    TextString fileName;
    rest.TakeToken(fileName, ' ', false, nullptr, nullptr);
    bool conditional = false;
    TextString word;
    while (rest.TakeToken(word, ' ', false, nullptr, nullptr) != TextString::kNoToken) {
        conditional = conditional || word.IsEqual("COND", false);
    }
    try {
        ExternalFile file(fileName);
        file.SetMaxLineLength(kMaxIncludeLineLength);
        file.OpenInput(false);
        TextString line;
        // Lines go straight to the output, so variable references and control lines in the
        // included file are copied as plain text. The CHANGE rules of WriteLine still apply.
        while (file.ReadLine(line)) {
            output.WriteLine(line);
        }
    } catch (const ExternalFileException& error) {
        // COND covers every file error caught here, including one in the middle of reading; lines
        // already written stay.
        if (conditional) {
            return true;
        }
        // Fail overwrites errorText, so the file's own message is built apart and appended after
        // it.
        TextString last(", ");
        last.Append(error.GetErrorText());
        last.Append(" [");
        last.Append(error.GetFileName());
        last.Append("]");
        Fail("Error executing ", "INCLUDE", " control line: ");
        errorText->Append(last);
        return false;
    }
    return true;
}

// Execute rebuilds only the patterns of the values, so each local is given the current prefix and
// suffix when it is set.
void MaskTemplateRun::SetLocal(const TextString& name, const TextString& value) {
    locals.Set(name, value, &engine.GetPrefix(), &engine.GetSuffix());
}

// ---- IF conditions ----

bool MaskTemplateRun::Evaluate(const TextString& condition) {
    rest = condition;
    syntaxError = false;
    const bool value = ParseExpression(0);
    if (syntaxError) {
        return false;
    }
    const Token next = NextToken();
    // A surplus ")" also ends the condition, and text after it is not read. Anything else left
    // over is an error.
    if (next != Token::End && next != Token::Close) {
        return SyntaxError();
    }
    return value;
}

// Joins terms with OR. As each term takes its AND parts first, "1 = 2 AND 3 = 3 OR 5 = 5" is read
// as false OR true and gives true.
bool MaskTemplateRun::ParseExpression(int depth) {
    bool value = ParseTerm(depth);
    while (!syntaxError) {
        const Token token = NextToken();
        if (token != Token::Or) {
            PushBack(token);
            break;
        }
        // The right side is parsed before it is combined, even when the result is already known,
        // because its tokens have to be taken from the text.
        const bool other = ParseTerm(depth);
        value = value || other;
    }
    return !syntaxError && value;
}

bool MaskTemplateRun::ParseTerm(int depth) {
    bool value = ParseFactor(depth);
    while (!syntaxError) {
        const Token token = NextToken();
        if (token == Token::And) {
            const bool other = ParseFactor(depth);
            value = value && other;
            continue;
        }
        // Only AND, OR, ")" or the end may follow a factor, so two comparisons in a row are an
        // error. The last three belong to a caller and are pushed back.
        if (token != Token::Or && token != Token::Close && token != Token::End) {
            return SyntaxError();
        }
        PushBack(token);
        break;
    }
    return !syntaxError && value;
}

// NOT applies to the one comparison or parenthesis after it: in "NOT A = B AND C = D" only the
// first comparison is negated. A second NOT directly after the first is an error.
bool MaskTemplateRun::ParseFactor(int depth) {
    Token token = NextToken();
    bool negate = false;
    if (token == Token::Not) {
        negate = true;
        token = NextToken();
        if (token == Token::Not) {
            return SyntaxError();
        }
    }
    bool value = false;
    if (token == Token::Open) {
        // Bounds the recursion: the first parenthesis is met at depth 0, so 100 may be nested and
        // the next one is a syntax error.
        if (depth >= kMaxExpressionDepth) {
            return SyntaxError();
        }
        value = ParseExpression(depth + 1);
        if (syntaxError) {
            return false;
        }
        // The inner expression pushed back the token that ended it, so this reads it again; at the
        // end of the text the ")" is missing.
        if (NextToken() != Token::Close) {
            return SyntaxError();
        }
    } else if (token == Token::Comparison) {
        value = comparisonValue;
    } else {
        return SyntaxError();
    }
    return negate ? !value : value;
}

MaskTemplateRun::Token MaskTemplateRun::NextToken() {
    // A pushed-back token comes first, since its characters have already been removed from the
    // text.
    if (hasPushedBack) {
        hasPushedBack = false;
        return pushedBack;
    }
    rest.Trim();
    if (rest.IsEmpty()) {
        return Token::End;
    }
    static constexpr struct {
        const char* keyword;
        Token token;
    } kOperators[] = {{"(", Token::Open},
                      {")", Token::Close},
                      {"AND", Token::And},
                      {"OR", Token::Or},
                      {"NOT", Token::Not}};
    for (const auto& entry : kOperators) {
        // A word followed by a letter is no operator, so "ORDER = 5" starts a comparison and not
        // an OR.
        if (KeywordAt(rest, 0, entry.keyword, false)) {
            rest.DeleteLeft(static_cast<int>(std::char_traits<char>::length(entry.keyword)));
            return entry.token;
        }
    }
    // Takes the whole comparison from the text at once; ParseFactor picks up its truth from
    // comparisonValue.
    comparisonValue = ReadComparison();
    return Token::Comparison;
}

// There is room for one token only, so it must be read again before another is pushed back.
void MaskTemplateRun::PushBack(Token token) {
    hasPushedBack = true;
    pushedBack = token;
}

bool MaskTemplateRun::ReadComparison() {
    TextString left;
    rest.TakeToken(left, ' ', false, nullptr, nullptr);
    left.Trim();
    // Both operands are raised to upper case, which makes = and <> ignore case.
    left.MakeUpper();
    rest.Trim();
    static constexpr const char* kComparisons[] = {"=", "<>", ">", ">=", "<", "<="};
    const char* comparison = nullptr;
    for (const char* candidate : kComparisons) {
        if (KeywordAt(rest, 0, candidate, false)) {
            comparison = candidate;
            rest.DeleteLeft(static_cast<int>(std::char_traits<char>::length(candidate)));
            break;
        }
    }
    if (comparison == nullptr) {
        // An operand without a comparison is true unless it is empty or FALSE in any case, so "0"
        // is true.
        return left.IsNotEmpty() && !left.IsEqual("FALSE");
    }
    rest.Trim();
    TextString right;
    rest.TakeToken(right, ' ', false, nullptr, nullptr);
    right.Trim();
    right.MakeUpper();
    const std::string_view op(comparison);
    if (op == "=") {
        return left.IsEqual(right);
    }
    if (op == "<>") {
        return !left.IsEqual(right);
    }
    // The ordering comparisons use numbers while = and <> compare text: 10 > 9 is true, but 1.0 =
    // 1 is false.
    const double a = Action::ReadReal(left.GetText());
    const double b = Action::ReadReal(right.GetText());
    if (op == ">") {
        return a > b;
    }
    if (op == ">=") {
        return a >= b;
    }
    if (op == "<") {
        return a < b;
    }
    return a <= b;
}

// Returns false so that the parser can return the call directly; the flag tells an error apart
// from a condition that is merely false.
bool MaskTemplateRun::SyntaxError() {
    syntaxError = true;
    return false;
}

// ---- Messages ----

bool MaskTemplateRun::Fail(const char* first, const char* keyword, const char* last) {
    *errorText = first;
    errorText->Append(keyword);
    errorText->Append(last);
    // Quotes the template line as it was added, with its references unreplaced, because Execute
    // substitutes in a copy.
    errorText->Append(currentLine->text);
    return false;
}

// Names the closing keyword first, then the opening one that was expected: "NEXT control line does
// not match previous FOR control line: " and the line.
bool MaskTemplateRun::NoMatch(const char* keyword, const char* opening) {
    *errorText = keyword;
    errorText->Append(" control line does not match previous ");
    errorText->Append(opening);
    errorText->Append(" control line: ");
    errorText->Append(currentLine->text);
    return false;
}

// Used by the control lines that take no argument, where text after the keyword is an error.
bool MaskTemplateRun::IllegalInformation(const char* keyword) {
    return Fail("Illegal information on ", keyword, " control line: ");
}
