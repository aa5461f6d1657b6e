/*
 * Lays out the program icon, the version text and the installed program paths on a grid, above an
 * OK button that closes the dialog. The paths are copied from the model while the dialog is built,
 * so it shows the locations set at that moment and keeps no reference to the model.
 */
#include "programs/windowed/frelkconsole/ConsoleAboutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "foundation/FrelkBuildInfo.h"
#include "programs/windowed/frelkconsole/QtTexts.h"
#include "programs/windowed/frelkconsole/ServiceImages.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"

namespace {

constexpr const char* kRightsNotice = "(C) Frelk developers";
constexpr const char* kAuthor = "Frelk developers";
constexpr const char* kEmail = "developers@frelk.invalid";
constexpr int kIconExtent = 32;

QString ProgramText() {
    // One arg call fills all five places in a single pass, so a percent sign inside a value is not
    // taken for another place marker, as it could be with chained calls.
    return QString("FrelkConsole Version %1\nCompiled: %2\n%3\n%4\n%5")
        .arg(kFrelkVersion, kFrelkBuildTime, kRightsNotice, kAuthor, kEmail);
}

}  // namespace

ConsoleAboutDialog::ConsoleAboutDialog(const ServiceModel& model, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("About FrelkConsole");
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(kIconExtent, kIconExtent));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    auto* programText = new QLabel(ProgramText(), this);
    programText->setObjectName("programText");
    grid->addWidget(programText, 0, 1);
    grid->addWidget(new QLabel("Executables installed in:", this), 1, 1);
    auto* locations = new QLabel(ToQString(model.runnerPath) + "\n" + ToQString(model.brokerPath) +
                                     "\n" + ToQString(model.sapGatewayPath),
                                 this);
    locations->setObjectName("locations");
    grid->addWidget(locations, 2, 1);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
