/*
 * Builds one program from the command-line statements and the script file with its include files,
 * then runs or lists it. Load collects the lines, with Include, ReadIncludedLines and
 * IncludeFromLine calling each other for nested files, and translates once all lines are there.
 * Run then goes through ExecuteProgram, which binds the variables to a run context before it
 * executes. StopProgram can come from another thread, so the program is created and stopped under
 * one mutex, while two events carry the stop request and the end of the run.
 */
#include "engine/Language.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/EngineApp.h"
#include "engine/OutputTarget.h"
#include "engine/PostProcessing.h"
#include "engine/ProcedureFactory.h"
#include "engine/ProductTexts.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "engine/RunContext.h"
#include "engine/ScriptFileReader.h"
#include "engine/grammar/ScriptSyntaxTable.h"
#include "foundation/DebugTracer.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/RegistryProfileStore.h"
#include "language/Action.h"
#include "language/ProgramLanguageException.h"
#include "language/VariableSymbol.h"
#include "language/grammar/GrammarTables.h"
#include "system/input/InputWindow.h"

namespace {

constexpr const char* kIncludeKeyword = "#INCLUDE";
constexpr int kIncludeKeywordLength = 8;
constexpr const char* kCommandLineSource = "Command Line";

// Looks at the first eight characters only, so what follows the keyword is not checked. The
// upper-casing is done on a copy, because the line still holds the file name in its own case.
bool IsIncludeLine(const TextString& line) {
    TextString head;
    line.GetMid(0, kIncludeKeywordLength, head);
    head.MakeUpper();
    return head.IsEqual(kIncludeKeyword);
}

bool IsAbsolutePath(const TextString& path) {
    return path.GetAt(0) == '/' || path.GetAt(0) == '\\';
}

// A load error's message with the script line it was met in, in the form every load error
// names its line; the file is named when it is not the one the error names.
TextString MessageInLine(const char* message, int32_t lineNumber, const char* lineText,
                         const char* fileName = nullptr) {
    TextString text(message);
    text.Append("\n     in line ");
    text.AppendNumber(lineNumber);
    if (fileName != nullptr) {
        text.Append(" of ");
        text.Append(fileName);
    }
    text.Append(": ");
    text.Append(lineText);
    return text;
}

// Statements on the command line that are just the name of an existing file were meant as the
// script: the error says how a script file is given.
void AddScriptFileHint(const char* statements, TextString& message) {
    TextString name(statements);
    name.Trim();
    std::error_code error;
    // The error code form of the check does not throw for a path that cannot be examined; the load
    // error then simply goes without the hint.
    if (!name.IsEmpty() &&
        std::filesystem::is_regular_file(ExternalFile::SystemPath(name), error)) {
        message.Append(" (a script file is given as @");
        message.Append(name);
        message.AppendChar(')');
    }
}

// Sets the event when the run ends, whichever way it ends.
class RunEndedNotice {
public:
    explicit RunEndedNotice(MultiTaskingEvent& runEnded) : runEnded(runEnded) {}
    // Being a destructor, this also runs when an exception leaves the run, so a thread in
    // WaitForStop is released then too.
    ~RunEndedNotice() { runEnded.SetState(); }
    RunEndedNotice(const RunEndedNotice&) = delete;
    RunEndedNotice& operator=(const RunEndedNotice&) = delete;

private:
    MultiTaskingEvent& runEnded;
};

}  // namespace

Language::Language(EngineApp& application)
    : application(application), environment(std::make_unique<ProgramEnvironment>(&application)) {}

Language::~Language() = default;

bool Language::DefineGrammar(TextString& /*errorText*/, const StandIns& standIns) {
    this->standIns = standIns;
    SetSecondQuoteCharacter('"');
    SetFirstQuoteCharacter('\'');
    SetCaseSensitive(0);
    UseLinkedSyntax(ScriptSyntaxTable());
    return true;
}

void Language::DefineSyntax1() {
    AddSyntaxLines(GrammarBuilderLines(1));
}

void Language::DefineSyntax2() {
    AddSyntaxLines(GrammarBuilderLines(2));
}

void Language::DefineSyntax3() {
    AddSyntaxLines(GrammarBuilderLines(3));
}

void Language::DefineSyntax4() {
    AddSyntaxLines(GrammarBuilderLines(4));
}

std::unique_ptr<SemanticProcedure> Language::MakeAction(ActionClassId action) {
    if (standIns) {
        if (std::unique_ptr<Action> standIn = standIns(action)) {
            return standIn;
        }
    }
    if (std::unique_ptr<SemanticProcedure> setter = ProgramLanguage::MakeAction(action)) {
        return setter;
    }
    return MakeProcedure(action);
}

