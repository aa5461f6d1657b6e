/*
 * Stands in for the dialogs of FrelkApp, so that a test runs on without a user: answers are set
 * beforehand, requests are read afterwards.
 */
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "programs/windowed/frelkapp/FrelkAppPrompts.h"

// Prompts that answer at once and record what FrelkApp showed, each message as "title|text".
class RecordingPrompts final : public FrelkAppPrompts {
public:
    void ShowMessage(QWidget*, const QString& title, const QString& text, Icon icon) override {
        messages.push_back((title + "|" + text).toStdString());
        // Pushed together with the message, so equal indexes belong together.
        icons.push_back(icon);
    }
    // Empty unless a test sets it, as when the user cancels the dialog.
    QString AskSaveLogFile(QWidget*) override { return saveAnswer; }
    void ShowAbout(QWidget*, const QString& title, const QString& text) override {
        aboutTitle = title.toStdString();
        aboutText = text.toStdString();
    }
    bool OpenHelp(const QString& path, bool htmlHelp) override {
        helps.push_back(path.toStdString() + (htmlHelp ? " html" : " plain"));
        return true;
    }

    std::vector<std::string> messages;
    std::vector<Icon> icons;
    QString saveAnswer;
    std::string aboutTitle;
    std::string aboutText;
    std::vector<std::string> helps;
};
