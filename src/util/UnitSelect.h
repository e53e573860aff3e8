#pragma once

#include <QDialog>

// The selection dialog: marks items of the browser by pattern.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormSelect : public QDialog {
    Q_OBJECT

public:
    explicit TFormSelect(QWidget* parent = nullptr);
};
