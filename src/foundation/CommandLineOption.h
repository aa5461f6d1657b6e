#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One key=value pair of a repeatable command-line option.
class KeyValueItem : public ListItem {
public:
    KeyValueItem(const TextString& key, const TextString& value) : key(key), value(value) {}

    const char* GetKey() const { return key.GetText(); }
    const char* GetValue() const { return value.GetText(); }
    const KeyValueItem* GetNextPair() const { return static_cast<const KeyValueItem*>(GetNext()); }

private:
    TextString key;
    TextString value;
};

// One definition of a command-line option and, after parsing, whether it was given and its
// value. The kind follows from the prefix and the names:
//   flag             prefix '-', a name, no value name            -h
//   value option     prefix '-', a name and a value name          -z FFFF or -zFFFF
//   key=value option as a value option, plus a key name          -v name=value (repeatable)
//   prefix option    any other prefix character, a value name     @file.frk or @ file.frk
//   arguments        prefix 0, a value name                       the rest of the command line
class CommandLineOption : public ListItem {
public:
    CommandLineOption(char prefix, const char* name, const char* keyName, const char* valueName,
                      const char* helpText, bool caseInsensitive);

    bool IsSet() const { return given; }
    const char* GetValue() const { return value.GetText(); }
    char GetPrefixChar() const { return prefix; }
    const char* GetName() const { return name.GetText(); }
    const char* GetHelpText() const { return helpText.GetText(); }
    // True for a repeatable key=value option.
    bool HasKey() const { return keyName.IsNotEmpty(); }
    const KeyValueItem* GetFirstPair() const {
        return static_cast<const KeyValueItem*>(pairs.GetFirst());
    }
    bool IsArguments() const { return prefix == '\0'; }

    // True when the option could start the text: the arguments match anything; other options
    // need their prefix and their name (which also matches a longer word beginning with it).
    bool Matches(const char* text) const;
    // Takes the option and its value from the front of rest; false with the error text when a
    // key=value option lacks its equal sign.
    bool ParseValue(TextString& rest, TextString& error);
    // "-z traceflags", "-v p=value", "@filename" and so on, as the usage text shows it.
    void AppendSynopsis(TextString& out) const;

private:
    char prefix;
    TextString helpText;
    TextString name;
    TextString valueName;
    bool given = false;
    TextString value;
    bool caseInsensitive;
    TextString keyName;
    LinkedList pairs;
};
