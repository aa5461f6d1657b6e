#pragma once

class Action;

// In a run that takes shortcuts, a comparison whose truth value the IF right after it takes
// decides that IF in its place: it jumps as the IF would, or goes on past it, so that the value
// is neither pushed nor popped. Returns false, having done nothing, when the step after the
// running one is no such IF; the caller then pushes the value.
bool DecideFollowingIf(Action& comparison, bool condition);
