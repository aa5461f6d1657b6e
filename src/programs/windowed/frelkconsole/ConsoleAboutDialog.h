#pragma once

#include <QDialog>

class ServiceModel;

// The program's own text and the three program locations in use.
class ConsoleAboutDialog final : public QDialog {
    Q_OBJECT

public:
    ConsoleAboutDialog(const ServiceModel& model, QWidget* parent);
};
