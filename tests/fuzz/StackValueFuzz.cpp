// Feeds arbitrary value texts to the readings of the value stack (numbers, truth values) and
// arbitrary widths to the padded integer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/ProgramEnvironment.h"
#include "language/Action.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"

namespace {

// The environment is a member, so it lives as long as the language that hands out its address.
class FuzzLanguage : public ProgramLanguage {
public:
    ActionEnvironment* GetEnvironment() override { return &environment; }

    ProgramEnvironment environment;
};

class ReadingAction : public Action {
public:
    ReadingAction() : Action("ReadingAction") {}

    void Perform(ActionEnvironment& /*environment*/) override {
        const int32_t width = PopNumber();
        const int32_t number = PopNumber();
        PushPaddedInteger(number, width);
        PushDouble(PopDouble());
        PopBool();
        PopBool();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Static, so one language serves every run, while the program with its value stack is new each
    // time.
    static FuzzLanguage language;
    ProgramLanguageCode program(language);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Every value holds the same input text, so width and number are two readings of one text. The
    // action pops five values and pushes two, which uses up three of the four copies and leaves
    // one spare.
    for (int i = 0; i < 4; ++i) {
        TextString value;
        value.AssignBytes(text.data(), static_cast<int>(text.size()));
        program.PushValue(std::make_unique<ProgramValue>(std::move(value), ProgramValue::kText));
    }
    ReadingAction action;
    action.Execute(program);
    return 0;
}
