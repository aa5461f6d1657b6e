// Splits arbitrary command lines into words, then checks that joining the words with the
// foundation's quoting and splitting again gives the same words, so a launcher that rebuilds
// its command line from its argument vector hands every word on unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CommandLineOptions.h"
#include "foundation/TextString.h"
#include "platform/SystemError.h"
#include "platform/services/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Words travel as C texts, so the line ends at its first zero byte.
    std::string_view line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\0'));
    std::vector<std::string> words;
    try {
        words = platform::SplitCommandLine(line);
    } catch (const platform::SystemError&) {
        return 0;  // more words than a command line may hold
    }

    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    TextString joined;
    CommandLineOptions::BuildCommandLine(static_cast<int>(argv.size()), argv.data(), joined);
    const std::string_view again(joined.GetText(), static_cast<size_t>(joined.GetLength()));
    if (platform::SplitCommandLine(again) != words) {
        std::abort();
    }
    return 0;
}
