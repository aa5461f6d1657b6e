// Defining the script grammar happens on every run of a script, every line of every script is
// translated, and every step of a run goes through the executor's loop: all three must stay
// cheap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/Language.h"
#include "language/ProgramLanguageCode.h"
#include "platform/dispatch/ComponentModule.h"

namespace {

// A language belongs to the run of an engine object.
struct EngineRun {
    platform::ComponentModule module;
    platform::Ref<Frelk> engine = platform::MakeRef<Frelk>(module);
    EngineApp application{*engine};
};

// The normal path: the grammar compiled at build time.
void DefineGrammar(benchmark::State& state) {
    EngineRun run;
    for (auto _ : state) {
        Language language(run.application);
        TextString error;
        if (!language.DefineGrammar(error)) {
            state.SkipWithError(error.GetText());
            break;
        }
        benchmark::DoNotOptimize(language.GetRules().size());
    }
}
BENCHMARK(DefineGrammar)->Unit(benchmark::kMicrosecond);

// The run-time path of the builders, which the build itself takes to compile the grammar.
void ReadAndLinkGrammar(benchmark::State& state) {
    EngineRun run;
    for (auto _ : state) {
        Language language(run.application);
        language.DefineSyntax1();
        language.DefineSyntax2();
        language.DefineSyntax3();
        language.DefineSyntax4();
        language.LinkSyntax();
        benchmark::DoNotOptimize(language.GetRules().size());
    }
}
BENCHMARK(ReadAndLinkGrammar)->Unit(benchmark::kMillisecond);

// A block of typical statements; the benchmark repeats it to the wanted number of lines.
const char* const kScriptBlock[] = {
    "cnt = 0;",
    "ttl = \"Frelk\" & UPPER(\"script\");",
    "IF cnt = 0 THEN res = (cnt + 2) * 3; ELSE res = cnt - 1;",
    "WHILE cnt < 10;",
    "  cnt = cnt + 1;",
    "WEND;",
    "CALL report;",
    "PROC report:",
    "  summary = \"Count: \" & cnt;",
    "RETURN;",
};

void TranslateScript(benchmark::State& state) {
    EngineRun run;
    Language& language = run.application.GetLanguage();
    TextString error;
    if (!language.DefineGrammar(error)) {
        state.SkipWithError(error.GetText());
        return;
    }
    const auto lineCount = static_cast<int32_t>(state.range(0));
    std::vector<std::string> lines;
    for (int32_t i = 0; i < lineCount; ++i) {
        std::string line = kScriptBlock[i % std::size(kScriptBlock)];
        // Distinct procedure names, so that every block defines its own procedure.
        if (line.starts_with("CALL") || line.starts_with("PROC")) {
            line.insert(line.find("report") + 6, std::to_string(i / std::size(kScriptBlock)));
        }
        lines.push_back(std::move(line));
    }
    for (auto _ : state) {
        ProgramLanguageCode program(language);
        for (int32_t i = 0; i < lineCount; ++i) {
            program.AddSourceLine(i + 1, lines[i].c_str(), "bench.frk");
        }
        program.Translate();
        benchmark::DoNotOptimize(program.GetElements().size());
    }
    state.SetComplexityN(lineCount);
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(TranslateScript)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The executor's step loop: a translated loop of arithmetic, a condition and an assignment,
// run again and again. Items are loop iterations.
void RunStepLoop(benchmark::State& state) {
    EngineRun run;
    Language& language = run.application.GetLanguage();
    TextString error;
    if (!language.DefineGrammar(error)) {
        state.SkipWithError(error.GetText());
        return;
    }
    const int64_t iterations = state.range(0);
    const std::string script = "S = 0; FOR I = 1 TO " + std::to_string(iterations) +
                               "; IF MOD(I, 7) = 0 THEN S = S + I; T = T & \"x\"; NEXT;";
    language.Load(nullptr, script.c_str());
    for (auto _ : state) {
        if (!language.Run(0, error, false)) {
            state.SkipWithError(error.GetText());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * iterations);
}
BENCHMARK(RunStepLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
