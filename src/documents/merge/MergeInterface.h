#pragma once

#include <cstdint>
#include <vector>

#include "documents/merge/MergeMarker.h"
#include "foundation/TextString.h"

// A line stream that MERGE reads from or writes to, with one current line held ahead. In key
// mode every line read gets its key (fixed columns, blank-padded); in marker mode every line
// read is tested against the section markers.
class MergeInterface {
public:
    MergeInterface() = default;
    MergeInterface(const MergeInterface&) = delete;
    MergeInterface& operator=(const MergeInterface&) = delete;
    virtual ~MergeInterface() = default;

    // Opens the stream for reading or for writing; file errors are thrown as
    // ExternalFileException.
    virtual bool Open(bool /*output*/) { return false; }
    virtual bool ReadLine(TextString& /*out*/) { return false; }
    virtual bool WriteLine(const TextString& /*text*/) { return false; }
    virtual void Close() {}

    void SetKeyMode(int32_t start, int32_t length, bool isCaseSensitive);
    void SetMarkerMode(const std::vector<MergeMarker>& markerList, bool isCaseSensitive);
    bool IsOpen() const { return open; }

    // Reads the next line when none is current; false when none is left (the stream is then
    // closed).
    bool Fill();
    // Hands over the current line; false when none is left.
    bool Take(TextString& out);
    // Drops the current line.
    bool Skip();
    // Writes the line; in key mode its key becomes the stream's key.
    bool Write(const TextString& text);
    // Both have a current line and this one's key sorts before the other's.
    bool LessThan(MergeInterface& other);
    // The other has a current line whose key equals this stream's key.
    bool SameKey(MergeInterface& other);
    bool IsStartMarkerLine() const { return hasCurrentLine && startMarker; }
    bool IsEndMarkerLine() const { return hasCurrentLine && endMarker; }
    bool IsMarkerLine() const { return IsStartMarkerLine() || IsEndMarkerLine(); }
    // In marker mode, the identifier that the current start marker line captured.
    const TextString& GetKey() const { return key; }

protected:
    void SetOpen(bool isOpen) { open = isOpen; }

private:
    void MakeKey(const TextString& line, TextString& out) const;
    void TestMarkers();
    int CompareKeys(const TextString& a, const TextString& b) const;

    int32_t keyStart = 0;
    int32_t keyLength = 10;
    bool open = false;
    bool caseSensitive = true;
    bool keyMode = false;
    bool markerMode = false;
    TextString currentLine;
    TextString key;
    bool hasCurrentLine = false;
    const std::vector<MergeMarker>* markers = nullptr;
    bool startMarker = false;
    bool endMarker = false;
};
