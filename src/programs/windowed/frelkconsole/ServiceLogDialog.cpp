/*
 * Fills a window with the lines of a log file, read once while the dialog is constructed, so lines
 * written to the log later do not appear in an open window.
 */
#include "programs/windowed/frelkconsole/ServiceLogDialog.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "programs/windowed/frelkconsole/QtTexts.h"

ServiceLogDialog::ServiceLogDialog(const TextString& logFile, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Frelk Service Log");
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    lines = new QTreeWidget(this);
    lines->setObjectName("logLines");
    lines->setHeaderHidden(true);
    // The items have no children, so the space for expand marks is dropped.
    lines->setRootIsDecorated(false);
    layout->addWidget(lines, 1);
    auto* path = new QLabel(ToQString(logFile), this);
    path->setObjectName("logPath");
    layout->addWidget(path);
    auto* close = new QPushButton("Close", this);
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(600, 400);
    // Needs the tree created above, since the lines go straight into it.
    ReadLog(logFile);
}

void ServiceLogDialog::ReadLog(const TextString& logFile) {
    ExternalFile file(logFile.GetText());
    try {
        // Bounds the length of one line, as kMaxLines bounds their number; it is set before the
        // reading starts.
        file.SetMaxLineLength(kMaxLineBytes);
        file.OpenInput(false);
        TextString line;
        // The count is tested first, so after 100000 items no further line is read.
        while (lines->topLevelItemCount() < kMaxLines && file.ReadLine(line)) {
            lines->addTopLevelItem(new QTreeWidgetItem(QStringList{ToQString(line)}));
        }
    } catch (const ExternalFileException&) {
        // What was read stays.
    }
    // Reached after a complete read, at the line limit and after a caught file error alike.
    file.CloseText();
}
