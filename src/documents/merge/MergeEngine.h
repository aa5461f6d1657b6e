#pragma once

#include <cstdint>
#include <vector>

#include "documents/merge/MergeMarker.h"
#include "foundation/TextString.h"

class MergeTextStream;

// One MERGE run. Without markers it interleaves sources sorted by a key at fixed columns (key
// merge); with markers the first source is the master, and after the body of each of its marked
// sections come the bodies of the other sources' sections of the same identifier (section
// merge).
class MergeEngine {
public:
    struct Settings {
        int32_t keyStart = 0;  // 0-based
        int32_t keyLength = 10;
        bool writeMarkers = true;
        bool duplicatesAllowed = true;
        bool caseSensitive = true;
    };

    MergeEngine(std::vector<MergeTextStream*> sources, MergeTextStream* target,
                std::vector<MergeMarker> markers, const Settings& settings);

    // False with the message when the merge could not run; file errors are thrown as
    // ExternalFileException.
    bool Run(TextString& message);

private:
    void KeyMerge();
    void SectionMerge();
    // Handles the master's section at its start marker line; false when a write failed.
    bool MergeSection();
    // Copies the stream's lines to the target up to its next marker line or its end.
    bool CopyBody(MergeTextStream& stream);
    bool KeysEqual(const TextString& a, const TextString& b) const;

    std::vector<MergeTextStream*> sources;
    MergeTextStream* target;
    std::vector<MergeMarker> markers;
    Settings settings;
    // Reused for every line that passes.
    TextString line;
};
