/*
 * Edits a list of passwords and notes that is kept in a file under a master password, a keyfile or
 * both. The rows live in grid; StringGridPM is just a view of it, so handlers change grid and then
 * call ShowGrid. OpenPasswordManager drives a session: PromptMasterPassword unlocks the list if
 * needed and takes a backup, the dialog runs, then the list is saved or the backup is restored.
 * PasswordListLocked decides whether a master password is asked for, and LoadPasswordList updates
 * it. The password window's quick picks follow the number of rows.
 */
#include "options/UnitPM.h"

#include "appearance/SystemColors.h"
#include "config/Settings.h"
#include "options/PasswordList.h"
#include "options/UnitPW.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/MessageDialog.h"
#include "util/PasswordStrength.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/SmallWindowParts.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <ctime>

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A menu caption shows "&" as itself only when doubled.
QString MenuCaption(const std::string& text) {
    // "R&D" becomes "R&&D"; with a single one, the menu would take the D as a shortcut key.
    return Q(text).replace('&', "&&");
}

// Clears an edit's text; the old text is overwritten first where Qt lets us reach it.
void ClearSecretEdit(QLineEdit* edit) {
    edit->setText(QString(edit->text().size(), QChar(' ')));
    edit->clear();
}

} // namespace

// Builds both pages, the menus and the tab titles, then connects them. Widgets come before the
// event filters because eventFilter reads StringGridPM for events of the other watched objects
// too.
TFormPM::TFormPM(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPM");
    resize(560, 380);
    LabelTitlePM1 = new TLinkLabel("LabelTitlePM1", this);
    LabelTitlePM2 = new TLinkLabel("LabelTitlePM2", this);
    ctrlpm = NewNamed<QPushButton>(this, "ctrlpm");
    PagesPM = NewNamed<QStackedWidget>(this, "PagesPM");
    TabSheetPWlist = NewNamed<QWidget>(PagesPM, "TabSheetPWlist");
    TabSheetMasterPW = NewNamed<QWidget>(PagesPM, "TabSheetMasterPW");
    PagesPM->addWidget(TabSheetPWlist);
    PagesPM->addWidget(TabSheetMasterPW);

    StringGridPM = NewNamed<QTableWidget>(TabSheetPWlist, "StringGridPM");
    // The columns are the row number, the password, the note and a mark for the added row;
    // ShowGrid gives the last one no width.
    StringGridPM->setColumnCount(4);
    StringGridPM->setHorizontalHeaderLabels({"", "", "", ""});
    StringGridPM->verticalHeader()->hide();
    // Cells are not edited in place: a change goes through EditEntry, so that grid stays the one
    // source of the rows.
    StringGridPM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridPM->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridPM->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridPM->setContextMenuPolicy(Qt::CustomContextMenu);
    StringGridPM->installEventFilter(this);
    // Rows are dragged to a new place; the list moves them itself (see eventFilter).
    StringGridPM->setDragEnabled(true);
    StringGridPM->setDragDropMode(QAbstractItemView::InternalMove);
    StringGridPM->setDropIndicatorShown(true);
    // Drops arrive at the viewport and key presses at the table itself, so both carry the filter.
    StringGridPM->viewport()->installEventFilter(this);
    auto* listPage = new QVBoxLayout(TabSheetPWlist);
    listPage->setContentsMargins(0, 0, 0, 0);
    listPage->addWidget(StringGridPM);

    LablePMHint = NewNamed<QLabel>(TabSheetMasterPW, "LablePMHint");
    LablePMHint->setWordWrap(true);
    LableListPath1 = NewNamed<QLabel>(TabSheetMasterPW, "LableListPath1");
    LableListPath3 = NewNamed<QLabel>(TabSheetMasterPW, "LableListPath3");
    LableListPath2 = new TLinkLabel("LableListPath2", TabSheetMasterPW);
    EditUn7zaPW = NewNamed<QLineEdit>(TabSheetMasterPW, "EditUn7zaPW");
    EditUn7zaPW->setEchoMode(QLineEdit::Password);
    EditUn7zaPW1 = NewNamed<QLineEdit>(TabSheetMasterPW, "EditUn7zaPW1");
    EditUn7zaPW1->setEchoMode(QLineEdit::Password);
    EditName3 = NewNamed<QLineEdit>(TabSheetMasterPW, "EditName3");
    ButtonEditName3 = NewNamed<QPushButton>(TabSheetMasterPW, "ButtonEditName3");
    ButtonEditName3->setText("...");
    PanelKF = new TCoverPanel("PanelKF", TabSheetMasterPW);
    // The panel lies over the keyfile field and its button in the same grid cells, and hides them
    // until the user clicks the keyfile label.
    PanelKF->covered = {EditName3, ButtonEditName3};
    ButtonEditNamePw = NewNamed<QPushButton>(TabSheetMasterPW, "ButtonEditNamePw");
    auto* master = new QGridLayout(TabSheetMasterPW);
    master->addWidget(LablePMHint, 0, 0, 1, 3);
    master->addWidget(LableListPath1, 1, 0);
    master->addWidget(EditUn7zaPW, 1, 1);
    master->addWidget(ButtonEditNamePw, 1, 2);
    master->addWidget(LableListPath3, 2, 0);
    master->addWidget(EditUn7zaPW1, 2, 1);
    master->addWidget(LableListPath2, 3, 0);
    master->addWidget(EditName3, 3, 1);
    master->addWidget(ButtonEditName3, 3, 2);
    master->addWidget(PanelKF, 3, 1, 1, 2);
    master->setRowStretch(4, 1);

    LabelPMadd = new TLinkLabel("LabelPMadd", this);
    LabelPMremove = new TLinkLabel("LabelPMremove", this);
    LabelPMremove->hide(); // never shown: removing is in the list menu
    ImageInfoPM1 = new TLinkLabel("ImageInfoPM1", this);
    ImageInfoPM1->setText("(i)");
    OpenDialogKFM = new TFileDialogSpec("OpenDialogKFM", this);
    SelectDirectoryPM = new TFileDialogSpec("SelectDirectoryPM", this);

    pmPM = NewNamed<QMenu>(this, "pmPM");
    QAction* add = NewMenuItem(pmPM, "mnew");
    QAction* editPassword = NewMenuItem(pmPM, "mpw");
    QAction* editNote = NewMenuItem(pmPM, "mnote");
    QAction* rate = NewMenuItem(pmPM, "MenuItemPR");
    auto* exportMenu = NewNamed<QMenu>(pmPM, "pmexpMenu");
    QAction* exportItem = pmPM->addMenu(exportMenu);
    exportItem->setObjectName("pmexp");
    QAction* exportEncrypted = NewMenuItem(exportMenu, "pmexpenc");
    QAction* exportPlain = NewMenuItem(exportMenu, "pmexpplain");
    QAction* remove = NewMenuItem(pmPM, "mremove");
    QAction* clear = NewMenuItem(pmPM, "mreset");
    PopupMenuPW = NewNamed<QMenu>(this, "PopupMenuPW");
    QAction* resetMaster = NewMenuItem(PopupMenuPW, "MenuItemPWreset");
    QAction* rateMaster = NewMenuItem(PopupMenuPW, "MenuItemPRsingle");
    PopupMenupwm = NewNamed<QMenu>(this, "PopupMenupwm");
    QAction* resetKeyfile = NewMenuItem(PopupMenupwm, "mpwreset");
    QAction* explore = NewMenuItem(PopupMenupwm, "mpwexplore");
    ctrlpm->setMenu(pmPM);
    ButtonEditNamePw->setMenu(PopupMenuPW);
    // A left click on this button chooses a keyfile; its menu opens on a right click. The button
    // beside the password field opens its menu on a plain click.
    ButtonEditName3->setContextMenuPolicy(Qt::CustomContextMenu);
    ButtonPanelPM = MakeButtonPanel(this, "ButtonPanelPM", &ButtonPanelPMOK, &ButtonPanelPMCancel);

    PanelTitlePM = NewNamed<QWidget>(this, "PanelTitlePM");
    PanelTitlePM->setFixedHeight(36);
    auto* titles = new QHBoxLayout(PanelTitlePM);
    titles->setContentsMargins(8, 0, 8, 0);
    PanelTitlePMTabAlign = NewNamed<QWidget>(PanelTitlePM, "PanelTitlePMTabAlign");
    auto* tabs = new QHBoxLayout(PanelTitlePMTabAlign);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(2);
    const std::array<TLinkLabel*, 2> titleLabels = {LabelTitlePM1, LabelTitlePM2};
    for (size_t i = 0; i < titleLabels.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        auto* cell = new QWidget(PanelTitlePMTabAlign);
        auto* grid = new QGridLayout(cell);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // The tab marker lies behind its title; the link underline runs below it.
        ShapeTitlePMb[i] = NewNamed<QFrame>(cell, ("ShapeTitlePMb" + number).c_str());
        ShapeTitlePMb[i]->setFrameShape(QFrame::StyledPanel);
        ShapeTitlePMb[i]->setFixedHeight(24);
        Shapelinkpm[i] = NewNamed<QFrame>(cell, ("Shapelinkpm" + number).c_str());
        Shapelinkpm[i]->setFixedHeight(6);
        Shapelinkpm[i]->hide();
        titleLabels[i]->setAlignment(Qt::AlignCenter);
        titleLabels[i]->setContentsMargins(10, 0, 10, 0);
        // The filter gives the titles their hover colours and makes the whole cell follow a hidden
        // title.
        titleLabels[i]->installEventFilter(this);
        grid->addWidget(ShapeTitlePMb[i], 0, 0);
        grid->addWidget(titleLabels[i], 0, 0);
        grid->addWidget(Shapelinkpm[i], 1, 0);
        // Marker and title share one grid cell, so the title is raised to stay readable above the
        // frame.
        titleLabels[i]->raise();
        tabs->addWidget(cell);
    }
    titles->addWidget(PanelTitlePMTabAlign, 0, Qt::AlignBottom);
    titles->addStretch(1);
    titles->addWidget(ctrlpm);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ImageInfoPM1);
    bottom->addWidget(LabelPMadd);
    bottom->addWidget(LabelPMremove);
    bottom->addWidget(ButtonPanelPM, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PanelTitlePM);
    outer->addWidget(PagesPM, 1);
    outer->addLayout(bottom);
    // The keyfile row starts covered, and the view is filled once from the still empty grid.
    SetKeyfileRowCovered(true);
    ShowGrid();

    connect(LabelTitlePM1, &TLinkLabel::clicked, this, [this] { SelectPmTab(1); });
    connect(LabelTitlePM2, &TLinkLabel::clicked, this, [this] { SelectPmTab(2); });
    connect(LabelPMadd, &TLinkLabel::clicked, this, [this] {
        SelectPmTab(1);
        AddEntry();
    });
    connect(ImageInfoPM1, &TLinkLabel::clicked, this, [this] {
        if (messageDialogs) messageDialogs->ShowInfoMessage(values.InfoHint);
    });
    connect(static_cast<TLinkLabel*>(LableListPath2), &TLinkLabel::clicked, this,
            [this] { SetKeyfileRowCovered(!KeyfileRowCovered()); });
    connect(StringGridPM, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmPM->popup(StringGridPM->viewport()->mapToGlobal(at)); });
    connect(ButtonEditName3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenupwm->popup(ButtonEditName3->mapToGlobal(at)); });
    // A press is remembered as well as a click, so a right click has already set the row when the
    // list menu opens and "remove" acts on it.
    connect(StringGridPM, &QTableWidget::cellPressed, this,
            [this](int row, int column) { RememberCell(row, column); });
    connect(StringGridPM, &QTableWidget::cellClicked, this,
            [this](int row, int column) { RememberCell(row, column); });
    connect(StringGridPM, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        RememberCell(row, column);
        // Only the password and the note can be edited; a double click on the number column just
        // remembers the cell.
        if (column == 1 || column == 2) EditEntry(column);
    });
    connect(StringGridPM->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
    connect(add, &QAction::triggered, this, [this] { AddEntry(); });
    connect(editPassword, &QAction::triggered, this, [this] { EditEntry(1); });
    connect(editNote, &QAction::triggered, this, [this] { EditEntry(2); });
    connect(rate, &QAction::triggered, this, [this] { RateCurrentEntry(); });
    connect(exportEncrypted, &QAction::triggered, this, [this] { ExportEncrypted(); });
    connect(exportPlain, &QAction::triggered, this, [this] { ExportPlain(); });
    connect(remove, &QAction::triggered, this, [this] { mremoveClick(); });
    connect(clear, &QAction::triggered, this, [this] { mresetClick(); });
    connect(resetMaster, &QAction::triggered, this, [this] { ResetMasterFields(); });
    connect(rateMaster, &QAction::triggered, this, [this] { RateMasterPassword(); });
    connect(resetKeyfile, &QAction::triggered, this, [this] { EditName3->clear(); });
    connect(explore, &QAction::triggered, this, [this] { ExploreKeyfileFolder(); });
    connect(ButtonEditName3, &QPushButton::clicked, this, [this] { ButtonEditName3Click(); });
}

