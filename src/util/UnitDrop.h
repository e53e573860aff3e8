#pragma once

#include <QDialog>

// The drop target window: files dropped on it go to the archive or extract page.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormDrop : public QDialog {
    Q_OBJECT

public:
    explicit TFormDrop(QWidget* parent = nullptr);
};
