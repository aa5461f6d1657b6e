#pragma once

#include <cstdint>

class Action;

// The size of a text a function builds (a length, a width, a count), given as the language's
// whole reading of its argument, as a 32-bit number: a negative size is the caller's to read
// (at most as low as the 32-bit range), NaN is 0. A size beyond the limit (the longest text, or
// the function's own widest result) is neither capped nor attempted: the run stops with a
// message that names the argument and the size, such as
// "SUBSTR length 9500000000000000000 is beyond 2147483599", and the answer is false.
bool TextSizeWithin(Action& action, double size, int32_t limit, const char* what, int32_t& result);
