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

// The front end's tests run no background events.
class NoBackgroundEvents : public BackgroundEvents {
public:
    void AddEventSource(BackgroundEventSource& /*source*/) override {}
    void RemoveEventSource(BackgroundEventSource& /*source*/) override {}
    void PostEvent(const TextString& /*procedure*/, std::unique_ptr<BackgroundEventData> /*data*/,
                   const TextString& /*text*/, int32_t /*value*/) override {}
    void WakeWaiter() override {}
    BackgroundEventData* GetCurrentEventData() override { return nullptr; }
    const TextString& GetCurrentEventText() override { return text; }
    int32_t GetCurrentEventValue() override { return 0; }
    void Sleeping(int32_t /*seconds*/) override {}

private:
    TextString text;
};

class TestEnvironment : public ActionEnvironment {
public:
    void WriteOutputLine(int32_t /*messageType*/, const TextString& text) override {
        output.push_back(text.GetText());
    }
    const TextString& GetScriptFileName() const override { return scriptFileName; }
    BackgroundEvents& GetBackgroundEvents() override { return backgroundEvents; }
    void PushReturnLevel(int32_t /*level*/, int32_t /*label*/) override {}

    std::vector<std::string> output;
    NoBackgroundEvents backgroundEvents;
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

    LambdaAction(const char* name, Body body, Role role = Role::kOther)
        : Action(name, role), body(std::move(body)) {}
    void Perform(ActionEnvironment& environment) override { body(*this, environment); }

private:
    Body body;
};
