#include "platform/dispatch/DispatchCall.h"

namespace platform {
namespace {

HRESULT ReadAs(const Variant& value, VarType type, Variant& converted) {
    if (value.IsMissing()) {
        return DISP_E_PARAMNOTOPTIONAL;
    }
    return value.ConvertTo(type, converted);
}

}  // namespace

DispatchCall::DispatchCall(const DispatchParams& params, bool isPut, std::string_view source,
                           Variant* result, ExceptionInfo* exception)
    : params_(params), isPut_(isPut), source_(source), result_(result), exception_(exception) {}

HRESULT DispatchCall::CheckShape(const DispatchParams& params, bool isPut, size_t argumentCount) {
    if (isPut) {
        if (params.namedArguments.size() != 1 || params.namedArguments[0] != DISPID_PROPERTYPUT ||
            params.arguments.empty()) {
            return DISP_E_PARAMNOTFOUND;
        }
    } else if (!params.namedArguments.empty()) {
        return DISP_E_NONAMEDARGS;
    }
    if (params.arguments.size() - (isPut ? 1 : 0) != argumentCount) {
        return DISP_E_BADPARAMCOUNT;
    }
    return S_OK;
}

HRESULT DispatchCall::Read(const Variant& value, std::string& text) {
    Variant converted;
    HRESULT result = ReadAs(value, VarType::String, converted);
    if (Succeeded(result)) {
        text = converted.AsString();
    }
    return result;
}

HRESULT DispatchCall::Read(const Variant& value, int32_t& number) {
    Variant converted;
    HRESULT result = ReadAs(value, VarType::I4, converted);
    if (Succeeded(result)) {
        number = converted.AsI4();
    }
    return result;
}

HRESULT DispatchCall::Read(const Variant& value, double& number) {
    Variant converted;
    HRESULT result = ReadAs(value, VarType::R8, converted);
    if (Succeeded(result)) {
        number = converted.AsR8();
    }
    return result;
}

HRESULT DispatchCall::Read(const Variant& value, bool& flag) {
    Variant converted;
    HRESULT result = ReadAs(value, VarType::Bool, converted);
    if (Succeeded(result)) {
        flag = converted.AsBool();
    }
    return result;
}

HRESULT DispatchCall::Raise(std::string description, HRESULT code) {
    if (exception_) {
        exception_->code = code;
        exception_->source = source_;
        exception_->description = std::move(description);
    }
    return DISP_E_EXCEPTION;
}

}  // namespace platform
