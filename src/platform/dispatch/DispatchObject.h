#pragma once

#include <string_view>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/DispatchTable.h"

namespace platform {

// Base of a component class whose members are listed in a table: T provides
// `static const DispatchTable<T>& Members()`.
template <class T>
class DispatchObject : public Dispatch {
public:
    HRESULT GetIDsOfNames(std::string_view name, DispId& id) override {
        return T::Members().GetIDsOfNames(name, id);
    }

    HRESULT Invoke(DispId id, uint16_t kind, const DispatchParams& params, Variant* result,
                   ExceptionInfo* exception) override {
        return T::Members().Invoke(static_cast<T&>(*this), id, kind, params, result, exception);
    }
};

}  // namespace platform
