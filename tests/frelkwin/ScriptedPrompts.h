#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "programs/windowed/frelkwin/FrelkWinPrompts.h"

// Answers FrelkWin's boxes and dialogs as a test says, and records the boxes as
// "caption: text".
class ScriptedPrompts final : public FrelkWinPrompts {
public:
    void ShowWarning(QWidget*, const QString& caption, const QString& text) override {
        warnings.push_back((caption + ": " + text).toStdString());
    }
    bool AskYesNo(QWidget*, const QString& caption, const QString& text) override {
        questions.push_back((caption + ": " + text).toStdString());
        return answer ? answer() : false;
    }
    QString ChooseFile(QWidget*, const FileChoice& choice) override {
        chosenStarts.push_back(choice.start.toStdString());
        chosenTitles.push_back(choice.title.toStdString());
        if (files.empty()) {
            return QString();
        }
        const QString file = files.front();
        files.pop_front();
        return file;
    }
    bool ShowModal(QDialog& dialog) override {
        if (!onModal) {
            return false;
        }
        onModal(dialog);
        return dialog.result() == QDialog::Accepted;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::vector<std::string> chosenStarts;
    std::vector<std::string> chosenTitles;
    // The answer to the next questions (No without one).
    std::function<bool()> answer;
    // The paths the next file dialogs choose (cancelled when none is left).
    std::deque<QString> files;
    // Works a modal dialog; it counts as accepted when this accepts it.
    std::function<void(QDialog&)> onModal;
};

// Handles events until the condition holds; false when it does not within 60 s.
inline bool ProcessEventsUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait for events now and then, to look at the condition again.
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (clock.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
