#pragma once

#include "language/OptionFlagSetter.h"
#include "language/OptionSlotSetter.h"
#include "language/OptionTextSetter.h"

// The option setters of the script grammar, one class for each FLAG, TEXT and SLOT row of the
// action class table; the class's name text is the row's name.
#define PROC(identifier, name)
#define FLAG(identifier, name, index)                         \
    class identifier final : public OptionFlagSetter<index> { \
    public:                                                   \
        identifier() : OptionFlagSetter(name) {}              \
    };
#define TEXT(identifier, name, index)                         \
    class identifier final : public OptionTextSetter<index> { \
    public:                                                   \
        identifier() : OptionTextSetter(name) {}              \
    };
#define SLOT(identifier, name, index)                         \
    class identifier final : public OptionSlotSetter<index> { \
    public:                                                   \
        identifier() : OptionSlotSetter(name) {}              \
    };
#include "language/grammar/action_classes.def"
#undef PROC
#undef FLAG
#undef TEXT
#undef SLOT
