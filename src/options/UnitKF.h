#pragma once

#include <QDialog>

// The keyfile and password generator.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormKF : public QDialog {
    Q_OBJECT

public:
    explicit TFormKF(QWidget* parent = nullptr);
};
