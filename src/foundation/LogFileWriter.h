#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TextLineWriter.h"
#include "foundation/TextString.h"

// Appends time-stamped records to a log file. Open starts a record with its header (the local
// time and the prefix); the caller writes the record's text through GetWriter and ends it with
// a line end; Close ends the record and closes the file.
class LogFileWriter {
public:
    explicit LogFileWriter(const char* fileName, const char* prefix = nullptr);

    void SetEnabled(bool enable) { enabled = enable; }
    // Starts a record when enabled and none is open.
    void Open();
    // Ends the open record, but only once it holds a line end; until then it stays open, so a
    // following Open writes no second header.
    void Close();
    // The writer of the open record, or null.
    TextLineWriter* GetWriter() const { return writer.get(); }
    // Lines written by all closed records.
    int32_t GetTotalLines() const { return totalLines; }

private:
    TextString fileName;
    std::unique_ptr<TextLineWriter> writer;
    bool enabled = true;
    int32_t totalLines = 0;
    int32_t linesAtOpen = 0;
    TextString prefix;
};
