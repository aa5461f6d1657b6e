// Builds the factories of the classes whose id modulo 4 is 0.
#define FRELK_FACTORY_PART 0
#include "engine/ProcedureFactoryPart.inc"
