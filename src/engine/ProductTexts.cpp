#include "engine/ProductTexts.h"

const char* ProductTexts::Compiled() {
    return __DATE__ " " __TIME__;
}
