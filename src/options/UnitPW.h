#pragma once

#include "options/PasswordWindowValues.h"

#include <QDialog>
#include <array>
#include <string>

class MessageDialogs;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TFileDialogSpec;
class TCoverPanel;
class TLinkLabel;
struct Settings;
struct TPasswordGrid;

// The password and keyfile dialog of archive and extraction jobs. One instance for the whole run,
// owned by the main window. It keeps the current password state (Password, Keyfile), which the
// builders read; its fields show that state only while the window is open, and are emptied
// whenever it closes, so no password lingers in a hidden window. Shown and checked by the
// password prompt, which gives modal result 1 (OK, Enter in a password field), 2 (Cancel) or 3
// (open the password manager).
class TFormPW : public QDialog {
    Q_OBJECT

public:
    explicit TFormPW(QWidget* parent = nullptr);

    PasswordWindowValues values;
    MessageDialogs* messageDialogs = nullptr;
    const Settings* settings = nullptr;           // the opener and safety settings
    const TPasswordGrid* quickPickList = nullptr; // the manager's list, for the quick picks

    QLabel* LabelPWpass = nullptr;
    QLineEdit* EditPWpass = nullptr;
    QLabel* LabelPWconfirm = nullptr;
    QLineEdit* EditPWconfirm = nullptr;
    TLinkLabel* LabelPWkeyfile = nullptr;
    QLineEdit* EditPWkeyfile = nullptr;
    QPushButton* ButtonPWkeyfile = nullptr;
    TCoverPanel* PanelKF = nullptr; // covers the keyfile row while shown
    QPushButton* ButtonEditNamePw = nullptr;
    QCheckBox* CheckBoxEncFn = nullptr;
    QCheckBox* CheckBoxIntPw = nullptr;
    QCheckBox* CheckBoxShowPWField = nullptr;
    QCheckBox* CheckBoxKeepPW = nullptr;
    QWidget* ShapePW = nullptr;           // the strength bar along the bottom edge
    QMenu* PopupMenupw = nullptr;         // on the keyfile button: mpwreset, mpwexplore
    QMenu* PopupMenupwman = nullptr;      // mpwmreset, mpwpr, quick picks, mpwman
    std::array<QAction*, 8> QuickPicks{}; // mpwman1 .. mpwman8
    QAction* mpwspacer2 = nullptr;
    TFileDialogSpec* OpenDialogKF = nullptr;
    QWidget* ButtonPanelPW = nullptr;
    QPushButton* ButtonPanelPWOK = nullptr;
    QPushButton* ButtonPanelPWCancel = nullptr;

    // The current password state, as accepted or set by a command line.
    const std::string& Password() const { return entries_.password; }
    const std::string& Keyfile() const { return entries_.keyfile; }
    // A password or a keyfile is set.
    bool HasEntries() const { return !entries_.password.empty() || !entries_.keyfile.empty(); }
    // The password (and its confirmation) and the keyfile from now on.
    void SetEntries(const std::string& password, const std::string& keyfile = {});
    // Forgets the password and the keyfile, their bytes overwritten.
    void ClearEntries();
    // Puts entries into the fields, before the window is shown.
    void ShowInFields(const PasswordEntries& entries);
    // What the fields held when the window last closed (they are empty since), taken once.
    PasswordEntries TakeTyped();

    // The default caption: the confirmation row shows again only under it.
    bool HasDefaultCaption() const;
    void SetKeyfileRowCovered(bool covered);
    bool KeyfileRowCovered() const;

    void RatePasswordStrength();
    void CheckBoxShowPWFieldClick();
    void CheckBoxIntPwClick();
    void ButtonPWkeyfileClick();
    void LabelPWkeyfileClick();
    void mpwresetClick();
    void mpwmresetClick();
    void mpwexploreClick();
    void mpwprClick();
    void QuickPickClick(int number); // 1 .. 8

public slots:
    void reject() override { done(2); } // Esc and the close box
    // OK with a keyfile path that names no single item keeps the window open and says why.
    void done(int result) override;

private:
    PasswordEntries entries_;
    PasswordEntries typed_;
};
