#pragma once

#include "foundation/TextString.h"

// Shows the message of a POPUP control line to the user and returns once it was seen.
class MaskPopupHost {
public:
    virtual ~MaskPopupHost() = default;
    virtual void ShowPopup(const TextString& caption, const TextString& text) = 0;
};