TFormPM::~TFormPM() {
    WipeSecrets();
}

// Covers the rows, their backup and the backed-up master fields.
void TFormPM::WipeSecrets() {
    WipePasswordGrid(grid);
    WipePasswordGrid(backup_);
    WipeText(backupMaster_);
    WipeText(backupKeyfile_);
}

std::string TFormPM::PasswordListPath() const {
    // The two parts are joined as they stand, so ConfFolder must end with a separator.
    return values.ConfFolder + kPasswordListFileName;
}

// ---- Opening and the master password ----

void TFormPM::OpenPasswordManager(int mode) {
    // The answer is 0 to go on, 1 when the user cancelled and -1 to ask again, as after a wrong
    // master password. An unlocked list gives 0 without showing the dialog.
    int answer = PromptMasterPassword();
    while (answer == -1)
        answer = PromptMasterPassword();
    if (answer == 1) return;
    // Prompting for a locked list disables these and hides the list's title, so they are brought
    // back once it is open.
    ctrlpm->setEnabled(true);
    LabelPMadd->setEnabled(true);
    LabelPMremove->setEnabled(true);
    LabelTitlePM1->show();
    SelectPmTab(mode == 1 ? 1 : 2);
    if (EditUn7zaPW->text().isEmpty() && EditName3->text().isEmpty()) {
        // A master password must be set before the list can be kept.
        SelectPmTab(2);
        LabelTitlePM1->hide();
    }
    if (exec() == 1) {
        // A result of -1 means the master fields were refused and the user pressed OK to try
        // again, so the save is repeated until it ends or is cancelled.
        int saved = SavePasswordList();
        while (saved == -1)
            saved = SavePasswordList();
        // The count is one more than the rows: 0 stands for "no list", so an open but empty list
        // is 1. By now grid holds the saved rows or, after a cancelled save, the restored ones.
        SetPasswordQuickPicks(static_cast<int>(grid.rows.size()) + 1);
    } else {
        RestorePasswordListBackup();
    }
}

