#pragma once

#include <QDialog>

// The advanced inclusion and exclusion filters.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormAdvf : public QDialog {
    Q_OBJECT

public:
    explicit TFormAdvf(QWidget* parent = nullptr);
};
