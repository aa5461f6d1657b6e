#include "engine/ProgramEnvironment.h"

ProgramEnvironment::~ProgramEnvironment() = default;

StatementOptions& GetStatementOptions(ProgramEnvironment& environment) {
    return environment;
}
