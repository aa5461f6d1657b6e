// The MASK statements and the MASKLINES function over the run's masks. Each takes every option
// it owns first, then pops its operands, the mask name last.
#include <memory>

#include "documents/templates/Mask.h"
#include "documents/templates/MaskFileOutput.h"
#include "documents/templates/MaskPopupHost.h"
#include "documents/templates/MaskTemplates.h"
#include "documents/templates/MaskVariableOutput.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "platform/gui/GuiHost.h"

namespace {

// Lines of a template or value file longer than this end the reading with a file error.
constexpr int kMaxSourceLineLength = 16 * 1024 * 1024;

// Where lines come from (SOURCE, LOAD) or go to (GENERATE, SAVE), and the clauses that report.
struct MaskClauses {
    TextString file;
    TextString line;
    ScriptVariable* var = nullptr;
    ScriptVariable* status = nullptr;
    ScriptVariable* count = nullptr;
    ScriptVariable* files = nullptr;
    ScriptVariable* log = nullptr;
    bool append = false;
    bool noChange = false;
    bool makeDirectories = false;
    bool output = false;
};

void TakeSourceClauses(ActionEnvironment& environment, MaskClauses& clauses) {
    clauses.file = environment.TakeText(OptionIndex::MaskFileAction);
    clauses.line = environment.TakeText(OptionIndex::MaskLineAction);
    clauses.var = environment.TakeSlot(OptionIndex::MaskVarAction);
    clauses.status = environment.TakeSlot(OptionIndex::MaskStatusAction);
    clauses.count = environment.TakeSlot(OptionIndex::MaskCountAction);
    clauses.append = environment.TakeFlag(OptionIndex::MaskAppendAction);
}

void TakeTargetClauses(ActionEnvironment& environment, MaskClauses& clauses) {
    clauses.file = environment.TakeText(OptionIndex::MaskFileAction);
    clauses.var = environment.TakeSlot(OptionIndex::MaskVarAction);
    clauses.status = environment.TakeSlot(OptionIndex::MaskStatusAction);
    clauses.count = environment.TakeSlot(OptionIndex::MaskCountAction);
    clauses.files = environment.TakeSlot(OptionIndex::MaskFilesAction);
    clauses.log = environment.TakeSlot(OptionIndex::MaskLogAction);
    clauses.append = environment.TakeFlag(OptionIndex::MaskAppendAction);
    clauses.noChange = environment.TakeFlag(OptionIndex::MaskNochangeAction);
    clauses.makeDirectories = environment.TakeFlag(OptionIndex::MaskMakedirAction);
    clauses.output = environment.TakeFlag(OptionIndex::MaskOutputAction);
}

// Hands every line of the source (VAR, FILE or LINE) to the consumer until it refuses one;
// returns the number of lines handed over. Begin runs once the source is open, so that a file
// that cannot be read leaves everything as it was; its error leaves "name, text" in the status,
// which the statement gives to STATUS at its end (STATUS may be the VAR).
template <class Begin, class Consumer>
int32_t ReadSourceLines(const MaskClauses& clauses, TextString& status, Begin begin,
                        Consumer consume) {
    int32_t count = 0;
    if (clauses.var != nullptr) {
        begin();
        for (const ListItem* item = clauses.var->GetLines().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            ++count;
            if (!consume(static_cast<const TextLine*>(item)->GetText())) {
                break;
            }
        }
        return count;
    }
    if (clauses.file.IsEmpty()) {
        begin();
        consume(clauses.line);
        return 1;
    }
    try {
        ExternalFile file(clauses.file);
        file.SetMaxLineLength(kMaxSourceLineLength);
        file.OpenInput(false);
        begin();
        TextString line;
        while (file.ReadLine(line)) {
            ++count;
            if (!consume(line)) {
                break;
            }
        }
    } catch (const ExternalFileException& error) {
        status = error.GetFileName();
        status.Append(", ");
        status.Append(error.GetErrorText());
    }
    return count;
}

std::unique_ptr<MaskOutput> MakeOutput(const MaskClauses& clauses,
                                       const ActionEnvironment* changeRules, bool deferred) {
    if (clauses.var != nullptr) {
        return std::make_unique<MaskVariableOutput>(*clauses.var, clauses.append, clauses.noChange,
                                                    changeRules, clauses.status);
    }
    MaskFileOutput::Options options;
    options.append = clauses.append;
    options.noChange = clauses.noChange;
    options.deferred = deferred;
    options.makeDirectories = clauses.makeDirectories;
    return std::make_unique<MaskFileOutput>(clauses.file, options, changeRules, clauses.status,
                                            clauses.files);
}

// A POPUP message: a message box in windows mode, which the run waits for; elsewhere nothing
// may be shown, and the message goes to the run's output as a note.
class MessageBoxPopup : public MaskPopupHost {
public:
    MessageBoxPopup(Action& action, ActionEnvironment& environment)
        : action(action), environment(environment) {}

    void ShowPopup(const TextString& caption, const TextString& text) override {
        if (!environment.IsWindowsMode()) {
            TextString line(caption);
            line.Append(": ");
            line.Append(text);
            environment.WriteOutputLine(ActionEnvironment::kNoteLine, line);
            return;
        }
        const char* reason = nullptr;
        platform::GuiHost* host = platform::GuiHost::Open(reason);
        if (host == nullptr) {
            action.StopProgramWithError(reason);
            return;
        }
        host->ShowMessage(environment.ShowOwner(), caption.GetText(), text.GetText());
        if (const char* lost = host->DisplayLost()) {
            action.StopProgramWithError(lost);
        }
    }

private:
    Action& action;
    ActionEnvironment& environment;
};

Mask& PopMask(Action& action, ActionEnvironment& environment) {
    TextString name;
    action.PopText(name);
    return environment.Family<MaskTemplates>().Get(name);
}

}  // namespace

