#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Sets the process's time zone for the lifetime of the object and restores the previous one.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            saved = previous;
            hadZone = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;
    ~FixedTimeZone() {
        if (hadZone) {
            setenv("TZ", saved.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved;
    bool hadZone = false;
};