void TFormPM::SetMasterFieldsLook() {
    const bool clear = settings && settings->ShowPasswordInClear == 1;
    EditUn7zaPW->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
    LableListPath3->setVisible(!clear);
    EditUn7zaPW1->setVisible(!clear);
    // A hidden confirmation must not keep old text. Without settings the password is masked and
    // the confirmation is shown.
    if (clear) ClearSecretEdit(EditUn7zaPW1);
}

// Besides unlocking, this takes the backup that a cancelled session goes back to. Its results are
// 0, 1 and -1, as OpenPasswordManager reads them.
int TFormPM::PromptMasterPassword() {
    SetMasterFieldsLook();
    int answer = 0;
    if (PasswordListLocked == 1) {
        SelectPmTab(2);
        LabelTitlePM1->hide();
        ctrlpm->setEnabled(false);
        LabelPMadd->setEnabled(false);
        LabelPMremove->setEnabled(false);
        // Unlocking asks for the master password once: confirming belongs to setting a new one.
        LableListPath3->hide();
        EditUn7zaPW1->hide();
        const int result = exec();
        // Brings the confirmation row back to what the settings ask for, after it was hidden for
        // unlocking.
        SetMasterFieldsLook();
        if (result == 1) {
            // Loading updates PasswordListLocked, and that flag tells whether the password was
            // accepted: still 1 means ask again.
            LoadPasswordList();
            answer = PasswordListLocked == 1 ? -1 : 0;
            // The password that opened the list is the one kept: it stands confirmed.
            if (answer == 0) EditUn7zaPW1->setText(EditUn7zaPW->text());
        } else {
            // A dialog result of 2 is a cancel; other results except 1 lead to another prompt.
            answer = result == 2 ? 1 : -1;
        }
    } else {
        LabelTitlePM1->show();
        SelectPmTab(1);
    }
    // Taken after loading, so the backup holds the rows just read. The old contents are wiped
    // before the assignment, which alone could leave them in freed memory.
    WipePasswordGrid(backup_);
    backup_ = grid;
    WipeText(backupMaster_);
    backupMaster_ = Text(EditUn7zaPW->text());
    WipeText(backupKeyfile_);
    // The keyfile path is kept as bytes, since a file name need not be valid text;
    // RestorePasswordListBackup writes it back the same way.
    backupKeyfile_ = TextBytes(EditName3);
    return answer;
}

