#pragma once

#include <QDialog>

// The archive comment editor.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormComment : public QDialog {
    Q_OBJECT

public:
    explicit TFormComment(QWidget* parent = nullptr);
};
