// Writes the script grammar as a C++ source of constant tables: the lines of the four grammar
// builders, read and linked by the grammar store exactly as at run time, with their action
// classes but no action objects. The engine compiles the source as ScriptSyntaxTable().
//
// Usage: FrelkGrammarWriter OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "language/ProgramLanguage.h"
#include "language/grammar/GrammarTables.h"

namespace {

// Writes the table's entries, one per line, each as the row function gives it.
template <class Entry, class Row>
void WriteArray(std::ostream& out, const char* type, const char* name,
                std::span<const Entry> entries, Row row) {
    out << "constexpr std::array<" << type << ", " << entries.size() << "> " << name << "{{\n";
    for (const Entry& entry : entries) {
        out << "    ";
        row(entry);
        out << ",\n";
    }
    out << "}};\n\n";
}

// The text as the body of a string literal: printable characters as they are, every other byte,
// the quote, the backslash and the question mark as three-digit octal escapes, which no digit
// after them can lengthen.
void WriteEscaped(std::ostream& out, std::string_view text) {
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' && byte != '?') {
            out << character;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out << escape;
        }
    }
}

void WriteTexts(std::ostream& out, std::string_view texts) {
    out << "constexpr char kTexts[] =\n";
    for (std::size_t offset = 0; offset < texts.size();) {
        const std::size_t end = texts.find('\0', offset);
        out << "    \"";
        WriteEscaped(out, texts.substr(offset, end - offset));
        out << "\\0\"\n";
        offset = end + 1;
    }
    out << "    ;\n\n";
}

void WriteTables(std::ostream& out, const SyntaxTable& syntax) {
    out << "// The script grammar, read and linked from the lines of the grammar builders by\n"
           "// FrelkGrammarWriter at build time. Generated: do not edit.\n"
           "#include <array>\n\n"
           "#include \"engine/grammar/ScriptSyntaxTable.h\"\n\n"
           "namespace {\n\n"
           "using Kind = SyntaxElement::Kind;\n\n";
    WriteArray(out, "SyntaxDefinition", "kRules", syntax.rules, [&](const SyntaxDefinition& rule) {
        out << '{' << rule.name << ", " << rule.firstAlternative << ", " << rule.alternativeCount
            << ", " << rule.startSet << ", ActionClassId::"
            << (rule.action == ActionClassId::NONE ? "NONE"
                                                   : ActionClassRowOf(rule.action).identifier)
            << ", " << unsigned{rule.used} << '}';
    });
    WriteArray(out, "SyntaxAlternative", "kAlternatives", syntax.alternatives,
               [&](const SyntaxAlternative& alternative) {
                   out << '{' << alternative.firstElement << ", " << alternative.elementCount
                       << ", " << alternative.startSet << ", " << unsigned{alternative.repeated}
                       << '}';
               });
    WriteArray(out, "SyntaxElement", "kElements", syntax.elements,
               [&](const SyntaxElement& element) {
                   out << "{Kind{" << static_cast<unsigned>(element.kind) << "}, "
                       << unsigned{element.marks} << ", " << element.startSet << ", "
                       << element.operand << "u, " << element.name << '}';
               });
    WriteArray(out, "SyntaxLiteral", "kLiterals", syntax.literals,
               [&](const SyntaxLiteral& literal) {
                   out << '{' << literal.text << ", " << literal.length << '}';
               });
    WriteArray(out, "SyntaxStartSet", "kStartSets", syntax.startSets,
               [&](const SyntaxStartSet& set) {
                   out << '{' << unsigned{set.tokenKinds} << ", " << set.firstWord << ", "
                       << set.wordCount << ", " << set.words << '}';
               });
    WriteArray(out, "uint64_t", "kLiteralWords", syntax.literalWords,
               [&](uint64_t word) { out << "0x" << std::hex << word << std::dec << "ull"; });
    WriteArray(out, "SyntaxLiteralSlot", "kLiteralSlots", syntax.literalSlots,
               [&](const SyntaxLiteralSlot& slot) {
                   if (slot.literal == SyntaxLiteralSlot::kEmpty) {
                       out << "{}";
                   } else {
                       out << '{' << slot.literal << ", " << slot.length << '}';
                   }
               });
    WriteTexts(out, syntax.texts);
    out << "constexpr SyntaxTable kScriptSyntax{kRules,        kAlternatives, kElements,\n"
           "                                   kLiterals,     kStartSets,    kLiteralWords,\n"
           "                                   kLiteralSlots, {kTexts, sizeof kTexts - 1}};\n\n"
           "}  // namespace\n\n"
           "const SyntaxTable& ScriptSyntaxTable() {\n"
           "    return kScriptSyntax;\n"
           "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: FrelkGrammarWriter OUTPUT.cpp\n";
        return 2;
    }
    // The store folds case by default, as the script language does.
    ProgramLanguage language;
    try {
        for (int builder = 1; builder <= kGrammarBuilderCount; ++builder) {
            language.AddSyntaxLines(GrammarBuilderLines(builder));
        }
        language.LinkSyntax();
    } catch (const ProgramLanguageException& error) {
        std::cerr << "Script grammar: " << error.GetMessage().GetText();
        if (!error.GetLineText().IsEmpty()) {
            std::cerr << "\n     in line: " << error.GetLineText().GetText();
        }
        std::cerr << '\n';
        return 1;
    }
    std::ostringstream source;
    WriteTables(source, language.GetSyntax());
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << source.str();
    file.close();
    if (!file) {
        std::cerr << "Cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
