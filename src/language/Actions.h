#pragma once

#include "language/Action.h"
#include "language/OptionSetterActions.h"

// Every action class of the script grammar, one for each row of the action class table: the
// option setters, and the statement, function and operator procedures declared here. Each
// procedure class defines its Perform in the library of the subsystem that owns its statement,
// so that a procedure defined twice, or not at all, fails to link.
#define PROC(identifier, name)                                  \
    class identifier final : public Action {                    \
    public:                                                     \
        identifier() : Action(name) {}                          \
        void Perform(ProgramEnvironment& environment) override; \
    };
#define FLAG(identifier, name, index)
#define TEXT(identifier, name, index)
#define SLOT(identifier, name, index)
#include "language/grammar/action_classes.def"
#undef PROC
#undef FLAG
#undef TEXT
#undef SLOT
