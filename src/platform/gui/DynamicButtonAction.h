#pragma once

#include <string>

namespace platform {

// What a push button of a script-built window does: its caption and its perform operation.
class DynamicButtonAction {
public:
    virtual ~DynamicButtonAction() = default;
    virtual std::string GetCaption() const = 0;
    // False closes the window.
    virtual bool Perform() = 0;
};

}  // namespace platform
