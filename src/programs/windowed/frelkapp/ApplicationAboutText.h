#pragma once

#include <string>

class CFrelkAppDoc;

// The About box's title: the expanded TITLE, or "FrelkApp" when the control file set none.
std::string ApplicationAboutTitle(const CFrelkAppDoc& document);

// The About box's text: the ABOUT text (escapes resolved), each application with its script and
// what its last run told of it, the engine's texts, then FrelkApp's own block; the parts apart
// by separator lines.
std::string ApplicationAboutText(const CFrelkAppDoc& document,
                                 const std::string& engineInformation);
