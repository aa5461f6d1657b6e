#pragma once

#include <QDialog>

#include "foundation/TextString.h"

class QTreeWidget;

// Shows a service's log file, one tree item per line, in a resizable window.
class ServiceLogDialog final : public QDialog {
    Q_OBJECT

public:
    // What one log can make the console hold.
    static constexpr int kMaxLines = 100000;
    static constexpr int kMaxLineBytes = 64 * 1024;

    ServiceLogDialog(const TextString& logFile, QWidget* parent);

private:
    // A file error ends the reading; the lines read so far stay.
    void ReadLog(const TextString& logFile);

    QTreeWidget* lines;
};
