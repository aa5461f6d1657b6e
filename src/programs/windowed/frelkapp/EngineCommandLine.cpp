/*
 * Builds the engine's command line from the document's current values, expanding registry
 * references as each option is added.
 */
#include "programs/windowed/frelkapp/EngineCommandLine.h"

#include "programs/windowed/frelkapp/ApplicationEntry.h"
#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/HostTrace.h"

std::string QuoteAlways(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // The quote was already added above, so this adds its twin: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string BuildEngineCommandLine(const CFrelkAppDoc& document, const ApplicationEntry& entry,
                                   const HostTrace& trace) {
    std::string line = "-w";
    if (document.logClear.IsTrue(document)) {
        line += " -c";
    }
    if (document.quiet.IsTrue(document)) {
        line += " -q";
    }
    // The number decides whether the option appears, while the text itself is inserted: 500 gives
    // " -m 500", and 0 or an empty value leaves it out.
    if (document.maxLogSize.GetNumber(document) > 0) {
        line += " -m " + document.maxLogSize.GetText(document);
    }
    if (const std::string directory = entry.currentDirectory.GetText(document);
        !directory.empty()) {
        line += " -f " + QuoteAlways(directory);
    }
    if (const std::string include = entry.includeDirectory.GetText(document); !include.empty()) {
        line += " -g" + QuoteAlways(include);
    }
    // The mask and, further down, the file name depend on the same test, so the engine gets both
    // or neither.
    if (trace.IsOn()) {
        line += " -z " + trace.flagsText;
    }
    if (const std::string logFile = document.logFile.GetText(document); !logFile.empty()) {
        line += " +" + QuoteAlways(logFile);
    }
    if (trace.IsOn()) {
        line += " #" + QuoteAlways(trace.fileName);
    }
    line += " @" + QuoteAlways(entry.script.GetText(document));
    // Left unquoted so that several arguments remain separate words.
    if (const std::string arguments = entry.arguments.GetText(document); !arguments.empty()) {
        line += " " + arguments;
    }
    return line;
}
