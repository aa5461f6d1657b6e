/*
 * Tests a line against a marker pattern in a single pass, with p moving through the pattern and t
 * through the line. Literals advance both by one, a run of blanks advances each past its own run,
 * and a wildcard moves t to the next literal piece. Nothing is tried again after a wrong turn, and
 * a failure empties the identifier.
 */
#include "documents/merge/MergeMarker.h"

namespace {

char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

MergeMarker::MergeMarker(const TextString& pattern, char anyChar, char identifierChar,
                         bool caseSensitive, bool start)
    : pattern(pattern),
      anyChar(anyChar),
      identifierChar(identifierChar),
      caseSensitive(caseSensitive),
      start(start) {}

bool MergeMarker::CharsEqual(char a, char b) const {
    return caseSensitive ? a == b : ToUpper(a) == ToUpper(b);
}

int MergeMarker::FindPiece(const TextString& line, int from, int pieceStart,
                           int pieceLength) const {
    for (int position = from; position + pieceLength <= line.GetLength(); ++position) {
        int i = 0;
        while (i < pieceLength &&
               CharsEqual(line.GetAt(position + i), pattern.GetAt(pieceStart + i))) {
            ++i;
        }
        if (i == pieceLength) {
            return position;
        }
    }
    // The line's length stands for no match: the caller then has t at the end, where the next
    // literal or blank fails.
    return line.GetLength();
}

bool MergeMarker::Matches(const TextString& line, TextString& identifier) const {
    identifier.Clear();
    if (pattern.IsEmpty() || line.IsEmpty()) {
        return false;
    }
    const int patternLength = pattern.GetLength();
    const int lineLength = line.GetLength();
    int p = 0;
    int t = 0;
    while (p < patternLength) {
        const char c = pattern.GetAt(p);
        if (c == ' ') {
            if (line.GetAt(t) != ' ' || t >= lineLength) {
                identifier.Clear();
                return false;
            }
            while (pattern.GetAt(p) == ' ' && p < patternLength) {
                ++p;
            }
            while (line.GetAt(t) == ' ' && t < lineLength) {
                ++t;
            }
            continue;
        }
        if (!IsWildcard(c)) {
            if (t >= lineLength || !CharsEqual(c, line.GetAt(t))) {
                identifier.Clear();
                return false;
            }
            ++p;
            ++t;
            continue;
        }
        const bool capture = identifierChar != 0 && c == identifierChar;
        // A final wildcard takes the whole rest, even an empty one; trailing blanks do not become
        // part of the identifier.
        if (p + 1 == patternLength) {
            if (capture) {
                line.GetFrom(t, identifier);
                identifier.TrimRight();
            }
            t = lineLength;
            ++p;
            break;
        }
        // Without a literal between two wildcards there is nothing to end the first, so such a
        // pattern matches no line.
        if (IsWildcard(pattern.GetAt(p + 1))) {
            identifier.Clear();
            return false;
        }
        int pieceEnd = p + 1;
        while (pieceEnd < patternLength && !IsWildcard(pattern.GetAt(pieceEnd))) {
            ++pieceEnd;
        }
        // With # as identifier character, pattern [#] and line [ab], the piece ] is found at 3 and
        // positions 1 to 2 give ab. The first find is final: with * as any character, *E does not
        // match EE, as the second E is left over.
        const int found = FindPiece(line, t, p + 1, pieceEnd - p - 1);
        if (capture) {
            line.GetMid(t, found - t, identifier);
        }
        t = found;
        ++p;
    }
    while (t < lineLength && line.GetAt(t) == ' ') {
        ++t;
    }
    if (t < lineLength) {
        identifier.Clear();
        return false;
    }
    return true;
}
