#include "programs/windowed/OutputPainterCanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <string>

#include "programs/windowed/OutputTextItem.h"
#include "support/ThreadSeconds.h"

namespace {

constexpr OutputColour kNavy = OutputRgb(0, 0, 128);

// A piece is as wide as the log's font draws it, without kerning or ligatures: plain text from
// the table of character advances, pairs that a kerned font would move closer and letters that
// a font joins included, and text with other characters (a tab, letters beyond ASCII) measured
// by the font; a link in its underlined font.
TEST(OutputPainterCanvas, APieceIsAsWideAsItsTextIsDrawn) {
    for (const char* family : {"DejaVu Sans", "DejaVu Serif"}) {
        QFont font(family, 10);
        OutputPainterCanvas canvas(font);
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferNoShaping);
        const QFontMetrics unkerned(font);
        for (const char* text : {" line 123456", " AVAWAY To Ta fi ffl", "~!{}|`",
                                 "AVAW Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "a\tb", ""}) {
            for (const int32_t link : {0, 1}) {
                const OutputTextItem piece(text, kNavy, link, 0);
                EXPECT_EQ(canvas.DrawPiece(piece, 0, 0).width,
                          unkerned.horizontalAdvance(QString::fromUtf8(text)))
                    << family << " '" << text << "' " << link;
            }
        }
    }
}

// Measuring the lines of a script that logs fast costs the view little: a hundred thousand
// short lines take a tenth of a second or two, where shaping each of them took seconds.
TEST(OutputPainterCanvas, ManyLinesAreMeasuredQuickly) {
    OutputPainterCanvas canvas(QFont("DejaVu Sans", 10));
    const double start = ThreadSeconds();
    int widest = 0;
    for (int line = 1; line <= 100000; ++line) {
        const OutputTextItem piece(" line " + std::to_string(line), kNavy, 0, 0);
        widest = std::max(widest, canvas.DrawPiece(piece, 0, 0).width);
    }
    EXPECT_LT(ThreadSeconds() - start, 1.0);
    EXPECT_GT(widest, 0);
}

}  // namespace
