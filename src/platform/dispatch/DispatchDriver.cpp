/*
 * Wraps late-bound calls so that callers pass arguments in written order and get failures as
 * exceptions. The three public call functions all go through Invoke, which builds the reversed
 * argument block, calls the target and copies the arguments back. An object must be held before
 * any member is looked up or called.
 */
#include "platform/dispatch/DispatchDriver.h"

#include <vector>

#include "platform/dispatch/ClassRegistry.h"

namespace platform {

void DispatchDriver::CreateDispatch(std::string_view progId) {
    // Released before the attempt, so the old object is gone even when creation throws.
    object.Reset();
    if (HRESULT result = ClassRegistry::CreateInstance(progId, object); Failed(result)) {
        throw DispatchException(result);
    }
}

void DispatchDriver::CreateDispatchBesideProgram(std::string_view progId) {
    object.Reset();
    if (HRESULT result = ClassRegistry::CreateInstanceBesideProgram(progId, object);
        Failed(result)) {
        throw DispatchException(result);
    }
}

DispId DispatchDriver::MemberId(std::string_view name) const {
    DispId id = DISPID_UNKNOWN;
    if (HRESULT result = Target().GetIDsOfNames(name, id); Failed(result)) {
        throw DispatchException(result);
    }
    return id;
}

Variant DispatchDriver::InvokeMethod(DispId id, std::span<Variant> arguments) const {
    return Invoke(id, DISPATCH_METHOD, arguments, nullptr);
}

Variant DispatchDriver::GetProperty(DispId id, std::span<Variant> index) const {
    return Invoke(id, DISPATCH_PROPERTYGET, index, nullptr);
}

void DispatchDriver::SetProperty(DispId id, Variant value, std::span<Variant> index) const {
    Invoke(id, DISPATCH_PROPERTYPUT, index, &value);
}

Variant DispatchDriver::Invoke(DispId id, uint16_t kind, std::span<Variant> arguments,
                               Variant* putValue) const {
    Dispatch& target = Target();
    // Automation's order: the put value first, then the arguments from last to first.
    std::vector<Variant> block;
    block.reserve(arguments.size() + 1);
    if (putValue) {
        block.push_back(std::move(*putValue));
    }
    // Copies the arguments reversed: {a, b} with put value v becomes {v, b, a}, and without one
    // {b, a}.
    block.insert(block.end(), arguments.rbegin(), arguments.rend());
    static constexpr DispId kPutName[] = {DISPID_PROPERTYPUT};
    const DispatchParams params{
        block, putValue ? std::span<const DispId>(kPutName) : std::span<const DispId>()};
    Variant result;
    ExceptionInfo exception;
    // A put asks for no result, so Invoke then returns a default Variant, which SetProperty
    // ignores.
    HRESULT status = target.Invoke(id, kind, params, putValue ? nullptr : &result, &exception);
    // Throwing here skips the copy back, so a failed call leaves the caller's arguments unchanged.
    if (Failed(status)) {
        throw DispatchException(status, exception);
    }
    const size_t first = putValue ? 1 : 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Undoes the reversal to deliver output arguments: in {v, b, a} first is 1, so b returns
        // to arguments[1] and a to arguments[0].
        arguments[arguments.size() - 1 - i] = std::move(block[first + i]);
    }
    return result;
}

Dispatch& DispatchDriver::Target() const {
    if (!object) {
        throw DispatchException(E_POINTER);
    }
    return *object;
}

}  // namespace platform
