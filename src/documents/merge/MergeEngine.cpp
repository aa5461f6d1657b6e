/*
 * Merges lines from several source streams into one target, in one of two ways. Run opens the
 * sources and then the target, hands over to the key merge when there are no markers and to the
 * section merge otherwise, and closes the streams that are still open. Both ways rely on the one
 * line each stream holds ahead: Fill makes it current, its key or marker state is examined, and
 * Take or Skip uses it up.
 */
#include "documents/merge/MergeEngine.h"

#include <utility>

#include "documents/merge/MergeTextStream.h"

MergeEngine::MergeEngine(std::vector<MergeTextStream*> sources, MergeTextStream* target,
                         std::vector<MergeMarker> markers, const Settings& settings)
    : sources(std::move(sources)),
      target(target),
      markers(std::move(markers)),
      settings(settings) {}

bool MergeEngine::Run(TextString& message) {
    message.Clear();
    if (sources.empty()) {
        message = "No merge sources specified";
        return false;
    }
    if (target == nullptr) {
        message = "No merge target specified";
        return false;
    }
    for (MergeTextStream* source : sources) {
        if (!source->Open(false)) {
            message = "Cannot open all merge sources";
            break;
        }
        // This has to be known before the target is opened, because opening a target that is not
        // written aside clears the variable or opens the file itself for output while the source
        // still needs it.
        if (target->IsSameData(*source)) {
            target->SetWriteAside();
        }
    }
    if (message.IsEmpty() && !target->Open(true)) {
        message = "Cannot open merge target";
    }
    if (message.IsEmpty()) {
        if (markers.empty()) {
            KeyMerge();
        } else {
            SectionMerge();
        }
    }
    // Fill closes a source that runs out, so only the rest is closed here. Sources go before the
    // target, so that none still reads the data when the target's Close puts the lines written
    // aside in its place.
    for (MergeTextStream* source : sources) {
        if (source->IsOpen()) {
            source->Close();
        }
    }
    if (target->IsOpen()) {
        target->Close();
    }
    return message.IsEmpty();
}

void MergeEngine::KeyMerge() {
    if (sources.size() < 2) {
        while (sources.front()->Take(line)) {
            if (!target->Write(line)) {
                return;
            }
        }
        return;
    }
    // Fill makes the key while it reads a line, so the mode must be set before the first Fill.
    for (MergeTextStream* source : sources) {
        source->SetKeyMode(settings.keyStart, settings.keyLength, settings.caseSensitive);
    }
    target->SetKeyMode(settings.keyStart, settings.keyLength, settings.caseSensitive);
    // The target's key stays empty until its first line, and no line's key is empty (keys are
    // blank-padded): the first line is never taken for a duplicate.
    for (;;) {
        MergeTextStream* chosen = nullptr;
        for (MergeTextStream* source : sources) {
            // Only the current lines are compared, which is why each source must already be
            // sorted. The comparison is strict, so on equal keys the source listed first wins:
            // with B, A, A the second source is chosen.
            if (source->Fill() && (chosen == nullptr || source->LessThan(*chosen))) {
                chosen = source;
            }
        }
        if (chosen == nullptr) {
            return;
        }
        // The target's key is that of the last line written, so one comparison finds repeats
        // across sources and within one. Sources A, C and A, B give A, B, C.
        if (!settings.duplicatesAllowed && target->SameKey(*chosen)) {
            chosen->Skip();
            continue;
        }
        chosen->Take(line);
        if (!target->Write(line)) {
            return;
        }
    }
}

void MergeEngine::SectionMerge() {
    for (MergeTextStream* source : sources) {
        source->SetMarkerMode(markers, settings.caseSensitive);
    }
    target->SetMarkerMode(markers, settings.caseSensitive);
    MergeTextStream& master = *sources.front();
    while (master.Fill()) {
        if (master.IsStartMarkerLine()) {
            if (!MergeSection()) {
                return;
            }
            continue;
        }
        master.Take(line);
        if (!target->Write(line)) {
            return;
        }
    }
}

bool MergeEngine::MergeSection() {
    MergeTextStream& master = *sources.front();
    do {
        // A copy is needed, because reading on in the master overwrites its key.
        const TextString identifier(master.GetKey());
        master.Take(line);
        if (settings.writeMarkers && !target->Write(line)) {
            return false;
        }
        if (!CopyBody(master)) {
            return false;
        }
        for (size_t i = 1; i < sources.size(); ++i) {
            MergeTextStream& source = *sources[i];
            // The search only goes forward, so a source's sections need the master's order. With
            // master A, B and source B, A, section B is passed over while looking for A and adds
            // nothing later.
            while (source.Fill() &&
                   !(source.IsStartMarkerLine() && KeysEqual(source.GetKey(), identifier))) {
                source.Skip();
            }
            if (!source.Fill()) {
                continue;
            }
            source.Skip();
            if (!CopyBody(source)) {
                return false;
            }
            // A start marker that ended the body stays current, so the search for the next
            // identifier can still find it.
            if (source.Fill() && source.IsEndMarkerLine()) {
                source.Skip();
            }
        }
    } while (master.Fill() && master.IsStartMarkerLine());
    // The body ended at a marker and the loop did not go on, so this is the end marker. It follows
    // the other sources' bodies. A section ended by the next start marker has none.
    if (master.Fill()) {
        master.Take(line);
        if (settings.writeMarkers && !target->Write(line)) {
            return false;
        }
    }
    return true;
}

bool MergeEngine::CopyBody(MergeTextStream& stream) {
    while (stream.Fill() && !stream.IsMarkerLine()) {
        stream.Take(line);
        if (!target->Write(line)) {
            return false;
        }
    }
    return true;
}

bool MergeEngine::KeysEqual(const TextString& a, const TextString& b) const {
    return a.IsEqual(b, settings.caseSensitive);
}
