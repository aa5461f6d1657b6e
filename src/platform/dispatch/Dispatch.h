#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dispatch/Ref.h"
#include "platform/dispatch/RefCounted.h"
#include "platform/dispatch/Result.h"

namespace platform {

class Variant;

using DispId = int32_t;

inline constexpr DispId DISPID_VALUE = 0;
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_PROPERTYPUT = -3;

// Kinds of an Invoke call; a caller may combine method and property get.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;

// What a member that failed with DISP_E_EXCEPTION tells its caller.
struct ExceptionInfo {
    HRESULT code = S_OK;
    std::string source;
    std::string description;
};

// The arguments of one Invoke call, laid out as automation does: the last argument first.
// A property put passes the value to write as element 0, followed by the index arguments
// in the same reversed order, and names it with the one named argument DISPID_PROPERTYPUT.
// A member may write an output argument back into its element.
struct DispatchParams {
    std::span<Variant> arguments;
    std::span<const DispId> namedArguments;
};

// A late-bound automation object: members are looked up by name and called by number.
class Dispatch : public RefCounted {
public:
    // The number of the member `name`, compared without regard to ASCII case;
    // DISP_E_UNKNOWNNAME when the object has no such member.
    virtual HRESULT GetIDsOfNames(std::string_view name, DispId& id) = 0;

    // Calls member `id` as a method or property (`kind` is a combination of the DISPATCH_
    // bits). `result` may be null when the caller wants none. On DISP_E_EXCEPTION the
    // member has filled `exception` when the caller gave one.
    virtual HRESULT Invoke(DispId id, uint16_t kind, const DispatchParams& params, Variant* result,
                           ExceptionInfo* exception) = 0;

    // Connects an event sink: the object calls the sink's members by the numbers of its
    // event interface. The sink is held until Unadvise. Objects without events refuse.
    virtual HRESULT Advise(const Ref<Dispatch>& sink, uint32_t& cookie);
    virtual HRESULT Unadvise(uint32_t cookie);

    // Any thread: asks a member that waits on the object's thread (for a network answer, say)
    // to return at once, and every such member the object starts later to fail at once: its
    // caller is going away. Objects whose members never wait refuse.
    virtual HRESULT CancelCalls();
};

}  // namespace platform
