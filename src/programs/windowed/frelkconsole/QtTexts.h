/*
 * Converts between TextString and QString through UTF-8, handing over the byte length rather than
 * relying on a closing zero.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include "foundation/TextString.h"

inline QString ToQString(const TextString& text) {
    return QString::fromUtf8(text.GetText(), text.GetLength());
}

inline TextString ToTextString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    TextString result;
    result.AssignBytes(bytes.constData(), static_cast<int>(bytes.size()));
    return result;
}
