#pragma once

// The run state of one statement family (its open files, connections, pools, parameter sets,
// ...). The environment creates a family's state the first time one of the family's procedures
// asks for it and deletes it when the run's environment goes, the states in the reverse order
// of their creation: a state that uses another asks for it in its constructor, so the other
// one outlives it.
class FamilyState {
public:
    FamilyState() = default;
    FamilyState(const FamilyState&) = delete;
    FamilyState& operator=(const FamilyState&) = delete;
    virtual ~FamilyState() = default;

    // Releases what background work the program waits for, when the program is asked to stop.
    // Called from any thread; the default has nothing to release.
    virtual void StopBackgroundWork() {}
};
