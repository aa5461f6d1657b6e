#pragma once

#include <functional>

#include "foundation/TextString.h"

// Works on the copy at the path before it takes the target's place; false keeps the target as
// it was. May throw ExternalFileException.
using CopyChange = std::function<bool(const char* path)>;

// Throws the refusal, as a failure to copy the source, when the target names no file (see
// platform::RefusedPathText).
void RequireCopyTarget(const TextString& source, const TextString& target);

// Copies the source file over the target as a platform::FileReplacement: the target is never
// left half written and keeps what it is. A target that names no file is refused. Without replace
// an existing target is refused. Failures throw ExternalFileException, with the new file removed.
void SafeFileCopy(const TextString& source, const TextString& target, bool replace,
                  const CopyChange& change = {});

// Gives the file at from the name to, replacing an existing file when asked; across file
// systems the file is copied as above and the original deleted. A name that names no file (see
// platform::RefusedPathText) is refused. Failures throw
// ExternalFileException and leave both files as they were.
void MoveFile(const TextString& from, const TextString& to, bool replace);

// True when both paths name one existing file.
bool IsSameFile(const TextString& first, const TextString& second);