void Language::Load(const char* fileName, const char* statements) {
    {
        // The lock covers only the exchange of the pointer. Reading and translating run without
        // it, so StopProgram can reach the new program while it is still being loaded.
        std::lock_guard lock(programMutex);
        program = std::make_unique<ProgramLanguageCode>(*this);
    }
    try {
        // The statements go in before the script's lines and so stand first in the program. Either
        // source may be null or empty and is then left out.
        if (statements != nullptr && *statements != '\0') {
            program->AddSourceLine(0, statements, kCommandLineSource);
        }
        if (fileName != nullptr && *fileName != '\0') {
            Include(fileName, fileName, false, nullptr);
        }
        program->Translate();
    } catch (const ProgramLanguageException& error) {
        TextString message =
            MessageInLine(error.GetMessage(), error.GetLineNumber(), error.GetLineText());
        if (error.GetSourceName().IsEqual(kCommandLineSource)) {
            AddScriptFileHint(statements, message);
        }
        throw IncludeException(error.GetSourceName(), message);
    }
}

void Language::Include(const char* sourceName, const char* path, bool optional,
                       const IncludingLine* includedFrom) {
    ScriptFileReader reader(path);
    if (!optional) {
        reader.SetKey(ScriptFileReader::kEngineScriptKey);
        reader.SkipHeaderValues();
    }
    // Counted outside the try block, so that the INCLUDED line added at the end has the number of
    // the last line read, even when reading broke off.
    int32_t lineCount = 0;
    bool complete = false;
    try {
        reader.OpenScript();
        std::string resolvedPath = reader.GetOpenFilePath();
        if (resolvedPath.empty()) {
            resolvedPath = path;
        }
        if (includedFrom == nullptr) {
            environment->SetScriptFileName(resolvedPath.c_str());
        }
        // Must live until the file's lines are read: nested includes are met during that time and
        // are checked against this entry. Leaving the block removes it, so the same file may be
        // included again later, one after the other.
        const OpenFile open(*this, sourceName, resolvedPath, includedFrom);
        ReadIncludedLines(reader, sourceName, lineCount);
        reader.CloseText();
        complete = true;
    } catch (const ExternalFileException& error) {
        if (!optional) {
            throw IncludeException(error.GetFileName(),
                                   IncludeFailure(error.GetErrorText(), includedFrom));
        }
    }
    if (optional) {
        // This line follows the file's own lines, so it replaces the value that an optional
        // include nested in the file has set. When reading fails halfway, the lines already added
        // stay in the program and the value is FALSE.
        program->AddSourceLine(lineCount, complete ? "INCLUDED = TRUE;" : "INCLUDED = FALSE;",
                               sourceName);
    }
}

// A file that includes itself, directly or through others, would be read without end.
Language::OpenFile::OpenFile(Language& language, const char* sourceName,
                             const std::string& resolvedPath, const IncludingLine* includedFrom)
    : includeStack(language.includeStack) {
    for (const std::string& open : includeStack) {
        if (open == resolvedPath) {
            throw IncludeException(
                sourceName,
                IncludeFailure("#INCLUDE of a file that is already being read", includedFrom));
        }
    }
    // The stack also holds the script itself, hence the comparison with "greater": the 64th nested
    // file finds 64 entries and is accepted, the 65th finds 65 and is refused.
    if (includeStack.size() > kMaxIncludeDepth) {
        throw IncludeException(sourceName,
                               IncludeFailure("Too many nested #INCLUDE files", includedFrom));
    }
    // Comes after both checks: when the constructor throws, the destructor does not run, so a
    // refused file must not have left an entry.
    includeStack.push_back(resolvedPath);
}

Language::OpenFile::~OpenFile() {
    includeStack.pop_back();
}

void Language::ReadIncludedLines(ScriptFileReader& reader, const char* sourceName,
                                 int32_t& lineCount) {
    TextString line;
    while (reader.ReadLine(line)) {
        // Counts skipped lines too, so that the numbers in error messages match the lines of the
        // file.
        ++lineCount;
        // Tested before the line is trimmed: an asterisk marks a comment only in the first column,
        // while #INCLUDE may be indented.
        if (line.IsEmpty() || line.GetAt(0) == '*') {
            continue;
        }
        line.TrimLeft();
        if (line.IsEmpty()) {
            continue;
        }
        line.ReplaceControlChars(' ');
        if (line.GetAt(0) == '#' && IsIncludeLine(line)) {
            // The braces pass a reference to the local line, not a copy. That holds because the
            // nested read finishes before this call returns and uses a line variable of its own.
            IncludeFromLine({sourceName, lineCount, line});
            continue;
        }
        program->AddSourceLine(lineCount, line, sourceName);
    }
}

