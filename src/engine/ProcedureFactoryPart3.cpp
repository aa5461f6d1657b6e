// Builds the factories of the classes whose id modulo 4 is 3.
#define FRELK_FACTORY_PART 3
#include "engine/ProcedureFactoryPart.inc"
