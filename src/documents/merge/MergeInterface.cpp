/*
 * Puts one line of lookahead on top of the virtual ReadLine and WriteLine. Fill reads a line and
 * works out its key or marker state once; Take and Skip merely mark it as used, so the key
 * outlives the line until the next read. A written line sets the same key field, which lets a
 * target be compared with a source.
 */
#include "documents/merge/MergeInterface.h"

#include <algorithm>

namespace {

// Works on unsigned bytes, so that characters above 127 sort after ASCII whether or not char is
// signed. Only a to z are folded.
unsigned char KeyByte(char c, bool caseSensitive) {
    const auto byte = static_cast<unsigned char>(c);
    if (!caseSensitive && byte >= 'a' && byte <= 'z') {
        return static_cast<unsigned char>(byte - 'a' + 'A');
    }
    return byte;
}

}  // namespace

void MergeInterface::SetKeyMode(int32_t start, int32_t length, bool isCaseSensitive) {
    keyMode = true;
    keyStart = start;
    keyLength = length;
    caseSensitive = isCaseSensitive;
}

void MergeInterface::SetMarkerMode(const std::vector<MergeMarker>& markerList,
                                   bool isCaseSensitive) {
    markerMode = true;
    // Only the address is kept: the caller's list must outlive the reading and stay unchanged.
    markers = &markerList;
    caseSensitive = isCaseSensitive;
}

bool MergeInterface::Fill() {
    if (hasCurrentLine) {
        return true;
    }
    if (!open) {
        return false;
    }
    if (!ReadLine(currentLine)) {
        Close();
        // Cleared here as well because an overriding Close need not do it; later calls then return
        // false without reading again.
        open = false;
        return false;
    }
    hasCurrentLine = true;
    if (keyMode) {
        MakeKey(currentLine, key);
    }
    if (markerMode) {
        TestMarkers();
    }
    return true;
}

bool MergeInterface::Take(TextString& out) {
    if (!Fill()) {
        return false;
    }
    out = currentLine;
    hasCurrentLine = false;
    return true;
}

bool MergeInterface::Skip() {
    if (!Fill()) {
        return false;
    }
    hasCurrentLine = false;
    return true;
}

bool MergeInterface::Write(const TextString& text) {
    if (!WriteLine(text)) {
        return false;
    }
    if (keyMode) {
        MakeKey(text, key);
    }
    return true;
}

bool MergeInterface::LessThan(MergeInterface& other) {
    return Fill() && other.Fill() && CompareKeys(key, other.key) < 0;
}

bool MergeInterface::SameKey(MergeInterface& other) {
    // This stream is not filled, since it may be an output whose key comes from its last written
    // line.
    return other.Fill() && CompareKeys(key, other.key) == 0;
}

void MergeInterface::MakeKey(const TextString& line, TextString& out) const {
    line.GetMid(keyStart, keyLength, out);
}

void MergeInterface::TestMarkers() {
    startMarker = false;
    endMarker = false;
    key.Clear();
    if (markers == nullptr) {
        return;
    }
    for (const MergeMarker& marker : *markers) {
        // The first matching pattern in list order decides. One that fails leaves the key empty.
        if (marker.Matches(currentLine, key)) {
            startMarker = marker.IsStart();
            endMarker = !marker.IsStart();
            return;
        }
    }
}

int MergeInterface::CompareKeys(const TextString& a, const TextString& b) const {
    const int length = std::min(a.GetLength(), b.GetLength());
    for (int i = 0; i < length; ++i) {
        const unsigned char x = KeyByte(a.GetAt(i), caseSensitive);
        const unsigned char y = KeyByte(b.GetAt(i), caseSensitive);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.GetLength() - b.GetLength();
}