void TFormPM::RestorePasswordListBackup() {
    // The edited rows are wiped before the backup replaces them. The backup itself is kept, so
    // restoring twice gives the same rows.
    WipePasswordGrid(grid);
    grid = backup_;
    ShowGrid();
    EditUn7zaPW->setText(Q(backupMaster_));
    // Both fields get the same text, so the restored password counts as confirmed.
    EditUn7zaPW1->setText(Q(backupMaster_));
    SetTextKeepingBytes(EditName3, backupKeyfile_);
}

// Fills key from the master fields and returns 0, or returns -1 after telling the user why, except
// when the fields are empty. With unlocking set, the key is for opening an existing list.
int TFormPM::GetMasterPassword(std::string& key, bool unlocking) {
    TMasterKeyFields fields;
    fields.password = Text(EditUn7zaPW->text());
    fields.confirmation = Text(EditUn7zaPW1->text());
    // The keyfile's path keeps its bytes, as the password window's keyfile field does.
    const std::optional<std::string> keyfile = PathBytes(EditName3);
    // No value means the field's text can't be used as a path. This exit wipes the copied
    // passwords itself, as it leaves before the common wipe below.
    if (!keyfile) {
        WipeText(fields.password);
        WipeText(fields.confirmation);
        if (messageDialogs)
            messageDialogs->ShowErrorMessage(UnusablePathMessage(Text(EditName3->text())));
        return -1;
    }
    fields.keyfile = *keyfile;
    fields.showPasswordInClear = settings && settings->ShowPasswordInClear == 1;
    // Without settings the keyfile size limit applies.
    fields.limitKeyfileSize = !settings || settings->KeyfileSizeLimit == 1;
    fields.unlocking = unlocking;
    // The leading "::" picks the free function; without it the name would mean this method.
    const TMasterKeyStatus status = ::GetMasterPassword(fields, key);
    WipeText(fields.password);
    WipeText(fields.confirmation);
    switch (status) {
    case TMasterKeyStatus::Ok:
        return 0;
    case TMasterKeyStatus::Mismatch:
        if (messageDialogs) messageDialogs->ShowWarningMessage(values.MismatchText);
        return -1;
    case TMasterKeyStatus::KeyfileUnreadable:
        if (messageDialogs)
            messageDialogs->ShowErrorMessage(fields.keyfile + " " + values.KeyfileUnreadableText);
        return -1;
    case TMasterKeyStatus::Empty:
        // An empty password and keyfile get no message here; SavePasswordList shows its hint for
        // that case.
        return -1;
    }
    return -1;
}

// ---- The list file ----

