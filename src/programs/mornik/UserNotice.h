#pragma once

#include <string>

namespace mornik {

// How the tool's models reach the user: the window program shows message boxes and the wait
// cursor, tests record what was said.
class UserNotice {
public:
    virtual ~UserNotice() = default;

    // A warning box with the caption, owned by the window that has the focus.
    virtual void Warn(const std::string& text, const std::string& caption) = 0;
    // The wait cursor around a query of the database.
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

}  // namespace mornik
