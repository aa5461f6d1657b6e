#pragma once

#include <QDialog>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/mornik/window/WindowPrompts.h"

// Prompts that answer from a script: each modal dialog is handed to the next step (none:
// the dialog is cancelled), each file dialog chooses the next of the files, and warnings are
// written down instead of shown.
class RecordingPrompts : public mornik::WindowPrompts {
public:
    using Step = std::function<int(QDialog&)>;

    void Warn(const std::string& text, const std::string& caption) override {
        warnings.push_back(caption + ": " + text);
    }
    void BeginWait() override {}
    void EndWait() override {}
    int Run(QDialog& dialog) override {
        ++dialogsRun;
        if (steps.empty()) {
            return QDialog::Rejected;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        return step(dialog);
    }
    std::optional<std::string> ChooseFile(QWidget*, const mornik::FileChoice&) override {
        if (files.empty()) {
            return std::nullopt;
        }
        std::string file = std::move(files.front());
        files.pop_front();
        return file;
    }

    std::deque<Step> steps;
    // The files the next file dialogs choose (cancelled when none is left).
    std::deque<std::string> files;
    std::vector<std::string> warnings;
    int dialogsRun = 0;
};

// The file for a screenshot in the build folder's screenshots/ directory.
inline QString ScreenshotPath(const char* name) {
    const std::filesystem::path folder = MORNIK_SCREENSHOTS;
    std::filesystem::create_directories(folder);
    return QString::fromStdString((folder / (std::string(name) + ".png")).string());
}
