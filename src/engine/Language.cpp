#include "engine/Language.h"

#include <memory>
#include <span>

#include "language/Actions.h"
#include "language/ProgramLanguageException.h"

namespace {

using ActionFactory = std::unique_ptr<SemanticProcedure> (*)();

template <class ActionClass>
std::unique_ptr<SemanticProcedure> MakeAction() {
    return std::make_unique<ActionClass>();
}

// The grammar tables write NONE for a line without an action.
struct NONE;

template <class ActionClass>
constexpr ActionFactory kActionFactory = &MakeAction<ActionClass>;
template <>
constexpr ActionFactory kActionFactory<NONE> = nullptr;

struct GrammarLine {
    const char* text;
    ActionFactory makeAction;
};

#define LINE(place, text, action) {text, kActionFactory<action>},
constexpr GrammarLine kBuilder1[] = {
#include "language/grammar/grammar_b1.def"
};
constexpr GrammarLine kBuilder2[] = {
#include "language/grammar/grammar_b2.def"
};
constexpr GrammarLine kBuilder3[] = {
#include "language/grammar/grammar_b3.def"
};
constexpr GrammarLine kBuilder4[] = {
#include "language/grammar/grammar_b4.def"
};
#undef LINE

void AddLines(ProgramLanguage& language, std::span<const GrammarLine> lines) {
    for (const GrammarLine& line : lines) {
        language.AddSyntaxLine(line.text, line.makeAction != nullptr ? line.makeAction() : nullptr);
    }
}

}  // namespace

bool Language::DefineGrammar(TextString& errorText) {
    SetSecondQuoteCharacter('"');
    SetCaseSensitive(0);
    SetFirstQuoteCharacter('\'');
    try {
        ClearSyntax();
        DefineSyntax1();
        DefineSyntax2();
        DefineSyntax3();
        DefineSyntax4();
        LinkSyntax();
    } catch (const ProgramLanguageException& exception) {
        errorText = exception.GetMessage();
        return false;
    }
    return true;
}

void Language::DefineSyntax1() {
    AddLines(*this, kBuilder1);
}

void Language::DefineSyntax2() {
    AddLines(*this, kBuilder2);
}

void Language::DefineSyntax3() {
    AddLines(*this, kBuilder3);
}

void Language::DefineSyntax4() {
    AddLines(*this, kBuilder4);
}
