#pragma once

#include <cstdint>
#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"

// The record by which a background source wakes the script waiting for events: the procedure
// to call (none for a message that only wakes the waiter; an empty name names no procedure),
// the values its variables receive before the procedure's first statement (TimerSetEntry
// items), and what the source gives the procedure as the current event.
class PostProcessingMessage : public ListItem {
public:
    // A wake-up.
    PostProcessingMessage() = default;
    PostProcessingMessage(const TextString& procedure, std::shared_ptr<const LinkedList> settings)
        : procedure(procedure), variableSettings(std::move(settings)), wakeUp(false) {}

    bool IsWakeUp() const { return wakeUp; }

    TextString procedure;
    std::shared_ptr<const LinkedList> variableSettings;
    std::unique_ptr<BackgroundEventData> data;
    TextString text;
    int32_t value = 0;

private:
    bool wakeUp = true;
};
