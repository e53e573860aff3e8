#pragma once

#include "appearance/InterfaceLook.h"
#include "options/PasswordTools.h"
#include "options/PasswordWindowValues.h"

#include <QDialog>
#include <array>

class MessageDialogs;
class QLineEdit;
class QLabel;
class QFrame;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TFileDialogSpec;
class TFormInput;
class TFormPW;
class TCoverPanel;
class TLinkLabel;
struct Settings;
struct SystemColors;

// The password manager with its encrypted password list "pm". One instance for the whole run,
// owned by the main window. The list lives in `grid` (shown in StringGridPM) for the whole run;
// the file is written only when the window closes with OK.
class TFormPM : public QDialog {
    Q_OBJECT

public:
    explicit TFormPM(QWidget* parent = nullptr);
    ~TFormPM() override;
    // Overwrites the passwords it holds in memory (the list, its backup, the master password and
    // keyfile); the destructor does the same.
    void WipeSecrets();

    // The main window's tab style and colours, handed over when they change.
    TabLook tabLook;
    PasswordManagerValues values;
    MessageDialogs* messageDialogs = nullptr;
    TFormInput* inputForm = nullptr;            // the program's text prompt
    TFormPW* passwordForm = nullptr;            // whose quick picks follow the list
    const Settings* settings = nullptr;         // show in clear, keyfile size limit, safety
    const SystemColors* systemColors = nullptr; // resolves the theme's tab colours

    TPasswordGrid grid;
    // 1 after a failed or refused load: the master password is asked before the list shows.
    int PasswordListLocked = 0;

    QTableWidget* StringGridPM = nullptr; // columns: 0 row number, 1 password, 2 note, 3 marker
    // The title bar and, inside it, the row of the two tabs (at the left or centred by the style).
    QWidget* PanelTitlePM = nullptr;
    QWidget* PanelTitlePMTabAlign = nullptr;
    TLinkLabel* LabelTitlePM1 = nullptr;
    TLinkLabel* LabelTitlePM2 = nullptr;
    // Marks of the selected title: underlines for the link styles, tab markers for the others.
    std::array<QFrame*, 2> Shapelinkpm{};
    std::array<QFrame*, 2> ShapeTitlePMb{};
    QStackedWidget* PagesPM = nullptr;
    QWidget* TabSheetPWlist = nullptr;
    QWidget* TabSheetMasterPW = nullptr;
    QLabel* LableListPath1 = nullptr;  // "Password"
    QLabel* LableListPath2 = nullptr;  // "Keyfile": shows or hides the keyfile row
    QLabel* LableListPath3 = nullptr;  // "Confirm"
    QLineEdit* EditUn7zaPW = nullptr;  // master password
    QLineEdit* EditUn7zaPW1 = nullptr; // its confirmation
    QLineEdit* EditName3 = nullptr;    // master keyfile
    QPushButton* ButtonEditName3 = nullptr;
    TCoverPanel* PanelKF = nullptr; // covers the keyfile row while shown
    TLinkLabel* LabelPMadd = nullptr;
    TLinkLabel* LabelPMremove = nullptr;
    QLabel* LablePMHint = nullptr;
    TLinkLabel* ImageInfoPM1 = nullptr;
    QPushButton* ctrlpm = nullptr;
    QPushButton* ButtonEditNamePw = nullptr;
    QMenu* pmPM = nullptr;         // mnew, mpw, mnote, MenuItemPR, pmexp, mremove, mreset
    QMenu* PopupMenuPW = nullptr;  // MenuItemPWreset, MenuItemPRsingle
    QMenu* PopupMenupwm = nullptr; // mpwreset, mpwexplore
    TFileDialogSpec* OpenDialogKFM = nullptr;
    TFileDialogSpec* SelectDirectoryPM = nullptr;
    QWidget* ButtonPanelPM = nullptr;
    QPushButton* ButtonPanelPMOK = nullptr;
    QPushButton* ButtonPanelPMCancel = nullptr;

    std::string PasswordListPath() const;

    // Mode 1 opens on the list page, 2 on the master page.
    void OpenPasswordManager(int mode);
    // 0 the list is available, 1 cancelled, -1 ask again.
    int PromptMasterPassword();
    void RestorePasswordListBackup();
    // count: rows of the list with the header (entries + 1), or 0 to hide every pick.
    void SetPasswordQuickPicks(int count);
    void LoadPasswordList();
    // 0 written (or the write failed and was reported), -1 call again, 1 cancelled.
    int SavePasswordList();
    void AbandonPasswordList();
    // 0 with the master key; -1 (a message named the reason, none when both fields are empty).
    // unlocking: the key opens the list kept under it, so the confirmation is not asked for.
    int GetMasterPassword(std::string& key, bool unlocking = false);

    void SelectPmTab(int page); // 1 list, 2 master
    void DrawTitleHover(int page, bool hovered);
    // The tabs drawn again in the tab style and colours of tabLook.
    void ApplyTabLook();
    void ShowGrid();
    void AddEntry();
    void EditEntry(int column);
    void mremoveClick();
    void mresetClick();
    void SortByColumn(int column);
    // A row dragged from one place to another (0-based); the row numbers follow.
    void StringGridPMColRowMoved(int from, int to);
    void TypeAhead(char typed);
    void RateCurrentEntry();
    void RateMasterPassword();
    void ExportEncrypted();
    void ExportPlain();
    void ResetMasterFields();
    void ButtonEditName3Click();
    void ExploreKeyfileFolder();
    void SetKeyfileRowCovered(bool covered);
    bool KeyfileRowCovered() const;
    // The row a mouse press made current: 0 is the header (no entry), 1 the first entry.
    int LastClickedRow() const { return lastClickedRow_; }

public slots:
    void reject() override { done(2); } // Esc and the close box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AskText(const std::string& title, std::string& text);
    void SetMasterFieldsLook();
    void RememberCell(int row, int column);

    TPasswordGrid backup_;
    std::string backupMaster_;
    std::string backupKeyfile_;
    QFrame* TitleMark(int page) const;
    int currentPage_ = 1;
    int lastClickedRow_ = 0;
    int lastClickedColumn_ = 1;
    int lastSortColumn_ = -1;
    bool sortDescending_ = false;
};
