#pragma once

#include <cstdint>

#include "documents/DocChannel.h"
#include "foundation/TextString.h"

class DocContent;

// Base of the document readers and writers. A writer never writes to its channel directly: it
// adds pieces to a pending line, which the line builder breaks at blanks, aligns and indents
// and hands on line by line. Every reader and writer works through its own DocChannel and
// serves one load or one save: the channel gives it its name and width as it opens.
class DocFormat {
public:
    static constexpr int32_t kAlignLeft = 0;
    static constexpr int32_t kAlignCentre = 1;
    static constexpr int32_t kAlignRight = 2;
    static constexpr int32_t kMinimumWidth = 30;

    DocFormat() = default;
    DocFormat(const DocFormat&) = delete;
    DocFormat& operator=(const DocFormat&) = delete;
    virtual ~DocFormat() = default;

    virtual void Read(DocContent& /*content*/) {}
    virtual void Write(DocContent& /*content*/) {}
    virtual bool OpenOutput(TextString& name, int32_t& width) {
        return channel.OpenOutput(name, width);
    }
    virtual bool OpenInput(TextString& name) { return channel.OpenInput(name); }
    virtual bool ReadLine(TextString& line) { return channel.ReadLine(line); }
    virtual void WriteText(const char* text) { channel.WriteText(text); }
    virtual void CloseOutput() { channel.Close(); }
    virtual void CloseInput() { channel.Close(); }
    virtual void SetOption(bool /*flag*/) {}

    // Empties the content, reads it from the channel and runs the check pass. False when the
    // input cannot be opened; the content then stays empty.
    bool Load(DocContent& content);
    // Runs the check pass on the content, then writes it. False when the output cannot be
    // opened.
    bool Save(DocContent& content);

    // ---- Line builder ----

    // Appends a piece to the pending line (after one blank with separate) and hands on every
    // complete line it now holds.
    void AddText(const char* text, bool separate);
    // Appends a piece like AddText but leaves the pending line unbroken, however long it gets.
    void AddUnbroken(const char* text, bool separate);
    // Ends the pending line; an empty one is written too, except at the very start.
    void FlushLine();
    void WriteAligned(const char* line);
    // Puts a list item mark into the pending line, just flushed and so only the indent's blanks,
    // so that it ends where the indent ends.
    void PlaceItemMark(const char* mark);
    void SetAlignment(int32_t mode) { alignment = mode; }
    void SetIndent(int32_t blanks) { indent = blanks < 0 ? 0 : blanks; }

    DocChannel& Channel() { return channel; }
    // The leading decimal number of a text (blanks and a sign allowed before it), held within
    // the 32-bit range; 0 when there is none.
    static int32_t ReadDecimal(const char* text);
    int32_t GetWidth() const { return width; }

protected:
    // Blanks that start a new line: the indent, kept below the width so that a line always
    // has room for text.
    int32_t IndentPrefix(bool separate) const;
    // Where the line of prefix blanks and the rest is cut: after the returned position; -1
    // takes the whole line.
    int32_t BreakPosition(const char* rest, int32_t restLength, int32_t prefix) const;
    // WriteAligned on a work text that it may change.
    void WriteAlignedLine(TextString& line);

    bool lineWritten = false;
    // Lines are not broken inside double quotes (attribute values of markup).
    bool keepQuotedTogether = false;
    TextString name;
    TextString pendingLine;
    int32_t width = DocChannel::kDefaultWidth;
    int32_t indent = 0;
    int32_t alignment = kAlignLeft;
    TextString alignedLine;  // work text of the line builder
    TextString restLine;     // work text of AddText
    DocChannel channel;
};
