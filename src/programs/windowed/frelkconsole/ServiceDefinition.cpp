/*
 * Writes a ServiceDefinition as the command line of its service and reads such a line back into
 * the fields. A line has the program path, then the options that begin with a dash, then the words
 * marked @, + and # in that order. BuildServiceCommandLine writes this order and ReadCommandLine
 * depends on it, so a dash option placed after a marked word would not be read. The service type
 * is not written as such; ReadOption infers it from the options. An option that takes a value
 * therefore has to be known on both sides.
 */
#include "programs/windowed/frelkconsole/ServiceDefinition.h"

#include <string>
#include <vector>

#include "foundation/DecimalNumber.h"
#include "platform/SystemError.h"
#include "platform/services/CommandLine.h"

namespace {

// The value in double quotes, an inner double quote doubled, as the service manager splits
// its command lines.
TextString Quoted(const TextString& value) {
    TextString quoted(value);
    quoted.Quote(false, false);
    return quoted;
}

// A value written bare, quoted only where it would otherwise not stay one word.
TextString BareUnlessSplit(const TextString& value) {
    if (value.ContainsChar(' ') || value.ContainsChar('\t') || value.ContainsChar('"')) {
        return Quoted(value);
    }
    return value;
}

// The option text brings its own spacing. " -z " ends in a space, so the value becomes the next
// word; " +" does not, so the value joins it and +"a b.log" is read back as the single word +a
// b.log.
void AppendOption(TextString& line, const char* option, const TextString& value) {
    line.Append(option);
    line.Append(value);
}

void AppendNumberOption(TextString& line, const char* option, int32_t value) {
    line.Append(option);
    line.AppendNumber(value);
}

void AppendQuotedWhenSet(TextString& line, const char* option, const TextString& value) {
    if (value.IsNotEmpty()) {
        AppendOption(line, option, Quoted(value));
    }
}

void AppendScriptOptions(TextString& line, const ServiceDefinition& definition) {
    AppendQuotedWhenSet(line, " -z ", definition.traceBits);
    AppendQuotedWhenSet(line, " -g ", definition.includeDirectory);
    // The script file is written without a test for empty, unlike the options around it.
    AppendOption(line, " @", Quoted(definition.scriptFile));
    AppendQuotedWhenSet(line, " +", definition.logFile);
    AppendQuotedWhenSet(line, " #", definition.traceFile);
}

void AppendBrokerOptions(TextString& line, const ServiceDefinition& definition) {
    AppendQuotedWhenSet(line, " -z ", definition.traceBits);
    // Reading back passes over -q as an option without a value; the missing + word is what shows
    // that there is no log file.
    if (definition.logFile.IsEmpty()) {
        line.Append(" -q");
    }
    // Both ports are written even when they are 0. ReadOption knows a broker by -e or -a, so
    // leaving both out would make the line read back as a script's.
    AppendNumberOption(line, " -e ", definition.servicePort);
    AppendNumberOption(line, " -a ", definition.clientPort);
    AppendQuotedWhenSet(line, " +", definition.logFile);
    AppendQuotedWhenSet(line, " #", definition.traceFile);
}

void AppendSapGatewayOptions(TextString& line, const ServiceDefinition& definition) {
    // Without a destination the gateway takes its default; an empty value would make the
    // gateway read the next option as the destination.
    if (definition.sapDestination.IsNotEmpty()) {
        AppendOption(line, " -n ", BareUnlessSplit(definition.sapDestination));
    }
    // Written whatever its value, so a gateway line has at least this one option by which
    // ReadOption can tell its type.
    AppendNumberOption(line, " -j ", definition.sapInterval);
    if (definition.sapHostAddress.IsNotEmpty()) {
        AppendOption(line, " -i ", BareUnlessSplit(definition.sapHostAddress));
    }
    if (definition.sapHostPort != 0) {
        AppendNumberOption(line, " -t ", definition.sapHostPort);
    }
    AppendQuotedWhenSet(line, " +", definition.logFile);
}

// The words of a command line, taken one by one from the front.
class CommandWords {
public:
    explicit CommandWords(const TextString& commandLine) {
        try {
            words = platform::SplitCommandLine(commandLine.GetView());
        } catch (const platform::SystemError&) {
            // More words than any service's command line has: nothing is read back.
        }
    }

