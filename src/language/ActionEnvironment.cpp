#include "language/ActionEnvironment.h"

ActionEnvironment::~ActionEnvironment() {
    DeleteFamilies();
}

bool ActionEnvironment::ApplyChangeRules(TextString& /*text*/) const {
    return false;
}

bool ActionEnvironment::HasActiveChangeRules() const {
    return false;
}

void ActionEnvironment::StopBackgroundWork() {
    stopSignal.Set();
    std::lock_guard lock(familiesMutex);
    stopRequested = true;
    for (auto& [key, state] : families) {
        state->StopBackgroundWork();
    }
}

void ActionEnvironment::DeleteFamilies() {
    std::unique_lock lock(familiesMutex);
    while (!families.empty()) {
        lastFamilyKey = nullptr;
        std::unique_ptr<FamilyState> newest = std::move(families.back().second);
        families.pop_back();
        lock.unlock();
        newest.reset();
        lock.lock();
    }
}

// Only the script's thread changes the list, so its own reads need no lock; the lock keeps a
// stop from another thread away from the list while it changes.
FamilyState* ActionEnvironment::FindFamily(const void* key) const {
    for (const auto& [familyKey, state] : families) {
        if (familyKey == key) {
            return state.get();
        }
    }
    return nullptr;
}

// A stop is a state, not only a wake-up: a family that starts after it must not begin a wait
// that nothing would end.
void ActionEnvironment::AddFamily(const void* key, std::unique_ptr<FamilyState> state) {
    std::lock_guard lock(familiesMutex);
    FamilyState& added = *families.emplace_back(key, std::move(state)).second;
    if (stopRequested) {
        added.StopBackgroundWork();
    }
}
