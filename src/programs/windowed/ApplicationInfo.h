#pragma once

#include <string>

// The six texts the engine learned about the packaged application of the last run.
struct ApplicationInfo {
    std::string name;
    std::string version;
    std::string copyright;
    std::string author;
    std::string email;
    std::string compiled;
};
