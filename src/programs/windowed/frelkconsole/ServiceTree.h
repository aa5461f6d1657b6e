#pragma once

#include "foundation/TextString.h"

struct ServiceDefinition;

// The console's tree of services as the model fills it: one root item per console service.
class ServiceTree {
public:
    // The item images: a stopped service, a running one, any other state.
    enum Image { kStoppedImage = 0, kRunningImage = 1, kOtherStateImage = 2 };

    virtual ~ServiceTree() = default;
    virtual void DeleteAllItems() = 0;
    // Appends a root item that shows the text (bold when asked) and points to the definition.
    virtual void InsertItem(const TextString& text, Image image, bool bold,
                            ServiceDefinition* definition) = 0;
};
