#pragma once

#include <QDialog>

// The small input dialog: one question and one line of text.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormInput : public QDialog {
    Q_OBJECT

public:
    explicit TFormInput(QWidget* parent = nullptr);
};
