#pragma once

#include <QDialog>

// The password and keyfile dialog of archive and extraction jobs.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormPW : public QDialog {
    Q_OBJECT

public:
    explicit TFormPW(QWidget* parent = nullptr);
};
