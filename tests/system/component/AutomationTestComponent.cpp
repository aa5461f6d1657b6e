// The automation test component: a calculator object whose members cover every value type,
// output arguments, objects passed both ways and a raised error.
#include "system/component/AutomationTestComponent.h"

#include <map>
#include <string>

#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/DispatchObject.h"

namespace {

using namespace platform;

// Shared by the object locks, the class registration and the entry points below. It is defined
// ahead of moduleStart because objects in one source file are initialized from top to bottom.
ComponentModule module;

// Names the type a value has on arrival, before any conversion, so callers can see how their
// arguments were passed. A value outside the listed types gives "?".
const char* TypeName(const Variant& value) {
    switch (value.Type()) {
        case VarType::Empty:
            return "EMPTY";
        case VarType::I4:
            return "I4";
        case VarType::R8:
            return "R8";
        case VarType::Date:
            return "DATE";
        case VarType::String:
            return "BSTR";
        case VarType::Dispatch:
            return "DISPATCH";
        case VarType::Error:
            return "ERROR";
        case VarType::Bool:
            return "BOOL";
    }
    return "?";
}

// An automation object whose members report back what they received. Handlers take their arguments
// from a DispatchCall, leave the answer there with SetResult and return an HRESULT. State lives in
// the fields, so a put can be checked by a later get on the same object.
class Calculator final : public DispatchObject<Calculator> {
public:
    // Numbering starts at 1 because Automation reserves 0 for the default member. The rest count
    // up to kFail at 18, so inserting a name shifts every id after it.
    enum Member : DispId {
        kText = 1,
        kNumber,
        kFlag,
        kRatio,
        kMoment,
        kPutType,
        kItem,
        kIndexType,
        kLookups,
        kSelf,
        kPartner,
        kAdd,
        kTypeOf,
        kIncrement,
        kClone,
        kAbsorb,
        kMakeChild,
        kFail,
    };

    explicit Calculator(std::string text = {}) : lock(module), text(std::move(text)) {}

    // The table is built on the first call and shared by all instances. A readable and writable
    // property needs two rows with the same id; one with only a get row cannot be put. The number
    // before the handler counts arguments without the put value, which is why Item has 1 in both
    // rows.
    static const DispatchTable<Calculator>& Members() {
        using C = Calculator;
        static const DispatchTable<Calculator> table(
            automation_test::kProgId,
            {
                {"Text", kText, DISPATCH_PROPERTYGET, 0, &C::Get<&C::text>},
                {"Text", kText, DISPATCH_PROPERTYPUT, 0, &C::Put<&C::text>},
                {"Number", kNumber, DISPATCH_PROPERTYGET, 0, &C::Get<&C::number>},
                {"Number", kNumber, DISPATCH_PROPERTYPUT, 0, &C::Put<&C::number>},
                {"Flag", kFlag, DISPATCH_PROPERTYGET, 0, &C::Get<&C::flag>},
                {"Flag", kFlag, DISPATCH_PROPERTYPUT, 0, &C::Put<&C::flag>},
                {"Ratio", kRatio, DISPATCH_PROPERTYGET, 0, &C::Get<&C::ratio>},
                {"Ratio", kRatio, DISPATCH_PROPERTYPUT, 0, &C::Put<&C::ratio>},
                {"Moment", kMoment, DISPATCH_PROPERTYGET, 0, &C::GetMoment},
                {"Moment", kMoment, DISPATCH_PROPERTYPUT, 0, &C::PutMoment},
                {"PutType", kPutType, DISPATCH_PROPERTYGET, 0, &C::Get<&C::putType>},
                {"Item", kItem, DISPATCH_PROPERTYGET, 1, &C::GetItem},
                {"Item", kItem, DISPATCH_PROPERTYPUT, 1, &C::PutItem},
                {"IndexType", kIndexType, DISPATCH_PROPERTYGET, 0, &C::Get<&C::indexType>},
                {"Lookups", kLookups, DISPATCH_PROPERTYGET, 0, &C::Get<&C::lookups>},
                {"Self", kSelf, DISPATCH_PROPERTYGET, 0, &C::GetSelf},
                {"Partner", kPartner, DISPATCH_PROPERTYGET, 0, &C::GetPartner},
                {"Partner", kPartner, DISPATCH_PROPERTYPUT, 0, &C::PutPartner},
                {"Add", kAdd, DISPATCH_METHOD, 2, &C::Add},
                {"TypeOf", kTypeOf, DISPATCH_METHOD, 1, &C::TypeOf},
                {"Increment", kIncrement, DISPATCH_METHOD, 1, &C::Increment},
                {"Clone", kClone, DISPATCH_METHOD, 0, &C::Clone},
                {"Absorb", kAbsorb, DISPATCH_METHOD, 1, &C::Absorb},
                {"MakeChild", kMakeChild, DISPATCH_METHOD, 1, &C::MakeChild},
                {"Fail", kFail, DISPATCH_METHOD, 0, &C::Fail},
            });
        return table;
    }

