#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/BasicFunctions.h"
#include "engine/EngineScript.h"
#include "engine/ExpressionOperators.h"
#include "engine/ProgramControlStatements.h"
#include "language/ScriptGrammar.h"

// The whole script grammar over the real environment, with the operators, basic functions and
// control statements bound to their procedures and a plain assignment, so that a test runs
// real script text. Lines of other statements only carry their action's name.
class InterpreterCoreScript : public EngineScript {
public:
    InterpreterCoreScript() {
        const std::map<std::string_view, Body> bodies = Bodies();
        for (const auto& builder : script_grammar::kBuilders) {
            for (const script_grammar::Line& line : builder) {
                const auto bound = line.action ? bodies.find(line.action) : bodies.end();
                if (bound != bodies.end()) {
                    Bind(line.text, bound->second);
                } else {
                    AddSyntaxLine(line.text,
                                  line.action
                                      ? std::make_unique<script_grammar::NamedAction>(line.action)
                                      : nullptr);
                }
            }
        }
        LinkSyntax();
    }

    // Runs the script and returns the text of the variable (empty when the run failed).
    std::string Evaluate(const std::string& script, const char* variable) {
        if (Run(script.c_str()) != 0) {
            return "<" + std::string(message.GetText()) + ">";
        }
        return Variable(variable).GetText().GetText();
    }

private:
    static std::map<std::string_view, Body> Bodies() {
        using E = ExpressionOperators;
        using F = BasicFunctions;
        using C = ProgramControlStatements;
        return {
            {"AssignAction",
             [](Action& action, ProgramEnvironment&) {
                 TextString value;
                 action.PopText(value);
                 action.PopReference()->SetText(value);
             }},
            {"TextConcatAction", E::TextConcat},
            {"AndAction", E::And},
            {"OrAction", E::Or},
            {"NotAction", E::Not},
            {"EqualAction", E::Equal},
            {"NotEqualAction", E::NotEqual},
            {"LessAction", E::Less},
            {"LessEqualAction", E::LessEqual},
            {"GreaterAction", E::Greater},
            {"GreaterEqualAction", E::GreaterEqual},
            {"PlusAction", E::Plus},
            {"MinusAction", E::Minus},
            {"MultiplyAction", E::Multiply},
            {"DivideAction", E::Divide},
            {"NumberAction", E::Number},
            {"MinusnumberAction", E::Minusnumber},
            {"TrueAction", F::True},
            {"FalseAction", F::False},
            {"EmptyAction", F::Empty},
            {"IntAction", F::Int},
            {"FracAction", F::Frac},
            {"AbsAction", F::Abs},
            {"ModAction", F::Mod},
            {"ChrAction", F::Chr},
            {"AscAction", F::Asc},
            {"HexAction", F::Hex},
            {"DecAction", F::Dec},
            {"RgbAction", F::Rgb},
            {"RedAction", F::Red},
            {"GreenAction", F::Green},
            {"BlueAction", F::Blue},
            {"LengthAction", F::Length},
            {"HashAction", F::Hash},
            {"RandomAction", F::Random},
            {"FormatAction", F::Format},
            {"RandomseedAction", F::RandomSeed},
            {"CallAction", C::Call},
            {"ProcedureAction", C::Procedure},
            {"ReturnAction", C::Return},
            {"IfAction", C::If},
            {"ElseAction", C::Else},
            {"WhileAction", C::While},
            {"WendAction", C::Wend},
            {"ForToAction", C::ForTo},
            {"ForInExpressionAction", C::ForInExpression},
            {"ForInAction", C::ForIn},
            {"ForNextAction", C::ForNext},
            {"ForExitAction", C::ForExit},
            {"ClearAction", C::Clear},
        };
    }
};
