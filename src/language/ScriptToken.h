#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "language/SyntaxLiteral.h"

// Kinds of the tokens the script scanner returns.
enum ScriptTokenKind : int32_t {
    kNameToken = 0,     // an identifier or a first-quoted text that is no literal (folded)
    kNumberToken = 1,   // digits and decimal point as written
    kStringToken = 2,   // a text in second quotes, doubled quotes made single, never folded
    kLiteralToken = 3,  // a word or symbol of the grammar's literal table (folded)
    kEndToken = 4,      // end of input
};

// One token of a script; literal is the literal index of a literal token and kNoLiteral
// otherwise.
struct ScriptToken {
    int32_t kind = kEndToken;
    TextString text;
    uint32_t literal = kNoLiteral;
};
