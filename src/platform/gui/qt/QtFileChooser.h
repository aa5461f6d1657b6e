#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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

// What a chooser chose once it closed; nothing when it was dismissed.
using FileChosen = std::function<void(const std::optional<QString>&)>;

// Opens a chooser over the parent window and returns at once, without a loop of its own: the
// chooser belongs to the parent's show and goes with the parent. `chosen` is called once, as it
// closes; a parent that ends closes (rejects) its chooser and ignores what `chosen` is told.
QFileDialog* OpenFileChooser(QWidget& parent, const FileChoice& choice, GuiObserver* observer,
                             FileChosen chosen);

// The name filters of a filter text of pairs "description|pattern|...", ended by "||".
QStringList NameFiltersOf(const char* filterText);

}  // namespace platform
