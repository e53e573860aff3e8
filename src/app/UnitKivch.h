#pragma once

#include <QMainWindow>

// The main window: the file and archive browser, the archive and extract pages and the settings.
class TFormKivch : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormKivch(QWidget* parent = nullptr);
};
