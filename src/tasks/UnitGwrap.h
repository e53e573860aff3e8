#pragma once

#include "appearance/InterfaceLook.h"

#include <QDialog>

// The task window: runs a tool, shows its output and progress.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormGwrap : public QDialog {
    Q_OBJECT

public:
    explicit TFormGwrap(QWidget* parent = nullptr);

    // The main window's tab style and colours, handed over when they change.
    TabLook tabLook;
};
