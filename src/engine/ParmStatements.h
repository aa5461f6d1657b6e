#pragma once

class Action;
class ProgramEnvironment;

// The procedures of the PARM statements and of GETPARM over the environment's parameter sets.
// Each is the whole Perform of its action; each takes every option it owns first.
class ParmStatements {
public:
    // PARM FOLDER set [FILE f] [FORMAT p] [GROUP g] [COMMENT c] [ALL] [CHECK] [NOCASE]
    // [QUOTED] [NOSAVE]
    static void Folder(Action& action, ProgramEnvironment& environment);
    // PARM DEFINE set NAME name [GROUP g] [VALUE v]
    static void Define(Action& action, ProgramEnvironment& environment);
    // PARM SET set NAME name [GROUP g] [STATUS s] [VALUE v]
    static void Set(Action& action, ProgramEnvironment& environment);
    // PARM CLOSE set
    static void Close(Action& action, ProgramEnvironment& environment);
    // GETPARM(set, name [, group]): pushes the value.
    static void GetParm(Action& action, ProgramEnvironment& environment);
};
