#pragma once

#include <cstdint>
#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"
#include "language/BackgroundEvents.h"

// The record by which a background source wakes the script waiting for events: the procedure
// to call (empty for a message that only wakes the waiter), the values its variables receive
// before the procedure's first statement (TimerSetEntry items), and what the source gives the
// procedure as the current event.
class PostProcessingMessage : public ListItem {
public:
    PostProcessingMessage() = default;
    PostProcessingMessage(const TextString& procedure, std::shared_ptr<const LinkedList> settings)
        : procedure(procedure), variableSettings(std::move(settings)) {}

    bool IsWakeUp() const { return procedure.IsEmpty(); }

    TextString procedure;
    std::shared_ptr<const LinkedList> variableSettings;
    std::unique_ptr<BackgroundEventData> data;
    TextString text;
    int32_t value = 0;
};
