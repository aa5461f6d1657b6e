#pragma once

#include <string>

#include "foundation/FrelkBuildInfo.h"

// The texts FrelkApp shows about itself; the version is the project's.
struct FrelkAppTexts {
    static constexpr const char* kProgramName = "FrelkApp";
    static constexpr const char* kCopyright = "(C) Frelk developers";
    static constexpr const char* kEmail = "developers@frelk.invalid";
    static constexpr const char* kAuthor = "Frelk developers";

    // "FrelkApp V4.4": the default window title and the start of the message titles.
    static std::string ProgramTitle() { return std::string(kProgramName) + " V" + kFrelkVersion; }
    static std::string ControlFileErrorTitle() { return ProgramTitle() + " Control File Error"; }
};
