/*
 * Composes the About box's text blocks as plain strings with line breaks.
 */
#include "programs/windowed/frelkwin/core/AboutTexts.h"

#include "foundation/FrelkBuildInfo.h"

std::string HostAboutText() {
    // Starting from a std::string makes each + join text; two literals cannot be added.
    return std::string("FrelkWin\n\nVersion ") + kFrelkVersion + "\nCompiled: " + kFrelkBuildTime +
           "\nFrelk developers\nA host for running Frelk scripts\nwith their log in a window";
}

std::string DescriptionAboutText(const ApplicationInfo& info) {
    return info.name + "\n\nVersion: " + info.version + "\nCompiled: " + info.compiled +
           "\nCopyright: " + info.copyright + "\nE-mail: " + info.email +
           "\nAuthor: " + info.author;
}
