#pragma once

#include <cstddef>
#include <string>

namespace platform {

class WaitObject;

enum class InputLine { Read, End, Stopped };

// Reads the next line of the process's standard input through its descriptor, so that the wait
// for it can also end on a stop: LF ends a line and CR is dropped; a last line without LF ends
// at the end of input. Read gives the line; End means the input ended with nothing read;
// Stopped means `stop` (null: none) was signalled before a whole line came, whose bytes so far
// stay for the next read. Bytes that came after the line wait in the process's one buffer for
// the next read. A line whose bytes (its CRs counted) pass maxLength throws std::length_error.
// One reader at a time; others wait.
InputLine ReadStandardInputLine(std::string& line, size_t maxLength, WaitObject* stop);

}  // namespace platform
