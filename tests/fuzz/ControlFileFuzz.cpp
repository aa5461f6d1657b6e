// Feeds arbitrary lines to the control-file parser and arbitrary command lines to the
// command-line parser.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CommandLineOptions.h"
#include "foundation/ProgramOptions.h"

namespace {

void ParseControlLines(const std::string& text) {
    ProgramOptions options;
    // The default texts of a and b name each other, so reading them below exercises references
    // that lead back to their start, unless a parsed line has changed them.
    options.AppendItem(std::make_unique<ProgramOption>("a", ProgramOption::kText, "%b%x", "A"));
    options.AppendItem(std::make_unique<ProgramOption>("b", ProgramOption::kText, "%a%", "B"));
    options.AppendItem(std::make_unique<ProgramOption>("i", ProgramOption::kIndexed, "", "I"));
    size_t start = 0;
    // The bound includes the size, so empty input still gives one empty line, and "x\n" gives "x"
    // and then an empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        TextString line;
        line.AssignBytes(text.data() + start, static_cast<int>(end - start));
        line.Trim();
        bool result;
        // Only a line not taken as a condition goes on to the option parser; the condition's
        // result is not used.
        if (!options.EvaluateCondition(line.GetText(), result)) {
            options.ParseLine(line.GetText());
        }
        // For the last line this moves past the size, which ends the loop.
        start = end + 1;
    }
    options.GetOptionValue("a");
    options.GetOptionValue("b");
}

void ParseCommandLine(const std::string& text) {
    CommandLineOptions options(true, "Frelk");
    options.AddFlag("h", "Help");
    options.AddValueOption("z", "traceflags", "Trace");
    options.AddKeyValueOption("v", "p", "value", "Variable");
    options.AddPrefixOption('@', "filename", "Script");
    options.AddArguments("progstmts", "Statements");
    TextString error;
    bool noArguments;
    // Passed as a C text, so parsing ends at the first zero byte, while the control lines above
    // are cut by length.
    options.Parse(text.c_str(), error, noArguments);
    TextString usage;
    options.GetUsageText(usage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParseControlLines(text);
    ParseCommandLine(text);
    return 0;
}
