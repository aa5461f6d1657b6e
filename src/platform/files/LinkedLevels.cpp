/*
 * Checks the levels of a directory below a fixed top for symbolic links, from the top down, and
 * keeps the last answer for a repeated question.
 */
#include "platform/files/LinkedLevels.h"

#include "platform/files/NamedPath.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

LinkedLevels::LinkedLevels(std::string_view top) : top(top) {
    if (!this->top.empty() && !IsSeparator(this->top.back())) {
        this->top.push_back('/');
    }
}

bool LinkedLevels::Passes(std::string_view relativeDirectory) {
    if (looked && relativeDirectory == lookedAt) {
        return passes;
    }
    looked = true;
    lookedAt.assign(relativeDirectory);
    passes = false;
    std::string level = top;
    for (const char c : relativeDirectory) {
        // For "a/b/" below "t/", this looks at "t/a", then "t/a/b".
        if (IsSeparator(c) && IsNamedLink(level)) {
            passes = true;
            break;
        }
        level.push_back(c);
    }
    return passes;
}

}  // namespace platform
