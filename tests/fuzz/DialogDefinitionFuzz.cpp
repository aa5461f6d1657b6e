// Feeds arbitrary text to the dialog definitions of OBJ EDIT: the reader of the definition's
// lines (commands, keywords, continuation lines, quotes, conditions, actions, templates), the
// binding of frame names, and the layout of every frame on the edited object, with fixed text
// metrics, as the editor window builds it before showing a frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datastores/objects/ObjectStore.h"
#include "foundation/LinkedList.h"
#include "language/TextLine.h"
#include "platform/gui/GuiShowOwner.h"
#include "platform/gui/TextMetrics.h"
#include "system/editor/EditorFrame.h"
#include "system/editor/ObjectDialogDefinition.h"
#include "system/editor/ObjectEditor.h"
#include "system/editor/ObjectEditorWindow.h"

namespace {

class FixedMetrics final : public platform::TextMetrics {
public:
    int32_t TextWidth(std::string_view text) const override {
        return static_cast<int32_t>(text.size()) * 8;
    }
    int32_t TextHeight() const override { return 16; }
};

LinkedList Lines(std::string_view text) {
    LinkedList lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        lines.AddTail(std::make_unique<TextLine>(TextString(line.c_str())));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectStore store;
    store.Lock();
    // The edited object, with a child and a field, so that OBJ, SELECTOBJ and the fields of a
    // definition can find something.
    const int32_t objectId = store.CreateObject("P", 0, "NAME", "parent", nullptr);
    store.CreateObject("P", objectId, "NAME", "child", nullptr);
    {
        const platform::GuiShowOwner shows;
        ObjectEditor editor(shows, 80, 10, "", 90);
        ObjectDialogDefinition definition(editor, store);
        const LinkedList lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size));
        std::string error;
        if (definition.Parse(lines.GetFirst(), error) && definition.ResolveFrameReferences(error) &&
            definition.GetStartFrame() != nullptr) {
            const FixedMetrics metrics;
            ObjectEditorWindow window(editor, *definition.GetStartFrame(),
                                      *store.FindObject(objectId));
            window.Rebuild(metrics);
        }
    }
    store.Unlock();
    return 0;
}
