// Feeds arbitrary bytes, as lines, to the reader of mask values and as a template to the
// template engine, runs the template into a variable and saves the values read. Lines that
// repeat (NEXT, ENDLOOP) or read other files (INCLUDE) are left out of the template, so that a
// run stays as short as its input.

#include <cstddef>
#include <cstdint>

#include "documents/templates/MaskTemplateEngine.h"
#include "documents/templates/MaskValues.h"
#include "documents/templates/MaskVariableOutput.h"
#include "language/ScriptVariable.h"

namespace {

class FuzzVariable final : public ScriptVariable {
public:
    FuzzVariable() : ScriptVariable(nullptr) {}
    void SetProfileSection(const TextString& /*section*/) override {}
};

bool Repeats(const TextString& line) {
    return line.Find("NEXT", 0, false) >= 0 || line.Find("ENDLOOP", 0, false) >= 0 ||
           line.Find("INCLUDE", 0, false) >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    MaskValues values;
    MaskTemplateEngine engine;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    TextString error;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            TextString line;
            line.AssignBytes(text + start, static_cast<int>(i - start));
            values.ReadSourceLine(line, error);
            if (!Repeats(line)) {
                engine.AddLine(line);
            }
            start = i + 1;
        }
    }
    FuzzVariable target;
    MaskVariableOutput output(target, false, false, nullptr, nullptr);
    engine.Run(values, output, nullptr, error);
    values.Write(output);
    return 0;
}
