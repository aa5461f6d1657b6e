/*
 * Drives a component library through its whole life: registration, lookup by ProgID, creation,
 * late-bound calls, events and removal. The tests that use the registry each start with a
 * TemporaryRegistry, and LibraryPath names the library file they expect to be registered or
 * loaded. Failures are checked both as the HRESULT of ClassRegistry and as the DispatchException
 * thrown by DispatchDriver. The last test goes below both and asks the library's exported entry
 * point directly.
 */
#include "platform/dispatch/ClassRegistry.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/component/TestComponent.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/registry/RegistryKey.h"
#include "support/ClassesRoot.h"
#include "support/TemporaryRegistry.h"

using namespace platform;
using namespace test_component;

namespace {

// Records the events it receives as "<name>:<arguments>".
class EventLog final : public Dispatch {
public:
    // The log is held by reference, so the vector must outlive the sink. In the initialisers the
    // name in brackets is the parameter, not the member.
    EventLog(std::vector<std::string>& log, std::string name) : log(log), name(name) {}
    HRESULT GetIDsOfNames(std::string_view, DispId&) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DispId id, uint16_t, const DispatchParams& params, Variant*,
                   ExceptionInfo*) override {
        // Event 1 with the argument "hi", sent to the sink named "first", becomes "first:1 hi".
        std::string entry = name + ":" + std::to_string(id);
        for (const Variant& argument : params.arguments) {
            entry += " " + argument.AsString();
        }
        log.push_back(entry);
        return S_OK;
    }

private:
    std::vector<std::string>& log;
    std::string name;
};

std::string LibraryPath() {
    return ComponentLibrary::PathBesideProgram(kLibraryName);
}

// Calls an entry point of the test component library, as a registration tool would.
HRESULT CallEntryPoint(const char* name) {
    return CallLibraryEntryPoint(LibraryPath(), name);
}

const std::string kClassKey = "CLSID\\" + kWidgetClassId.ToString();

}  // namespace

