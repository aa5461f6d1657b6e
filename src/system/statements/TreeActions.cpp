// The TREE statements: named trees of entries, shown in a window of their own in windows mode.
// A click on an entry with a procedure closes the window; TREE SHOW then calls the queued
// procedures one by one, each returning into the same step, before the script goes on.
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"
#include "language/ScriptVariable.h"
#include "platform/gui/GuiHost.h"
#include "system/TreeDefinition.h"

namespace {

// The local label in front of TREE SHOW, where a tree procedure returns.
constexpr int32_t kReturnLabel = 1;

}  // namespace

// TREE name CLEAR
void TreeClearAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    environment.Family<TreeDefinition>().Remove(name);
}

// TREE name TITLE text
void TreeTitleAction::Perform(ActionEnvironment& environment) {
    TextString title;
    PopText(title);
    TextString name;
    PopText(name);
    environment.Family<TreeDefinition>().FindOrCreate(name).SetTitle(title);
}

// RCLICK procedure AS caption, one pair: kept for the TREE ADD that follows.
void TreeRightClickAction::Perform(ActionEnvironment& environment) {
    TreeRightClickItem item;
    PopText(item.caption);
    item.procedure = PopReference();
    environment.Family<TreeDefinition>().AddRightClickItem(std::move(item));
}

// SET variable = value, one pair: the value is the text now, not at the click.
void TreeSetAction::Perform(ActionEnvironment& environment) {
    TreeSetItem item;
    PopText(item.value);
    item.variable = PopReference();
    environment.Family<TreeDefinition>().AddSetItem(std::move(item));
}

// TREE name ADD label [LEVEL n] [CLICK p] [DBLCLICK p] [RCLICK ...] [SET ...] [OPEN] [BOLD]
// [RECURSIVE]
void TreeAddAction::Perform(ActionEnvironment& environment) {
    TreeEntry::Settings settings;
    settings.clickProcedure = environment.TakeSlot(OptionIndex::TreeClickAction);
    settings.doubleClickProcedure = environment.TakeSlot(OptionIndex::TreeDoubleClickAction);
    OptionNumbers numbers;
    settings.level =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::TreeLevelAction), "LEVEL");
    settings.open = environment.TakeFlag(OptionIndex::TreeOpenAction);
    settings.bold = environment.TakeFlag(OptionIndex::TreeBoldAction);
    settings.recursive = environment.TakeFlag(OptionIndex::TreeRecursiveAction);
    PopText(settings.label);
    TextString name;
    PopText(name);
    // TREE has no STATUS: a LEVEL that is not one whole number stops the program.
    if (StoppedByRefusal(numbers)) {
        return;
    }
    auto& trees = environment.Family<TreeDefinition>();
    trees.AddEntry(trees.FindOrCreate(name), std::move(settings));
}

// TREE name SHOW: shows the tree unless a tree procedure is running, then calls the next
// queued procedure, which returns into this step; ends when none is left.
void TreeShowAction::Perform(ActionEnvironment& environment) {
    const int32_t level = ExtractLevelNumberFromStack();
    TextString name;
    PopText(name);
    auto& trees = environment.Family<TreeDefinition>();
    NamedTree& tree = trees.FindOrCreate(name);
    const bool inCallback = trees.IsInCallback();
    ScriptVariable* procedure = trees.TakeEvent();
    if (procedure == nullptr && !inCallback && environment.IsWindowsMode()) {
        const char* reason = nullptr;
        platform::GuiHost* host = platform::GuiHost::Open(reason);
        if (host == nullptr) {
            StopProgramWithError(reason);
            return;
        }
        tree.Show(*host, environment.ShowOwner());
        if (const char* lost = host->DisplayLost()) {
            StopProgramWithError(lost);
            return;
        }
        procedure = trees.TakeEvent();
    }
    if (procedure == nullptr) {
        return;
    }
    if (!GetProgram()->JumpToProcedure(procedure->GetSymbol())) {
        TextString text("Undefined procedure name in TREE statement: ");
        text.Append(procedure->GetName());
        StopProgramWithError(text);
        return;
    }
    PushText(std::move(name));
    PushLevelNumberOnStack(level);
    environment.PushReturnLevel(level, kReturnLabel);
}
