#pragma once

namespace platform {

// The host's side of a window while it is shown.
class DynamicWindowSite {
public:
    // Ends the show: the window closes and ShowAndWait returns the window's result code.
    virtual void EndShow() = 0;

protected:
    ~DynamicWindowSite() = default;
};

}  // namespace platform
