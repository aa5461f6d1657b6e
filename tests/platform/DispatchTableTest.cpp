/*
 * Tests late-bound calls from both ends: how an object's member table checks and runs a call, and
 * how a driver or an event source lays one out. Calculator is the called object with a real table,
 * while Recorder accepts whatever arrives and logs it as text, so that argument order and call
 * kind can be compared. Arguments travel last first, and a property's new value travels under the
 * name DISPID_PROPERTYPUT. The last test follows the reference counting that keeps such objects
 * alive.
 */
#include "platform/dispatch/DispatchTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/DispatchObject.h"
#include "platform/dispatch/EventSource.h"

using namespace platform;

namespace {

// Records the raw shape of every call it gets; raises on member 9.
class Recorder final : public Dispatch {
public:
    // The log belongs to the test and must outlive the recorder. The name starts each entry, which
    // tells several sinks sharing one log apart.
    explicit Recorder(std::vector<std::string>& log, std::string name = {})
        : log(log), name(std::move(name)) {}

    HRESULT GetIDsOfNames(std::string_view, DispId& id) override {
        id = 1;
        return S_OK;
    }

    HRESULT Invoke(DispId id, uint16_t kind, const DispatchParams& params, Variant*,
                   ExceptionInfo* exception) override {
        // An entry reads name, id, kind, arguments, named ids: setting property 6 with two indices
        // gives "6/4:value,column,row, named -3".
        std::string entry = name + std::to_string(id) + "/" + std::to_string(kind) + ":";
        for (const Variant& argument : params.arguments) {
            Variant text;
            // Numbers are logged through their text form, and a value that has none appears as "?"
            // instead of failing the call.
            entry += Succeeded(argument.ConvertTo(VarType::String, text)) ? text.AsString() : "?";
            entry += ',';
        }
        for (DispId named : params.namedArguments) {
            entry += " named " + std::to_string(named);
        }
        // Logging comes before the failure of member 9, so a call that raises still leaves its
        // entry.
        log.push_back(entry);
        if (id == 9) {
            // The description is written without a null test, so whoever invokes member 9 must
            // pass an ExceptionInfo.
            exception->description = "sink failed";
            return DISP_E_EXCEPTION;
        }
        return S_OK;
    }

private:
    std::vector<std::string>& log;
    std::string name;
};

// Has one member for each path through the table: a method with an argument, a property that is
// read and written, and a method that throws.
class Calculator final : public DispatchObject<Calculator> {
public:
    static const DispatchTable<Calculator>& Members() {
        // The table is built once, on the first call, and shared by all calculators. Both Value
        // rows have id 2, and the kind of the call chooses between them. The fourth column is the
        // number of arguments without the value of a put, which is why Put has 0 there.
        static const DispatchTable<Calculator> table(
            "Test.Calculator", {
                                   {"Twice", 1, DISPATCH_METHOD, 1, &Calculator::Twice},
                                   {"Value", 2, DISPATCH_PROPERTYGET, 0, &Calculator::Get},
                                   {"Value", 2, DISPATCH_PROPERTYPUT, 0, &Calculator::Put},
                                   {"Explode", 3, DISPATCH_METHOD, 0, &Calculator::Explode},
                               });
        return table;
    }

private:
    HRESULT Twice(DispatchCall& call) {
        int32_t n = 0;
        // Read converts as well as fetches: "21" arrives as 21, while "x" fails and its code is
        // returned before any result is set.
        if (HRESULT r = call.Read(call.Argument(0), n); Failed(r)) {
            return r;
        }
        call.SetResult(2 * n);
        return S_OK;
    }
    HRESULT Get(DispatchCall& call) {
        call.SetResult(value);
        return S_OK;
    }
    HRESULT Put(DispatchCall& call) { return call.Read(call.PutValue(), value); }
    HRESULT Explode(DispatchCall&) { throw std::runtime_error("boom"); }

