#pragma once

#include "foundation/TextString.h"

// A section marker pattern of a section merge. The whole line must match, apart from trailing
// blanks: a run of blanks matches one or more blanks, the any character matches the shortest
// run up to the following literal piece, and the identifier character (start markers only)
// does the same and captures what it matched as the section's identifier.
class MergeMarker {
public:
    MergeMarker(const TextString& pattern, char anyChar, char identifierChar, bool caseSensitive,
                bool start);

    bool IsStart() const { return start; }
    // True when the line matches; identifier receives the captured text (empty otherwise).
    bool Matches(const TextString& line, TextString& identifier) const;

private:
    bool IsWildcard(char c) const {
        return c == anyChar || (identifierChar != 0 && c == identifierChar);
    }
    bool CharsEqual(char a, char b) const;
    // The first position at or after from where the piece occurs; the line's length if none.
    int FindPiece(const TextString& line, int from, int pieceStart, int pieceLength) const;

    TextString pattern;
    char anyChar;
    char identifierChar;
    bool caseSensitive;
    bool start;
};
