/*
 * Holds SQL source as lines and hands it out one statement at a time. ReadFile and SetFromText
 * split their input, turn tabs into blanks and install the result through Replace, which also
 * rewinds. NextStatement then draws pieces from TakePiece, joins them with blanks and stops at a
 * ';' outside quotes. The cursor and restOfLine carry the position from one call to the next, so a
 * line with several statements is continued where the last one ended.
 */
#include "programs/mornik/StatementScript.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/files/NamedFileOpen.h"
#include "platform/files/ReplaceFileContents.h"
#include "programs/mornik/InputLineReader.h"
#include "programs/mornik/MessagePane.h"

namespace mornik {

namespace {

constexpr int32_t kSourceLineKind = 1;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string WithBlanksForTabs(std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

bool IsQuote(char c) {
    return c == '\'' || c == '"';
}

}  // namespace

bool StatementScript::ReadFile(const std::string& fileName) {
    const std::unique_ptr<std::FILE, FileCloser> file(
        platform::OpenNamedStream(fileName.c_str(), "rb"));
    if (!file) {
        return false;
    }
    // Lines gather in a local vector, so a failure midway leaves the script untouched.
    std::vector<std::string> read;
    std::string line;
    bool tooLong = false;
    while (ReadTextLine(file.get(), line, kMaxLineBytes, tooLong)) {
        // Exactly kMaxLineCount lines are accepted; one more refuses the file.
        if (read.size() == kMaxLineCount) {
            return false;
        }
        read.push_back(WithBlanksForTabs(line));
    }
    if (tooLong || std::ferror(file.get())) {
        return false;
    }
    Replace(std::move(read));
    return true;
}

bool StatementScript::WriteFile(const std::string& fileName) const {
    std::string contents;
    for (const std::string& line : lines) {
        contents += line;
        contents += '\n';
    }
    return platform::ReplaceFileContents(fileName, contents);
}

std::string StatementScript::ToText() const {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void StatementScript::SetFromText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    std::vector<std::string> pieces;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view piece = text.substr(0, end);
        // Only a CR directly before the LF belongs to the line end; one at the very end of the
        // text stays in the piece.
        if (end != std::string_view::npos && !piece.empty() && piece.back() == '\r') {
            piece.remove_suffix(1);
        }
        pieces.push_back(WithBlanksForTabs(piece));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    Replace(std::move(pieces));
}

void StatementScript::Replace(std::vector<std::string> newLines) {
    lines = std::move(newLines);
    Rewind();
}

void StatementScript::Rewind() {
    cursor = 0;
    restOfLine.reset();
}

bool StatementScript::TakePiece(std::string& piece, MessagePane& pane) {
    // The rest was shown in the pane with its whole line, so only a fresh line is added there.
    if (restOfLine) {
        piece = std::move(*restOfLine);
        restOfLine.reset();
        return true;
    }
    if (cursor == lines.size()) {
        return false;
    }
    piece = lines[cursor++];
    pane.AddLine(piece, kSourceLineKind);
    return true;
}

std::optional<std::string> StatementScript::NextStatement(MessagePane& pane) {
    statement.clear();
    char quote = 0;
    std::string piece;
    while (TakePiece(piece, pane)) {
        std::string_view text = piece;
        // Inside an open quote a line is taken whole, since leading blanks or "--" there belong to
        // the quoted text.
        if (quote == 0) {
            const size_t start = text.find_first_not_of(' ');
            if (start == std::string_view::npos || text.substr(start).starts_with("--")) {
                continue;
            }
            text.remove_prefix(start);
        }
        size_t at = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (quote != 0) {
                // A doubled quote closes and reopens at once, so the ';' in 'it''s;' does not end
                // the statement.
                if (c == quote) {
                    quote = 0;
                }
            } else if (IsQuote(c)) {
                quote = c;
            } else if (c == ';') {
                break;
            }
        }
        statement.append(text.substr(0, at));
        // The blank stands for the line end and keeps words on two lines apart. It is added at a
        // ';' too: "SELECT 1; SELECT 2" gives "SELECT 1 " and leaves " SELECT 2" for the next
        // call.
        statement += ' ';
        if (at == text.size()) {
            continue;
        }
        restOfLine = std::string(text.substr(at + 1));
        // A ';' after nothing but blanks ends an empty statement, not the script.
        if (statement.find_first_not_of(' ') != std::string::npos) {
            break;
        }
        statement.clear();
    }
    // This is also reached when the source runs out, so a last statement without a ';' is still
    // returned.
    if (statement.find_first_not_of(' ') == std::string::npos) {
        return std::nullopt;
    }
    return statement;
}

}  // namespace mornik
