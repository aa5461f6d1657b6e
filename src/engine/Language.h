#pragma once

#include "foundation/TextString.h"
#include "language/ProgramLanguage.h"

// The script language: a grammar store that holds the language's own grammar.
class Language : public ProgramLanguage {
public:
    // Sets the quote characters and case folding, clears the store, runs the four grammar
    // builders in order and links the rules. On a grammar error the message goes to errorText,
    // the store stays as far as it got and the result is false.
    bool DefineGrammar(TextString& errorText);

    // The grammar builders: each adds its lines in order, every line that has an action with a
    // new object of the action's class. They expect the store to be cleared before the first.
    void DefineSyntax1();
    void DefineSyntax2();
    void DefineSyntax3();
    void DefineSyntax4();
};