void Language::IncludeFromLine(const IncludingLine& line) {
    TextString rest;
    line.text.GetFrom(kIncludeKeywordLength, rest);
    TextString name;
    TextString option;
    rest.TakeToken(name, ' ', false, nullptr, nullptr);
    rest.TakeToken(option, ' ', false, nullptr, nullptr);
    option.MakeUpper();
    // Any other second word is ignored, and the file stays required.
    const bool optional = option.IsEqual("OPTIONAL");
    const TextString& includeDirectory = application.GetIncludeDirectory();
    if (includeDirectory.IsEmpty() || IsAbsolutePath(name)) {
        Include(name, name, optional, &line);
        return;
    }
    ExternalFile located(name);
    located.SetDefaultDirectory(includeDirectory);
    const TextString path(located.GetFullName());
    // The name as written goes along with the located path, so messages and source lines show what
    // the script says, not the directory that was added.
    Include(name, path, optional, &line);
}

TextString Language::IncludeFailure(const char* message, const IncludingLine* includedFrom) {
    if (includedFrom == nullptr) {
        return TextString(message);
    }
    return MessageInLine(message, includedFrom->number, includedFrom->text,
                         includedFrom->sourceName);
}

bool Language::Run(int32_t /*mode*/, TextString& errorText, bool debug) {
    runEnded.ResetState();
    // Set up before the first return, so a refused run and a debug listing also report their end.
    const RunEndedNotice notice(runEnded);
    if (stopRequested.TestState() || program == nullptr) {
        std::lock_guard lock(programMutex);
        errorText = stopMessage;
        return false;
    }
    if (debug) {
        WriteDebugListing();
        return true;
    }
    return ExecuteProgram(errorText);
}

void Language::WriteDebugListing() {
    OutputTarget& output = application.GetOutput();
    output << "\n----- Internally generated program: ----------\n\n";
    for (const ProgramElement& element : program->GetElements()) {
        output << element.GetProcedureName().GetText() << "\n";
    }
    output << "\n----- End of internally generated program ----\n\n";
    output << "DEBUG mode - program not executed\n\n";
}

bool Language::ExecuteProgram(TextString& errorText) {
    RunContext context(*environment, program.get());
    context.SetOutput(&application.GetOutput());
    context.SetInputWindow(&environment->Family<InputWindow>());
    RegistryProfileStore profile(ProductTexts::kApplicationProfileKey);
    context.SetApplicationProfile(&profile);
    for (ListItem* item = program->GetVariables().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        // The cast is unchecked, so the program's variable list must hold nothing but
        // VariableSymbol items. Each gets its value object before Execute, bound to this run's
        // context.
        auto* symbol = static_cast<VariableSymbol*>(item);
        symbol->SetValue(std::make_unique<ProgramVariable>(symbol, &context));
    }
    TextString message;
    int32_t result = program->Execute(message, 0);
    failedAfterItsEnd = false;
    // A run that ended before its final wait (STOP, an error) ends its current event and lets
    // its background sources finish what they owe as that wait would: a reply that could not go
    // out fails it whatever ended it.
    if (PostProcessing* postProcessing = environment->FindFamilyState<PostProcessing>()) {
        postProcessing->EndCurrentEvent();
        const TextString failure = postProcessing->EndProgram();
        // A program that already failed keeps its own result and message. Only one that ended with
        // 0 takes over the failure of its background sources, and only then does FailedAfterItsEnd
        // become true.
        if (result == 0 && failure.IsNotEmpty()) {
            result = 1;
            message = failure;
            failedAfterItsEnd = true;
        }
    }
    if (result != 0) {
        errorText = message;
    }
    return result == 0;
}

void Language::StopProgram(int32_t resultCode, const char* message) {
    FRELK_TRACE(0xFFFFFFFF, "Language", "StopProgram(%ld,%s)", static_cast<long>(resultCode),
                message);
    {
        std::lock_guard lock(programMutex);
        // The first stop gives a run that is refused its message, as it gives a running one.
        if (!stopRequested.TestState()) {
            stopMessage = message;
        }
        // Still under the lock, so Load cannot replace the program during the call. Before Load
        // there is no program to stop; the request is then only recorded, and Run refuses to
        // start.
        if (program != nullptr) {
            program->StopProgram(resultCode, message);
        }
    }
    // Set once the message is there: a run that is about to start and sees the request takes
    // the message with it.
    stopRequested.SetState();
    // Called after the lock is released, so however long this takes, it does not hold up a thread
    // that needs the program mutex.
    environment->StopBackgroundWork();
}

void Language::EndFamilies() {
    environment->EndFamilies();
}

// False means that the time ran out, not that the stop was refused; the run may still end later.
bool Language::WaitForStop() {
    return runEnded.WaitForState(kStopWaitMilliseconds);
}
