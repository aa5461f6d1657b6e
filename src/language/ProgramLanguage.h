#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/TextString.h"
#include "language/ProgramLanguageException.h"
#include "language/SemanticProcedure.h"
#include "language/SyntaxDefinition.h"
#include "language/SyntaxLiteral.h"

class ActionEnvironment;

// The grammar store: a language's rules written as BNF lines, each optionally bound to a
// semantic procedure, with the character classes and the case folding the script scanner uses
// and the table of the keywords and symbols the rules mention.
//
// Lines are added after ClearSyntax; the store can translate scripts once LinkSyntax has
// succeeded. The store owns its rules, their procedures and the literal table.
class ProgramLanguage {
public:
    // Character class bits.
    static constexpr uint8_t kIdentifierStart = 0x80;
    static constexpr uint8_t kIdentifierPart = 0x40;
    static constexpr uint8_t kNumberStart = 0x20;
    static constexpr uint8_t kNumberPart = 0x10;
    static constexpr uint8_t kSecondQuote = 0x08;
    static constexpr uint8_t kFirstQuote = 0x04;
    static constexpr uint8_t kDecimalPoint = 0x02;

    using Rules = std::vector<std::unique_ptr<SyntaxDefinition>>;
    using Literals = std::vector<std::unique_ptr<SyntaxLiteral>>;

    ProgramLanguage();
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;
    virtual ~ProgramLanguage();

    // Each replaces the whole class by the characters given (null: the class becomes empty).
    void SetIdentifierStartCharacters(const char* characters);
    void SetIdentifierCharacters(const char* characters);
    void SetNumberStartCharacters(const char* characters);
    void SetNumberCharacters(const char* characters);
    // Each makes the one character the only member of its class (0: no member).
    void SetFirstQuoteCharacter(char character);
    void SetSecondQuoteCharacter(char character);
    void SetDecimalPoint(char character);
    // Identity, except that the i-th character of from maps to the i-th character of to.
    void SetCaseMap(const char* from, const char* to);
    // 0 folds literals, scanned words and variable names through the case map; others do not.
    void SetCaseSensitive(uint8_t flag) { caseSensitive = flag; }
    uint8_t GetCaseSensitive() const { return caseSensitive; }
    bool FoldsCase() const { return caseSensitive == 0; }
    void FoldCase(TextString& text) const { FoldBytes(text.GetBuffer(), text.GetLength()); }
    void FoldCase(std::string& text) const { FoldBytes(text.data(), text.size()); }
    uint8_t GetCharacterClass(char character) const {
        return characterClasses[static_cast<unsigned char>(character)];
    }

    // Deletes every rule (with its alternatives, elements and procedure) and every literal.
    void ClearSyntax();
    // Reads one BNF line and adds it as a rule that owns the procedure (null for none). A line
    // that cannot be read throws ProgramLanguageException and stays in the store as far as read.
    void AddSyntaxLine(const char* line, std::unique_ptr<SemanticProcedure> procedure);
    // Merges rules of the same name, resolves rule references and checks that every rule but the
    // first is used; throws ProgramLanguageException at the first problem.
    void LinkSyntax();

    // The literal table entry for the text (folded when the store folds), created when new.
    const SyntaxLiteral* GetLiteral(const char* text);
    // The entry whose text equals the (already folded) text exactly, or null.
    const SyntaxLiteral* FindLiteral(std::string_view text) const;
    // Whether some literal begins with the text.
    bool IsLiteralPrefix(std::string_view text) const { return literalPrefixes.contains(text); }

    // The environment that the actions of programs of this language receive. The store alone has
    // none; the interpreter's language object, which derives from it, returns the one of its run.
    virtual ActionEnvironment* GetEnvironment() { return nullptr; }

    // Rules in order; the first is the start rule of translation.
    const Rules& GetRules() const { return rules; }
    // Literals in order of first mention.
    const Literals& GetLiterals() const { return literals; }

private:
    struct BnfToken;
    enum class RuleState : uint8_t;

    static int ReadSyntaxToken(const char*& cursor, BnfToken& token);
    static void ReadAngleElement(const char*& cursor, BnfToken& token);
    void ReadLineElements(const char* line, const char*& cursor, SyntaxDefinition& rule,
                          BnfToken& token);
    ProgramLanguageException LineError(const TextString& message, const char* line) const;

    void FoldBytes(char* bytes, std::size_t length) const {
        for (std::size_t i = 0; i < length; ++i) {
            bytes[i] = static_cast<char>(caseMap[static_cast<unsigned char>(bytes[i])]);
        }
    }
    void SetClass(uint8_t bit, const char* characters);
    void SetSingleClass(uint8_t bit, char character);

    void ForgetLinks();
    void MergeRules();
    void ResolveReferences();
    void CheckUse() const;
    void ComputeStartSets();
    void ComputeRuleStart(SyntaxDefinition& rule,
                          std::unordered_map<const SyntaxDefinition*, RuleState>& states);
    SyntaxStartSet ElementStartSet(const SyntaxAlternative& alternative, std::size_t index) const;

    uint8_t caseSensitive = 0;
    std::array<uint8_t, 256> caseMap{};
    std::array<uint8_t, 256> characterClasses{};
    Rules rules;
    Literals literals;
    std::unordered_map<std::string_view, SyntaxLiteral*> literalsByText;
    std::unordered_set<std::string_view> literalPrefixes;
    // Non-blank lines added since the store was last cleared: the line number of BNF errors.
    int32_t syntaxLineCount = 0;
};
