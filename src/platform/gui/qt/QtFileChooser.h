#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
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

// Sets up a non-native file chooser (so that it works on every platform plugin, offscreen
// included) for the choice, modal to its parent's window only, and tells the observer of it
// once it shows.
void PrepareFileChooser(QFileDialog& chooser, const FileChoice& choice, GuiObserver* observer);

// The path that the chooser's result chose; nothing when it was dismissed.
std::optional<QString> ChosenFile(const QFileDialog& chooser, int result);

// Runs a chooser over the parent until it is closed; the chosen path, or nothing when it was
// dismissed. The chooser belongs to its parent's show.
std::optional<QString> RunFileChooser(QWidget* parent, const FileChoice& choice,
                                      GuiObserver* observer);

// The name filters of a filter text of pairs "description|pattern|...", ended by "||".
QStringList NameFiltersOf(const char* filterText);

}  // namespace platform