TEST(ClassRegistryTest, RegistersCreatesCallsAndUnregistersAComponent) {
    TemporaryRegistry registry;
    ASSERT_EQ(CallEntryPoint("DllRegisterServer"), S_OK);
    EXPECT_EQ(ClassesRootValue("FrelkTestComponent.Widget.1"), "Widget Class");
    EXPECT_EQ(ClassesRootValue("FrelkTestComponent.Widget.1\\CLSID"), kWidgetClassId.ToString());
    EXPECT_EQ(ClassesRootValue("FrelkTestComponent.Widget\\CurVer"), "FrelkTestComponent.Widget.1");
    EXPECT_EQ(ClassesRootValue(kClassKey + "\\VersionIndependentProgID"),
              "FrelkTestComponent.Widget");
    EXPECT_EQ(ClassesRootValue(kClassKey + "\\InprocServer32"), LibraryPath());
    EXPECT_EQ(ClassesRootValue(kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_FALSE(ClassesRootKeyExists(kClassKey + "\\Control"));

    bool created = false;
    // The alias gets no CLSID of its own, so FindClass can reach the class only by following
    // CurVer to kProgId. The stored string carries its terminating null, which has to be added by
    // hand here.
    RegistryKey::Create(RegistryHive::kClassesRoot, "Alias.Widget\\CurVer", {}, created)
        .SetValue("", kRegistryString, std::string(kProgId) + '\0');
    ClassLocation alias;
    ASSERT_EQ(ClassRegistry::FindClass("Alias.Widget", alias), S_OK);
    EXPECT_EQ(alias.classId, kWidgetClassId);

    DispatchDriver widget;
    // The lower-case ProgID also checks that the lookup ignores case.
    widget.CreateDispatch("frelktestcomponent.widget");
    // S_FALSE says the library is still in use, here by the widget just created; the same question
    // is asked again after the release.
    EXPECT_EQ(CallEntryPoint("DllCanUnloadNow"), S_FALSE);

    // One term is a number and the other text, so 2 + "40" = 42 also shows that the method
    // converts its arguments.
    std::vector<Variant> terms = {Variant(2), Variant("40")};
    EXPECT_EQ(widget.InvokeMethod(widget.MemberId("add"), terms).AsI4(), 42);

    // Written through the looked-up id and read through the constant, so both must name the same
    // property.
    widget.SetProperty(widget.MemberId("Text"), Variant("hello"));
    EXPECT_EQ(widget.GetProperty(kText).AsString(), "hello");

    // The indexes are ordered: a value stored at (2, 3) must not appear at (3, 2), which would
    // happen if the arguments were reversed on the way.
    std::vector<Variant> cell = {Variant(2), Variant(3)};
    std::vector<Variant> swapped = {Variant(3), Variant(2)};
    widget.SetProperty(widget.MemberId("CELL"), Variant("x"), cell);
    EXPECT_EQ(widget.GetProperty(kCell, cell).AsString(), "x");
    EXPECT_EQ(widget.GetProperty(kCell, swapped).AsString(), "");

    // The empty third argument receives the remainder: 17 / 5 returns 3, and 2 is written back
    // into the caller's vector.
    std::vector<Variant> division = {Variant(17), Variant(5), Variant()};
    EXPECT_EQ(widget.InvokeMethod(kDivide, division).AsI4(), 3);
    EXPECT_EQ(division[2].AsI4(), 2);

    // The failure must arrive with the component's own text and source, not just a code; the line
    // after the call is reached only if nothing was thrown.
    try {
        widget.InvokeMethod(widget.MemberId("Fail"));
        ADD_FAILURE() << "no exception";
    } catch (const DispatchException& error) {
        EXPECT_EQ(error.Code(), DISP_E_EXCEPTION);
        EXPECT_STREQ(error.what(), "Widget failure");
        EXPECT_EQ(error.Source(), "FrelkTestComponent.Widget.1");
    }

    std::vector<std::string> log;
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(widget.Object()->Advise(MakeRef<EventLog>(log, "first"), first), S_OK);
    ASSERT_EQ(widget.Object()->Advise(MakeRef<EventLog>(log, "second"), second), S_OK);
    // Both sinks share one log, so the comparison also fixes the order of delivery: the sink
    // advised first hears the event first.
    std::vector<Variant> message = {Variant("hi")};
    widget.InvokeMethod(kNotify, message);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1 hi", "second:1 hi"}));
    // Each sink is removed with the cookie that its own Advise filled in.
    EXPECT_EQ(widget.Object()->Unadvise(first), S_OK);
    EXPECT_EQ(widget.Object()->Unadvise(second), S_OK);

    // The widget has to be released before the library can report that it may be unloaded.
    widget.ReleaseDispatch();
    EXPECT_EQ(CallEntryPoint("DllCanUnloadNow"), S_OK);

    ASSERT_EQ(CallEntryPoint("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(ClassesRootKeyExists("FrelkTestComponent.Widget.1"));
    EXPECT_FALSE(ClassesRootKeyExists("FrelkTestComponent.Widget"));
    EXPECT_FALSE(ClassesRootKeyExists(kClassKey));
    // Only the component's own keys go; their parent is shared with other classes and must remain.
    EXPECT_TRUE(ClassesRootKeyExists("CLSID"));
}

TEST(ClassRegistryTest, UnknownOrMalformedProgIdsAreInvalidClassStrings) {
    TemporaryRegistry registry;
    Ref<Dispatch> object;
    // Besides an unknown and an empty name, this tries text shaped like a registry path and a file
    // path, which must be refused in the same way.
    for (const char* progId : {"No.Such", "", "CLSID\\x", "../FrelkTestComponent.Widget"}) {
        EXPECT_EQ(ClassRegistry::CreateInstance(progId, object), CO_E_CLASSSTRING) << progId;
        EXPECT_FALSE(object);
    }
    EXPECT_EQ(ResultMessage(CO_E_CLASSSTRING), "Invalid class string");
    try {
        DispatchDriver().CreateDispatch("No.Such");
        ADD_FAILURE() << "no exception";
    } catch (const DispatchException& error) {
        EXPECT_STREQ(error.what(), "Invalid class string");
    }
}

TEST(ClassRegistryTest, UnregisteredComponentsComeFromBesideTheProgram) {
    TemporaryRegistry registry;
    ClassLocation location;
    // Nothing was registered in this test, so both the class id and the path must come from the
    // library beside the program.
    ASSERT_EQ(ClassRegistry::FindClass("FrelkTestComponent.Widget.1", location), S_OK);
    EXPECT_EQ(location.classId, kWidgetClassId);
    EXPECT_EQ(location.libraryPath, LibraryPath());
    Ref<Dispatch> object;
    EXPECT_EQ(ClassRegistry::CreateInstance(location, object), S_OK);
    EXPECT_TRUE(object);

    // A class id without a library path leaves nothing to load. The object still holds the widget
    // made above, so the check after this shows that a failed call empties it.
    EXPECT_EQ(ClassRegistry::CreateInstance(ClassLocation{kWidgetClassId, {}}, object),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(object);
}

TEST(ClassRegistryTest, AComponentBesideTheProgramIsMadeWithoutTheRegistry) {
    TemporaryRegistry registry;
    // A registration that points elsewhere is not read for a component beside the program.
    const ComponentClass registered{
        kWidgetClassId, "Widget Class", kProgId, kVersionIndependentProgId,
        "Apartment",    std::nullopt,   nullptr};
    // The registered file does not exist, which tells the two routes apart: one that reads the
    // registration fails with CO_E_DLLNOTFOUND, one that goes straight to the library succeeds.
    ASSERT_EQ(ClassRegistry::RegisterClass(registered, registry.Directory() + "/libMissing.so"),
              S_OK);
    Ref<Dispatch> object;
    EXPECT_EQ(ClassRegistry::CreateInstanceBesideProgram(kProgId, object), S_OK);
    EXPECT_TRUE(object);
    EXPECT_EQ(ClassRegistry::CreateInstance(kProgId, object), CO_E_DLLNOTFOUND);
    EXPECT_EQ(ClassRegistry::UnregisterClass(registered), S_OK);

    // A ProgID no library beside the program serves goes through the registry.
    EXPECT_EQ(ClassRegistry::CreateInstanceBesideProgram("No.Such", object), CO_E_CLASSSTRING);
    EXPECT_FALSE(object);
}

TEST(ClassRegistryTest, TheRegisteredServerWinsAndItsFailuresAreReported) {
    TemporaryRegistry registry;
    const std::string garbage = registry.Directory() + "/libGarbage.so";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before anything tries to load it.
    std::ofstream(garbage) << "not a library";
    const std::vector<std::pair<std::string, HRESULT>> servers = {
        {registry.Directory() + "/libMissing.so", CO_E_DLLNOTFOUND},
        {garbage, CO_E_ERRORINDLL},
    };
    for (const auto& [server, expected] : servers) {
        const ComponentClass registered{
            kWidgetClassId, "Widget Class", kProgId, kVersionIndependentProgId,
            "Apartment",    std::nullopt,   nullptr};
        ASSERT_EQ(ClassRegistry::RegisterClass(registered, server), S_OK);
        Ref<Dispatch> object;
        // The library beside the program could serve this ProgID, so getting the error proves that
        // a broken registration is reported and not bypassed.
        EXPECT_EQ(ClassRegistry::CreateInstance(kVersionIndependentProgId, object), expected);
        EXPECT_EQ(ClassRegistry::UnregisterClass(registered), S_OK);
    }
}

TEST(ClassRegistryTest, TheClassObjectIsHandedOutOnlyAsAFactory) {
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library);
    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    ASSERT_TRUE(getClassObject);
    // Starts as a non-null pointer, its own address, so the null check below proves that the
    // refused call cleared it.
    void* object = &object;
    EXPECT_EQ(getClassObject(kWidgetClassId, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // An interface id stands in for a class id that the library does not serve.
    EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(kWidgetClassId, IID_IUnknown, &object), S_OK);
    // Takes over the reference just handed out and drops it at once; that must happen before
    // dlclose, since the release runs code inside the library.
    Ref<ClassFactory>::Adopt(static_cast<ClassFactory*>(object));
    dlclose(library);
}
