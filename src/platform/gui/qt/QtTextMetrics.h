/*
 * Measures UTF-8 text in pixels with a QFontMetrics built once from the given font, so a later
 * font change on the widget is not seen here.
 */
#pragma once

#include <QFontMetrics>

#include "platform/gui/TextMetrics.h"

namespace platform {

// Text sizes with a widget's font.
class QtTextMetrics final : public TextMetrics {
public:
    explicit QtTextMetrics(const QFont& font) : metrics(font) {}

    int32_t TextWidth(std::string_view text) const override {
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    int32_t TextHeight() const override { return metrics.height(); }

private:
    QFontMetrics metrics;
};

}  // namespace platform
