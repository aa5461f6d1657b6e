#pragma once

#include "programs/windowed/frelkapp/FrelkAppPrompts.h"

// The prompts as the program shows them: modal Qt dialogs and the desktop's file opener.
class QtFrelkAppPrompts final : public FrelkAppPrompts {
public:
    void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                     Icon icon) override;
    QString AskSaveLogFile(QWidget* parent) override;
    void ShowAbout(QWidget* parent, const QString& title, const QString& text) override;
    bool OpenHelp(const QString& path, bool htmlHelp) override;
};
