#pragma once

namespace platform {

// The run-time class record of the window class library: a class name and the record of the
// base class (null at the root), for objects that report what they are.
struct RuntimeClass {
    const char* className;
    const RuntimeClass* baseClass;
};

}  // namespace platform
