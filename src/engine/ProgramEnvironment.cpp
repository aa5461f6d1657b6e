/*
 * Keeps the working state of one script run and links it to the engine's services. Clauses queue
 * values at the tail of a list and the following statement takes them from the head, while FOR
 * loops and TIME frames are stacks that grow at the head. Call and loop stacks are tied together:
 * a return point records how many loops were open at the call, so that returning can drop the
 * loops of the call and ExitForLoop can drop the calls of a loop. Console, trace and output
 * requests go to the application.
 */
#include "engine/ProgramEnvironment.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "engine/ChangeRule.h"
#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/GroupColumn.h"
#include "engine/OutputTarget.h"
#include "engine/PostProcessing.h"
#include "engine/RunContext.h"
#include "engine/TimeArgumentFrame.h"
#include "foundation/MultiTaskingBase.h"
#include "language/ScriptVariable.h"
#include "platform/gui/GuiHost.h"

namespace {

// Moves ownership of the head item to the caller. The cast is unchecked, so Item must be the type
// that was added to that list.
template <class Item>
std::unique_ptr<Item> TakeHead(LinkedList& list) {
    return std::unique_ptr<Item>(static_cast<Item*>(list.RemoveHead().release()));
}

}  // namespace

// Seeding from the clock in seconds means that two runs started within the same second draw the
// same random sequence unless SetRandomSeed is called.
ProgramEnvironment::ProgramEnvironment(EngineApp* application)
    : application(application), randomSeed(static_cast<uint32_t>(std::time(nullptr))) {}

// The families go first, while the run's services that they may use still exist; the lists and
// texts follow as members.
ProgramEnvironment::~ProgramEnvironment() {
    DeleteFamilies();
}

void ProgramEnvironment::WriteOutputLine(int32_t messageType, const TextString& text) {
    OutputTarget& output = application->GetOutput();
    output.SetMessageType(messageType);
    output << text.GetText() << "\n";
    output.Flush();
}

BackgroundEvents& ProgramEnvironment::GetBackgroundEvents() {
    return Family<PostProcessing>();
}

bool ProgramEnvironment::IsWindowsMode() const {
    return application->IsWindowsMode();
}

bool ProgramEnvironment::IsBackgroundMode() const {
    return application != nullptr && application->IsBackground();
}

void ProgramEnvironment::ReadConsoleLine(const char* prompt, TextString& answer, bool hidden) {
    // Without an application there is no console to ask; the answer is emptied so that the caller
    // does not see its former text.
    if (application == nullptr) {
        answer.Clear();
        return;
    }
    OutputTarget& output = application->GetOutput();
    // Brings out the text written so far before the prompt appears.
    output.Flush();
    output.ReadLine(prompt, answer, hidden, &StopSignal());
}

uint32_t ProgramEnvironment::GetTraceMask() const {
    // A mask without a trace file counts as no tracing.
    if (application == nullptr || application->GetTraceFileName().IsEmpty()) {
        return 0;
    }
    return application->GetTraceMask();
}

TextString ProgramEnvironment::GetApplicationName() const {
    if (application == nullptr) {
        return {};
    }
    return application->GetComObject().GetApplicationTexts().name;
}

InputWindowInterface* ProgramEnvironment::GetInputWindow() const {
    return runContext != nullptr ? runContext->GetInputWindow() : nullptr;
}

// ---- Call stack and FOR loops ----

void ProgramEnvironment::PushForLoop(std::unique_ptr<ForLoopIterator> iterator) {
    forLoops.AddHead(std::move(iterator));
}

// The local owner deletes the iterator on return, so a pointer from GetCurrentForLoop must not be
// used after this.
void ProgramEnvironment::PopForLoop() {
    std::unique_ptr<ListItem> loop = forLoops.RemoveHead();
}

void ProgramEnvironment::ExitForLoop() {
    // A return point made inside the newest loop recorded at least the present depth. With two
    // loops open, points with depth 2 go and those with depth 1 stay, as their calls began outside
    // the inner loop. The count must be taken before the pop.
    const int32_t depth = forLoops.GetCount();
    while (!returnPoints.empty() && returnPoints.back().forLoopDepth >= depth) {
        returnPoints.pop_back();
    }
    PopForLoop();
}

// ---- Pending values ----

void ProgramEnvironment::AddListValue(const TextString& text) {
    listValues.AddTail(std::make_unique<TextLine>(text));
}

std::unique_ptr<TextLine> ProgramEnvironment::TakeListValue() {
    return TakeHead<TextLine>(listValues);
}

void ProgramEnvironment::AddListValuesFromVariable(const ScriptVariable& variable) {
    // A variable with an empty value adds no item at all, not even an empty line.
    if (variable.IsEmptyValue()) {
        return;
    }
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        AddListValue(static_cast<const TextLine*>(item)->GetText());
    }
}

void ProgramEnvironment::AddForInValue(const TextString& text) {
    forInValues.AddTail(std::make_unique<TextLine>(text));
}

