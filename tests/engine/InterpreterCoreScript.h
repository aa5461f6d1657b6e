#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/EngineScript.h"
#include "language/Actions.h"

namespace interpreter_core_script {

using Factory = std::unique_ptr<SemanticProcedure> (*)();

template <class ActionClass>
std::unique_ptr<SemanticProcedure> Make() {
    return std::make_unique<ActionClass>();
}

// The grammar tables write NONE for a line without an action.
struct NONE;
template <class ActionClass>
constexpr Factory kFactory = &Make<ActionClass>;
template <>
constexpr Factory kFactory<NONE> = nullptr;

struct Line {
    const char* text;
    std::string_view action;
    Factory make;
};

#define LINE(place, text, action) {text, #action, kFactory<action>},
inline constexpr Line kLines[] = {
#include "language/grammar/grammar_b1.def"
#include "language/grammar/grammar_b2.def"
#include "language/grammar/grammar_b3.def"
#include "language/grammar/grammar_b4.def"
};
#undef LINE

}  // namespace interpreter_core_script

// The whole script grammar with its real action classes over the real environment, so that a
// test runs script text as the engine runs it. Stand-ins take the place of the assignment, which
// is built elsewhere, and of the two steps that end every program, which serve the background
// events of an engine run and here have none to serve.
class InterpreterCoreScript : public EngineScript {
public:
    InterpreterCoreScript() {
        const std::map<std::string_view, Body> standIns{
            {"AssignAction",
             [](Action& action, ProgramEnvironment&) {
                 TextString value;
                 action.PopText(value);
                 action.PopReference()->SetText(value);
             }},
            {"PostProcessingAction",
             [](Action& action, ProgramEnvironment&) { action.ExtractLevelNumberFromStack(); }},
            {"EndProgramAction", [](Action&, ProgramEnvironment&) {}},
        };
        for (const interpreter_core_script::Line& line : interpreter_core_script::kLines) {
            const auto standIn = standIns.find(line.action);
            if (standIn != standIns.end()) {
                Bind(line.text, standIn->second);
            } else {
                AddSyntaxLine(line.text, line.make != nullptr ? line.make() : nullptr);
            }
        }
        LinkSyntax();
    }

    // Runs the script and returns the variable's text, or the stop message in angle brackets
    // when the run failed.
    std::string Evaluate(const std::string& script, const char* variable) {
        if (Run(script.c_str()) != 0) {
            return "<" + std::string(message.GetText()) + ">";
        }
        return Variable(variable).GetText().GetText();
    }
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
