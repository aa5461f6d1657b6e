// Feeds arbitrary bytes, as lines, to the HTML reader of documents, then writes the document
// read back as HTML, RTF, internal format and ASCII, so that every writer meets what a hostile
// page can make of a document.

#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/DocEntry.h"
#include "language/ScriptVariable.h"

namespace {

class FuzzVariable final : public ScriptVariable {
public:
    FuzzVariable() : ScriptVariable(nullptr) {}
    void SetProfileSection(const TextString& /*section*/) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzVariable input;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            TextString line;
            line.AssignBytes(text + start, static_cast<int>(i - start));
            input.AppendLine(line);
            start = i + 1;
        }
    }
    DocEntry entry("FUZZ");
    entry.Load(DocEntry::kHtml, "", &input, false, false);
    FuzzVariable output;
    for (int32_t code : {DocEntry::kHtml, DocEntry::kRtf, DocEntry::kInternal, DocEntry::kAscii}) {
        entry.Save(code, "", &output, 30, code == DocEntry::kRtf, "CONTENTS");
    }
    entry.Save(DocEntry::kRtf, "", &output, 0, false, "");
    return 0;
}
