#pragma once

#include "options/PasswordWindowValues.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TFileDialogSpec;

// The password and keyfile dialog of archive and extraction jobs. One instance for the whole run,
// owned by the main window. The controls are those of the window design; their behaviour comes
// with the password feature.
class TFormPW : public QDialog {
    Q_OBJECT

public:
    explicit TFormPW(QWidget* parent = nullptr);

    PasswordWindowValues values;

    QLabel* LabelPWpass = nullptr;
    QLineEdit* EditPWpass = nullptr;
    QLabel* LabelPWconfirm = nullptr;
    QLineEdit* EditPWconfirm = nullptr;
    QLabel* LabelPWkeyfile = nullptr;
    QLineEdit* EditPWkeyfile = nullptr;
    QPushButton* ButtonPWkeyfile = nullptr;
    QPushButton* ButtonEditNamePw = nullptr;
    QCheckBox* CheckBoxEncFn = nullptr;
    QCheckBox* CheckBoxIntPw = nullptr;
    QCheckBox* CheckBoxShowPWField = nullptr;
    QCheckBox* CheckBoxKeepPW = nullptr;
    QMenu* PopupMenuPW = nullptr; // mpwmreset, mpwreset, mpwexplore, mpwman, mpwpr
    TFileDialogSpec* OpenDialogKF = nullptr;
    QWidget* ButtonPanelPW = nullptr;
    QPushButton* ButtonPanelPWOK = nullptr;
    QPushButton* ButtonPanelPWCancel = nullptr;
};
