#pragma once

#include "foundation/TextString.h"

// A path for a new file beside the target, free at the moment: the target's directory, or the
// current one for a bare name.
TextString TemporaryNameBeside(const TextString& target);

// Copies the source file to the target so that the target is never left half written: the
// bytes go to a new file beside the target, which then takes the target's name. Without replace
// an existing target is refused. Failures throw ExternalFileException, with the new file
// removed.
void SafeFileCopy(const TextString& source, const TextString& target, bool replace);

// Gives the file at from the name to, replacing an existing file when asked; across file
// systems the file is copied as above and the original deleted. Failures throw
// ExternalFileException and leave both files as they were.
void MoveFile(const TextString& from, const TextString& to, bool replace);

// True when both paths name one existing file.
bool IsSameFile(const TextString& first, const TextString& second);
