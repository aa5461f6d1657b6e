#pragma once

#include "foundation/CommandLineOption.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

// The options a program accepts: defined once, in order, then parsed against one command line
// (the program name first) and read through the definitions the Add operations return. The
// table owns its definitions. Given options are not reset, so a table serves one command line.
class CommandLineOptions {
public:
    // programName is the name the usage text shows in its call line.
    CommandLineOptions(bool caseInsensitive, const char* programName);

    CommandLineOption* AddFlag(const char* name, const char* helpText);
    CommandLineOption* AddValueOption(const char* name, const char* valueName,
                                      const char* helpText);
    CommandLineOption* AddKeyValueOption(const char* name, const char* keyName,
                                         const char* valueName, const char* helpText);
    CommandLineOption* AddPrefixOption(char prefix, const char* valueName, const char* helpText);
    // Everything left on the command line, as one text; must be the last definition.
    CommandLineOption* AddArguments(const char* valueName, const char* helpText);

    // Parses the command line; on the first error returns false with the error text, leaving
    // the options parsed so far set. noArguments tells whether nothing followed the program
    // name.
    bool Parse(const char* commandLine, TextString& error, bool& noArguments);
    void GetUsageText(TextString& out) const;
    const CommandLineOption* GetFirstOption() const {
        return static_cast<const CommandLineOption*>(options.GetFirst());
    }

    // Joins a program's argument vector into the one command line Parse expects. Words that
    // are empty or hold blanks, control characters or double quotes are put in double quotes
    // (inner quotes doubled), so that the tokens of the line are the words again.
    static void BuildCommandLine(int argc, const char* const* argv, TextString& commandLine);
    // The value word of a key=value option as that option reads it back: key and value quoted
    // each on its own as above (key="two words"); a word without '=' is quoted whole.
    static void BuildKeyValueWord(const char* word, TextString& out);

private:
    CommandLineOption* Add(char prefix, const char* name, const char* keyName,
                           const char* valueName, const char* helpText);
    CommandLineOption* FindMatch(const char* text);

    LinkedList options;
    bool caseInsensitive;
    TextString programName;
};
