#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/AsciiCase.h"
#include "platform/dispatch/DispatchCall.h"

namespace platform {

// The members of a component class of type T: names, numbers, kinds, argument counts and
// the handlers that carry them out. A property that can be read and written has two
// entries with the same name and number.
template <class T>
class DispatchTable {
public:
    using Handler = HRESULT (T::*)(DispatchCall& call);

    struct Member {
        std::string_view name;
        DispId id;
        uint16_t kind;         // one of DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT
        size_t argumentCount;  // a property put's value not counted
        Handler handler;
    };

    // `source` names the component in the error information its members raise
    // (normally its ProgID).
    DispatchTable(std::string_view source, std::initializer_list<Member> members)
        : source(source), members(members) {}

    HRESULT GetIDsOfNames(std::string_view name, DispId& id) const {
        for (const Member& member : members) {
            if (EqualsIgnoringAsciiCase(member.name, name)) {
                id = member.id;
                return S_OK;
            }
        }
        id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    // A handler that throws fails the call with a dispatch exception carrying the
    // exception's text, so that no C++ exception crosses the component's boundary.
    HRESULT Invoke(T& object, DispId id, uint16_t kind, const DispatchParams& params,
                   Variant* result, ExceptionInfo* exception) const {
        const Member* member = Find(id, kind);
        if (!member) {
            return DISP_E_MEMBERNOTFOUND;
        }
        const bool isPut = member->kind == DISPATCH_PROPERTYPUT;
        if (HRESULT shape = DispatchCall::CheckShape(params, isPut, member->argumentCount);
            Failed(shape)) {
            return shape;
        }
        DispatchCall call(params, isPut, source, result, exception);
        try {
            return (object.*(member->handler))(call);
        } catch (const std::exception& error) {
            return call.Raise(error.what());
        }
    }

private:
    const Member* Find(DispId id, uint16_t kind) const {
        for (const Member& member : members) {
            if (member.id == id && (member.kind & kind) != 0) {
                return &member;
            }
        }
        return nullptr;
    }

    std::string source;
    std::vector<Member> members;
};

}  // namespace platform