void TFormPM::LoadPasswordList() {
    // The quick picks are hidden first and come back only if rows are loaded, so a failed load
    // leaves none on show.
    SetPasswordQuickPicks(0);
    std::vector<TPasswordEntry> entries;
    // The key is supplied through a callback, so the master fields are read when the loader asks
    // for it.
    const TPasswordListStatus status = LoadPasswordListFile(
        PasswordListPath(), [this](std::string& key) { return GetMasterPassword(key, true); },
        entries);
    PasswordListLocked = PasswordListLockedAfter(status, PasswordListLocked);
    if (status == TPasswordListStatus::Tampered && messageDialogs)
        messageDialogs->ShowWarningMessage(values.TamperedText);
    // A truncated list still shows the rows that could be read. Other results leave grid
    // untouched, and if the list stays locked the quick picks are cleared.
    if (status != TPasswordListStatus::Loaded && status != TPasswordListStatus::Truncated) {
        if (PasswordListLocked == 1) AbandonPasswordList();
        return;
    }
    // The old rows are wiped before the loaded ones are moved in.
    WipePasswordGrid(grid);
    grid.rows = std::move(entries);
    ShowGrid();
    SetPasswordQuickPicks(static_cast<int>(grid.rows.size()) + 1);
}

// Marks the list as locked, so the next opening asks for the master password, and takes its
// entries out of the password window.
void TFormPM::AbandonPasswordList() {
    PasswordListLocked = 1;
    SetPasswordQuickPicks(0);
}

// Returns 0 when the attempt is over, -1 to try again with new master fields and 1 when the user
// gave up. A failed write is reported and also gives 0, so the caller does not repeat it.
int TFormPM::SavePasswordList() {
    std::string key;
    if (GetMasterPassword(key) != 0) {
        // Nothing entered gives no message of its own: say why the window comes back.
        if (EditUn7zaPW->text().isEmpty() && EditName3->text().isEmpty() && messageDialogs)
            messageDialogs->ShowWarningMessage(Text(LablePMHint->text()));
        SelectPmTab(2);
        // The dialog comes back on the master page. OK returns to the caller, which calls again;
        // anything else restores the backup, and the edits of the session are dropped.
        if (exec() == 1) return -1;
        RestorePasswordListBackup();
        return 1;
    }
    const TPasswordListStatus status = SavePasswordListFile(PasswordListPath(), grid.rows, key);
    // errno is copied at once, since later calls may change it. It is read just for a failed
    // write; other statuses pass 0 as the reason.
    const int reason = status == TPasswordListStatus::WriteFailed ? errno : 0;
    WipeText(key);
    if (status != TPasswordListStatus::Loaded && messageDialogs)
        messageDialogs->ShowErrorMessage(values.SaveFailedText + "\n" +
                                         PathAndReason(PasswordListPath(), reason));
    return 0;
}

// Takes the row count plus one, or 0 to hide the picks. With 3 rows the count is 4 and three
// entries are offered.
void TFormPM::SetPasswordQuickPicks(int count) {
    if (!passwordForm) return;
    std::vector<TPasswordEntry> shown;
    const size_t entries = count > 1 ? static_cast<size_t>(count - 1) : 0;
    // The smallest of the count asked for, the rows present and kQuickPickCount, so the copy below
    // can't run past the end of the rows.
    const size_t firstEight = std::min({entries, grid.rows.size(), size_t{kQuickPickCount}});
    // Only the notes and numbers are read for the captions; the copies are wiped at once.
    shown.assign(grid.rows.begin(), grid.rows.begin() + static_cast<std::ptrdiff_t>(firstEight));
    const TQuickPicks picks = PasswordQuickPicks(shown, count > 0, values.PasswordWord);
    WipePasswordEntries(shown);
    passwordForm->mpwspacer2->setVisible(picks.spacerVisible && entries > 0);
    for (size_t n = 0; n < picks.items.size(); ++n) {
        // The loop follows the items returned, so passwordForm->QuickPicks must have at least that
        // many actions.
        passwordForm->QuickPicks[n]->setVisible(picks.items[n].visible);
        passwordForm->QuickPicks[n]->setText(MenuCaption(picks.items[n].caption));
    }
}

// ---- The list page ----

void TFormPM::ShowGrid() {
    // Redraws the view from grid. Setting the row count first drops surplus rows; cells that exist
    // are reused and missing ones are made.
    StringGridPM->setRowCount(static_cast<int>(grid.rows.size()));
    for (int row = 0; row < StringGridPM->rowCount(); ++row) {
        const TPasswordEntry& entry = grid.rows[static_cast<size_t>(row)];
        // Numbers follow the present order and start at 1, so they are renewed after a sort, a
        // move or a removal.
        const QString cells[4] = {QString::number(row + 1), Q(entry.password), Q(entry.note),
                                  row == grid.addedRow ? "1" : "0"};
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem* item = StringGridPM->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                StringGridPM->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
    }
    StringGridPM->resizeColumnsToContents();
    // Must follow the resizing, which would otherwise give the mark column a width again.
    StringGridPM->setColumnWidth(3, 0);
    // The remembered row counts from 1, with 0 for none. If 5 was remembered and 4 rows are left,
    // it is forgotten, so a removal can't reach past the end.
    if (lastClickedRow_ > StringGridPM->rowCount()) lastClickedRow_ = 0;
}

