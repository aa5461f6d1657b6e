/*
 * Hands out the build time kept among the build info constants.
 */
#include "engine/ProductTexts.h"

const char* ProductTexts::Compiled() {
    return kFrelkBuildTime;
}
