#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

// FrelkApp's About box: the title centred above a read-only text of the applications, the
// engine and the program, and an OK button.
class ApplicationAboutDialog final : public QDialog {
    Q_OBJECT

public:
    ApplicationAboutDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

    QString GetTitleText() const;
    QString GetInformationText() const;

private:
    QLabel* titleLabel;
    QPlainTextEdit* information;
};
