/*
 * Checks the order in which an environment makes, stops and deletes the states of its families.
 * Their destructors and the stop hook append to one shared list, which each test clears first and
 * compares once the inner block has destroyed the environment.
 */
#include "language/ActionEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/TestLanguage.h"

namespace {

std::vector<std::string> events;

class Store : public FamilyState {
public:
    ~Store() override { events.push_back("store deleted"); }
    void StopBackgroundWork() override { events.push_back("store stopped"); }
    int uses = 0;
};

// A family whose state keeps the store, as the families that work on objects do.
class StoreUser : public FamilyState {
public:
    // Makes the store while the user is still under construction, so the store counts as the older
    // and is deleted after it; the destructor can still read its uses.
    explicit StoreUser(ActionEnvironment& environment) : store(environment.Family<Store>()) {}
    ~StoreUser() override {
        events.push_back("user deleted, store used " + std::to_string(store.uses));
    }
    Store& store;
};

TEST(ActionEnvironment, FamiliesAreMadeOnceAndDeletedNewestFirst) {
    events.clear();
    {
        TestEnvironment environment;
        // A lookup makes nothing, so the store first appears through StoreUser's constructor.
        EXPECT_EQ(environment.FindFamilyState<Store>(), nullptr);
        StoreUser& user = environment.Family<StoreUser>();
        EXPECT_EQ(&environment.Family<Store>(), &user.store);
        ++environment.Family<Store>().uses;
        environment.StopBackgroundWork();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"store stopped", "user deleted, store used 1",
                                                "store deleted"}));
}

// A family whose end asks for the store, which is deleted before it as the newer one.
class LateAsker : public FamilyState {
public:
    explicit LateAsker(ActionEnvironment& environment) : environment(environment) {}
    ~LateAsker() override {
        events.push_back("asker finds a store used " +
                         std::to_string(environment.Family<Store>().uses));
    }
    ActionEnvironment& environment;
};

TEST(ActionEnvironment, AFamilyAskedForAfterItsDeletionIsMadeAfresh) {
    events.clear();
    {
        TestEnvironment environment;
        environment.Family<LateAsker>();
        ++environment.Family<Store>().uses;
        ++environment.Family<Store>().uses;
    }
    // Both uses went to the first store; the 0 shows that the asker's destructor got a new one,
    // which is deleted in its turn.
    EXPECT_EQ(events, (std::vector<std::string>{"store deleted", "asker finds a store used 0",
                                                "store deleted"}));
}

}  // namespace
