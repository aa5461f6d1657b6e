// A component library for the tests of the component layer: one class with a method, a
// plain and an indexed property, an error, an event and an output argument.
#include "platform/component/TestComponent.h"

#include <map>
#include <string>
#include <utility>

#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/DispatchObject.h"
#include "platform/dispatch/EventSource.h"

namespace {

using namespace platform;
using namespace test_component;

ComponentModule module;

// Callers reach the private handlers through the Members table; each handler takes its arguments
// from the DispatchCall, stores its result there and returns an HRESULT for success or failure.
class Widget final : public DispatchObject<Widget> {
public:
    Widget() : lock(module) {}

    static const DispatchTable<Widget>& Members() {
        // Built once, on the first call, and shared by all widgets. Text and Cell appear twice
        // under one id, told apart by the get or put flag. The count leaves out the value being
        // put, so both Cell rows say 2, but includes the output argument of Divide.
        static const DispatchTable<Widget> table(
            kProgId, {
                         {"Add", kAdd, DISPATCH_METHOD, 2, &Widget::Add},
                         {"Text", kText, DISPATCH_PROPERTYGET, 0, &Widget::GetText},
                         {"Text", kText, DISPATCH_PROPERTYPUT, 0, &Widget::PutText},
                         {"Cell", kCell, DISPATCH_PROPERTYGET, 2, &Widget::GetCell},
                         {"Cell", kCell, DISPATCH_PROPERTYPUT, 2, &Widget::PutCell},
                         {"Fail", kFail, DISPATCH_METHOD, 0, &Widget::Fail},
                         {"Notify", kNotify, DISPATCH_METHOD, 1, &Widget::Notify},
                         {"Divide", kDivide, DISPATCH_METHOD, 3, &Widget::Divide},
                     });
        return table;
    }

    HRESULT Advise(const Ref<Dispatch>& sink, uint32_t& cookie) override {
        return events.Advise(sink, cookie);
    }
    HRESULT Unadvise(uint32_t cookie) override { return events.Unadvise(cookie); }

private:
    // Reads the first two arguments as numbers.
    static HRESULT ReadTwoNumbers(DispatchCall& call, int32_t& first, int32_t& second) {
        // The first failure is returned at once and leaves second untouched; the handlers pass it
        // on before they use either number.
        if (HRESULT r = call.Read(call.Argument(0), first); Failed(r)) {
            return r;
        }
        return call.Read(call.Argument(1), second);
    }

    HRESULT Add(DispatchCall& call) {
        int32_t a = 0;
        int32_t b = 0;
        if (HRESULT r = ReadTwoNumbers(call, a, b); Failed(r)) {
            return r;
        }
        call.SetResult(a + b);
        return S_OK;
    }

    HRESULT GetText(DispatchCall& call) {
        call.SetResult(text);
        return S_OK;
    }

    HRESULT PutText(DispatchCall& call) { return call.Read(call.PutValue(), text); }

    HRESULT GetCell(DispatchCall& call) {
        std::pair<int32_t, int32_t> cell;
        if (HRESULT r = ReadTwoNumbers(call, cell.first, cell.second); Failed(r)) {
            return r;
        }
        auto found = cells.find(cell);
        // Looks up with find, since operator[] would add an entry for each cell merely read; a
        // cell never written reads as an empty string.
        call.SetResult(found == cells.end() ? std::string() : found->second);
        return S_OK;
    }

    HRESULT PutCell(DispatchCall& call) {
        std::pair<int32_t, int32_t> cell;
        if (HRESULT r = ReadTwoNumbers(call, cell.first, cell.second); Failed(r)) {
            return r;
        }
        // Here operator[] is wanted: it creates the entry for a new cell and gives Read a string
        // to fill.
        return call.Read(call.PutValue(), cells[cell]);
    }

    HRESULT Fail(DispatchCall& call) { return call.Raise("Widget failure"); }

    HRESULT Notify(DispatchCall& call) {
        const Variant arguments[] = {call.Argument(0)};
        // The outcome of firing the event becomes the result of Notify itself.
        return events.Fire(kNotifiedEvent, arguments);
    }

    HRESULT Divide(DispatchCall& call) {
        int32_t dividend = 0;
        int32_t divisor = 0;
        if (HRESULT r = ReadTwoNumbers(call, dividend, divisor); Failed(r)) {
            return r;
        }
        // Checked before the division, as dividing an integer by zero is undefined in C++.
        if (divisor == 0) {
            return call.Raise("Division by zero");
        }
        // The remainder goes out through the third argument and the quotient is the result: 7 and
        // 2 give 1 and 3. Both truncate toward zero, so -7 and 2 give -1 and -3.
        call.Argument(2) = dividend % divisor;
        call.SetResult(dividend / divisor);
        return S_OK;
    }

    // Declared first and so destroyed last of the members: the module stays locked while the
    // events, text and cells are torn down.
    ComponentModule::ObjectLock lock;
    EventSource events;
    std::string text;
    std::map<std::pair<int32_t, int32_t>, std::string> cells;
};

HRESULT CreateWidget(Ref<Dispatch>& object) {
    object = MakeRef<Widget>();
    return S_OK;
}

const ComponentClass kClasses[] = {{kWidgetClassId, "Widget Class", kProgId,
                                    kVersionIndependentProgId, "Apartment", std::nullopt,
                                    &CreateWidget}};

// Runs Init during static initialisation, when the library is loaded. Objects in one source file
// are initialised in the order they are defined, so moduleStart must stay below module and
// kClasses.
struct ModuleStart {
    ModuleStart() { module.Init(kClasses); }
} moduleStart;

}  // namespace

FRELK_COMPONENT_ENTRY_POINTS(module)
