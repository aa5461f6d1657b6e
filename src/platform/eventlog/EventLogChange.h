#pragma once

#include <string_view>

#include "platform/tasking/WaitObject.h"

namespace platform {

// Signalled when a record is written to a log after the object was made (auto-reset: a wait
// that ends on it consumes the change). Watches the log's stamp file with inotify.
class EventLogChange final : public WaitObject {
public:
    // Throws SystemError when the watch cannot be set up.
    explicit EventLogChange(std::string_view logName);
    ~EventLogChange() override;
    EventLogChange(const EventLogChange&) = delete;
    EventLogChange& operator=(const EventLogChange&) = delete;

    int Descriptor() override;
    bool Claim() override;

private:
    int descriptor = -1;
};

}  // namespace platform
