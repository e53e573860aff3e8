#pragma once

#include <QDialog>

// The dialog that edits a list of paths.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormPaths : public QDialog {
    Q_OBJECT

public:
    explicit TFormPaths(QWidget* parent = nullptr);
};
