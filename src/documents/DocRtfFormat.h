#pragma once

#include <cstdint>
#include <vector>

#include "documents/DocFormat.h"
#include "documents/RtfColorEntry.h"
#include "documents/RtfFontEntry.h"

class DocAnchor;
class DocElement;

// Writes documents as Rich Text Format, or with the HELP option as the topic file of a help
// project (topics with footnotes, hidden jump texts for local links). RTF is not read: reading
// consumes the input and adds nothing. A format object writes one document: its state starts
// as a new document needs it.
class DocRtfFormat final : public DocFormat {
public:
    void Read(DocContent& content) override;
    void Write(DocContent& content) override;

    void SetHelp(bool help) { this->help = help; }
    void SetContentsTitle(const char* title) { firstTopicName.Assign(title); }

    // The number of the font of that face (case aside); a new entry when there is none.
    static int32_t FontNumber(const char* face, std::vector<RtfFontEntry>& fonts);
    static int32_t ColorNumber(int32_t red, int32_t green, int32_t blue,
                               std::vector<RtfColorEntry>& colors);
    // The family keyword of a face: the first keyword of the family table that the face holds.
    static const char* FontFamily(const char* face);
    // Escapes the characters RTF cannot hold as they are, in place. A no-break space becomes a
    // blank, characters up to 255 "\'xx", the others "\uN?".
    static void EscapeText(TextString& text);

private:
    void WriteHeader(DocContent& content);
    void WriteElement(const DocElement& element, const DocContent& content);
    void WriteMark(const DocElement& element, const DocContent& content);
    void WriteParagraph(const DocElement& element);
    void WriteHeadlineStart(const DocElement& element);
    void WriteHeadlineEnd();
    void WriteFontStart(const DocElement& element);
    void WriteLinkEnd(const DocAnchor& link, const DocContent& content);
    void StartTopic(const char* name);
    void AddPiece(bool separate);
    void AddFontPiece(const char* prefix, int32_t number, const char* suffix);

    bool help = false;
    bool textWritten = false;
    bool browsePending = true;
    bool titlePending = true;
    TextString firstTopicName{"CONTENTS"};

    std::vector<RtfFontEntry> fonts;
    std::vector<RtfColorEntry> colors;
    int32_t baseSize = 24;
    int32_t indentTwips = 0;
    TextString headlineText;
    bool collecting = false;
    bool firstHeadline = true;
    int32_t topicCounter = 1;
    int32_t timesNumber = 1;
    int32_t courierNumber = 2;
    TextString piece;    // work text
    TextString escaped;  // work text
};
