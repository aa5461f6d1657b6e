// A batch run of the ODBC table tool reads its command line and then the lines of an input
// file, whose fields become statement parameters. The first line of the input is taken as
// the command line, every later one as an input line, each field bound as the type letters
// of the command line say.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "programs/mornik/BatchOptions.h"
#include "programs/mornik/BatchRunner.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/InputLineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t firstBreak = input.find('\n');
    std::string commandLine(input.substr(0, firstBreak));
    input.remove_prefix(firstBreak == std::string_view::npos ? input.size() : firstBreak + 1);

    mornik::BatchOptions options;
    for (const char letter : std::string_view("dnqt")) {
        options.Register(letter, letter == 'd' ? "," : "");
    }
    mornik::ParseBatchCommandLine(commandLine, options);
    mornik::MaskPassword(commandLine);

    mornik::InputFieldFormat format;
    format.quoted = options.IsGiven('q');
    format.quote = options.Value('q').empty() ? "\"" : options.Value('q');
    format.delimiter = options.Value('d');
    format.typeLetters = options.Value('t');
    format.nullFields = options.IsGiven('n');
    while (!input.empty()) {
        const size_t lineBreak = input.find('\n');
        mornik::InputLineReader reader;
        reader.SetLine(input.substr(0, lineBreak));
        input.remove_prefix(lineBreak == std::string_view::npos ? input.size() : lineBreak + 1);
        mornik::DbCommand command;
        mornik::BindInputFields(command, reader, format);
        std::string value(command.Parameters().empty() ? "" : "\r\n\n\r");
        mornik::ReplaceLineBreaks(value, options.Value('d'));
    }
    return 0;
}
