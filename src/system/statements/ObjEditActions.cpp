// OBJ EDIT: the object editor over an object of the run's store, laid out by a dialog
// definition. It is shown only in windows mode; failures go to the STATUS variable alone.
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "foundation/DebugTracer.h"
#include "foundation/DecimalNumber.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "system/editor/ObjectDialogDefinition.h"
#include "system/editor/ObjectEditor.h"

namespace {

// Turns the statement's options into editor settings, builds a dialog from the definition's lines
// and runs it on one stored object. The checks go from cheap to costly: numbers, windows mode,
// definition, then the object itself, and each early exit leaves its reason in STATUS. Once
// windows mode is confirmed STATUS holds "OK", and later steps only overwrite it when something
// goes wrong or the dialog is cancelled.
constexpr const char* kDefaultFont = "MS_Sans Serif";
constexpr int32_t kDefaultWidth = 80;
constexpr int32_t kLeastWidth = 10;
constexpr int32_t kLeastSize = 10;
constexpr int32_t kDefaultSize = 90;
// HEIGHT counts lines, and the editor is given ten units for each: HEIGHT 5 becomes 50.
constexpr int32_t kLinesPerHeight = 10;

struct EditSettings {
    int32_t width;
    int32_t height;
    std::string font;
    int32_t size;
};

// WIDTH, HEIGHT and SIZE, each one whole number where given.
EditSettings SettingsOf(const TextString& width, const TextString& height, const TextString& font,
                        const TextString& size, OptionNumbers& numbers) {
    // Braced initialisers are evaluated left to right, so the numbers are checked in the order
    // WIDTH, HEIGHT, SIZE. A refusal is kept in the numbers object, and the caller must test it
    // before using the settings.
    EditSettings settings{numbers.Whole32(width, "WIDTH"), numbers.Whole32(height, "HEIGHT"),
                          font.GetText(), numbers.Whole32(size, "SIZE")};
    if (settings.font.empty()) {
        settings.font = kDefaultFont;
    }
    // A height of 0 or less becomes one line, so the editor never gets less than 10 units.
    settings.height = std::max(settings.height, 1);
    // The test for 0 has to come before the lower limit, which would otherwise turn 0 into 10 and
    // not 80. Width 0 gives 80, while 5 or -3 gives 10.
    if (settings.width == 0) {
        settings.width = kDefaultWidth;
    }
    settings.width = std::max(settings.width, kLeastWidth);
    // Unlike the width, a size that is too small is not raised to the limit but replaced by the
    // default: 9 gives 90, 10 stays 10.
    if (settings.size < kLeastSize) {
        settings.size = kDefaultSize;
    }
    return settings;
}

}  // namespace

// OBJ EDIT x DIALOG d [STATUS s] [WIDTH w] [HEIGHT h] [FONT f] [SIZE z] [FRAME r] [PARM p]
// [LASTFRAME l] [LASTOBJ o] [STACK k]
void ObjEditAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ObjStatusAction);
    const TextString width = environment.TakeText(OptionIndex::ObjWidthAction);
    const TextString height = environment.TakeText(OptionIndex::ObjHeightAction);
    const TextString font = environment.TakeText(OptionIndex::ObjFontAction);
    const TextString size = environment.TakeText(OptionIndex::ObjSizeAction);
    const TextString startFrame = environment.TakeText(OptionIndex::ObjFrameAction);
    ScriptVariable* parm = environment.TakeSlot(OptionIndex::ObjParmAction);
    ScriptVariable* lastFrame = environment.TakeSlot(OptionIndex::ObjLastframeAction);
    ScriptVariable* lastObject = environment.TakeSlot(OptionIndex::ObjLastobjAction);
    ScriptVariable* stack = environment.TakeSlot(OptionIndex::ObjStackAction);
    // Operands come off the stack in reverse of their written order: the dialog definition first,
    // then the object id.
    ScriptVariable* definition = PopReference();
    TextString idText;
    PopText(idText);
    // PARM is emptied before any check, so it is also empty after a refused or cancelled call.
    if (parm != nullptr) {
        parm->Clear();
    }
    OptionNumbers numbers;
    const EditSettings settings = SettingsOf(width, height, font, size, numbers);
    if (numbers.IsRefused()) {
        SetClauseText(status, numbers.Refusal());
        return;
    }
    FRELK_TRACE(DebugTracer::kEngineRun, "ObjEditAction", "Settings(%ld,%ld,%s,%ld)",
                static_cast<long>(settings.width), static_cast<long>(settings.height),
                settings.font.c_str(), static_cast<long>(settings.size));
    // Tested after the numbers, so a bad WIDTH is reported even where no editor can be shown.
    if (!environment.IsWindowsMode()) {
        SetClauseText(status, "CANCEL");
        return;
    }
    SetClauseText(status, "OK");
    ObjectEditor editor(environment.ShowOwner(), settings.width, settings.height * kLinesPerHeight,
                        settings.font, settings.size);
    ObjectStore& store = environment.Family<ObjectStoreState>().GetStore();
    ObjectDialogDefinition dialog(editor, store);
    std::string error;
    // Frame references are resolved only once the whole definition has parsed; the error text
    // comes from whichever step failed.
    if (!dialog.Parse(definition->GetLineList().GetFirst(), error) ||
        !dialog.ResolveFrameReferences(error)) {
        SetClauseText(status, error.c_str());
        return;
    }
    // Constructed before the lookup and alive until the method returns, so the object pointer is
    // both found and used while the lock is held.
    ObjectStoreLock lock(store);
    StoreObject* object = store.FindObject(DecimalNumber(idText));
    if (object == nullptr) {
        SetClauseText(status, "Edited object does not exist");
        return;
    }
    // When Run returns false, a STATUS still reading "OK" means no reason was written, and it
    // becomes "CANCEL". Any other text is kept as the more precise reason.
    if (!dialog.Run(startFrame.GetText(), *object, parm, lastFrame, lastObject, stack, status) &&
        status != nullptr && status->GetText() == "OK") {
        SetClauseText(status, "CANCEL");
    }
    editor.TellFailure(environment);
}
