#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/ProgramEnvironment.h"
#include "engine/ProgramVariable.h"
#include "engine/RunContext.h"
#include "language/Action.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"

// A small language over the real environment and variables, for tests that run statements as
// a script runs them: lines are bound to the real action classes or to a procedure of the
// test; every variable of the script is a real ProgramVariable of the run.
class EngineScript : public ProgramLanguage {
public:
    using Body = std::function<void(Action&, ProgramEnvironment&)>;

    EngineScript() {
        SetSecondQuoteCharacter('"');
        SetCaseSensitive(0);
        SetFirstQuoteCharacter('\'');
        ClearSyntax();
    }

    ProgramEnvironment* GetEnvironment() override { return &environment; }

    void Bind(const char* line, Body body) {
        AddSyntaxLine(line, body ? std::make_unique<BodyAction>(std::move(body)) : nullptr);
    }
    template <class ActionClass>
    void BindAction(const char* line) {
        AddSyntaxLine(line, std::make_unique<ActionClass>());
    }

    // Translates the script, gives every symbol a fresh variable and runs it; the result code.
    int32_t Run(const char* script) {
        program = std::make_unique<ProgramLanguageCode>(*this);
        program->AddSourceLine(1, script, "test.frk");
        program->Translate();
        RunContext context(environment, program.get());
        for (ListItem* item = program->GetVariables().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            auto* symbol = static_cast<VariableSymbol*>(item);
            symbol->SetValue(std::make_unique<ProgramVariable>(symbol, &context));
        }
        return program->Execute(message, nullptr, 0);
    }

    ProgramVariable& Variable(const char* name) const {
        return *program->FindVariable(name)->GetVariable()->AsVariable();
    }
    // The variable's lines joined by '|'.
    std::string Lines(const char* name) const {
        std::string joined;
        for (const ListItem* item = Variable(name).GetLineList().GetFirst(); item != nullptr;
             item = item->GetNext()) {
            joined += joined.empty() && item == Variable(name).GetLineList().GetFirst() ? "" : "|";
            joined += static_cast<const TextLine*>(item)->text.GetText();
        }
        return joined;
    }

    ProgramEnvironment environment;
    std::unique_ptr<ProgramLanguageCode> program;
    TextString message;

private:
    class BodyAction : public Action {
    public:
        explicit BodyAction(Body body) : Action("TestAction"), body(std::move(body)) {}
        void Perform(ProgramEnvironment& environment) override { body(*this, environment); }

    private:
        Body body;
    };
};
