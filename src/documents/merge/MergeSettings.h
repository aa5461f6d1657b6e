#pragma once

#include <memory>
#include <vector>

#include "documents/merge/MergeMarkerText.h"
#include "documents/merge/MergeTextStream.h"
#include "language/FamilyState.h"

// What the clauses of one MERGE statement collect (sources in FROM order, the target, the
// START and END patterns in statement order) for the MERGE procedure, which empties it.
class MergeSettings : public FamilyState {
public:
    std::vector<MergeMarkerText> markers;
    std::vector<std::unique_ptr<MergeTextStream>> sources;
    std::unique_ptr<MergeTextStream> target;

    // Deletes everything collected, closing the streams' files.
    void Clear() {
        markers.clear();
        sources.clear();
        target.reset();
    }
};
