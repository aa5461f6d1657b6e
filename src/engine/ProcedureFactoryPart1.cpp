// Builds the factories of the classes whose id modulo 4 is 1.
#define FRELK_FACTORY_PART 1
#include "engine/ProcedureFactoryPart.inc"
