#pragma once

#include <string_view>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/DispatchTable.h"

namespace platform {

// Base of a component class whose members are listed in a table: T provides
// `static const DispatchTable<T>& Members()`. `Base` is Dispatch or a class derived from it
// that adds what the component shares with others (events, drawing).
template <class T, class Base = Dispatch>
class DispatchObject : public Base {
public:
    using Base::Base;

    HRESULT GetIDsOfNames(std::string_view name, DispId& id) override {
        return T::Members().GetIDsOfNames(name, id);
    }

    HRESULT Invoke(DispId id, uint16_t kind, const DispatchParams& params, Variant* result,
                   ExceptionInfo* exception) override {
        return T::Members().Invoke(static_cast<T&>(*this), id, kind, params, result, exception);
    }
};

}  // namespace platform