    // Counts name lookups, including those that fail, so a caller can tell whether ids are being
    // reused. On a new object, looking up "Lookups" and then reading it gives 1; a call made
    // directly by id adds nothing.
    HRESULT GetIDsOfNames(std::string_view name, DispId& id) override {
        ++lookups;
        return DispatchObject::GetIDsOfNames(name, id);
    }

private:
    // Taking the field as a template argument yields a separate function for each field, all with
    // the one signature the table needs.
    template <auto Field>
    HRESULT Get(DispatchCall& call) {
        call.SetResult(this->*Field);
        return S_OK;
    }

    // The type is noted before the conversion, so PutType tells what was sent even when Read
    // fails.
    template <auto Field>
    HRESULT Put(DispatchCall& call) {
        putType = TypeName(call.PutValue());
        return DispatchCall::Read(call.PutValue(), this->*Field);
    }

    // The field is a plain double, so it is wrapped as a Date; passed directly, it would lose its
    // date type.
    HRESULT GetMoment(DispatchCall& call) {
        call.SetResult(Variant::FromDate(moment));
        return S_OK;
    }

    HRESULT PutMoment(DispatchCall& call) {
        putType = TypeName(call.PutValue());
        Variant date;
        // Converting into a temporary leaves moment unchanged when the value is no date, though
        // putType has already been updated.
        if (HRESULT r = call.PutValue().ConvertTo(VarType::Date, date); Failed(r)) {
            return r;
        }
        moment = date.AsDate();
        return S_OK;
    }

    // Shared by both Item handlers, so IndexType reflects the latest index whether it was read or
    // written, and even if its conversion failed.
    HRESULT ReadIndex(DispatchCall& call, int32_t& index) {
        indexType = TypeName(call.Argument(0));
        return DispatchCall::Read(call.Argument(0), index);
    }

    HRESULT GetItem(DispatchCall& call) {
        int32_t index = 0;
        if (HRESULT r = ReadIndex(call, index); Failed(r)) {
            return r;
        }
        // Indexing the map creates a missing entry, so an index never written reads as an empty
        // string.
        call.SetResult(items[index]);
        return S_OK;
    }

    HRESULT PutItem(DispatchCall& call) {
        int32_t index = 0;
        // A bad index returns before putType is touched, leaving the type from the previous put.
        if (HRESULT r = ReadIndex(call, index); Failed(r)) {
            return r;
        }
        putType = TypeName(call.PutValue());
        return DispatchCall::Read(call.PutValue(), items[index]);
    }

    HRESULT GetSelf(DispatchCall& call) {
        // Hands out another reference to this same object, not a copy, so changes made through it
        // show up here.
        call.SetResult(Ref<Dispatch>(this));
        return S_OK;
    }

    HRESULT GetPartner(DispatchCall& call) {
        call.SetResult(partner);
        return S_OK;
    }

