#include "platform/dispatch/qt/QtControlCanvas.h"

#include <QFontMetrics>
#include <QString>

namespace platform {

void QtControlCanvas::DrawRectangle(const ControlRect& bounds) {
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    // A stroked QRect covers one more pixel to the right and below than its size, so the
    // frame keeps inside the bounds as the right and bottom edges lie outside them.
    painter.drawRect(QRect(bounds.left, bounds.top, bounds.right - bounds.left - 1,
                           bounds.bottom - bounds.top - 1));
}

void QtControlCanvas::DrawText(int32_t x, int32_t y, std::string_view text) {
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(painter.font());
    QPoint baselineStart(x, y);
    if (alignment == TextAlignment::CenterBaseline) {
        baselineStart.rx() -= metrics.horizontalAdvance(string) / 2;
    } else {
        baselineStart.ry() += metrics.ascent();
    }
    painter.setPen(Qt::black);
    painter.drawText(baselineStart, string);
}

}  // namespace platform
