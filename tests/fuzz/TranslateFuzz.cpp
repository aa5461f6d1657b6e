// Feeds arbitrary script text, line by line, to the translator of the script language.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/Language.h"
#include "language/ProgramLanguageCode.h"
#include "platform/dispatch/ComponentModule.h"

namespace {

Language& ScriptLanguage() {
    static platform::ComponentModule module;
    static platform::Ref<Frelk> engine = platform::MakeRef<Frelk>(module);
    static EngineApp run(*engine);
    static Language& language = run.GetLanguage();
    static const bool defined = [] {
        TextString error;
        return language.DefineGrammar(error);
    }();
    if (!defined) {
        std::abort();
    }
    return language;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ProgramLanguageCode program(ScriptLanguage());
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Lines are zero-terminated texts: an embedded zero byte ends its line early.
        program.AddSourceLine(++lineNumber, text.substr(start, end - start).c_str(), "fuzz.frk");
        start = end + 1;
    }
    try {
        program.Translate();
    } catch (const ProgramLanguageException&) {
        // Rejected scripts are expected; only crashes and sanitizer reports count.
    }
    return 0;
}
