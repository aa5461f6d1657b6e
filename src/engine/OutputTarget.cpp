/*
 * Reports finished lines to the host while events are on, using the message type before it goes
 * back to 0.
 */
#include "engine/OutputTarget.h"

#include "engine/EngineApp.h"
#include "engine/Frelk.h"

OutputTarget::OutputTarget(EngineApp& application) : application(application) {
    SetEcho(false);
}

OutputTarget::~OutputTarget() {
    // Flushed here because a virtual call from the base destructor would no longer reach this
    // class's OutputLine.
    Flush();
}

void OutputTarget::OutputLine(const char* line) {
    if (GetFireEvents()) {
        application.GetComObject().FireLogMessage(GetMessageType(), line);
    }
    SetMessageType(0);
}
