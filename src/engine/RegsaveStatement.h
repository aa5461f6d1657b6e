#pragma once

class Action;
class ProgramEnvironment;

// The procedure of REGSAVE <level> name [, name ...] KEY section: binds every named variable to
// the application profile under the section. The whole Perform of its action.
class RegsaveStatement {
public:
    static void Run(Action& action, ProgramEnvironment& environment);
};
