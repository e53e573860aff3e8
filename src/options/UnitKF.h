#pragma once

#include "options/PasswordWindowValues.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TFileDialogSpec;

// The keyfile and password generator. One instance for the whole run, owned by the main window.
// The controls are those of the window design; their behaviour comes with the keyfile feature.
class TFormKF : public QDialog {
    Q_OBJECT

public:
    explicit TFormKF(QWidget* parent = nullptr);

    KeyfileWindowValues values;

    QLabel* ImageInfoKF = nullptr;
    QGroupBox* GroupBoxKF = nullptr;
    QLineEdit* EditEnt = nullptr;
    QProgressBar* ProgressBarKF = nullptr;
    QPushButton* ButtonKFLoadFile = nullptr;
    QPushButton* ButtonKF = nullptr;
    QPushButton* ButtonPWfromhash = nullptr;
    QLineEdit* EditSuggestPW = nullptr;
    QSpinBox* SpinEditSuggestPW = nullptr;
    QPushButton* ButtonSuggestPW = nullptr;
    QCheckBox* CheckBoxSuggestPW = nullptr;
    TFileDialogSpec* SaveDialogKF = nullptr;
    TFileDialogSpec* OpenDialogKF = nullptr;
    QWidget* ButtonPanelKF = nullptr;
    QPushButton* ButtonPanelKFOK = nullptr;
};
