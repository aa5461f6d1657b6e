#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/Language.h"
#include "engine/ProcedureFactory.h"
#include "language/Action.h"
#include "language/ProgramLanguageCode.h"
#include "language/ScriptVariable.h"
#include "language/VariableSymbol.h"
#include "platform/dispatch/ComponentModule.h"

// Scripts run as the engine runs them: each Run makes a new run record of an engine object,
// defines the whole grammar through its Language, loads the script as command-line statements
// and runs it. A test may stand in for action classes of the grammar.
class InterpreterCoreScript {
public:
    using Body = std::function<void(Action&, ActionEnvironment&)>;

    // From the next Run on, the class's lines are bound to the body instead of the class.
    void StandIn(ActionClassId id, Body body) { standIns[id] = std::move(body); }
    // From the next Run on, the body runs just before each procedure of the class, which then
    // runs as always.
    void Before(ActionClassId id, std::function<void(ActionEnvironment&)> body) {
        StandIn(id, [procedure = std::shared_ptr<Action>(MakeProcedure(id)),
                     body = std::move(body)](Action& action, ActionEnvironment& environment) {
            body(environment);
            procedure->Execute(*action.GetProgram());
        });
    }

    // Loads and runs the script; 0 when it ended with result 0, else 1 with the message.
    int32_t Run(const char* script) {
        run.reset();
        run = std::make_unique<EngineApp>(*engine);
        Language& language = run->GetLanguage();
        TextString error;
        EXPECT_TRUE(language.DefineGrammar(error, [this](ActionClassId id) {
            return MakeStandIn(id);
        })) << error.GetText();
        message.Clear();
        language.Load(nullptr, script);
        return language.Run(0, message, false) ? 0 : 1;
    }

    // Runs the script and returns the variable's text, or the stop message in angle brackets
    // when the run failed.
    std::string Evaluate(const std::string& script, const char* variable) {
        if (Run(script.c_str()) != 0) {
            return "<" + std::string(message.GetText()) + ">";
        }
        return Variable(variable).GetText().GetText();
    }

    // A variable of the latest run.
    ScriptVariable& Variable(const char* name) const {
        return *run->GetLanguage().GetProgram()->FindVariable(name)->GetVariable()->AsVariable();
    }
    // The variable's lines joined by '|'.
    std::string Lines(const char* name) const {
        std::string joined;
        const LinkedList& lines = Variable(name).GetLineList();
        for (const ListItem* item = lines.GetFirst(); item != nullptr; item = item->GetNext()) {
            joined += item == lines.GetFirst() ? "" : "|";
            joined += static_cast<const TextLine*>(item)->GetText().GetText();
        }
        return joined;
    }
    // The language of the latest run.
    Language& RunLanguage() const { return run->GetLanguage(); }
    // The environment of the latest run.
    ProgramEnvironment& Environment() const { return *run->GetLanguage().GetEnvironment(); }
    // The engine object every run belongs to (hosts connect to its events).
    Frelk& Engine() const { return *engine; }

    TextString message;

private:
    class StandInAction : public Action {
    public:
        StandInAction(const char* name, Body body) : Action(name), body(std::move(body)) {}
        void Perform(ActionEnvironment& environment) override { body(*this, environment); }

    private:
        Body body;
    };

    std::unique_ptr<Action> MakeStandIn(ActionClassId id) const {
        const auto standIn = standIns.find(id);
        if (standIn == standIns.end()) {
            return nullptr;
        }
        return std::make_unique<StandInAction>(ActionClassRowOf(id).name, standIn->second);
    }

    platform::ComponentModule module;
    platform::Ref<Frelk> engine = platform::MakeRef<Frelk>(module);
    std::map<ActionClassId, Body> standIns;
    std::unique_ptr<EngineApp> run;
};

// One expression and the text it must give.
struct ExpressionCase {
    const char* expression;
    const char* result;
};

// Each expression is assigned to R by a script run of its own.
inline void ExpectResults(std::initializer_list<ExpressionCase> cases) {
    InterpreterCoreScript script;
    for (const ExpressionCase& c : cases) {
        EXPECT_EQ(script.Evaluate(std::string("R = ") + c.expression + ";", "R"), c.result)
            << c.expression;
    }
}
