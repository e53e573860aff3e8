#pragma once

#include "appearance/InterfaceLook.h"
#include "options/PasswordWindowValues.h"

#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TLinkLabel;

// The password manager with its encrypted password list. One instance for the whole run, owned
// by the main window. The controls are those of the window design; their behaviour comes with the
// password manager feature.
class TFormPM : public QDialog {
    Q_OBJECT

public:
    explicit TFormPM(QWidget* parent = nullptr);

    // The main window's tab style and colours, handed over when they change.
    TabLook tabLook;
    PasswordManagerValues values;

    QTableWidget* StringGridPM = nullptr; // columns: 0 marker, 1 password, 2 note, 3 hidden
    QLabel* LabelTitlePM1 = nullptr;
    QLabel* LabelTitlePM2 = nullptr;
    QLabel* LableListPath1 = nullptr;
    QLabel* LableListPath2 = nullptr;
    QLabel* LableListPath3 = nullptr;
    TLinkLabel* LabelPMadd = nullptr;
    TLinkLabel* LabelPMremove = nullptr;
    QLabel* LablePMHint = nullptr;
    QLabel* ImageInfoPM1 = nullptr;
    QPushButton* ctrlpm = nullptr;
    QPushButton* ButtonEditNamePw = nullptr;
    QMenu* PopupMenuPM = nullptr;     // mnew, mpw, mnote, mremove, mreset, mpwreset, mpwexplore
    QMenu* PopupMenuExport = nullptr; // pmexp, pmexpenc, pmexpplain
    QMenu* PopupMenuReset = nullptr;  // MenuItemPWreset, MenuItemPRsingle, MenuItemPR
    QWidget* ButtonPanelPM = nullptr;
    QPushButton* ButtonPanelPMOK = nullptr;
    QPushButton* ButtonPanelPMCancel = nullptr;
};
