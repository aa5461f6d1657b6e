#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Variant.h"

namespace platform {

// One call of a member of a component, as the member's handler sees it: the arguments in
// the order the caller wrote them, the value of a property put, the result and the error
// information to raise.
class DispatchCall {
public:
    DispatchCall(const DispatchParams& params, bool isPut, std::string_view source, Variant* result,
                 ExceptionInfo* exception);

    // Checks the shape of a call before a handler sees it: a property put must carry its
    // value named DISPID_PROPERTYPUT (DISP_E_PARAMNOTFOUND otherwise), other calls no
    // named arguments (DISP_E_NONAMEDARGS); the number of arguments, the put value not
    // counted, must be `argumentCount` (DISP_E_BADPARAMCOUNT).
    static HRESULT CheckShape(const DispatchParams& params, bool isPut, size_t argumentCount);

    size_t ArgumentCount() const { return params.arguments.size() - (isPut ? 1 : 0); }

    // Argument `index` in the caller's order (0 = first). An output argument is returned
    // by assigning to it.
    Variant& Argument(size_t index) {
        return params.arguments[params.arguments.size() - 1 - index];
    }
    const Variant& PutValue() const { return params.arguments[0]; }

    // Reads a value as the given type, converting it as Variant::ChangeType does; a left
    // out argument gives DISP_E_PARAMNOTOPTIONAL.
    static HRESULT Read(const Variant& value, std::string& text);
    static HRESULT Read(const Variant& value, int32_t& number);
    static HRESULT Read(const Variant& value, double& number);
    static HRESULT Read(const Variant& value, bool& flag);

    void SetResult(Variant value) {
        if (result) {
            *result = std::move(value);
        }
    }

    // Fails the call with a dispatch exception: the caller learns the description, the
    // component's source name and `code`. Returns DISP_E_EXCEPTION for the handler to return.
    HRESULT Raise(std::string description, HRESULT code = E_FAIL);

private:
    const DispatchParams& params;
    bool isPut;
    std::string_view source;
    Variant* result;
    ExceptionInfo* exception;
};

}  // namespace platform
