/*
 * Drives the FrelkExt control through its dispatch interface against a real group server in the
 * same process. The fixture fills an object store, offers three of its fields through
 * ExternalGroups on a free loopback port and creates the control, which then signs on over the
 * network. In update mode the tests read and write fields through properties and methods; in
 * watching mode an EventSink collects the events that the control fires. Store accesses made by
 * the tests hold an ObjectStoreLock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "network/groups/ExternalGroups.h"
#include "platform/dispatch/DispatchDriver.h"
#include "support/FreeLoopbackPort.h"

using namespace platform;

namespace {

// Records the events of the control, "name=value" for FieldChanged.
class EventSink final : public Dispatch {
public:
    // Knows no names, so events have to arrive by their number.
    HRESULT GetIDsOfNames(std::string_view, DispId& id) override {
        id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DispId id, uint16_t, const DispatchParams& params, Variant*,
                   ExceptionInfo*) override {
        // An event may arrive on another thread than the one that waits in WaitFor.
        std::lock_guard guard(lock);
        // Automation order: the last argument first.
        events.push_back(id == 1
                             ? params.arguments[1].AsString() + "=" + params.arguments[0].AsString()
                             : "event " + std::to_string(id));
        changed.notify_all();
        return S_OK;
    }
    // Returns a copy of all events so far, after at most ten seconds. If too few came the list is
    // short, and the caller's comparison fails instead of hanging.
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10),
                         [this, count] { return events.size() >= count; });
        return events;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
};

// A group "G" with fields A ("x", "y"), B and RO (not updatable), and the control made by its
// ProgID from the library beside the test.
class FrelkExtTest : public testing::Test {
protected:
    void SetUp() override {
        {
            ObjectStoreLock guard(store);
            object = store.CreateObject("", 0, "A", "x", nullptr);
            // With false the value is added as a second line, so A holds "x" and "y"; the calls
            // with true set the whole value.
            store.SetFieldValue(object, "A", "y", nullptr, false, 0);
            store.SetFieldValue(object, "B", "", nullptr, true, 0);
            store.SetFieldValue(object, "RO", "r", nullptr, true, 0);
        }
        groups.ObjExternal(object, "A", "G", "", true);
        groups.ObjExternal(object, "B", "G", "", true);
        groups.ObjExternal(object, "RO", "G", "", false);
        groups.SetPort(port);
        // A fatal failure in SetUp keeps the test body from running without a server.
        ASSERT_EQ(groups.Open("G", "pw"), "OK");
        control.CreateDispatchBesideProgram("FrelkExt.1");
    }

    void Connect(const char* password, int32_t updateMode) {
        Variant arguments[] = {"127.0.0.1", int32_t{port}, "G", password, updateMode, int32_t{0}};
        control.InvokeMethod(control.MemberId("Connect"), arguments);
    }

    Variant Get(const char* name) const { return control.GetProperty(control.MemberId(name)); }
    void Put(const char* name, Variant value) const {
        control.SetProperty(control.MemberId(name), std::move(value));
    }

    std::string FieldText(const char* name) {
        ObjectStoreLock guard(store);
        TextString text;
        store.GetFieldText(object, name, text);
        return text.GetText();
    }

    // The order of these members matters: groups refers to store, and control, declared last, is
    // released before the server goes away.
    ObjectStore store;
    int32_t object = 0;
    int port = FreeLoopbackPort();
    ExternalGroups groups{store};
    DispatchDriver control;
};

TEST_F(FrelkExtTest, UpdateModeReadsAndWritesFields) {
    Connect("pw", 1);
    EXPECT_EQ(Get("IsConnected").AsI4(), 1);
    EXPECT_EQ(Get("FieldNames").AsString(), "A;B;RO;");
    Put("Field", "a");
    EXPECT_EQ(Get("Field").AsString(), "a");
    EXPECT_EQ(Get("LineCount").AsI4(), 2);
    // Reading Line takes the line away, so a second read gives the next one and LineCount ends at
    // 0. Reading with nothing left gives an empty text, not an error.
    EXPECT_EQ(Get("Line").AsString(), "x");
    EXPECT_EQ(Get("MoreLines").AsI4(), 1);
    EXPECT_EQ(Get("Line").AsString(), "y");
    EXPECT_EQ(Get("MoreLines").AsI4(), 0);
    EXPECT_EQ(Get("Line").AsString(), "");
    EXPECT_EQ(Get("LineCount").AsI4(), 0);

    Variant name[] = {"B"};
    // PutField names the target, the Line values after it are collected, and Send writes them to
    // the field.
    control.InvokeMethod(control.MemberId("PutField"), name);
    Put("Line", "one");
    Put("Line", "two");
    Put("Append", int32_t{5});
    // Any number but 0 is meant as true, and the 5 reads back as 1.
    EXPECT_EQ(Get("Append").AsI4(), 1);
    control.InvokeMethod(control.MemberId("Send"));
    EXPECT_EQ(FieldText("B"), "one two");

    Variant readOnly[] = {"RO"};
    EXPECT_EQ(control.GetProperty(control.MemberId("Updatable"), readOnly).AsI4(), 0);
    Variant updatable[] = {"A"};
    EXPECT_EQ(control.GetProperty(control.MemberId("Updatable"), updatable).AsI4(), 1);
    control.InvokeMethod(control.MemberId("Disconnect"));
    EXPECT_EQ(Get("IsConnected").AsI4(), 0);
}

TEST_F(FrelkExtTest, WatchingFiresFieldChanged) {
    auto sink = MakeRef<EventSink>();
    uint32_t cookie = 0;
    // Attached before Connect, because the current value of each field is reported as an event
    // once the control is connected.
    ASSERT_EQ(control.Object()->Advise(sink, cookie), S_OK);
    Connect("pw", 0);
    EXPECT_EQ(sink->WaitFor(3), (std::vector<std::string>{"A=x;y", "B=", "RO=r"}));
    {
        ObjectStoreLock guard(store);
        store.SetFieldValue(object, "B", "new", nullptr, true, 0);
    }
    // Three events were there before, so the fourth is the one for this change.
    EXPECT_EQ(sink->WaitFor(4).back(), "B=new");
    EXPECT_EQ(Get("FieldNames").AsString(), "");
    Variant field[] = {"A"};
    // A may be changed, as the update mode test shows, but in watching mode the answer is 0 and
    // the list of names is empty.
    EXPECT_EQ(control.GetProperty(control.MemberId("Updatable"), field).AsI4(), 0);
    EXPECT_EQ(control.Object()->Unadvise(cookie), S_OK);
}

TEST_F(FrelkExtTest, RefusedSignOnIsADispatchException) {
    try {
        Connect("wrong", 1);
        FAIL() << "Connect did not fail";
    } catch (const DispatchException& error) {
        EXPECT_EQ(error.Code(), DISP_E_EXCEPTION);
        // The server's own refusal text reaches the caller, with the control's ProgID as the
        // source.
        EXPECT_STREQ(error.what(), "Illegal groupname/password combination");
        EXPECT_EQ(error.Source(), "FrelkExt.1");
    }
}

}  // namespace
