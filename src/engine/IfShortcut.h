#pragma once

class Action;

// In a run that takes shortcuts, a comparison whose truth value the IF or WHILE right after it
// takes decides that statement in its place: it jumps as the statement would, or goes on past
// it, so that the value is neither pushed nor popped. Returns false, having done nothing, when
// the step after the running one is no such statement; the caller then pushes the value.
bool DecideFollowingCondition(Action& comparison, bool condition);
