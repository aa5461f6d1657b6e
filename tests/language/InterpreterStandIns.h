#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "language/Action.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramValue.h"
#include "language/StatementOptions.h"

// What the interpreter core gives the front end, reduced to what the front end's tests need: an
// environment that is the option record alone, a variable that is a plain value, and a language
// that holds one environment.

class ProgramEnvironment : public StatementOptions {};

class ProgramVariable : public ProgramValue {
public:
    explicit ProgramVariable(const char* text) : ProgramValue(TextString(text), kText) {}
    ProgramVariable* AsVariable() override { return this; }
};

class TestLanguage : public ProgramLanguage {
public:
    ProgramEnvironment* GetEnvironment() override { return &environment; }

    ProgramEnvironment environment;
};

// An action whose Perform is given by the test.
class LambdaAction : public Action {
public:
    using Body = std::function<void(Action&, ProgramEnvironment&)>;

    LambdaAction(const char* name, Body body) : Action(name), body(std::move(body)) {}
    void Perform(ProgramEnvironment& environment) override { body(*this, environment); }

private:
    Body body;
};
