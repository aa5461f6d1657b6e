/*
 * Checks the shape of a late-bound call and turns its variant arguments into C++ values.
 * CheckShape has to pass first, because Argument and PutValue index the arguments without a check
 * of their own. The Read overloads differ only in the type and accessor they give to ReadAs.
 */
#include "platform/dispatch/DispatchCall.h"

namespace platform {
namespace {

// Converts the value to the type and, when that succeeds, stores what the accessor gives of it.
template <class Target, class Value>
HRESULT ReadAs(const Variant& value, VarType type, Target& target,
               Value (Variant::*accessor)() const) {
    if (value.IsMissing()) {
        return DISP_E_PARAMNOTOPTIONAL;
    }
    // Converting into a local leaves the caller's argument as it was, and the target is untouched
    // on failure.
    Variant converted;
    const HRESULT result = value.ConvertTo(type, converted);
    if (Succeeded(result)) {
        target = (converted.*accessor)();
    }
    return result;
}

}  // namespace

DispatchCall::DispatchCall(const DispatchParams& params, bool isPut, std::string_view source,
                           Variant* result, ExceptionInfo* exception)
    : params(params), isPut(isPut), source(source), result(result), exception(exception) {}

HRESULT DispatchCall::CheckShape(const DispatchParams& params, bool isPut, size_t argumentCount) {
    if (isPut) {
        if (params.namedArguments.size() != 1 || params.namedArguments[0] != DISPID_PROPERTYPUT ||
            params.arguments.empty()) {
            return DISP_E_PARAMNOTFOUND;
        }
    } else if (!params.namedArguments.empty()) {
        return DISP_E_NONAMEDARGS;
    }
    // The put value was proved present above, so the subtraction cannot wrap. A put with one index
    // has two arguments, and 2 - 1 matches an argumentCount of 1.
    if (params.arguments.size() - (isPut ? 1 : 0) != argumentCount) {
        return DISP_E_BADPARAMCOUNT;
    }
    return S_OK;
}

HRESULT DispatchCall::Read(const Variant& value, std::string& text) {
    return ReadAs(value, VarType::String, text, &Variant::AsString);
}

HRESULT DispatchCall::Read(const Variant& value, int32_t& number) {
    return ReadAs(value, VarType::I4, number, &Variant::AsI4);
}

HRESULT DispatchCall::Read(const Variant& value, double& number) {
    return ReadAs(value, VarType::R8, number, &Variant::AsR8);
}

HRESULT DispatchCall::Read(const Variant& value, bool& flag) {
    return ReadAs(value, VarType::Bool, flag, &Variant::AsBool);
}

HRESULT DispatchCall::Raise(std::string description, HRESULT code) {
    // Without a record the description and code are dropped, and the caller sees only
    // DISP_E_EXCEPTION.
    if (exception) {
        exception->code = code;
        exception->source = source;
        exception->description = std::move(description);
    }
    return DISP_E_EXCEPTION;
}

}  // namespace platform
