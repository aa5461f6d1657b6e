/*
 * Tests a component module from outside and inside. The first tests load the built library through
 * its exported entry points and check what registration writes to and removes from the registry,
 * and when the library may be unloaded. The later ones build the application object and the
 * control directly in the test program, with a ComponentModule of their own, to check the class
 * list, the lock count, error information and drawing. Creating the engine by its program id
 * depends on registration having run first in the same test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CFrelkDllApp.h"
#include "foundation/FrelkControl.h"
#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/registry/RegistryKey.h"
#include "support/ClassesRoot.h"
#include "support/RecordingCanvas.h"
#include "support/TemporaryRegistry.h"

using namespace platform;

namespace {

// Serves both to load the library and as the value that registration is expected to store as
// server path.
std::string ModulePath() {
    return ComponentLibrary::PathBesideProgram("FrelkDllTestModule");
}

HRESULT CallEntryPoint(const char* name) {
    return CallLibraryEntryPoint(ModulePath(), name);
}

const std::string kClassKey = "CLSID\\" + CLSID_Frelk.ToString();

}  // namespace

// An empty value name is meant by each pair: key and the text of its default value. The control
// flags and bitmap entry are compared as text too, as they are stored.
TEST(FrelkDllModuleTest, RegistrationWritesTheClassAsAControl) {
    TemporaryRegistry registry;
    ASSERT_EQ(CallEntryPoint("DllRegisterServer"), S_OK);
    const std::string module = ModulePath();
    const std::string library = "TypeLib\\" + LIBID_FRELKDLLLib.ToString() + "\\1.0";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"FrelkDll.Frelk.1", "Frelk Class"},
        {"FrelkDll.Frelk.1\\CLSID", CLSID_Frelk.ToString()},
        {"FrelkDll.Frelk", "Frelk Class"},
        {"FrelkDll.Frelk\\CLSID", CLSID_Frelk.ToString()},
        {"FrelkDll.Frelk\\CurVer", "FrelkDll.Frelk.1"},
        {kClassKey, "Frelk Class"},
        {kClassKey + "\\ProgID", "FrelkDll.Frelk.1"},
        {kClassKey + "\\VersionIndependentProgID", "FrelkDll.Frelk"},
        {kClassKey + "\\InprocServer32", module},
        {kClassKey + "\\ToolboxBitmap32", module + ", 102"},
        {kClassKey + "\\MiscStatus", "0"},
        {kClassKey + "\\MiscStatus\\1", "132497"},
        {kClassKey + "\\TypeLib", LIBID_FRELKDLLLib.ToString()},
        {kClassKey + "\\Version", "1.0"},
        {library, "FrelkDll 1.0 Type Library"},
        {library + "\\0\\win32", module},
        {"Interface\\" + IID_IFrelk.ToString(), "IFrelk"},
        {"Interface\\" + DIID__IFrelkEvents.ToString(), "_IFrelkEvents"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(ClassesRootValue(key), value) << key;
    }
    // The threading model is a named value beside the default one, so it cannot be part of the
    // table above.
    EXPECT_EQ(ClassesRootValue(kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    // These keys count by merely being there, so only their existence is checked.
    for (const char* marker : {"\\Programmable", "\\Control", "\\Insertable"}) {
        EXPECT_TRUE(ClassesRootKeyExists(kClassKey + marker)) << marker;
    }
}

TEST(FrelkDllModuleTest, TheClassKeyIsCreatedAnewAndRemovedButTheClsidKeyStays) {
    TemporaryRegistry registry;
    bool created = false;
    // Plants a leftover subkey below the class. It must vanish on registration, which shows that
    // the class key is deleted and rebuilt, not just written over.
    RegistryKey::Create(RegistryHive::kClassesRoot, kClassKey + "\\Stale", {}, created);
    // Stands for some other class under the shared CLSID key. It has to survive unregistration, so
    // only the module's own subkey may go.
    RegistryKey::Create(RegistryHive::kClassesRoot, "CLSID\\{Another}", {}, created);
    ASSERT_EQ(CallEntryPoint("DllRegisterServer"), S_OK);
    EXPECT_FALSE(ClassesRootKeyExists(kClassKey + "\\Stale"));

    ASSERT_EQ(CallEntryPoint("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(ClassesRootKeyExists("FrelkDll.Frelk.1"));
    EXPECT_FALSE(ClassesRootKeyExists("FrelkDll.Frelk"));
    EXPECT_FALSE(ClassesRootKeyExists(kClassKey));
    EXPECT_FALSE(ClassesRootKeyExists("TypeLib\\" + LIBID_FRELKDLLLib.ToString()));
    EXPECT_FALSE(ClassesRootKeyExists("Interface\\" + IID_IFrelk.ToString()));
    EXPECT_TRUE(ClassesRootKeyExists("CLSID\\{Another}"));
}

TEST(FrelkDllModuleTest, TheModuleCannotUnloadWhileAnEngineLives) {
    TemporaryRegistry registry;
    ASSERT_EQ(CallEntryPoint("DllRegisterServer"), S_OK);
    ClassLocation location;
    ASSERT_EQ(ClassRegistry::FindClass("FrelkDll.Frelk", location), S_OK);
    EXPECT_EQ(location.classId, CLSID_Frelk);
    EXPECT_EQ(ClassRegistry::ServerPath(CLSID_Frelk), ModulePath());

    EXPECT_EQ(CallEntryPoint("DllCanUnloadNow"), S_OK);
    {
        // The inner scope ends the driver's life, and with it the engine's, before the last check.
        // While it lives the module answers S_FALSE, and then S_OK again.
        DispatchDriver engine;
        engine.CreateDispatch("FrelkDll.Frelk");
        EXPECT_EQ(engine.GetProperty(engine.MemberId("FrelkVersion")).AsString(), "4.4");
        EXPECT_EQ(CallEntryPoint("DllCanUnloadNow"), S_FALSE);
    }
    EXPECT_EQ(CallEntryPoint("DllCanUnloadNow"), S_OK);
}

TEST(FrelkDllModuleTest, ApplicationObjectStartsAndEndsTheModule) {
    ComponentModule module;
    const ComponentClass objectMap[] = {FrelkControl::ObjectMapEntry(nullptr)};
    CFrelkDllApp app(module, objectMap);
    // Empty until InitInstance has set the registry key and application name, from which the path
    // is put together.
    EXPECT_EQ(app.GetProfileKeyPath(), "");

    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetApplicationName(), "Frelk");
    EXPECT_EQ(app.GetRegistryKey(), "Kelvaro");
    EXPECT_EQ(app.GetProfileKeyPath(), "HKEY_CURRENT_USER\\Software\\Kelvaro\\Frelk");
    ASSERT_EQ(module.Classes().size(), 1u);
    EXPECT_EQ(module.Classes()[0].progId, "FrelkDll.Frelk.1");

    EXPECT_EQ(app.ExitInstance(), 0);
    // ExitInstance empties the class list, so a request for a class object is refused afterwards
    // even though the module object still exists.
    EXPECT_TRUE(module.Classes().empty());
    void* factory = nullptr;
    EXPECT_EQ(module.GetClassObject(CLSID_Frelk, IID_IClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE);
}

namespace {

// Answers each dispatch call with an error, which keeps the tests below to the behaviour that
// comes from FrelkControl itself.
class Control : public FrelkControl {
public:
    explicit Control(ComponentModule& module) : FrelkControl(module) {}
    HRESULT GetIDsOfNames(std::string_view, DispId&) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DispId, uint16_t, const DispatchParams&, Variant*, ExceptionInfo*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

}  // namespace

TEST(FrelkControlTest, SupportsErrorInformationForIFrelkOnly) {
    ComponentModule module;
    auto control = MakeRef<Control>(module);
    EXPECT_EQ(module.LockCount(), 1);
    EXPECT_EQ(control->InterfaceSupportsErrorInfo(IID_IFrelk), S_OK);
    Guid nearlyIFrelk = IID_IFrelk;
    // Flips the lowest bit of the last byte. The result differs from IID_IFrelk in that bit alone,
    // so a comparison that stops early would wrongly accept it.
    nearlyIFrelk.data4[7] ^= 1;
    for (const Guid& other : {nearlyIFrelk, DIID__IFrelkEvents, IID_IDispatch, IID_NULL}) {
        EXPECT_EQ(control->InterfaceSupportsErrorInfo(other), S_FALSE);
    }
    // Drops the last reference. The control held one lock on the module for as long as it lived,
    // and the count must return to 0.
    control.Reset();
    EXPECT_EQ(module.LockCount(), 0);
}

TEST(FrelkControlTest, DrawsAFramedRectangleWithTheVersionCentred) {
    ComponentModule module;
    auto control = MakeRef<Control>(module);
    RecordingCanvas canvas;
    EXPECT_EQ(control->OnDraw(canvas, {0, 0, 100, 40}), S_OK);
    // Odd sums are halved downwards here: 1 and 100 give 50, 1 and 42 give 21.
    EXPECT_EQ(control->OnDraw(canvas, {1, 1, 100, 42}), S_OK);
    // The horizontal edges add up to 4294966600, beyond a signed 32-bit integer, so the centre
    // 2147483300 cannot come from a plain int sum. Vertically, -5 and 0 give -2, as halving rounds
    // towards zero.
    EXPECT_EQ(control->OnDraw(canvas, {2147483000, -5, 2147483600, 0}), S_OK);
    // The order matters as well: alignment is set before the text, since the point passed with the
    // text is its centre and not its left edge.
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{{"rectangle 0,0,100,40"},
                                                      {"centre baseline"},
                                                      {"text 50,20 Frelk V4.4"},
                                                      {"rectangle 1,1,100,42"},
                                                      {"centre baseline"},
                                                      {"text 50,21 Frelk V4.4"},
                                                      {"rectangle 2147483000,-5,2147483600,0"},
                                                      {"centre baseline"},
                                                      {"text 2147483300,-2 Frelk V4.4"}}));
}