void TFormPM::RememberCell(int row, int column) {
    // Row 0 of the view is stored as 1, which leaves 0 free to mean that no row was clicked.
    lastClickedRow_ = row + 1;
    lastClickedColumn_ = column;
}

// Borrows the shared input form for one question and puts it back afterwards. The text goes in as
// the suggestion and is replaced only when the user accepts; without a form the answer is false.
bool TFormPM::AskText(const std::string& title, std::string& text) {
    if (!inputForm) return false;
    TFormInput& input = *inputForm;
    // The prompt's editing links belong to renaming: hidden here.
    const QList<QWidget*> extras = {
        input.CheckBoxInputRecoursive, input.LabelLow,          input.LabelUp,
        input.LabelTimestamp,          input.Labelappdirn,      input.Labelprepdirn,
        input.Labelinputspacer1,       input.Labelinputspacer2, input.Labelinputspacer3,
        input.Labelinputspacer4,       input.LabelMoveTo,       input.LabelWarning,
        input.Labelrenamereset,        input.BitBtnReset,       input.BitBtnBrowse};
    std::vector<bool> hidden;
    for (QWidget* extra : extras) {
        // isHidden tells the widget's own state. isVisible would be false for them all while the
        // form is closed, and the old states would be lost.
        hidden.push_back(extra->isHidden());
        extra->hide();
    }
    const QString oldTitle = input.windowTitle();
    input.setWindowTitle(Q(title));
    input.SetQueryText(Q(text));
    const bool accepted = input.exec() == 1;
    if (accepted) {
        // The old value may be a password, so it is wiped before the new one takes its place.
        WipeText(text);
        text = Text(input.QueryText());
    }
    // The form is shared, so the entered password must not stay in it for the next user of the
    // prompt.
    input.SetQueryText(QString());
    input.setWindowTitle(oldTitle);
    for (int i = 0; i < extras.size(); ++i)
        extras[i]->setHidden(hidden[static_cast<size_t>(i)]);
    return accepted;
}

void TFormPM::AddEntry() {
    std::string text;
    if (!AskText(" " + values.PasswordWord, text)) return;
    // A refused text leads to the warning about an empty password. The view is redrawn either way,
    // and the local copy is wiped.
    if (!AddPasswordRow(grid, text)) {
        if (messageDialogs) messageDialogs->ShowWarningMessage(values.EmptyPasswordText);
    }
    WipeText(text);
    ShowGrid();
}

void TFormPM::EditEntry(int column) {
    // With no rows there is nothing to edit, so the command adds an entry instead, whichever
    // column was asked for.
    if (grid.rows.empty()) {
        AddEntry();
        return;
    }
    // Qt gives -1 when no cell is current; the first row is used then, which exists because the
    // list is not empty here.
    const int current = std::max(StringGridPM->currentRow(), 0);
    const auto row = static_cast<size_t>(current);
    std::string text = column == 1 ? grid.rows[row].password : grid.rows[row].note;
    const std::string& word = column == 1 ? values.PasswordWord : values.NoteWord;
    // The order of the tests matters: the cell is set only after the prompt was accepted, and a
    // refusal is reported for the password column alone.
    if (AskText(" " + word, text) && !SetPasswordCell(grid, row, column, text) && column == 1 &&
        messageDialogs)
        messageDialogs->ShowWarningMessage(values.EmptyPasswordText);
    WipeText(text);
    ShowGrid();
}

void TFormPM::mremoveClick() {
    // Works on the last clicked row and not the current one, so keyboard moves don't change what
    // is removed.
    if (grid.rows.empty() || lastClickedRow_ < 1) return;
    RemovePasswordRow(grid, static_cast<size_t>(lastClickedRow_ - 1));
    // Forgotten after the removal, so choosing the command again without a new click does not
    // delete the row that moved up.
    lastClickedRow_ = 0;
    ShowGrid();
}

void TFormPM::mresetClick() {
    // Without a way to ask, nothing is cleared. Only the rows in memory go: the file changes when
    // the session is saved, and a cancel restores the backup.
    if (!messageDialogs || messageDialogs->AskWarningYesNo(values.ResetQuestion) != mrYes) return;
    WipePasswordGrid(grid);
    lastClickedRow_ = 0;
    ShowGrid();
}

void TFormPM::SortByColumn(int column) {
    if (column < 0 || column > 2) return;
    // Clicking the same column again turns the order round; a new column starts ascending. So 1,
    // 1, 2 gives ascending, descending, ascending.
    sortDescending_ = column == lastSortColumn_ ? !sortDescending_ : false;
    lastSortColumn_ = column;
    SortPasswordRows(grid, column, sortDescending_);
    ShowGrid();
}

void TFormPM::TypeAhead(char typed) {
    if (grid.rows.empty()) return;
    // Searching makes sense for passwords and notes only, so a click on another column falls back
    // to the password column.
    if (lastClickedColumn_ != 1 && lastClickedColumn_ != 2) lastClickedColumn_ = 1;
    const size_t current = static_cast<size_t>(std::max(StringGridPM->currentRow(), 0));
    const size_t row = TypeAheadRow(grid, lastClickedColumn_, current, typed);
    StringGridPM->setCurrentCell(static_cast<int>(row), lastClickedColumn_);
}

