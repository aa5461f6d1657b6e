#pragma once

#include "language/SemanticProcedure.h"

// A procedure that does nothing and carries only its name, which is what a program listing
// shows: the stand-in action of the small grammars these tests define.
class NamedAction : public SemanticProcedure {
public:
    explicit NamedAction(const char* name) { SetName(name); }
    void Execute(ProgramLanguageCode& /*program*/) override {}
};
