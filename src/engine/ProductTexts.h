#pragma once

#include "foundation/FrelkBuildInfo.h"

// The engine's own product data: the banner's defaults, the product properties of the engine
// object and the FRELK... script functions.
struct ProductTexts {
    static constexpr const char* kVersion = kFrelkVersion;
    static constexpr const char* kProgramName = "Frelk";
    static constexpr const char* kMajorVersion = kFrelkMajorVersion;
    static constexpr const char* kRelease = kFrelkMinorVersion;
    static constexpr const char* kProductName = "Frelk";
    static constexpr const char* kCopyright = "(C) Frelk developers";
    static constexpr const char* kEmail = "developers@frelk.invalid";
    static constexpr const char* kAuthor = "Frelk developers";
    static constexpr const char* kAuthorEmail = "developers@frelk.invalid";
    // The engine module's application profile, where REGSAVE keeps variables.
    static constexpr const char* kApplicationProfileKey =
        "HKEY_CURRENT_USER\\Software\\Kelvaro\\Frelk";

    // When the engine was built, as "Jun 28 2002 13:32:08".
    static const char* Compiled();
};