void TFormPM::StringGridPMColRowMoved(int from, int to) {
    // Checked before the casts, which would turn -1 into a huge index. A drop with no current row
    // arrives with -1.
    if (from < 0 || to < 0) return;
    if (!MovePasswordRow(grid, static_cast<size_t>(from), static_cast<size_t>(to))) return;
    ShowGrid();
    // The selection follows the moved row; at least column 1 is used, so that the number column
    // does not become current.
    StringGridPM->setCurrentCell(to, std::max(lastClickedColumn_, 1));
}

bool TFormPM::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == LabelTitlePM1 || watched == LabelTitlePM2) &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // The label still gets the event, as false is returned; the filter just recolours the tab
        // marker.
        DrawTitleHover(watched == LabelTitlePM1 ? 1 : 2, event->type() == QEvent::Enter);
        return false;
    }
    // A title hidden takes its tab marker and underline with it.
    if ((watched == LabelTitlePM1 || watched == LabelTitlePM2) &&
        (event->type() == QEvent::HideToParent || event->type() == QEvent::ShowToParent)) {
        // These events come when the label itself is hidden or shown, not when a parent is. The
        // label's parent is the cell holding title, marker and underline.
        static_cast<QWidget*>(watched)->parentWidget()->setVisible(event->type() ==
                                                                   QEvent::ShowToParent);
        return false;
    }
    if (watched == StringGridPM->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The position is in viewport coordinates, as rowAt expects. A drop below the last row
        // gives -1 and is taken as a move to the end.
        int to = StringGridPM->rowAt(drop->position().toPoint().y());
        if (to < 0) to = StringGridPM->rowCount() - 1;
        StringGridPMColRowMoved(StringGridPM->currentRow(), to);
        // A copy as far as the view knows: it must not remove the dragged cells itself.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    if (watched == StringGridPM && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // One printable character without Ctrl starts the search. Returning true keeps the table
        // from running its own keyboard search on the same key.
        if (typed.size() == 1 && typed[0].isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            TypeAhead(typed[0].toLatin1());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormPM::RateCurrentEntry() {
    const int current = StringGridPM->currentRow();
    // The row is checked against grid as well as the view before it is used as an index.
    if (current < 0 || static_cast<size_t>(current) >= grid.rows.size() || !messageDialogs) return;
    const StrengthWords& words = values.Strength;
    messageDialogs->ShowInfoMessage(RatePassword(grid.rows[static_cast<size_t>(current)].password,
                                                 words[0], words[1], words[2], words[3]));
}

void TFormPM::RateMasterPassword() {
    std::string master = Text(EditUn7zaPW->text());
    if (!master.empty() && messageDialogs) {
        const StrengthWords& words = values.Strength;
        messageDialogs->ShowInfoMessage(
            RatePassword(master, words[0], words[1], words[2], words[3]));
    }
    // The copy of the master password is wiped whether or not it was rated.
    WipeText(master);
}

// ---- Exports ----

void TFormPM::ExportEncrypted() {
    FileDialogRequest request;
    request.title = Text(SelectDirectoryPM->title);
    request.folder = values.ExportFolder;
    const std::string folder = AskFolder(this, request);
    if (folder.empty()) return;
    std::string target;
    // Works from the list file's path and not from grid, so rows changed since the last save are
    // not passed on.
    const TExportStatus status = ExportPasswordListEncrypted(
        PasswordListPath(), folder, ExportTimeStamp(std::time(nullptr)), target);
    // Copied before the messages are built, which could change errno. Success shows no message.
    const int reason = errno;
    if (!messageDialogs) return;
    if (status == TExportStatus::NoList)
        messageDialogs->ShowWarningMessage(values.NoListText);
    else if (status == TExportStatus::Exists)
        messageDialogs->ShowWarningMessage(values.ExportExistsText + " " + target);
    else if (status == TExportStatus::WriteFailed)
        messageDialogs->ShowErrorMessage(values.ExportFailedText + " " +
                                         PathAndReason(target, reason));
}

void TFormPM::ExportPlain() {
    // Asks before the folder is chosen, since the passwords leave the protected list. This test
    // also ensures that messageDialogs is set for the rest of the method.
    if (!messageDialogs || messageDialogs->AskWarningYesNo(values.PlainExportQuestion) != mrYes)
        return;
    FileDialogRequest request;
    request.title = Text(SelectDirectoryPM->title);
    request.folder = values.ExportFolder;
    const std::string folder = AskFolder(this, request);
    if (folder.empty()) return;
    std::string target;
    // Unlike the encrypted export, this passes the rows as they are now, with changes not yet
    // saved.
    const TExportStatus status =
        ExportPasswordListPlain(grid.rows, folder, ExportTimeStamp(std::time(nullptr)), target);
    const int reason = errno;
    if (status == TExportStatus::Exists)
        messageDialogs->ShowWarningMessage(values.ExportExistsText + " " + target);
    else if (status == TExportStatus::WriteFailed)
        messageDialogs->ShowErrorMessage(values.ExportFailedText + " " +
                                         PathAndReason(target, reason));
}

// ---- The master page ----

QFrame* TFormPM::TitleMark(int page) const {
    const size_t index = page == 1 ? 0 : 1;
    // With link-style tabs the underline carries the colour, otherwise the frame behind the title
    // does.
    return TitleTabsAreLinks(tabLook.tabStyle) ? Shapelinkpm[index] : ShapeTitlePMb[index];
}

void TFormPM::SelectPmTab(int page) {
    // A page other than 1 counts as the master page, so currentPage_ stays 1 or 2 and is usable
    // for indexing.
    currentPage_ = page == 1 ? 1 : 2;
    PagesPM->setCurrentWidget(currentPage_ == 1 ? TabSheetPWlist : TabSheetMasterPW);
    const bool links = TitleTabsAreLinks(tabLook.tabStyle);
    // Both titles are redrawn, because the one that was left has to lose its selected colour.
    for (int title = 1; title <= 2; ++title) {
        Shapelinkpm[static_cast<size_t>(title - 1)]->setVisible(links);
        DrawTitleHover(title, false);
    }
}

void TFormPM::DrawTitleHover(int page, bool hovered) {
    // Without system colours nothing can be resolved, so the tabs stay undrawn until ApplyTabLook
    // or SelectPmTab runs with them set.
    if (!systemColors) return;
    const bool links = TitleTabsAreLinks(tabLook.tabStyle);
    const TabColors& colors = tabLook.colors;
    QColor fill;
    // The current page is tested first, so hovering over its own title does not change its colour.
    if (page == currentPage_)
        fill = links ? ToQColor(colors.selected, *systemColors) : palette().color(QPalette::Window);
    else if (hovered)
        fill = ToQColor(colors.hover, *systemColors);
    else
        fill = ToQColor(links ? colors.line : colors.fill, *systemColors);
    const QString line = ToQColor(colors.line, *systemColors).name();
    QFrame* mark = TitleMark(page);
    // The selector names the frame, as in "QFrame#ShapeTitlePMb1", so the style does not spread to
    // other frames. The first arg call fills %1 to %3 together, and the next one fills %4.
    mark->setStyleSheet(
        QString("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(mark->objectName(), fill.name(), line)
            .arg(TitleTabRadius(tabLook.tabStyle)));
    // With the link style the tab stays plain: only the underline marks the page.
    if (links) {
        QFrame* tab = ShapeTitlePMb[static_cast<size_t>(page - 1)];
        tab->setStyleSheet(QString("QFrame#%1 { border: none; }").arg(tab->objectName()));
    }
}

// To be called after tabLook changes: it sets the title margins and redraws through SelectPmTab,
// staying on the current page. Spacing is added only for tabs with rounded corners.
void TFormPM::ApplyTabLook() {
    const int spacing = TitleTabRadius(tabLook.tabStyle) > 0 ? kTitleTabSpacing : 0;
    for (TLinkLabel* label : {LabelTitlePM1, LabelTitlePM2})
        label->setContentsMargins(10 + spacing, 0, 10 + spacing, 0);
    SelectPmTab(currentPage_);
}

void TFormPM::ResetMasterFields() {
    ClearSecretEdit(EditUn7zaPW);
    ClearSecretEdit(EditUn7zaPW1);
    EditName3->clear();
    // The backups go too, so cancelling the session does not bring the old master password or
    // keyfile back. The rows are not touched.
    WipeText(backupMaster_);
    WipeText(backupKeyfile_);
}

void TFormPM::ButtonEditName3Click() {
    FileDialogRequest request;
    request.title = Text(OpenDialogKFM->title);
    // The dialog starts in the folder of the present keyfile. Cancelling returns an empty path and
    // leaves the field unchanged.
    request.folder = PathBeforeDelimiter(TextBytes(EditName3));
    const std::string chosen = AskFileToOpen(this, request);
    if (!chosen.empty()) SetTextKeepingBytes(EditName3, chosen);
}

void TFormPM::ExploreKeyfileFolder() {
    const std::string folder = PathBeforeDelimiter(TextBytes(EditName3));
    // A path without a folder part gives nothing to open. The dialogs are needed because ShellOpen
    // takes them by reference.
    if (folder.empty() || !messageDialogs) return;
    ShellOpenContext context;
    if (settings) context.metacharacterMode = settings->MetacharacterMode;
    context.refusedText = values.RefusedCommandText;
    // Only a command that did not start is reported here; the text for a refused one is handed
    // over in the context.
    if (ShellOpen(folder, context, *messageDialogs) == kShellOpenNotStarted)
        messageDialogs->ShowErrorMessage(values.CannotOpenText + " " + folder);
}

void TFormPM::SetKeyfileRowCovered(bool covered) {
    PanelKF->setVisible(covered);
}

bool TFormPM::KeyfileRowCovered() const {
    // isVisible would also be false while the list page is in front, so the panel's own hidden
    // flag is read. The click on the keyfile label relies on this to toggle the row.
    return !PanelKF->isHidden();
}
