#pragma once

#include <string>

#include "programs/windowed/ApplicationInfo.h"

// The three text blocks of FrelkWin's About box.

// The host's own block: its name, version, build time and maker.
std::string HostAboutText();

// The block of the engine or of the last run's application: the name, then version, compiled,
// copyright, e-mail and author, each on a line of its own after a blank line.
std::string DescriptionAboutText(const ApplicationInfo& info);
