// Sends one message to a script that listens with LISTEN, and prints the reply or saves it to
// a file.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/CommandLineOptions.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/FrelkBuildInfo.h"
#include "foundation/OptionNumbers.h"
#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "network/MessageConversation.h"

namespace {

constexpr const char* kProgramName = "FrelkSend";
// The longest answer read at the RETURN prompt.
constexpr int kPromptLineLength = 250;

void Write(const char* text, FILE* stream = stdout) {
    std::fputs(text, stream);
}

void WriteBanner() {
    Write("\n");
    Write(kProgramName);
    Write(" Version:   ");
    Write(kFrelkVersion);
    Write(" compiled: ");
    Write(kFrelkBuildTime);
    Write("\n");
}

// The key text, the message when there is one, then the lines of the send file.
bool ComposeMessage(IpConnectionData& message, const char* key, const char* text,
                    const CommandLineOption& sendFile, TextString& error) {
    message.AddText(key);
    if (*text != '\0') {
        message.AddText(text);
    }
    if (!sendFile.IsSet()) {
        return true;
    }
    // Lines read before a failure are already in the message, so a caller must go by the false
    // result and not by what the message holds.
    try {
        ExternalFile file(sendFile.GetValue());
        file.OpenInput(true);
        TextString line;
        while (file.ReadLine(line)) {
            message.AddText(line);
        }
        file.CloseText();
    } catch (const ExternalFileException& failure) {
        error = "IO error reading ";
        error.Append(sendFile.GetValue());
        error.Append(": ");
        error.Append(failure.GetErrorText());
        return false;
    }
    return true;
}

// Prints the reply's lines, or writes them to the reply file; false with the error text when
// the file cannot be written.
bool DeliverReply(IpConnectionData& reply, const CommandLineOption& replyFile, TextString& error) {
    TextString line;
    if (!replyFile.IsSet()) {
        // The loop ends only because GetNextText takes each line out of the reply. The reply is
        // therefore empty afterwards, and a caller that needs its size must ask before this call.
        while (!reply.IsEmpty()) {
            reply.GetNextText(line);
            Write(line);
            Write("\n");
        }
        return true;
    }
    try {
        // The file is opened before the reply is looked at, so a reply without lines still goes
        // through the open and can fail here.
        ExternalFile file(replyFile.GetValue());
        file.OpenOutput(true, false, true);
        while (!reply.IsEmpty()) {
            reply.GetNextText(line);
            file.WriteLine(line);
        }
        file.FinishText();
    } catch (const ExternalFileException& failure) {
        error = "IO error writing ";
        error.Append(replyFile.GetValue());
        error.Append(": ");
        error.Append(failure.GetErrorText());
        return false;
    }
    return true;
}

void WaitForReturn() {
    Write("Press RETURN to continue ...");
    // The prompt ends without a newline, so a buffered stdout could hold it back while the program
    // already waits for input.
    std::fflush(stdout);
    // The extra byte is for the terminating null: fgets gets a size of 251 and stores at most 250
    // characters.
    char answer[kPromptLineLength + 1];
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
        // End of input or a read error counts as an answer; the stream's flags are reset so that
        // they do not outlast the prompt.
        std::clearerr(stdin);
    }
}

}  // namespace

int main(int argc, char** argv) {
    WriteBanner();
    CommandLineOptions options(true, kProgramName);
    const CommandLineOption* help =
        options.AddFlag("h", "Print a description of the options and arguments");
    const CommandLineOption* pause =
        options.AddFlag("p", "Wait for the RETURN key to be pressed before closing the program");
    const CommandLineOption* host =
        options.AddValueOption("i", "ipaddr", "TCP/IP address where host is located");
    const CommandLineOption* port =
        options.AddValueOption("t", "port", "Port number where host is listening");
    const CommandLineOption* key =
        options.AddValueOption("k", "key", "Password key string required by host");
    const CommandLineOption* sendFile =
        options.AddPrefixOption('@', "filename", "Name of file containing lines to send to host");
    const CommandLineOption* replyFile =
        options.AddPrefixOption('=', "filename", "Name of file where host reply lines are saved");
    const CommandLineOption* message =
        options.AddArguments("message", "Message to be send to the host");

    TextString commandLine;
    CommandLineOptions::BuildCommandLine(argc, argv, commandLine);
    TextString usage;
    // The usage text is fetched before parsing because the error path and the help path both print
    // it.
    options.GetUsageText(usage);
    TextString parseError;
    bool noArguments = false;
    if (!options.Parse(commandLine, parseError, noArguments)) {
        Write("Error: illegal options specified: ", stderr);
        Write(parseError, stderr);
        Write("\n", stderr);
        Write(usage, stderr);
        return 1;
    }
    // A start without arguments is a request for help and ends with 0, unlike illegal options,
    // which end with 1. Neither path opens a connection or waits for RETURN.
    if (help->IsSet() || noArguments) {
        Write(usage);
        return 0;
    }

    int exitCode = 0;
    // Read whole; a port that is no whole number from 1 to 65535 is refused, never one cut from
    // it.
    OptionNumbers numbers;
    const int portNumber = port->IsSet() ? numbers.Port(TextString(port->GetValue()), "-t", 1)
                                         : MessageConversation::kDefaultPort;
    // The refusal has to be tested before the conversation starts, as portNumber has no usable
    // meaning after one.
    if (numbers.IsRefused()) {
        Write(numbers.Refusal().GetText());
        Write("\n");
        return 1;
    }
    MessageConversation conversation(false);
    std::unique_ptr<IpConnectionData> reply;
    // Run calls the lambda to fill the outgoing message and leaves the answer in reply, which may
    // stay null. The lambda holds references to the options and is used only during this call.
    TextString error = conversation.Run(
        host->IsSet() ? host->GetValue() : "127.0.0.1", portNumber,
        [&](IpConnectionData& outgoing, TextString& composeError) {
            return ComposeMessage(outgoing, key->GetValue(), message->GetValue(), *sendFile,
                                  composeError);
        },
        reply);
    // Success comes back as the text OK. It is turned into an empty error here, since the steps
    // below take any text in error as a failure.
    if (error == "OK") {
        error.Clear();
    }
    // The count is taken now because DeliverReply empties the reply. For three lines,
    // GetElementCount would give 0 afterwards, while replyLines still gives 3 for the closing
    // notice.
    const int32_t replyLines = reply ? reply->GetElementCount() : 0;
    // A failed delivery drops the reply, which suppresses the notice about written lines below;
    // the reason is then in error and sets the exit code.
    if (reply && !DeliverReply(*reply, *replyFile, error)) {
        reply.reset();
    }
    if (error.IsEmpty()) {
        Write("\n");
    } else {
        Write("Communication error: ");
        Write(error);
        Write("\n");
        exitCode = 1;
    }
    if (replyFile->IsSet() && reply && replyLines > 0) {
        Write((std::to_string(replyLines) + " reply lines written to file '").c_str());
        Write(replyFile->GetValue());
        Write("'\n");
    }
    if (pause->IsSet()) {
        WaitForReturn();
    }
    return exitCode;
}
