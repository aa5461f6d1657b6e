#pragma once

#include "language/StatementOptions.h"

// The per-run record that every action's procedure receives. It begins with the options of the
// statement being run, which the option setters fill and the statement procedures take.
class ProgramEnvironment : public StatementOptions {
public:
    ProgramEnvironment() = default;
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;
    ~ProgramEnvironment();
};
