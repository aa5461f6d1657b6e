#pragma once

#include <cstdint>

// The option index that each option setter class of the class table fills, named after the
// class: a procedure takes its options by these names.
namespace OptionIndex {
#define PROC(identifier, name)
#define FLAG(identifier, name, index) inline constexpr int32_t identifier = index;
#define TEXT(identifier, name, index) inline constexpr int32_t identifier = index;
#define SLOT(identifier, name, index) inline constexpr int32_t identifier = index;
#include "language/grammar/action_classes.def"
#undef PROC
#undef FLAG
#undef TEXT
#undef SLOT
}  // namespace OptionIndex
