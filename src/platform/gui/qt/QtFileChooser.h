#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace platform {

class GuiObserver;

// What a file chooser asks for: the filters are Qt name filters ("Text files (*.txt)").
struct FileChoice {
    QString title;
    QStringList nameFilters;
    QString defaultSuffix;
    QString startName;
    bool forSaving = false;
};

// Runs a modal, non-native file chooser (so that it works on every platform plugin, offscreen
// included) and tells the observer of it; the chosen path, or nothing when it was dismissed.
std::optional<QString> RunFileChooser(QWidget* parent, const FileChoice& choice,
                                      GuiObserver* observer);

// The name filters of a filter text of pairs "description|pattern|...", ended by "||".
QStringList NameFiltersOf(const char* filterText);

}  // namespace platform
