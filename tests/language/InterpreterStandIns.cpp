/*
 * Hands the environment back as its base class, the option record.
 */
#include "language/InterpreterStandIns.h"

StatementOptions& GetStatementOptions(ProgramEnvironment& environment) {
    return environment;
}
