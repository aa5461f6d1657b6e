#pragma once

#include "foundation/TextString.h"
#include "platform/locks/NamedMutex.h"
#include "platform/tasking/EventObject.h"

// One name a program uses with SER: its system-wide mutex, and the event that abandons a wait
// for it. Deleting the entry releases the mutex when it is held.
class SerializationObject {
public:
    // Opens the mutex of the normalised name; throws platform::SystemError when it cannot.
    SerializationObject(const TextString& name, const TextString& givenName);

    const TextString& GetName() const { return name; }
    const TextString& GetGivenName() const { return givenName; }
    platform::NamedMutex& GetMutex() { return mutex; }
    platform::EventObject& GetWakeEvent() { return wakeEvent; }

private:
    TextString name;
    TextString givenName;
    platform::NamedMutex mutex;
    platform::EventObject wakeEvent{false, false};
};
