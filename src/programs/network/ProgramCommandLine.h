#pragma once

#include <cstdio>

#include "foundation/CommandLineOptions.h"
#include "foundation/ExternalFile.h"
#include "foundation/TextString.h"

// Reads the program's arguments into its options. A command line that cannot be read is not
// run with a part of it: the error and the usage text go to standard error, and the answer is
// false, on which the program ends with exit status 1.
inline bool ReadProgramCommandLine(CommandLineOptions& options, int argc, char** argv) {
    TextString commandLine;
    CommandLineOptions::BuildCommandLine(argc, argv, commandLine);
    TextString parseError;
    bool noArguments = false;
    if (options.Parse(commandLine, parseError, noArguments)) {
        return true;
    }
    TextString usage;
    options.GetUsageText(usage);
    std::fprintf(stderr, "Error: illegal options specified: %s\n%s", parseError.GetText(),
                 usage.GetText());
    return false;
}

// With the help option (-h) the program shows its options instead of starting its work: the
// usage text goes to standard output, and the answer is true, on which the program ends with
// exit status 0.
inline bool ShowUsageWhenAsked(const CommandLineOptions& options, const CommandLineOption& help) {
    if (!help.IsSet()) {
        return false;
    }
    TextString usage;
    options.GetUsageText(usage);
    std::fputs(usage.GetText(), stdout);
    return true;
}

// Makes the directory of the option (-f) the current directory. A directory that cannot be
// entered ends the program before it starts its work, so that it never works in the directory
// it was started from instead: the error goes to standard error, and the answer is false, on
// which the program ends with exit status 1.
inline bool EnterOptionDirectory(const CommandLineOption& option) {
    TextString reason;
    if (ChangeCurrentDirectory(option.GetValue(), reason)) {
        return true;
    }
    std::fprintf(stderr, "Error: the current directory cannot be set: %s\n", reason.GetText());
    return false;
}

// An option value the program cannot take (a number that is not one whole number) ends the
// program before it starts its work: the refusal goes to standard error, and the answer is
// false, on which the program ends with exit status 1. An empty refusal is none.
inline bool AcceptOptionValues(const char* refusal) {
    if (*refusal == '\0') {
        return true;
    }
    std::fprintf(stderr, "Error: illegal options specified: %s\n", refusal);
    return false;
}
