#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "language/ProgramLanguage.h"
#include "language/SemanticProcedure.h"

// The script language's grammar for tests, benchmarks and fuzzing. The real action classes
// belong to the engine; here every bound line gets a stand-in that only carries the class name,
// which is what a program listing shows.
namespace script_grammar {

class NamedAction : public SemanticProcedure {
public:
    explicit NamedAction(const char* name) { SetName(name); }
    void Execute(ProgramLanguageCode& /*program*/, void* /*context*/) override {}
};

struct Line {
    const char* text;
    const char* action;  // null for a line without action
};

constexpr const char* BoundAction(const char* name) {
    return std::string_view(name) == "NONE" ? nullptr : name;
}

#define LINE(place, text, action) {text, BoundAction(#action)},
inline constexpr Line kBuilder1[] = {
#include "language/grammar/grammar_b1.def"
};
inline constexpr Line kBuilder2[] = {
#include "language/grammar/grammar_b2.def"
};
inline constexpr Line kBuilder3[] = {
#include "language/grammar/grammar_b3.def"
};
inline constexpr Line kBuilder4[] = {
#include "language/grammar/grammar_b4.def"
};
#undef LINE

inline constexpr std::span<const Line> kBuilders[] = {kBuilder1, kBuilder2, kBuilder3, kBuilder4};

// Sets the store up as the engine does (quotes, folding), clears it and adds the lines of the
// first `builders` builders. Linking is left to the caller.
inline void Define(ProgramLanguage& language, int builders = 4) {
    language.SetSecondQuoteCharacter('"');
    language.SetCaseSensitive(0);
    language.SetFirstQuoteCharacter('\'');
    language.ClearSyntax();
    for (int builder = 0; builder < builders; ++builder) {
        for (const Line& line : kBuilders[builder]) {
            language.AddSyntaxLine(
                line.text, line.action ? std::make_unique<NamedAction>(line.action) : nullptr);
        }
    }
}

}  // namespace script_grammar
