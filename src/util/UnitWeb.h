#pragma once

#include <QDialog>

// The web search dialog.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormWeb : public QDialog {
    Q_OBJECT

public:
    explicit TFormWeb(QWidget* parent = nullptr);
};
