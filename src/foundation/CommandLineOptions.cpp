/*
 * Holds an ordered table of option definitions and matches one command line against it. The Add
 * operations fill the table; Parse drops the program name, then repeatedly picks the first
 * definition that matches the front of the remaining text and lets it consume its part.
 * BuildCommandLine and BuildKeyValueWord prepare the text that Parse reads, quoting words where
 * blanks or quotes would split them. The usage text comes from the same table, in the same order.
 */
#include "foundation/CommandLineOptions.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

const CommandLineOption* NextOption(const CommandLineOption* option) {
    return static_cast<const CommandLineOption*>(option->GetNext());
}

// An empty word needs quotes as well: written bare, it would leave only blanks and vanish from the
// line.
bool NeedsQuotes(const char* word) {
    return word[0] == '\0' || strpbrk(word, " \t\r\n\"") != nullptr;
}

void AppendQuoted(const char* word, TextString& out) {
    out.AppendChar('"');
    for (const char* p = word; *p != '\0'; ++p) {
        // An inner quote is written twice, so the word a"b becomes "a""b".
        if (*p == '"') {
            out.AppendChar('"');
        }
        out.AppendChar(*p);
    }
    out.AppendChar('"');
}

void AppendWord(const char* word, TextString& out) {
    if (NeedsQuotes(word)) {
        AppendQuoted(word, out);
    } else {
        out.Append(word);
    }
}

}  // namespace

CommandLineOptions::CommandLineOptions(bool caseInsensitive, const char* programName)
    : caseInsensitive(caseInsensitive), programName(programName) {}

// Each definition gets the case rule fixed at construction. The list owns it; the returned pointer
// is for reading the result, not for deleting.
CommandLineOption* CommandLineOptions::Add(char prefix, const char* name, const char* keyName,
                                           const char* valueName, const char* helpText) {
    return options.AppendItem(std::make_unique<CommandLineOption>(prefix, name, keyName, valueName,
                                                                  helpText, caseInsensitive));
}

CommandLineOption* CommandLineOptions::AddFlag(const char* name, const char* helpText) {
    return Add('-', name, nullptr, nullptr, helpText);
}

CommandLineOption* CommandLineOptions::AddValueOption(const char* name, const char* valueName,
                                                      const char* helpText) {
    return Add('-', name, nullptr, valueName, helpText);
}

CommandLineOption* CommandLineOptions::AddKeyValueOption(const char* name, const char* keyName,
                                                         const char* valueName,
                                                         const char* helpText) {
    return Add('-', name, keyName, valueName, helpText);
}

CommandLineOption* CommandLineOptions::AddPrefixOption(char prefix, const char* valueName,
                                                       const char* helpText) {
    return Add(prefix, nullptr, nullptr, valueName, helpText);
}

CommandLineOption* CommandLineOptions::AddArguments(const char* valueName, const char* helpText) {
    return Add('\0', nullptr, nullptr, valueName, helpText);
}

// Definitions are tried in the order they were added, so when several match the same text the
// earliest wins.
CommandLineOption* CommandLineOptions::FindMatch(const char* text) {
    for (ListItem* item = options.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* option = static_cast<CommandLineOption*>(item);
        if (option->Matches(text)) {
            return option;
        }
    }
    return nullptr;
}

bool CommandLineOptions::Parse(const char* commandLine, TextString& error, bool& noArguments) {
    error.Clear();
    TextString rest(commandLine);
    TextString programToken;
    rest.TakeToken(programToken, ' ', true, nullptr, nullptr);
    rest.Trim();
    noArguments = rest.IsEmpty();
    while (rest.IsNotEmpty()) {
        CommandLineOption* option = FindMatch(rest.GetText());
        // Text starting with '-' is refused even if the arguments definition matches it, so a
        // misspelt option is reported instead of being taken as an argument.
        if (option == nullptr || (option->IsArguments() && rest.GetAt(0) == '-')) {
            error = "Illegal option starting with: ";
            error.Append(rest);
            return false;
        }
        // Only an option with a key may come again, once for each key=value pair.
        if (option->IsSet() && !option->HasKey()) {
            error = "Option specified more than once: ";
            error.Append(rest);
            return false;
        }
        // ParseValue works on rest itself: the loop advances by what it takes off the front and
        // ends once the trimmed text is empty.
        if (!option->ParseValue(rest, error)) {
            return false;
        }
        rest.Trim();
    }
    return true;
}

void CommandLineOptions::GetUsageText(TextString& out) const {
    out = "Call the program like this:\n   ";
    out.Append(programName);
    for (auto* option = GetFirstOption(); option != nullptr; option = NextOption(option)) {
        out.AppendChar(' ');
        option->AppendSynopsis(out);
    }
    out.Append("\nwhere:\n");
    for (auto* option = GetFirstOption(); option != nullptr; option = NextOption(option)) {
        out.Append("    ");
        option->AppendSynopsis(out);
        out.Append(" .... ");
        out.Append(option->GetHelpText());
        out.AppendChar('\n');
    }
    // Uses the same HasKey test by which Parse lets an option be repeated.
    for (auto* option = GetFirstOption(); option != nullptr; option = NextOption(option)) {
        if (option->HasKey()) {
            out.Append("Note: There can be any number of ");
            out.AppendChar(option->GetPrefixChar());
            out.Append(option->GetName());
            out.Append(" options.\n");
        }
    }
}

// The words prog, a b and an empty one give the line: prog "a b" "".
void CommandLineOptions::BuildCommandLine(int argc, const char* const* argv,
                                          TextString& commandLine) {
    commandLine.Clear();
    for (int i = 0; i < argc; ++i) {
        if (i > 0) {
            commandLine.AppendChar(' ');
        }
        AppendWord(argv[i], commandLine);
    }
}

// Splits at the first '=', so the value may hold more of them: path=a=b has the key path and the
// value a=b. An empty value is kept as quotes: k= becomes k="".
void CommandLineOptions::BuildKeyValueWord(const char* word, TextString& out) {
    out.Clear();
    const char* equalSign = strchr(word, '=');
    if (equalSign == nullptr) {
        AppendWord(word, out);
        return;
    }
    const std::string key(word, equalSign);
    AppendWord(key.c_str(), out);
    out.AppendChar('=');
    AppendWord(equalSign + 1, out);
}