// MASK m CLEAR
void MaskClearAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    auto& masks = environment.Family<MaskTemplates>();
    if (Mask* mask = masks.Find(name)) {
        masks.Delete(*mask);
    }
}

// MASK m DEFINE [CONTROL c] [PREFIX p] [SUFFIX s]
void MaskDefineAction::Perform(ActionEnvironment& environment) {
    TextString control;
    TextString prefix;
    TextString suffix;
    control = environment.TakeText(OptionIndex::MaskControlAction);
    prefix = environment.TakeText(OptionIndex::MaskPrefixAction);
    suffix = environment.TakeText(OptionIndex::MaskSuffixAction);
    MaskTemplateEngine& engine = PopMask(*this, environment).GetEngine();
    control.Trim();
    prefix.Trim();
    suffix.Trim();
    if (control.IsNotEmpty()) {
        engine.SetControlPrefix(control);
    }
    if (prefix.IsNotEmpty()) {
        engine.SetPrefix(prefix);
    }
    if (suffix.IsNotEmpty()) {
        engine.SetSuffix(suffix);
    }
}

// MASK m CHANGE name IN value
void MaskChangeAction::Perform(ActionEnvironment& environment) {
    TextString value;
    TextString name;
    PopText(value);
    PopText(name);
    Mask& mask = PopMask(*this, environment);
    mask.GetValues().Change(mask.GetCursors(), name, value);
}

// MASK m LOOP name
void MaskLoopAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    Mask& mask = PopMask(*this, environment);
    mask.GetValues().Loop(mask.GetCursors(), name);
}

// MASK m NEW
void MaskNewAction::Perform(ActionEnvironment& environment) {
    MaskValues::New(PopMask(*this, environment).GetCursors());
}

// MASK m END
void MaskEndAction::Perform(ActionEnvironment& environment) {
    MaskValues::End(PopMask(*this, environment).GetCursors());
}

// MASK m SOURCE {FILE f | VAR v | LINE l} [STATUS s] [COUNT c] [APPEND]
void MaskSourceAction::Perform(ActionEnvironment& environment) {
    MaskClauses clauses;
    TakeSourceClauses(environment, clauses);
    MaskTemplateEngine& engine = PopMask(*this, environment).GetEngine();
    TextString status("OK");
    const auto begin = [&engine, &clauses] {
        if (!clauses.append) {
            engine.Clear();
        }
    };
    const int32_t count =
        ReadSourceLines(clauses, status, begin, [&engine](const TextString& line) {
            engine.AddLine(line);
            return true;
        });
    SetClauseText(clauses.status, status);
    if (clauses.count != nullptr) {
        clauses.count->SetInteger(count);
    }
}

// MASK m LOAD {FILE f | VAR v | LINE l} [STATUS s] [COUNT c] [APPEND]
void MaskLoadAction::Perform(ActionEnvironment& environment) {
    MaskClauses clauses;
    TakeSourceClauses(environment, clauses);
    Mask& mask = PopMask(*this, environment);
    TextString status("OK");
    const auto begin = [&mask, &clauses] {
        if (!clauses.append) {
            mask.ClearValues();
        }
    };
    MaskValues& values = mask.GetValues();
    TextString error;
    const int32_t count = ReadSourceLines(clauses, status, begin, [&](const TextString& line) {
        if (values.ReadSourceLine(line, error)) {
            return true;
        }
        status = error;
        return false;
    });
    SetClauseText(clauses.status, status);
    if (clauses.count != nullptr) {
        clauses.count->SetInteger(count);
    }
}

// MASK m GENERATE {FILE f | VAR v | OUTPUT} [STATUS s] [COUNT c] [FILES f] [LOG l] [APPEND]
// [NOCHANGE] [MAKEDIR]
void MaskGenerateAction::Perform(ActionEnvironment& environment) {
    MaskClauses clauses;
    TakeTargetClauses(environment, clauses);
    Mask& mask = PopMask(*this, environment);
    MaskTemplateEngine& engine = mask.GetEngine();
    std::unique_ptr<MaskOutput> output = MakeOutput(clauses, &environment, clauses.output);
    engine.ClearLog();
    MessageBoxPopup popup(*this, environment);
    TextString error;
    if (!engine.Run(mask.GetValues(), *output, &popup, error)) {
        SetClauseText(clauses.status, error);
    }
    if (clauses.log != nullptr) {
        clauses.log->Clear();
        for (const ListItem* item = engine.GetLogLines().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            clauses.log->AppendLine(static_cast<const TextItem*>(item)->text);
        }
    }
    if (clauses.count != nullptr) {
        clauses.count->SetInteger(output->GetLineCount());
    }
}

// MASK m SAVE {FILE f | VAR v | OUTPUT} [STATUS s] [COUNT c] [APPEND] [MAKEDIR]: the values
// as source lines. CHANGE rules never apply; a LOG clause has nothing to receive.
void MaskSaveAction::Perform(ActionEnvironment& environment) {
    MaskClauses clauses;
    TakeTargetClauses(environment, clauses);
    Mask& mask = PopMask(*this, environment);
    std::unique_ptr<MaskOutput> output = MakeOutput(clauses, nullptr, false);
    mask.GetValues().Write(*output);
    if (clauses.count != nullptr) {
        clauses.count->SetInteger(output->GetLineCount());
    }
}

// MASKLINES(m): the number of template lines; 0 for a mask that does not exist.
void MasklinesAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    Mask* mask = environment.Family<MaskTemplates>().Find(name);
    PushInteger(mask != nullptr ? mask->GetEngine().GetLineCount() : 0);
}
