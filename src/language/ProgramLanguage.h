#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextString.h"
#include "language/ProgramLanguageException.h"
#include "language/SemanticProcedure.h"
#include "language/SyntaxTable.h"
#include "language/SyntaxTableBuffer.h"
#include "language/grammar/GrammarTables.h"

class ActionEnvironment;

// The grammar store: a language's rules written as BNF lines, each optionally bound to a
// semantic procedure, with the character classes and the case folding the script scanner uses
// and the table of the keywords and symbols the rules mention.
//
// Lines are added after ClearSyntax, each a rule of its own until linked; the store can translate
// scripts once LinkSyntax has succeeded. Instead of reading lines, the store can take a grammar
// linked at build time. Either way the grammar is kept as flat tables (SyntaxTable). The store owns
// the rules' procedures: a rule bound to an action class gets its object of that class when the
// translator first asks. The store is used by one thread at a time.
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
    // The same for a rule whose procedure is an object of the action class (NONE: none), made
    // when first asked for.
    void AddSyntaxLine(const char* line, ActionClassId action);
    // Adds the lines of a grammar builder in order, each with its action class.
    void AddSyntaxLines(std::span<const GrammarLine> lines);
    // Merges rules of the same name, resolves rule references and checks that every rule but the
    // first is used; throws ProgramLanguageException at the first problem.
    void LinkSyntax();
    // Replaces the store's grammar by one linked already, whose tables must outlive the store's
    // use of them. Lines added after it extend a copy.
    void UseLinkedSyntax(const SyntaxTable& table);

    // The index of the literal of the text (folded when the store folds), created when new.
    uint32_t GetLiteral(const char* text);
    // The literal whose text equals the (already folded) text exactly, or kNoLiteral.
    uint32_t FindLiteral(std::string_view text) const { return GetSyntax().FindLiteral(text); }
    // Whether some literal begins with the text.
    bool IsLiteralPrefix(std::string_view text) const { return GetSyntax().IsLiteralPrefix(text); }

    // The environment that the actions of programs of this language receive. The store alone has
    // none; the interpreter's language object, which derives from it, returns the one of its run.
    virtual ActionEnvironment* GetEnvironment() { return nullptr; }

    // The grammar's tables, valid until the grammar next changes.
    SyntaxTable GetSyntax() const { return linked != nullptr ? *linked : own.View(); }
    // Rules in order; the first is the start rule of translation.
    std::span<const SyntaxDefinition> GetRules() const { return GetSyntax().rules; }
    // Literals in order of first mention.
    std::span<const SyntaxLiteral> GetLiterals() const { return GetSyntax().literals; }

    // Whether the rule has a procedure, as an object or as an action class.
    bool HasProcedure(uint32_t rule) const {
        return procedures[rule] != nullptr || RuleAt(rule).action != ActionClassId::NONE;
    }
    // The rule's procedure, made from its action class on the first call; null for none.
    SemanticProcedure* GetProcedure(uint32_t rule) {
        SemanticProcedure* procedure = procedures[rule].get();
        if (procedure == nullptr && RuleAt(rule).action != ActionClassId::NONE) {
            return MakeProcedureOf(rule);
        }
        return procedure;
    }

protected:
    // A new object of the action class; the store makes option setters and no procedures.
    virtual std::unique_ptr<SemanticProcedure> MakeAction(ActionClassId action);

private:
    struct BnfToken;
    struct RuleStarts;

    const SyntaxDefinition& RuleAt(uint32_t rule) const {
        return linked != nullptr ? linked->rules[rule] : own.rules[rule];
    }
    SemanticProcedure* MakeProcedureOf(uint32_t rule);

    static int ReadSyntaxToken(const char*& cursor, BnfToken& token);
    static void ReadAngleElement(const char*& cursor, BnfToken& token);
    void AddRule(const char* line, std::unique_ptr<SemanticProcedure> procedure,
                 ActionClassId action);
    void ReadLineElements(const char* line, const char*& cursor, BnfToken& token);
    void AddElement(SyntaxElement element, bool& groupPending);
    bool MarkGroupRepeat();
    uint32_t LiteralOf(const TextString& text);
    ProgramLanguageException LineError(const TextString& message, const char* line) const;
    // Copies a grammar linked already into the store's own tables, so that it can change.
    void TakeOwnCopy();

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
    void ComputeRuleStart(uint32_t rule, RuleStarts& starts);
    uint32_t ElementStartSet(const SyntaxAlternative& alternative, std::size_t index);

    uint8_t caseSensitive = 0;
    std::array<uint8_t, 256> caseMap{};
    std::array<uint8_t, 256> characterClasses{};
    // The grammar linked already that the store uses, or null when it uses its own tables.
    const SyntaxTable* linked = nullptr;
    SyntaxTableBuffer own;
    // The procedure objects, one place per rule; empty where none is made (yet).
    std::vector<std::unique_ptr<SemanticProcedure>> procedures;
    // Non-blank lines added since the store was last cleared: the line number of BNF errors.
    int32_t syntaxLineCount = 0;
    // Bytes of the lines added since the store was last cleared, bounded so that every index of
    // the tables fits 32 bits.
    std::size_t syntaxBytes = 0;
};
