// SYNC: makes one directory tree match another through the script's synchroniser.

#include "engine/EngineApp.h"
#include "engine/OutputTarget.h"
#include "engine/ProgramEnvironment.h"
#include "engine/ScriptDirectorySync.h"
#include "foundation/ExternalFileException.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

// SYNC FROM source TO target [RECURSIVE] [NODELETE] [ONLY masks] [KEEPNEW] [IGNORE masks]
// [STATUS s] [COPIED c] [DELETED d] [LOG] [TEST] [ACCEPT] [SLIP seconds] [BOTHWAYS]
void SyncAction::Perform(ActionEnvironment& environment) {
    auto& flags = environment.optionFlags;
    auto& texts = environment.optionTexts;
    auto& slots = environment.optionSlots;
    TextString from;
    TextString to;
    TextString only;
    TextString ignore;
    // All options are fetched before the first check, so a refused SYNC has taken the same ones
    // from the environment as one that runs.
    texts[OptionIndex::SyncFromAction].MoveTo(from);
    texts[OptionIndex::SyncToAction].MoveTo(to);
    texts[OptionIndex::SyncOnlyAction].MoveTo(only);
    texts[OptionIndex::SyncIgnoreAction].MoveTo(ignore);
    // A SLIP value that cannot be read does not end the statement here. The refusal is kept in
    // this object and looked at only after the synchroniser has been set up.
    OptionNumbers numbers;
    const int32_t slip =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::SyncSlipAction), "SLIP");
    const bool recursive = flags[OptionIndex::SyncRecursiveAction].Take() != 0;
    const bool noDelete = flags[OptionIndex::SyncNodeleteAction].Take() != 0;
    const bool log = flags[OptionIndex::SyncLogAction].Take() != 0;
    const bool test = flags[OptionIndex::SyncTestAction].Take() != 0;
    const bool keepNew = flags[OptionIndex::SyncKeepnewAction].Take() != 0;
    const bool bothWays = flags[OptionIndex::SyncBothwaysAction].Take() != 0;
    const bool accept = flags[OptionIndex::SyncAcceptAction].Take() != 0;
    ScriptVariable* status = slots[OptionIndex::SyncStatusAction].Take();
    ScriptVariable* copied = slots[OptionIndex::SyncCopiedAction].Take();
    ScriptVariable* deleted = slots[OptionIndex::SyncDeletedAction].Take();
    // Trimming comes before the test for empty names, so a FROM or TO of blanks only counts as
    // missing.
    from.Trim();
    to.Trim();
    // The COPIED and DELETED variables go to the synchroniser, while STATUS stays here, because
    // this procedure itself reports how the statement ended.
    ScriptDirectorySync sync(log, copied, deleted,
                             ProgramEnvironment::Of(environment).GetApplication().GetOutput());
    sync.SetNoDelete(noDelete);
    sync.SetOnlyMask(only.GetText());
    sync.SetIgnoreMask(ignore.GetText());
    sync.SetRecursive(recursive);
    sync.SetTest(test);
    sync.SetKeepNew(keepNew);
    sync.SetBothWays(bothWays);
    sync.SetAccept(accept);
    sync.SetSlip(slip);
    sync.SetDiscardEvents(true);
    TextString refusal;
    // The first refusal found wins: SLIP, then a missing name, then the directories themselves.
    // With both names missing, the text is about FROM.
    if (numbers.IsRefused()) {
        refusal = numbers.Refusal();
    } else if (from.IsEmpty() || to.IsEmpty()) {
        refusal = from.IsEmpty() ? "Missing FROM-directory in SYNC command"
                                 : "Missing TO-directory in SYNC command";
    } else {
        // Three results are possible: a name with a text gives a bracketed file error, a text
        // alone is taken as it is, and neither leaves the refusal empty, so the run goes ahead.
        const char* named = nullptr;
        const char* text = sync.RefusedDirectoryText(to.GetText(), from.GetText(), named);
        if (named != nullptr) {
            refusal = ExternalFileException(named, text).BracketedText();
        } else if (text != nullptr) {
            refusal = text;
        }
    }
    // A refused directory touches nothing, in the TEST form too; without STATUS it stops the
    // program.
    if (refusal.IsNotEmpty()) {
        if (status != nullptr) {
            status->SetText(refusal);
        } else {
            StopProgramWithError(refusal.GetText());
        }
        return;
    }
    // OK is set before the run, so a file failure caught below can overwrite it.
    if (status != nullptr) {
        status->SetText("OK");
    }
    try {
        // The target comes first here, the reverse of the order in the statement.
        sync.Run(to.GetText(), from.GetText());
    } catch (const ExternalFileException& failure) {
        if (status != nullptr) {
            status->SetText(failure.BracketedText());
        }
    }
}
