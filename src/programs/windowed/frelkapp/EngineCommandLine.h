#pragma once

#include <string>
#include <string_view>

class ApplicationEntry;
class CFrelkAppDoc;
struct HostTrace;

// The text in double quotes, every double quote inside it doubled; also a single word or an
// empty text.
std::string QuoteAlways(std::string_view text);

// The engine command line that runs the entry: "-w", the log options of the control file, the
// entry's directories, FrelkApp's tracing, '@' and the quoted script path, then the entry's
// extra arguments unchanged.
std::string BuildEngineCommandLine(const CFrelkAppDoc& document, const ApplicationEntry& entry,
                                   const HostTrace& trace);