    HRESULT PutPartner(DispatchCall& call) {
        const Variant& value = call.PutValue();
        // No conversion is tried: anything but an object is refused and the previous partner
        // stays. Unlike the other puts, this one does not update putType.
        if (value.Type() != VarType::Dispatch) {
            return DISP_E_TYPEMISMATCH;
        }
        partner = value.AsDispatch();
        return S_OK;
    }

    // The first operand that fails to convert ends the call with its own error code, before any
    // result is set.
    HRESULT Add(DispatchCall& call) {
        int32_t a = 0;
        int32_t b = 0;
        if (HRESULT r = DispatchCall::Read(call.Argument(0), a); Failed(r)) {
            return r;
        }
        if (HRESULT r = DispatchCall::Read(call.Argument(1), b); Failed(r)) {
            return r;
        }
        call.SetResult(a + b);
        return S_OK;
    }

    HRESULT TypeOf(DispatchCall& call) {
        call.SetResult(TypeName(call.Argument(0)));
        return S_OK;
    }

    HRESULT Increment(DispatchCall& call) {
        // Bound by reference, because the assignment below has to reach the caller's argument. The
        // type is reported before that change: an I4 of 4 returns "I4" and leaves 5 in the
        // argument.
        Variant& argument = call.Argument(0);
        call.SetResult(TypeName(argument));
        int32_t n = 0;
        if (HRESULT r = DispatchCall::Read(argument, n); Failed(r)) {
            return r;
        }
        argument = Variant(n + 1);
        return S_OK;
    }

    HRESULT Clone(DispatchCall& call) {
        // Only the text is carried over; numbers, items, partner and lookup count start afresh.
        call.SetResult(Ref<Dispatch>(MakeRef<Calculator>(text)));
        return S_OK;
    }

    // Reads the other object's text through its dispatch interface, so any object with a Text
    // member will do. With "ab" here and "cd" there, both the stored text and the result become
    // "abcd". A null object is refused before the driver is built.
    HRESULT Absorb(DispatchCall& call) {
        const Variant& other = call.Argument(0);
        if (other.Type() != VarType::Dispatch || !other.AsDispatch()) {
            return DISP_E_TYPEMISMATCH;
        }
        DispatchDriver driver(other.AsDispatch());
        Variant otherText = driver.GetProperty(driver.MemberId("Text"));
        text += otherText.AsString();
        call.SetResult(text);
        return S_OK;
    }

    // Answers through the argument alone: whatever it held is replaced by a new object with the
    // text "child", and no result is set.
    HRESULT MakeChild(DispatchCall& call) {
        call.Argument(0) = Variant(Ref<Dispatch>(MakeRef<Calculator>("child")));
        return S_OK;
    }

    HRESULT Fail(DispatchCall& call) { return call.Raise("Calculation failed"); }

    // Ties the module to this object's lifetime. As the first field it is destroyed last, after
    // the partner reference has been released.
    ComponentModule::ObjectLock lock;
    std::string text;
    int32_t number = 0;
    bool flag = false;
    double ratio = 0;
    double moment = 0;
    std::string putType;
    std::string indexType;
    int32_t lookups = 0;
    std::map<int32_t, std::string> items;
    Ref<Dispatch> partner;
};

// Creation function named in the class table; each call makes a separate object with empty text.
HRESULT CreateCalculator(Ref<Dispatch>& object) {
    object = MakeRef<Calculator>();
    return S_OK;
}

const ComponentClass kClasses[] = {
    {automation_test::kCalculatorClassId, "Calculator Class", automation_test::kProgId,
     automation_test::kVersionIndependentProgId, "Apartment", std::nullopt, &CreateCalculator}};

// Its constructor registers the classes during static initialization, before any entry point is
// used. The instance must stay below module and kClasses, which it needs already built.
struct ModuleStart {
    ModuleStart() { module.Init(kClasses); }
} moduleStart;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)
