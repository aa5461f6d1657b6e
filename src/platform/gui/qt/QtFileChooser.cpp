#include "platform/gui/qt/QtFileChooser.h"

#include <QFileDialog>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/gui/GuiObserver.h"
#include "platform/gui/qt/QtWidgetProbe.h"

namespace platform {

void PrepareFileChooser(QFileDialog& chooser, const FileChoice& choice, GuiObserver* observer) {
    if (!choice.title.isEmpty()) {
        chooser.setWindowTitle(choice.title);
    }
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // It holds its parent's window alone (none without a parent): the program's other windows,
    // another run's among them, stay usable while it is up.
    chooser.setWindowModality(Qt::WindowModal);
    if (choice.forSaving) {
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
    }
    chooser.setNameFilters(choice.nameFilters);
    chooser.setDefaultSuffix(choice.defaultSuffix);
    if (!choice.startName.isEmpty()) {
        chooser.selectFile(choice.startName);
    }
    if (observer != nullptr) {
        // Only a chooser still up is told of: its window may have ended first.
        QTimer::singleShot(0, &chooser, [observer, &chooser] {
            if (!chooser.isVisible()) {
                return;
            }
            const std::vector<QWidget*> none;
            QtWidgetProbe probe(chooser, none);
            observer->WindowShown(probe);
        });
    }
}

std::optional<QString> ChosenFile(const QFileDialog& chooser, int result) {
    if (result != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chooser.selectedFiles().first();
}

QFileDialog* OpenFileChooser(QWidget& parent, const FileChoice& choice, GuiObserver* observer,
                             FileChosen chosen) {
    auto* chooser = new QFileDialog(&parent);
    PrepareFileChooser(*chooser, choice, observer);
    // Once only: a rejected chooser may be rejected again before it is deleted.
    QObject::connect(chooser, &QDialog::finished, chooser,
                     [chooser, chosen = std::move(chosen)](int result) mutable {
                         if (chosen) {
                             chooser->deleteLater();
                             std::exchange(chosen, nullptr)(ChosenFile(*chooser, result));
                         }
                     });
    chooser->open();
    return chooser;
}

QStringList NameFiltersOf(const char* filterText) {
    // Each pair's description names its patterns already; the patterns follow it.
    const QStringList parts = QString::fromUtf8(filterText).split('|');
    QStringList filters;
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
        if (!parts[index].isEmpty()) {
            filters.append(parts[index]);
        }
    }
    return filters;
}

}  // namespace platform
