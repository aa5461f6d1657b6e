#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/Action.h"
#include "language/ActionEnvironment.h"
#include "language/ProgramLanguage.h"
#include "language/ScriptVariable.h"

// A language for the front end's tests: its environment keeps the output lines, and its
// variables keep their values and nothing more.

class TestEnvironment final : public ActionEnvironment {
public:
    void WriteOutputLine(int32_t /*messageType*/, const TextString& text) override {
        output.push_back(text.GetText());
    }
    const TextString& GetScriptFileName() const override { return scriptFileName; }

    std::vector<std::string> output;
    TextString scriptFileName;
};

class TestVariable final : public ScriptVariable {
public:
    explicit TestVariable(const char* text) : ScriptVariable(nullptr) { SetText(TextString(text)); }
    void SetProfileSection(const TextString& /*section*/) override {}
};

class TestLanguage : public ProgramLanguage {
public:
    ActionEnvironment* GetEnvironment() override { return &environment; }

    TestEnvironment environment;
};

// An action whose Perform is given by the test.
class LambdaAction : public Action {
public:
    using Body = std::function<void(Action&, ActionEnvironment&)>;

    LambdaAction(const char* name, Body body) : Action(name), body(std::move(body)) {}
    void Perform(ActionEnvironment& environment) override { body(*this, environment); }

private:
    Body body;
};
