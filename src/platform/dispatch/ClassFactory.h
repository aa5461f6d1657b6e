#pragma once

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/RefCounted.h"
#include "platform/dispatch/Result.h"

namespace platform {

// The class object of a component class: makes its instances.
class ClassFactory : public RefCounted {
public:
    virtual HRESULT CreateInstance(Ref<Dispatch>& object) = 0;
    // Keeps the component's library loaded while locked, although no instance exists.
    virtual HRESULT LockServer(bool lock) = 0;
};

}  // namespace platform
