#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/CalendarTime.h"
#include "engine/ColumnClause.h"
#include "engine/ForLoopIterator.h"
#include "engine/ReturnPoint.h"
#include "foundation/LinkedList.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "language/ActionEnvironment.h"
#include "language/TextLine.h"

class ChangeRule;
class EngineApp;
class InputWindowInterface;
class RunContext;
class ScriptVariable;

// The interpreter's environment of one run, which every action's procedure receives. It begins
// with the options of the statement being run, which the option setters fill and the statement
// procedures take. Then come the interpreter's working state (call and FOR stacks, the values
// that clauses collect for the statement that follows them, CHANGE rules, names of months and
// days, the random generator) and the states of the statement families.
//
// The environment belongs to the thread that runs the script; only StopBackgroundWork may be
// called from another thread.
class ProgramEnvironment final : public ActionEnvironment {
public:
    // The application is the engine run the environment serves; it is null only where an
    // environment is made without a run (unit tests of the working state).
    explicit ProgramEnvironment(EngineApp* application = nullptr);
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;
    ~ProgramEnvironment() override;
    // Ends the run's families before the environment goes, while a stop still reaches the run.
    void EndFamilies() { DeleteFamilies(); }

    // The interpreter's own environment: every environment that the engine's programs run with
    // is one of these, as the engine alone runs them.
    static ProgramEnvironment& Of(ActionEnvironment& environment) {
        return static_cast<ProgramEnvironment&>(environment);
    }

    // The engine run; only an environment made with one may be asked.
    EngineApp& GetApplication() const { return *application; }
    // The engine run; null where the environment was made without one.
    EngineApp* FindApplication() const { return application; }

    void WriteOutputLine(int32_t messageType, const TextString& text) override;
    const TextString& GetScriptFileName() const override { return scriptFileName; }
    // The run's post-processing.
    BackgroundEvents& GetBackgroundEvents() override;
    bool IsWindowsMode() const override;
    bool IsBackgroundMode() const override;
    void ReadConsoleLine(const char* prompt, TextString& answer, bool hidden) override;
    uint32_t GetTraceMask() const override;
    TextString GetApplicationName() const override;
    // The families' waits first, then the task library's background loop.
    void StopBackgroundWork() override;

    void SetScriptFileName(const TextString& name) { scriptFileName = name; }

    // The context of the running program; null outside a run (RunContext sets and clears it).
    RunContext* GetRunContext() const { return runContext; }
    void SetRunContext(RunContext* context) { runContext = context; }
    // The run's input window; null outside a run or when the run has none.
    InputWindowInterface* GetInputWindow() const;

    // ---- Call stack ----

    // Inline, as every CALL and RETURN passes here.
    void PushReturnLevel(int32_t level, int32_t label) override {
        returnPoints.push_back(ReturnPoint{level, label, forLoops.GetCount()});
    }
    // False when no call is active. FOR loops entered since the call are left.
    bool PopReturnLevel(int32_t& level, int32_t& label) {
        if (returnPoints.empty()) {
            return false;
        }
        const ReturnPoint point = returnPoints.back();
        returnPoints.pop_back();
        while (forLoops.GetCount() > point.forLoopDepth) {
            PopForLoop();
        }
        level = point.level;
        label = point.label;
        return true;
    }
    // The number of active calls.
    int32_t GetCallDepth() const { return static_cast<int32_t>(returnPoints.size()); }

    // ---- FOR loops, innermost first ----

    void PushForLoop(std::unique_ptr<ForLoopIterator> iterator);
    ForLoopIterator* GetCurrentForLoop() const {
        return static_cast<ForLoopIterator*>(forLoops.GetFirst());
    }
    void PopForLoop();
    // Leaves the newest loop (EXITFOR): pops it and drops the calls made inside it, which the
    // jump behind its NEXT leaves without returning.
    void ExitForLoop();

    // ---- Values that clauses collect for the statement that follows ----
    // The statement takes them from the head, so it sees them in the order of the text; each
    // take hands over the first item (null when there is none).

    void AddListValue(const TextString& text);
    std::unique_ptr<TextLine> TakeListValue();
    // A copy of every line of the variable; nothing for an empty value.
    void AddListValuesFromVariable(const ScriptVariable& variable);
    void AddForInValue(const TextString& text);
    std::unique_ptr<TextLine> TakeForInValue();
    // The variables a statement's list of names gathers for the statement (PUSH, PARSE, ...),
    // inline as every name of such a list passes here.
    void AddPendingVariable(ScriptVariable* variable) { pendingVariables.push_back(variable); }
    ScriptVariable* GetFirstPendingVariable() const {
        return pendingTaken < pendingVariables.size() ? pendingVariables[pendingTaken] : nullptr;
    }
    ScriptVariable* TakePendingVariable() {
        if (pendingTaken == pendingVariables.size()) {
            return nullptr;
        }
        ScriptVariable* first = pendingVariables[pendingTaken++];
        if (pendingTaken == pendingVariables.size()) {
            pendingVariables.clear();
            pendingTaken = 0;
        }
        return first;
    }
    void AddColumnClause(std::unique_ptr<ColumnClause> clause);
    ColumnClause* GetFirstColumnClause() const {
        return static_cast<ColumnClause*>(columnClauses.GetFirst());
    }
    void ClearColumnClauses() { columnClauses.Clear(); }
    void AddOverlayText(const TextString& text) { overlayTexts.AddString(text.GetText()); }
    TextItem* GetFirstOverlayText() const {
        return static_cast<TextItem*>(overlayTexts.GetFirst());
    }
    void ClearOverlayTexts() { overlayTexts.Clear(); }
    // The columns of LIST ... = GROUP (GroupColumn items), numbered from 1 in statement order.
    void AddGroupColumn(int32_t fieldNumber, int32_t kind);
    LinkedList& GetGroupColumns() { return groupColumns; }
    void ClearGroupColumns() { groupColumns.Clear(); }