    bool AtEnd() const { return next == words.size(); }
    // Gives a zero character both at the end and for an empty word. It matches none of the markers
    // that ReadCommandLine tests for, so reading stops there without an index past the end.
    char FirstCharOfNext() const { return AtEnd() || words[next].empty() ? '\0' : words[next][0]; }
    // Past the end this gives an empty text, so an option whose value is missing is read with an
    // empty value.
    TextString Take() { return AtEnd() ? TextString() : TextString(words[next++].c_str()); }
    // The next word without its first character.
    TextString TakeAfterPrefix() {
        TextString word = Take();
        word.DeleteLeft(1);
        return word;
    }

private:
    std::vector<std::string> words;
    size_t next = 0;
};

// Reads one option and its value; the type follows from the options only its program has.
void ReadOption(ServiceDefinition& definition, char letter, CommandWords& words) {
    switch (letter) {
        case 'c':
            definition.clearLogAtStart = true;
            break;
        case 'a':
            definition.clientPort = DecimalNumber(words.Take());
            definition.serviceType = kBrokerService;
            break;
        case 'e':
            definition.servicePort = DecimalNumber(words.Take());
            definition.serviceType = kBrokerService;
            break;
        case 't':
            definition.sapHostPort = DecimalNumber(words.Take());
            definition.serviceType = kSapGatewayService;
            break;
        case 'l':
            // The value is not kept but still has to be taken. Left at the front, it would
            // normally not begin with a dash, so the option loop would end and the options after
            // it would go unread.
            words.Take();
            definition.serviceType = kSapGatewayService;
            break;
        case 'i':
            definition.sapHostAddress = words.Take();
            definition.serviceType = kSapGatewayService;
            break;
        case 'n':
            definition.sapDestination = words.Take();
            definition.serviceType = kSapGatewayService;
            break;
        case 'j':
            // Only the gateway has an interval, which it is given even without a destination.
            definition.sapInterval = DecimalNumber(words.Take());
            definition.serviceType = kSapGatewayService;
            break;
        case 'm':
            definition.maxLogSize = DecimalNumber(words.Take());
            break;
        case 'z':
            definition.traceBits = words.Take();
            break;
        case 'g':
            definition.includeDirectory = words.Take();
            break;
        case 'f':
            definition.currentDirectory = words.Take();
            break;
        // Letters not listed, such as the b and q written above, count as options without a value,
        // so the next word is read as an option of its own.
        default:
            break;
    }
}

}  // namespace

// The shared options come first, then those of the type. A script service with no directories, log
// or traces and a log size of 0 gives "C:\f\run.exe" -b -m 0 @"C:\f\job.txt".
TextString BuildServiceCommandLine(const ServiceDefinition& definition,
                                   const TextString& programPath) {
    TextString line = Quoted(programPath);
    line.Append(" -b");
    if (definition.clearLogAtStart) {
        line.Append(" -c");
    }
    AppendQuotedWhenSet(line, " -f ", definition.currentDirectory);
    AppendNumberOption(line, " -m ", definition.maxLogSize);
    switch (definition.serviceType) {
        case kScriptService:
            AppendScriptOptions(line, definition);
            break;
        case kBrokerService:
            AppendBrokerOptions(line, definition);
            break;
        case kSapGatewayService:
            AppendSapGatewayOptions(line, definition);
            break;
        default:
            break;
    }
    return line;
}

void ServiceDefinition::ReadCommandLine(const NtServiceInfo& record) {
    statusRecord = record;
    serviceName = record.serviceName;
    // Script is the starting assumption, because no option marks a script. A broker's or gateway's
    // option changes it later, and if a line had both kinds, the last one read would decide.
    serviceType = kScriptService;
    currentDirectory.Clear();
    sapHostAddress.Clear();
    // The option -c can only set this to true, so it must start as false for a line without it.
    clearLogAtStart = false;
    startAtServerStartup = record.startMode == NtServiceInfo::kStartAutomatic;

    CommandWords words(record.command);
    programPath = words.Take();
    // With -b -e 5000 -a 5001 +"C:\f\s.log", the loop passes over -b, takes both ports with their
    // options, sets the type to broker and stops at the + word.
    while (words.FirstCharOfNext() == '-') {
        const TextString option = words.Take();
        ReadOption(*this, option.GetAt(1), words);
    }
    // Each marked word may be missing, but the tests run once and in the order of writing. If #
    // came before +, the trace file would be read and the log file left unread.
    if (words.FirstCharOfNext() == '@') {
        scriptFile = words.TakeAfterPrefix();
    }
    if (words.FirstCharOfNext() == '+') {
        logFile = words.TakeAfterPrefix();
    }
    if (words.FirstCharOfNext() == '#') {
        traceFile = words.TakeAfterPrefix();
    }
}
