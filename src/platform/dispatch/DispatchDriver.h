#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/DispatchException.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Variant.h"

namespace platform {

// A caller's handle on an automation object: creates it by its ProgID and calls its
// members by number with the arguments in written order. Every failure is thrown as a
// DispatchException.
class DispatchDriver {
public:
    DispatchDriver() = default;
    explicit DispatchDriver(Ref<Dispatch> object) : object(std::move(object)) {}

    // Creates the object through the class registry, replacing the one held.
    void CreateDispatch(std::string_view progId);
    // The same, taking the component library beside the program first without reading the
    // registry store (ClassRegistry::CreateInstanceBesideProgram).
    void CreateDispatchBesideProgram(std::string_view progId);
    void ReleaseDispatch() { object.Reset(); }
    const Ref<Dispatch>& Object() const { return object; }

    DispId MemberId(std::string_view name) const;

    // Calls member `id`; output arguments come back in `arguments`.
    Variant InvokeMethod(DispId id, std::span<Variant> arguments = {}) const;
    Variant GetProperty(DispId id, std::span<Variant> index = {}) const;
    // Writes the property; `index` holds the arguments of an indexed property.
    void SetProperty(DispId id, Variant value, std::span<Variant> index = {}) const;

private:
    // `putValue`, when given, is moved into the call.
    Variant Invoke(DispId id, uint16_t kind, std::span<Variant> arguments, Variant* putValue) const;
    Dispatch& Target() const;

    Ref<Dispatch> object;
};

}  // namespace platform
