/*
 * Turns a log line's message type into the command id it travels under, and that id into the
 * colour it is drawn in: type 2 becomes kSuccessLine, which gives MessageColour(2), while type 7
 * ends at MessageColour(0).
 */
#include "programs/windowed/ScriptRunTarget.h"

#include "programs/windowed/MessageColour.h"

int32_t ScriptRunTarget::CommandOfMessageType(int32_t messageType) {
    switch (messageType) {
        case 1:
            return kNoteLine;
        case 2:
            return kSuccessLine;
        case 3:
            return kErrorLine;
        default:
            return kPlainLine;
    }
}

OutputColour ScriptRunTarget::ColourOfCommand(int32_t commandId) {
    switch (commandId) {
        case kNoteLine:
            return MessageColour(1);
        case kSuccessLine:
            return MessageColour(2);
        case kErrorLine:
            return MessageColour(3);
        default:
            return MessageColour(0);
    }
}
