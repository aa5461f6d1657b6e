// Builds the factories of the classes whose id modulo 4 is 2.
#define FRELK_FACTORY_PART 2
#include "engine/ProcedureFactoryPart.inc"
