/*
 * Holds one synchronisation step; a failure replaces its original kind.
 */
#include "foundation/SyncEvent.h"

SyncEvent::SyncEvent(const char* name, int kind, int fileFlag)
    : name(name), kind(kind), fileFlag(fileFlag) {}

void SyncEvent::SetFailed(const char* reason) {
    errorText.Assign(reason);
    kind = kFailed;
}