    double value = 0;
};

// Arguments are handed over in the order given, without the reversal a driver does, so a test
// controls exactly what Invoke receives.
HRESULT Call(Dispatch& object, DispId id, uint16_t kind, std::vector<Variant> arguments,
             std::vector<DispId> named = {}, Variant* result = nullptr,
             ExceptionInfo* exception = nullptr) {
    return object.Invoke(id, kind, {arguments, named}, result, exception);
}

}  // namespace

TEST(DispatchTableTest, FindsMembersWithoutRegardToCase) {
    Calculator calculator;
    DispId id = 0;
    EXPECT_EQ(calculator.GetIDsOfNames("twice", id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(calculator.GetIDsOfNames("VALUE", id), S_OK);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(calculator.GetIDsOfNames("Twice2", id), DISP_E_UNKNOWNNAME);
    // A failed lookup has to overwrite the id, which otherwise would still hold 2 from the lookup
    // before.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST(DispatchTableTest, ChecksTheShapeOfACallBeforeTheMemberRuns) {
    auto calculator = MakeRef<Calculator>();
    const std::vector<DispId> put = {DISPID_PROPERTYPUT};
    // An unknown id and a known id called with the wrong kind give the same error, as member 1 is
    // only a method.
    EXPECT_EQ(Call(*calculator, 7, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(*calculator, 1, DISPATCH_PROPERTYPUT, {Variant(1)}, put), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(*calculator, 1, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(*calculator, 1, DISPATCH_METHOD, {Variant(1), Variant(2)}),
              DISP_E_BADPARAMCOUNT);
    // The two put checks mirror each other: a method refuses a named argument, and a put refuses a
    // value that is not named.
    EXPECT_EQ(Call(*calculator, 1, DISPATCH_METHOD, {Variant(1)}, put), DISP_E_NONAMEDARGS);
    EXPECT_EQ(Call(*calculator, 2, DISPATCH_PROPERTYPUT, {Variant(1)}), DISP_E_PARAMNOTFOUND);
    // A missing argument still counts as one, so it passes the count check and fails only when
    // Twice reads it.
    EXPECT_EQ(Call(*calculator, 1, DISPATCH_METHOD, {Variant::Missing()}), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(Call(*calculator, 1, DISPATCH_METHOD, {Variant("x")}), DISP_E_TYPEMISMATCH);

    Variant result;
    // The kind is a set of bits, and a caller that cannot tell a method from a property sends
    // both; the method row must still match.
    EXPECT_EQ(
        Call(*calculator, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant("21")}, {}, &result),
        S_OK);
    EXPECT_EQ(result.AsI4(), 42);
    EXPECT_EQ(Call(*calculator, 2, DISPATCH_PROPERTYPUT, {Variant("1.5")}, put), S_OK);
    EXPECT_EQ(Call(*calculator, 2, DISPATCH_PROPERTYGET, {}, {}, &result), S_OK);
    EXPECT_EQ(result.AsR8(), 1.5);
}

TEST(DispatchTableTest, AThrowingMemberRaisesADispatchException) {
    auto calculator = MakeRef<Calculator>();
    ExceptionInfo exception;
    EXPECT_EQ(Call(*calculator, 3, DISPATCH_METHOD, {}, {}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.description, "boom");
    // The source is the name given to the table, and the description is the text of the thrown
    // exception.
    EXPECT_EQ(exception.source, "Test.Calculator");
}

TEST(DispatchDriverTest, LaysOutArgumentsAsAutomationDoes) {
    std::vector<std::string> log;
    DispatchDriver driver(MakeRef<Recorder>(log));
    std::vector<Variant> arguments = {Variant(1), Variant(2), Variant(3)};
    // The arguments 1, 2, 3 are passed in reading order and must arrive as 3, 2, 1.
    driver.InvokeMethod(5, arguments);
    std::vector<Variant> index = {Variant("row"), Variant("column")};
    // The new value goes ahead of the reversed indices, where the single named id, -3, refers to
    // it.
    driver.SetProperty(6, Variant("value"), index);
    driver.GetProperty(7, index);
    EXPECT_EQ(log, (std::vector<std::string>{"5/1:3,2,1,", "6/4:value,column,row, named -3",
                                             "7/2:column,row,"}));
}

TEST(DispatchDriverTest, ThrowsTheComponentsDescriptionOrTheSystemsMessage) {
    std::vector<std::string> log;
    DispatchDriver driver(MakeRef<Recorder>(log));
    try {
        driver.InvokeMethod(9);
        FAIL() << "no exception";
    } catch (const DispatchException& error) {
        EXPECT_EQ(error.Code(), DISP_E_EXCEPTION);
        EXPECT_STREQ(error.what(), "sink failed");
    }
    // A wrong argument count brings no description from the component, so the text has to come
    // from the error code.
    DispatchDriver calculator(MakeRef<Calculator>());
    try {
        calculator.InvokeMethod(1);
        FAIL() << "no exception";
    } catch (const DispatchException& error) {
        EXPECT_EQ(error.Code(), DISP_E_BADPARAMCOUNT);
        EXPECT_STREQ(error.what(), "Invalid number of parameters");
    }
    // A driver without an object reports the call through the same exception type.
    EXPECT_THROW(DispatchDriver().InvokeMethod(1), DispatchException);
}

TEST(EventSourceTest, FiresToEverySinkInTheOrderOfConnection) {
    std::vector<std::string> log;
    EventSource events;
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
    ASSERT_EQ(events.Advise(MakeRef<Recorder>(log, "a"), first), S_OK);
    ASSERT_EQ(events.Advise(MakeRef<Recorder>(log, "b"), second), S_OK);
    ASSERT_EQ(events.Advise(MakeRef<Recorder>(log, "c"), third), S_OK);
    EXPECT_NE(first, second);
    // Removing the middle sink must leave the others connected and in order. Its cookie is then
    // spent, so a second removal finds no connection.
    EXPECT_EQ(events.Unadvise(second), S_OK);
    EXPECT_EQ(events.Unadvise(second), CONNECT_E_NOCONNECTION);

    const Variant arguments[] = {Variant(3), Variant("line")};
    EXPECT_EQ(events.Fire(1, arguments), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"a1/1:line,3,", "c1/1:line,3,"}));
}

TEST(EventSourceTest, ASinkRaisingAnExceptionEndsTheFiring) {
    std::vector<std::string> log;
    EventSource events;
    uint32_t cookie = 0;
    events.Advise(MakeRef<Recorder>(log, "a"), cookie);
    events.Advise(MakeRef<Recorder>(log, "b"), cookie);
    ExceptionInfo exception;
    // Sink "a" raises, so "b" is never called and the log ends with a single entry.
    EXPECT_EQ(events.Fire(9, {}, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.description, "sink failed");
    EXPECT_EQ(log, (std::vector<std::string>{"a9/1:"}));
    EXPECT_EQ(events.Advise(Ref<Dispatch>(), cookie), E_POINTER);
}

TEST(RefTest, TheLastReferenceDeletesTheObject) {
    struct Probe : RefCounted {
        explicit Probe(bool& deleted) : deleted(deleted) {}
        ~Probe() override { deleted = true; }
        bool& deleted;
    };
    bool deleted = false;
    Ref<Probe> first = MakeRef<Probe>(deleted);
    Ref<Probe> second = first;
    first.Reset();
    EXPECT_FALSE(deleted);
    // Detach hands out the pointer without giving up its reference, so the object lives on with no
    // Ref holding it.
    Probe* raw = second.Detach();
    EXPECT_FALSE(deleted);
    // Adopt takes over that reference without adding one. The temporary ends with this statement
    // and so releases the last reference.
    Ref<Probe>::Adopt(raw);
    EXPECT_TRUE(deleted);
}
