#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/gui/qt/QtShowMark.h"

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
// A chooser with a mark is a show of its own; without one it belongs to its parent's show.
std::optional<QString> RunFileChooser(QWidget* parent, const FileChoice& choice,
                                      GuiObserver* observer, const ShowMark& mark = {});

// The name filters of a filter text of pairs "description|pattern|...", ended by "||".
QStringList NameFiltersOf(const char* filterText);

}  // namespace platform
