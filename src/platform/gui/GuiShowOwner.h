#pragma once

#include <atomic>

namespace platform {

// The run that shows windows, message boxes, menus and file choosers: every show names its
// owner, so that the stop of one run ends that run's shows and leaves those of the other runs
// of the process alone (GuiHost::EndShows). The stop is a state: a show the owner begins after
// it ends at once.
class GuiShowOwner {
public:
    GuiShowOwner() = default;
    GuiShowOwner(const GuiShowOwner&) = delete;
    GuiShowOwner& operator=(const GuiShowOwner&) = delete;

    // For good, from any thread; before GuiHost::EndShows is called for the owner.
    void Stop() { stopped = true; }
    bool IsStopped() const { return stopped; }

private:
    std::atomic<bool> stopped{false};
};

}  // namespace platform
