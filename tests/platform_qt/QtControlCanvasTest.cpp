/*
 * Draws a frame and a centred text through QtControlCanvas into an in-memory image and checks the
 * pixels.
 */
#include "platform/dispatch/qt/QtControlCanvas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace platform;

namespace {

bool IsDark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

}  // namespace

TEST(QtControlCanvasTest, FramesTheBoundsAndCentresTheTextOnItsBaseline) {
    // Must precede the application, which picks its platform when built; the 0 keeps a value
    // already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    QImage image(100, 40, QImage::Format_RGB32);
    // Gray counts as neither dark nor white, so untouched pixels fail both the frame and the fill
    // checks.
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        QtControlCanvas canvas(painter);
        canvas.DrawRectangle({0, 0, 100, 40});
        canvas.SetTextAlignment(TextAlignment::CenterBaseline);
        canvas.DrawText(50, 20, "Frelk V4.4");
    }
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 39}, {99, 39}, {50, 0}, {0, 20}}) {
        EXPECT_TRUE(IsDark(image, x, y)) << x << "," << y;
    }
    EXPECT_EQ(qGray(image.pixel(2, 2)), 255);

    // Inverted start: without a dark pixel inside the frame, left stays 100 and right -1, so
    // ASSERT_LE fails.
    int left = 100, right = -1, top = 40, bottom = -1;
    for (int y = 1; y < 39; ++y) {
        for (int x = 1; x < 99; ++x) {
            if (IsDark(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_LE(left, right) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, 50.0, 2.0);
    EXPECT_LT(top, 20);
    // The text has no descenders, so its ink ends at the baseline, y = 20.
    EXPECT_LE(bottom, 20);
}
