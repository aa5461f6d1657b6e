/*
 * Keeps a writer only while a record is open, so the pointer itself tells Open and Close which
 * state they are in.
 */
#include "foundation/LogFileWriter.h"

#include "foundation/TimeStamp.h"

LogFileWriter::LogFileWriter(const char* fileName, const char* prefix)
    : fileName(fileName), prefix(prefix) {}

void LogFileWriter::Open() {
    if (!enabled || writer) {
        return;
    }
    writer = std::make_unique<TextLineWriter>(fileName.GetText(), true, false);
    // Taken before the header is written, as Close measures progress against it.
    linesAtOpen = writer->GetLineCount();
    TimeStamp now;
    *writer << now.Format('-', ':', true) << " ";
    if (prefix.IsNotEmpty()) {
        *writer << prefix.GetText() << " ";
    }
}

void LogFileWriter::Close() {
    if (!writer || writer->GetLineCount() == linesAtOpen) {
        return;
    }
    totalLines += writer->GetLineCount();
    writer.reset();
}