std::unique_ptr<TextLine> ProgramEnvironment::TakeForInValue() {
    return TakeHead<TextLine>(forInValues);
}

void ProgramEnvironment::AddGroupColumn(int32_t fieldNumber, int32_t kind) {
    // The number is taken before the item is added, so the first column gets 1. ClearGroupColumns
    // makes the numbering start again.
    groupColumns.AddTail(
        std::make_unique<GroupColumn>(groupColumns.GetCount() + 1, fieldNumber, kind));
}

void ProgramEnvironment::AddColumnClause(std::unique_ptr<ColumnClause> clause) {
    columnClauses.AddTail(std::move(clause));
}

// The new frame hides the outer one, so a TIME nested in an argument collects its own texts until
// EndTimeArguments uncovers the outer frame again.
void ProgramEnvironment::BeginTimeArguments() {
    timeArguments.AddHead(std::make_unique<TimeArgumentFrame>());
}

void ProgramEnvironment::AddTimeArgument(const TextString& text) {
    if (StringList* arguments = GetTimeArguments()) {
        arguments->AddString(text.GetText());
    }
}

// The result points into the frame and is valid only until EndTimeArguments deletes it.
StringList* ProgramEnvironment::GetTimeArguments() const {
    auto* frame = static_cast<TimeArgumentFrame*>(timeArguments.GetFirst());
    return frame != nullptr ? &frame->arguments : nullptr;
}

void ProgramEnvironment::EndTimeArguments() {
    std::unique_ptr<ListItem> frame = timeArguments.RemoveHead();
}

// ---- CHANGE rules ----

ChangeRule* ProgramEnvironment::FindChangeRule(const TextString& from) const {
    for (ListItem* item = changeRules.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* rule = static_cast<ChangeRule*>(item);
        if (rule->GetFromText().IsEqual(from.GetText(), true)) {
            return rule;
        }
    }
    return nullptr;
}

void ProgramEnvironment::RemoveChangeRule(const TextString& from) {
    std::unique_ptr<ListItem> removed = changeRules.Remove(FindChangeRule(from));
}

void ProgramEnvironment::DefineChangeRule(const TextString& from, const TextString& to,
                                          const TextString& condition) {
    ChangeRule* rule = FindChangeRule(from);
    if (rule == nullptr) {
        rule = changeRules.AppendItem(std::make_unique<ChangeRule>(from, to, condition));
    }
    // Runs for a new rule too, since the constructor is not given the pending NOCASE. The reset
    // below keeps that option from reaching later rules.
    rule->Define(to, condition, changeNoCasePending);
    changeNoCasePending = false;
}

bool ProgramEnvironment::ApplyChangeRules(TextString& text) const {
    if (!changeOn) {
        return false;
    }
    bool changed = false;
    for (const ListItem* item = changeRules.GetFirst(); item != nullptr; item = item->GetNext()) {
        // Apply stands left of the || so that it runs even when an earlier rule has changed the
        // text. Rules see the result of those before them: with unconditional rules A to B and
        // then B to C, an A ends as C; in the opposite order it ends as B.
        changed = static_cast<const ChangeRule*>(item)->Apply(text) || changed;
    }
    return changed;
}

// ---- Other services ----

uint32_t ProgramEnvironment::NextRandomNumber(int32_t n) {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The whole number is kept
    // as the next seed and only the remainder is handed out: seed 0 becomes 907633385, which gives
    // 5 for n = 10.
    randomSeed = randomSeed * static_cast<uint32_t>(-67851) + 907633385u;
    // An n of 0 or less becomes 1, which avoids a division by zero and gives 0.
    return randomSeed % static_cast<uint32_t>(std::max(n, 1));
}

void ProgramEnvironment::FormatNumberText(double value, const char* picture, TextString& text) {
    text.SetLength(0, false);
    text.AppendFormatted(value, picture);
}

void ProgramEnvironment::JoinVariableLines(const ScriptVariable& variable,
                                           const TextString& separator, TextString& text) {
    text.SetLength(0, false);
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        // The separator goes in front of every line but the first, so the lines a and b with a
        // comma give "a,b" and a single line gets none.
        if (item != variable.GetLineList().GetFirst()) {
            text.Append(separator);
        }
        text.Append(static_cast<const TextLine*>(item)->GetText());
    }
}

// The waits of the families come first (SERVICE START, SER ... WAIT, then the background event
// loop), so that nothing still waits on a task when the tasks are removed.
void ProgramEnvironment::StopBackgroundWork() {
    // A stop does not wait for a user to close what the script shows; what other runs of the
    // process show stays.
    ShowOwner().Stop();
    // Asks only for a host that is already open; a run that has shown nothing need not open one
    // just to stop.
    if (platform::GuiHost* host = platform::GuiHost::Opened()) {
        host->EndShows(ShowOwner());
    }
    ActionEnvironment::StopBackgroundWork();
    MultiTaskingBase::Empty();
}
