/*
 * Draws the console's icons at run time, so no image files are needed: each is a coloured disc
 * from Disc, and the program icon adds a letter on top.
 */
#include "programs/windowed/frelkconsole/ServiceImages.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kImageSize = 16;
constexpr int kIconSize = 32;

QPixmap Disc(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so the corners outside the disc must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour);
    // For size 16 the rectangle runs from 1.5 to 14.5; the pen adds half a pixel on each side, so
    // the outline covers 1 to 15 and is not cut off at the edge.
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pixmap;
}

}  // namespace

QIcon ServiceImage(ServiceTree::Image image) {
    switch (image) {
        case ServiceTree::kRunningImage:
            return QIcon(Disc(kImageSize, QColor(0, 160, 0)));
        case ServiceTree::kStoppedImage:
            return QIcon(Disc(kImageSize, QColor(200, 0, 0)));
        // Takes kOtherStateImage, and any value added to the enum later.
        default:
            return QIcon(Disc(kImageSize, QColor(230, 180, 0)));
    }
}

QIcon ProgramIcon() {
    QPixmap pixmap = Disc(kIconSize, QColor(0, 0, 128));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kIconSize / 2);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "F");
    return QIcon(pixmap);
}