    // ---- TIME( ... ) argument frames, innermost first ----

    void BeginTimeArguments();
    // Nothing when no frame is open.
    void AddTimeArgument(const TextString& text);
    // The innermost frame's texts; null when none is open.
    StringList* GetTimeArguments() const;
    void EndTimeArguments();

    // ---- CHANGE rules ----

    void SetChangeOn(bool on) { changeOn = on; }
    bool IsChangeOn() const { return changeOn; }
    int32_t GetChangeRuleCount() const { return changeRules.GetCount(); }
    bool HasActiveChangeRules() const override { return changeOn && !changeRules.IsEmpty(); }
    void ClearChangeRules() { changeRules.Clear(); }
    // Deletes the rule with exactly that from-text, if any.
    void RemoveChangeRule(const TextString& from);
    // The NOCASE of the next rule definition.
    void SetChangeNoCase(bool nocase) { changeNoCasePending = nocase; }
    // Replaces the to-text and condition of the rule with that from-text, or appends a new
    // rule; the pending NOCASE goes to the rule and is reset.
    void DefineChangeRule(const TextString& from, const TextString& to,
                          const TextString& condition);
    // The first rule whose from-text equals the text exactly; null when none.
    ChangeRule* FindChangeRule(const TextString& from) const;
    // While CHANGE is on, applies every rule in order to the text in place; true when one
    // replaced something.
    bool ApplyChangeRules(TextString& text) const override;
    // The rules (items of type ChangeRule) in definition order.
    const LinkedList& GetChangeRules() const { return changeRules; }

    // ---- ODBC ----

    // The type of the next SQL VALUE (0 none), set by the ODBC type clauses.

    // ---- Time values, names of months and days, first day of the week ----

    // The run's calendar, whose current time every time function works on.
    CalendarTime& GetCalendar() { return calendar; }

    void SetTimeValue(int64_t value) { calendar.SetTimeValue(value); }
    int64_t GetTimeValue() { return calendar.GetTimeValue(); }
    void FormatTimeValue(int64_t value, const char* format, TextString& out) {
        calendar.FormatTimeValue(value, format, out);
    }
    int32_t GetWeekNumber(int32_t& weekYear) const { return calendar.GetWeekNumber(weekYear); }
    int64_t GetFirstDayOfWeek(int32_t year, int32_t week) {
        return calendar.GetFirstDayOfWeek(year, week);
    }
    int64_t ParseHhmmss(const TextString& text) const { return CalendarTime::ParseHhmmss(text); }
    int64_t ParseYymmdd(const TextString& text) { return calendar.ParseYymmdd(text); }
    const TextString& GetMonthNames() const { return calendar.GetMonthNames(); }
    void SetMonthNames(const TextString& names) { calendar.SetMonthNames(names); }
    const TextString& GetDayNames() const { return calendar.GetDayNames(); }
    void SetDayNames(const TextString& names) { calendar.SetDayNames(names); }
    // 1 = Monday ... 7 = Sunday.
    int32_t GetWeekStart() const { return calendar.GetWeekStart(); }
    // Values outside 1..7 are taken as the nearest end.
    void SetWeekStart(int32_t day) { calendar.SetWeekStart(day); }

    // ---- Other services ----

    // The next number of the random sequence, modulo n (n below 1 counts as 1).
    uint32_t NextRandomNumber(int32_t n);
    void SetRandomSeed(uint32_t seed) { randomSeed = seed; }
    // The value formatted by a picture of '0', '9', '.' and '+' positions (FORMAT).
    static void FormatNumberText(double value, const char* picture, TextString& text);
    // The variable's lines with the separator between them (CON); never prompts.
    static void JoinVariableLines(const ScriptVariable& variable, const TextString& separator,
                                  TextString& text);

private:
    EngineApp* application;
    TextString scriptFileName;
    bool changeOn = true;
    bool changeNoCasePending = false;
    LinkedList changeRules;
    RunContext* runContext = nullptr;
    LinkedList forLoops;
    // The newest call last.
    std::vector<ReturnPoint> returnPoints;
    LinkedList timeArguments;
    StringList overlayTexts;
    LinkedList listValues;
    LinkedList forInValues;
    // The variables named by a variable-list clause; those before pendingTaken are taken.
    std::vector<ScriptVariable*> pendingVariables;
    size_t pendingTaken = 0;
    LinkedList columnClauses;
    LinkedList groupColumns;
    uint32_t randomSeed;
    CalendarTime calendar;
};
