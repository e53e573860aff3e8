#pragma once

#include "appearance/InterfaceLook.h"

#include <QDialog>

// The password manager with its encrypted password list.
// One instance for the whole run, owned by the main window; its controls come with its feature.
class TFormPM : public QDialog {
    Q_OBJECT

public:
    explicit TFormPM(QWidget* parent = nullptr);

    // The main window's tab style and colours, handed over when they change.
    TabLook tabLook;
};
