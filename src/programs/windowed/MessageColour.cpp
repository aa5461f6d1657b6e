/*
 * Picks a text colour with a plain switch; a type without a case of its own falls to black.
 */
#include "programs/windowed/MessageColour.h"

OutputColour MessageColour(int32_t messageType) {
    switch (messageType) {
        case 1:
            return OutputRgb(0, 0, 128);
        case 2:
            return OutputRgb(0, 128, 0);
        case 3:
            return OutputRgb(255, 0, 0);
        default:
            return OutputRgb(0, 0, 0);
    }
}
