#pragma once

#include "language/SyntaxTable.h"

// The script grammar: the lines of the four grammar builders, read and linked by the grammar
// store's own reader at build time (src/language/grammar/writer), as constant tables.
const SyntaxTable& ScriptSyntaxTable();
