// A window's field read by Qt's own readings, which bypass the checked readers as the C
// library's do.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTextStream>
#include <QVariant>

double FieldReadings(const QString& text, const QVariant& value, QTextStream& stream) {
    bool ok = false;
    // flags: QString::toInt
    const int count = text.toInt(&ok);
    // flags: QString::toDouble
    const double ratio = text.toDouble();
    // flags: QLocale::toLongLong
    const qlonglong local = QLocale().toLongLong(text);
    // flags: QVariant::toInt
    const int held = value.toInt();
    int streamed = 0;
    // flags: QTextStream::operator>>
    stream >> streamed;
    // flags: QDate::fromString
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return count + ratio + local + held + streamed + day.day() + QString::number(count).size();
}
