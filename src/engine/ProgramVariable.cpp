/*
 * Ties a script variable to the run it belongs to, for asking the user and for keeping its value
 * in the profile. PromptWhenUnset queues an input field and has the run context show the window.
 * SetProfileSection binds the variable and loads its value, after which FirstLineChanged writes
 * the first line back. Prompting, loading and writing go through the run context, so
 * LeaveRunContext ends them by dropping that pointer.
 */
#include "engine/ProgramVariable.h"

#include "engine/RunContext.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/ProfileStore.h"
#include "language/InputWindowInterface.h"
#include "language/VariableSymbol.h"

namespace {

constexpr const char* kDefaultProfileSection = "Variable_values";

}  // namespace

void ProgramVariable::PromptWhenUnset(bool multiLine, int32_t lineCount) {
    if (IsSet() || runContext == nullptr || runContext->GetInputWindow() == nullptr) {
        return;
    }
    runContext->GetInputWindow()->AddField(this, GetName(), false, "", false, false, multiLine,
                                           lineCount);
    // Output written so far is flushed before CheckInputCancelled shows the window, so the user
    // can read it when answering.
    if (runContext->GetOutput() != nullptr) {
        runContext->GetOutput()->Flush();
    }
    runContext->CheckInputCancelled();
}

void ProgramVariable::SetProfileSection(const TextString& section) {
    // The binding and the section are in place before SetText below, so a write it sets off goes
    // to the new section.
    profileBound = true;
    WatchFirstLine();
    profileSection = section;
    profileSection.Trim();
    // A section of blanks only trims to length 0 and becomes "Variable_values".
    if (profileSection.GetLength() == 0) {
        profileSection = kDefaultProfileSection;
    }
    TextString value;
    // The symbol's second text is the value when there is no profile to ask.
    if (GetSymbol() != nullptr) {
        value = GetSymbol()->GetSecondText();
    }
    ProfileStore* profile = runContext != nullptr ? runContext->GetApplicationProfile() : nullptr;
    if (profile != nullptr) {
        profile->GetString(profileSection.GetText(), GetName(), value);
    }
    SetText(value);
}

void ProgramVariable::FirstLineChanged() {
    if (!profileBound || runContext == nullptr) {
        return;
    }
    if (ProfileStore* profile = runContext->GetApplicationProfile()) {
        const TextLine* first = GetFirstLine();
        // A variable without lines is stored as an empty text.
        profile->SetString(profileSection.GetText(), GetName(),
                           first != nullptr ? first->GetText().GetText() : "");
    }
}

void ProgramVariable::LeaveRunContext() {
    // The warning goes out through runContext, so it must come before the pointer is cleared.
    if (profileBound && runContext != nullptr) {
        WarnOfLinesLeftOut();
    }
    runContext = nullptr;
}

// The profile keeps one text, the first line, which the next run takes: a list of more lines at
// the end of the run loses the others, which the log says.
void ProgramVariable::WarnOfLinesLeftOut() {
    // The caller has checked runContext, which is used below without a test. Three lines give
    // "REGSAVE keeps only the first of the 3 lines of " and the name.
    const int32_t count = GetLineCount();
    if (count < 2) {
        return;
    }
    TextString warning("REGSAVE keeps only the first of the ");
    warning.AppendNumber(count);
    warning.Append(" lines of ");
    warning.Append(GetName());
    runContext->WriteNote(warning);
}
