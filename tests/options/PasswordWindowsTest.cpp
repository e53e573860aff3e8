/*
 * Drives the password manager, the password dialog and the keyfile dialog as a user would, then
 * checks what they leave in memory, on screen and on disk. The windows are modal, so a test first
 * queues its answers with Answer and then makes the call that opens them. The acts report what
 * they saw through captured references, and the checks follow once that call has returned. The
 * list file in the scratch folder carries state from one opening to the next, also into fresh
 * windows that play a restart of the program. File choosers are answered from the scripted_run
 * queue instead.
 */
#include "config/Settings.h"
#include "options/PasswordTools.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "util/FileDigests.h"
#include "util/ScriptedRun.h"
#include "util/SmallWindowParts.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace password_windows_tests {

using testing_support::EnsureQApplication;
using testing_support::WhenModalOpens;

namespace {

// A file that cannot be opened reads as an empty string, not as an error, because the iterator of
// a failed stream is at its end at once.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller's next step reads it. Zero bytes inside the string are written too, since its length
// counts and not a terminator.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// EXPECT is used because ASSERT needs a function that returns void. When stat fails, the test is
// marked as failed and the caller gets the zeroed struct.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// One answer to a modal window: the window it expects (objectName) and what the user does there.
struct Act {
    std::string window;
    std::function<void(QWidget*)> run;
};

// Answers the next modal windows in order, one act each. An act runs to its end (answering the
// windows it opens itself) before the next one waits. A window other than the expected one fails
// the test and is closed, so a wrong path never hangs.
void Answer(std::deque<Act> acts) {
    if (acts.empty()) return;
    // The lambda owns its copy of the queue and shortens it, hence mutable. Calling Answer again
    // with the rest arms the next act, and an empty queue ends the chain.
    WhenModalOpens([acts](QWidget* modal) mutable {
        Act act = acts.front();
        acts.pop_front();
        if (modal->objectName().toStdString() != act.window) {
            ADD_FAILURE() << "expected " << act.window << ", got "
                          << modal->objectName().toStdString();
            // The result 2 is neither Accepted (1) nor Rejected (0) of QDialog. Returning here
            // drops the remaining acts, as they were written for a path the windows did not take.
            static_cast<QDialog*>(modal)->done(2);
            return;
        }
        act.run(modal);
        Answer(acts);
    });
}

void Click(QWidget* window, const char* name) {
    testing_support::ClickButton(window, name);
}

// Slots run inside trigger(), so a prompt the action opens has to be answered by acts queued
// before this call. The name must be that of an existing child action, as the pointer is used
// unchecked.
void Trigger(QWidget* window, const char* name) {
    window->findChild<QAction*>(name)->trigger();
}

// setText emits textChanged but not textEdited, so a handler bound to the latter would not notice
// text entered this way.
void SetEdit(QWidget* window, const char* name, const std::string& text) {
    window->findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
}

// The cast relies on the window being a TFormDlg. Acts may call this because Answer has already
// compared the window's name with FormDlg.
std::string DialogMessage(QWidget* dialog) {
    return static_cast<TFormDlg*>(dialog)->LabelDlg->text().toStdString();
}

// The password windows wired as the program wires them, on a scratch configuration folder.
class PasswordWindows : public ::testing::Test {
protected:
    PasswordWindows() {
        settings.KeyfileSizeLimit = 1;
        Wire(pm, pw);
    }

    // Joins two windows in both directions: the manager points to the dialog, and the dialog reads
    // the manager's grid. Nothing is owned, so both must live as long as either is used. Tests
    // call it again with new windows to get a second run on the same folder and settings.
    void Wire(TFormPM& manager, TFormPW& dialog) {
        dialog.messageDialogs = &dlg;
        dialog.settings = &settings;
        dialog.quickPickList = &manager.grid;
        dialog.values.PasswordWord = "Password";
        // The title steers the dialog: with this one the confirmation field comes back when clear
        // display is switched off, while a listing prompt's title keeps it hidden.
        dialog.setWindowTitle("Password");
        manager.messageDialogs = &dlg;
        manager.inputForm = &input;
        manager.passwordForm = &dialog;
        manager.settings = &settings;
        manager.values.ConfFolder = temp.path();
    }

    // Types a new entry through the list menu and the text prompt.
    static Act AddEntryAct(const std::string& password) {
        // The password is captured by value because the act runs long after this function has
        // returned. The inner Answer must come before Trigger, which would otherwise open the
        // prompt with nobody to answer it.
        return {"FormPM", [password](QWidget* window) {
                    Answer({{"FormInput", [password](QWidget* prompt) {
                                 static_cast<TFormInput*>(prompt)->SetQueryText(
                                     QString::fromStdString(password));
                                 Click(prompt, "ButtonPanelInputOK");
                             }}});
                    Trigger(window, "mnew");
                }};
    }

    // Fills in both master password fields with the same text. With ok false the text is still
    // typed but the window is cancelled, which is how tests leave a manager that asks again.
    static Act MasterAct(const std::string& password, bool ok = true) {
        return {"FormPM", [password, ok](QWidget* window) {
                    SetEdit(window, "EditUn7zaPW", password);
                    SetEdit(window, "EditUn7zaPW1", password);
                    Click(window, ok ? "ButtonPanelPMOK" : "ButtonPanelPMCancel");
                }};
    }

    std::string pmPath() const { return temp / "pm"; }

    // Made before the windows are.
    struct Application {
        // Members are built in the order they are declared, and Qt aborts when a widget is made
        // without an application object. Moving this below the windows would end the program in
        // their constructors.
        Application() { EnsureQApplication(); }
    } application;
    // Declared ahead of the windows, so it is destroyed after them and the folder still exists
    // while they are torn down.
    testing_support::TempFolder temp;
    Settings settings;
    TFormDlg dlg;
    TFormInput input;
    TFormPW pw;
    TFormPM pm;
};

} // namespace

TEST_F(PasswordWindows, FirstUseAsksForAMasterPasswordUntilOneIsGiven) {
    bool sawMasterPage = false, titleHidden = false;
    std::string warning;
    Answer({{"FormPM",
             [&](QWidget* window) {
                 auto* manager = static_cast<TFormPM*>(window);
                 sawMasterPage = manager->PagesPM->currentWidget() == manager->TabSheetMasterPW;
                 titleHidden = manager->LabelTitlePM1->isHidden();
                 Click(window, "ButtonPanelPMOK"); // no master password: said, shown again
             }},
            {"FormDlg",
             [&](QWidget* dialog) {
                 warning = DialogMessage(dialog);
                 Click(dialog, "bok");
             }},
            MasterAct("M-pass-1")});
    // Blocks until the last window is closed. The first OK has no password, so the warning comes
    // and the manager opens again for the third act.
    pm.OpenPasswordManager(1);
    EXPECT_TRUE(sawMasterPage);
    EXPECT_TRUE(titleHidden);
    EXPECT_EQ(warning, pm.LablePMHint->text().toStdString());
    const std::string bytes = ReadBytes(pmPath());
    ASSERT_EQ(bytes.size(), 32u);
    // The cast matters where char is signed: 0xFC would be compared as a negative number and never
    // match.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFC);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xA5);
    // The mask cuts the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(StatOf(pmPath()).st_mode & 07777, 0600u);
    EXPECT_EQ(pm.PasswordListLocked, 0);
}

TEST_F(PasswordWindows, EntriesSurviveARestartOnlyWithTheRightMasterPassword) {
    Answer({MasterAct("M-pass-1")});
    pm.OpenPasswordManager(1);
    // Kept to tell a replaced file from one rewritten in place, which would still have this inode.
    const ino_t firstInode = StatOf(pmPath()).st_ino;

    Answer({AddEntryAct("abcdefghijklmnop"),
            AddEntryAct("0123456789ABCDEF"),
            {"FormPM", [](QWidget* window) { Click(window, "ButtonPanelPMOK"); }}});
    // The master password is already known in this run, so the acts start on the list at once. The
    // two 16-character entries make the file grow from 32 to 84 bytes.
    pm.OpenPasswordManager(1);
    EXPECT_EQ(ReadBytes(pmPath()).size(), 84u);
    EXPECT_NE(StatOf(pmPath()).st_ino, firstInode);
    EXPECT_EQ(ReadBytes(pmPath()).find("abcdefghijklmnop"), std::string::npos);

    // A new run: the start-up load finds no master password and leaves the list locked.
    TFormPW pw2;
    TFormPM pm2;
    Wire(pm2, pw2);
    pm2.LoadPasswordList();
    EXPECT_EQ(pm2.PasswordListLocked, 1);
    EXPECT_TRUE(pm2.grid.rows.empty());
    int masterShows = 0;
    // The wrong password brings the master page back instead of a message, the right one leads on
    // to the list. The counter proves that both rounds took place, and a message box in between
    // would fail on its name.
    Answer({{"FormPM",
             [&](QWidget* window) {
                 ++masterShows;
                 SetEdit(window, "EditUn7zaPW", "wrong");
                 SetEdit(window, "EditUn7zaPW1", "wrong");
                 Click(window, "ButtonPanelPMOK");
             }},
            {"FormPM",
             [&](QWidget* window) {
                 ++masterShows;
                 SetEdit(window, "EditUn7zaPW", "M-pass-1");
                 SetEdit(window, "EditUn7zaPW1", "M-pass-1");
                 Click(window, "ButtonPanelPMOK");
             }},
            {"FormPM", [&](QWidget* window) {
                 auto* manager = static_cast<TFormPM*>(window);
                 EXPECT_EQ(manager->PagesPM->currentWidget(), manager->TabSheetPWlist);
                 EXPECT_EQ(manager->StringGridPM->rowCount(), 2);
                 EXPECT_EQ(manager->StringGridPM->item(1, 1)->text(), "0123456789ABCDEF");
                 EXPECT_EQ(manager->StringGridPM->item(1, 0)->text(), "2");
                 // Cancel drops edits made in this opening but not the list just loaded, so the
                 // lock stays off and the quick picks below are filled.
                 Click(window, "ButtonPanelPMCancel");
             }}});
    pm2.OpenPasswordManager(1);
    EXPECT_EQ(masterShows, 2);
    EXPECT_EQ(pm2.PasswordListLocked, 0);
    // The quick picks of the password dialog follow the list, never showing a password.
    EXPECT_TRUE(pw2.QuickPicks[0]->isVisible() || !pw2.QuickPicks[0]->text().isEmpty());
    EXPECT_EQ(pw2.QuickPicks[0]->text(), "Password 1");
    EXPECT_EQ(pw2.QuickPicks[1]->text(), "Password 2");
    EXPECT_FALSE(pw2.QuickPicks[2]->isVisible());
}

TEST_F(PasswordWindows, ATamperedListWarnsLoadsNothingAndKeepsTheFile) {
    // Loaded is also the status of a successful save, so it is the value to expect here.
    ASSERT_EQ(SavePasswordListFile(pmPath(), {{"abcdefghijklmnop", ""}}, "M-pass-1"),
              TPasswordListStatus::Loaded);
    std::string bytes = ReadBytes(pmPath());
    // Flipping one bit always changes the byte, and offset 20 exists in any list file, since even
    // an empty list takes 32 bytes.
    bytes[20] = static_cast<char>(bytes[20] ^ 0x01);
    WriteBytes(pmPath(), bytes);

    pm.LoadPasswordList();
    ASSERT_EQ(pm.PasswordListLocked, 1);
    std::string warning;
    Answer({MasterAct("M-pass-1"),
            {"FormDlg",
             [&](QWidget* dialog) {
                 warning = DialogMessage(dialog);
                 Click(dialog, "bok");
             }},
            MasterAct("M-pass-1", false)});
    pm.OpenPasswordManager(1);
    EXPECT_NE(warning.find("tampered"), std::string::npos) << warning;
    EXPECT_NE(warning.find("Nothing was loaded"), std::string::npos) << warning;
    EXPECT_TRUE(pm.grid.rows.empty());
    EXPECT_EQ(pm.PasswordListLocked, 1);
    EXPECT_EQ(ReadBytes(pmPath()), bytes);

    // A changed salt only leaves the list locked, without a message.
    ASSERT_EQ(SavePasswordListFile(pmPath(), {{"abcdefghijklmnop", ""}}, "M-pass-1"),
              TPasswordListStatus::Loaded);
    bytes = ReadBytes(pmPath());
    bytes[3] = static_cast<char>(bytes[3] ^ 0x40);
    WriteBytes(pmPath(), bytes);
    // No FormDlg act stands between the two, so a message would fail the test by its name. Unlike
    // the flipped byte 20, this change cannot be told from a wrong password.
    Answer({MasterAct("M-pass-1"), MasterAct("M-pass-1", false)});
    pm.OpenPasswordManager(1);
    EXPECT_TRUE(pm.grid.rows.empty());
    EXPECT_EQ(ReadBytes(pmPath()), bytes);
}

TEST_F(PasswordWindows, AnEmptyPasswordIsRefusedAndCancelRestoresTheList) {
    Answer({MasterAct("M-pass-1")});
    pm.OpenPasswordManager(1);
    Answer({AddEntryAct("keep-me-1"),
            AddEntryAct("keep-me-2"),
            {"FormPM", [](QWidget* window) { Click(window, "ButtonPanelPMOK"); }}});
    pm.OpenPasswordManager(1);
    const std::string saved = ReadBytes(pmPath());

    std::string refusal;
    Answer({{"FormPM", [&](QWidget* window) {
                 Answer(
                     {{"FormInput", [](QWidget* prompt) { Click(prompt, "ButtonPanelInputOK"); }},
                      {"FormDlg",
                       [&](QWidget* dialog) {
                           refusal = DialogMessage(dialog);
                           Click(dialog, "bok");
                       }},
                      {"FormPM", [](QWidget* manager) {
                           auto* form = static_cast<TFormPM*>(manager);
                           EXPECT_EQ(form->grid.rows.size(), 2u);
                           // Remove, sort and clear, then cancel it all.
                           form->StringGridPM->setCurrentCell(0, 1);
                           // Making a cell current is not enough for mremove: the manager acts on
                           // the last press, which a real click would report with this signal.
                           emit form->StringGridPM->cellPressed(0, 1);
                           Trigger(manager, "mremove");
                           EXPECT_EQ(form->grid.rows.size(), 1u);
                           // The first column holds the position, not an identity: once row 0 is
                           // gone, the entry numbered 2 is renumbered to 1.
                           EXPECT_EQ(form->StringGridPM->item(0, 0)->text(), "1");
                           Answer({{"FormDlg", [](QWidget* dialog) { Click(dialog, "byes"); }},
                                   {"FormPM", [](QWidget* again) {
                                        EXPECT_EQ(static_cast<TFormPM*>(again)->grid.rows.size(),
                                                  0u);
                                        Click(again, "ButtonPanelPMCancel");
                                    }}});
                           Trigger(manager, "mreset");
                       }}});
                 Trigger(window, "mnew");
             }}});
    pm.OpenPasswordManager(1);
    EXPECT_NE(refusal.find("empty password"), std::string::npos) << refusal;
    ASSERT_EQ(pm.grid.rows.size(), 2u);
    EXPECT_EQ(pm.grid.rows[0].password, "keep-me-1");
    EXPECT_EQ(pm.grid.rows[1].password, "keep-me-2");
    EXPECT_EQ(pm.StringGridPM->item(1, 0)->text(), "2");
    EXPECT_EQ(ReadBytes(pmPath()), saved);
}

TEST_F(PasswordWindows, KeyfileMasterKeyWithAndWithoutPassword) {
    const std::string keyfile = temp.Write("master.key", std::string(300, 'k'));
    const std::string other = temp.Write("other.key", std::string(300, 'o'));
    // An empty password gives a key made from the keyfile alone; otherwise the password is
    // appended to the keyfile's hash. The order counts, as the manager must build the same string.
    for (const std::string& password : {std::string(), std::string("M-pass-1")}) {
        std::string key;
        ASSERT_EQ(HashFileBase64(key, keyfile, true), 0);
        ASSERT_EQ(SavePasswordListFile(pmPath(), {{"entry-pw", ""}}, key + password),
                  TPasswordListStatus::Loaded);
        // The wrong keyfile goes first, and new windows are made for both passes so that no
        // unlocked state carries over. The first load finds no key and the second uses the fields
        // filled in between.
        for (const auto& [file, opens] : {std::pair{other, false}, std::pair{keyfile, true}}) {
            TFormPW dialog;
            TFormPM manager;
            Wire(manager, dialog);
            manager.LoadPasswordList();
            manager.EditName3->setText(QString::fromStdString(file));
            manager.EditUn7zaPW->setText(QString::fromStdString(password));
            manager.EditUn7zaPW1->setText(QString::fromStdString(password));
            manager.LoadPasswordList();
            EXPECT_EQ(manager.PasswordListLocked, opens ? 0 : 1) << file << " " << password;
            EXPECT_EQ(manager.grid.rows.size(), opens ? 1u : 0u);
        }
    }
}

TEST_F(PasswordWindows, PlainExportAsksFirstAndEncryptedExportCopiesTheFile) {
    Answer({MasterAct("M-pass-1")});
    pm.OpenPasswordManager(1);
    std::filesystem::create_directory(temp / "out");
    scripted_run::Activate();
    scripted_run::QueueFileAnswer(temp / "out/");
    pm.ExportEncrypted();
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(temp / "out"))
        files.push_back(item.path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadBytes(files[0]), ReadBytes(pmPath()));
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".bak");

    // Added to the grid but not saved, so the text export below shows that it writes the list in
    // memory and not the file.
    AddPasswordRow(pm.grid, "clear-pw");
    Answer({{"FormDlg", [](QWidget* dialog) { Click(dialog, "bno"); }}});
    pm.ExportPlain(); // declined: no folder asked, nothing written
    Answer({{"FormDlg", [](QWidget* dialog) { Click(dialog, "byes"); }}});
    scripted_run::QueueFileAnswer(temp / "out/");
    pm.ExportPlain();
    std::string text;
    for (const auto& item : std::filesystem::directory_iterator(temp / "out"))
        if (item.path().extension() == ".txt") text = item.path().string();
    ASSERT_FALSE(text.empty());
    // The text starts with the UTF-8 byte order mark. The literal is split in two because c is a
    // hex digit and would be taken into the \xBF escape.
    EXPECT_EQ(ReadBytes(text), "\xEF\xBB\xBF"
                               "clear-pw\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(StatOf(text).st_mode & 07777, 0600u);
}

TEST_F(PasswordWindows, PasswordDialogStrengthBarEnterAndQuickPicks) {
    EXPECT_EQ(pw.ShapePW->maximumHeight(), 0);
    pw.EditPWpass->setText("abcde"); // score 23
    EXPECT_EQ(pw.ShapePW->maximumHeight(), 8);
    EXPECT_EQ(pw.ShapePW->palette().color(QPalette::Window), QColor(224, 32, 32));
    // The sixth letter repeats an earlier one and adds a single point, which is just enough to
    // cross from red to amber between 23 and 24.
    pw.EditPWpass->setText("abcdea"); // score 24
    EXPECT_EQ(pw.ShapePW->palette().color(QPalette::Window), QColor(240, 176, 0));
    pw.EditPWpass->setText("");
    EXPECT_EQ(pw.ShapePW->maximumHeight(), 0);

    // Enter in the confirmation field accepts as OK does.
    Answer({{"FormPW", [](QWidget* window) {
                 auto* confirm = window->findChild<QLineEdit*>("EditPWconfirm");
                 confirm->setFocus();
                 QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                 QApplication::sendEvent(confirm, &enter);
             }}});
    EXPECT_EQ(pw.exec(), 1);

    // Quick picks: captions from notes or numbers, never the password; a pick fills both fields.
    pm.grid.rows = {{"first-secret", "bank"}, {"", "no password"}, {"third-secret", ""}};
    pm.SetPasswordQuickPicks(4);
    EXPECT_TRUE(pw.mpwspacer2->isVisible());
    EXPECT_EQ(pw.QuickPicks[0]->text(), "bank");
    EXPECT_FALSE(pw.QuickPicks[1]->isVisible());
    EXPECT_EQ(pw.QuickPicks[2]->text(), "Password 3");
    for (QAction* pick : pw.QuickPicks)
        EXPECT_FALSE(pick->text().contains("secret"));
    pw.QuickPicks[2]->trigger();
    EXPECT_EQ(pw.EditPWpass->text(), "third-secret");
    EXPECT_EQ(pw.EditPWconfirm->text(), "third-secret");
    pm.SetPasswordQuickPicks(0);
    for (QAction* pick : pw.QuickPicks)
        EXPECT_FALSE(pick->isVisible());
    EXPECT_FALSE(pw.mpwspacer2->isVisible());
}

TEST_F(PasswordWindows, PasswordDialogShowInClearAndForcedTyping) {
    // The window is never shown here, so isVisible would be false for its children whatever the
    // code does. isHidden tells whether a field itself was hidden.
    pw.CheckBoxShowPWField->click();
    EXPECT_EQ(pw.EditPWpass->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(pw.EditPWconfirm->isHidden());
    pw.setWindowTitle("Archive is unreadable, may be password protected");
    pw.CheckBoxShowPWField->click();
    EXPECT_EQ(pw.EditPWpass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(pw.EditPWconfirm->isHidden()); // a listing prompt keeps it hidden
    pw.setWindowTitle("Password");
    // Two clicks, on and off again, because the confirmation field is reconsidered when the box
    // changes, not when the title does.
    pw.CheckBoxShowPWField->click();
    pw.CheckBoxShowPWField->click();
    EXPECT_FALSE(pw.EditPWconfirm->isHidden());

    pw.EditPWpass->setText("typed");
    pw.EditPWconfirm->setText("typed");
    pw.LabelPWkeyfileClick();
    EXPECT_FALSE(pw.KeyfileRowCovered());
    // Forced typing empties both fields, locks the entry and covers the keyfile row opened just
    // before. Switching it off unlocks the entry but leaves the row covered.
    pw.CheckBoxIntPw->click();
    EXPECT_TRUE(pw.EditPWpass->text().isEmpty());
    EXPECT_TRUE(pw.EditPWconfirm->text().isEmpty());
    EXPECT_TRUE(pw.KeyfileRowCovered());
    EXPECT_FALSE(pw.EditPWpass->isEnabled());
    pw.CheckBoxIntPw->click();
    EXPECT_TRUE(pw.EditPWpass->isEnabled());
    EXPECT_TRUE(pw.KeyfileRowCovered());

    // The cover panel hides the keyfile row whoever shows it.
    pw.PanelKF->hide();
    EXPECT_FALSE(pw.EditPWkeyfile->isHidden());
    EXPECT_FALSE(pw.ButtonPWkeyfile->isHidden());
    pw.PanelKF->show();
    EXPECT_TRUE(pw.EditPWkeyfile->isHidden());
    EXPECT_TRUE(pw.ButtonPWkeyfile->isHidden());
}

TEST_F(PasswordWindows, ManagerListSortsMovesAndTypesAhead) {
    for (const char* password : {"delta", "alpha", "charlie", "bravo"})
        AddPasswordRow(pm.grid, password);
    pm.ShowGrid();
    auto column = [&](int c) {
        std::string cells;
        for (int row = 0; row < pm.StringGridPM->rowCount(); ++row)
            cells += pm.StringGridPM->item(row, c)->text().toStdString() + " ";
        return cells;
    };
    // The mark in column 3 sits on the row added last, bravo. It belongs to the entry, so sorting
    // takes it along to row 1, while column 0 is numbered anew.
    EXPECT_EQ(column(3), "0 0 0 1 ");
    pm.SortByColumn(1);
    EXPECT_EQ(column(1), "alpha bravo charlie delta ");
    EXPECT_EQ(column(0), "1 2 3 4 ");
    EXPECT_EQ(column(3), "0 1 0 0 ");
    pm.SortByColumn(1); // the same column again: reversed
    EXPECT_EQ(column(1), "delta charlie bravo alpha ");
    // Moves delta from row 0 to row 3, and the three rows between shift up by one.
    pm.StringGridPMColRowMoved(0, 3);
    EXPECT_EQ(column(1), "charlie bravo alpha delta ");
    EXPECT_EQ(column(0), "1 2 3 4 ");

    pm.StringGridPM->setCurrentCell(0, 1);
    pm.TypeAhead('d');
    EXPECT_EQ(pm.StringGridPM->currentRow(), 3);
    // The search ignores case and starts after the current row: from row 3 it goes on at the top
    // and finds charlie.
    pm.TypeAhead('C'); // wraps round to the first row
    EXPECT_EQ(pm.StringGridPM->currentRow(), 0);
    pm.TypeAhead('z'); // no match: stays
    EXPECT_EQ(pm.StringGridPM->currentRow(), 0);

    // Removing with the header last clicked does nothing.
    pm.mremoveClick();
    EXPECT_EQ(pm.grid.rows.size(), 4u);
}

TEST_F(PasswordWindows, KeyfileDialogMakesPrivateFilesAndPasswords) {
    TFormKF kf;
    kf.messageDialogs = &dlg;
    kf.settings = &settings;
    kf.values.SeedFilePath = temp / "rnd";
    scripted_run::Activate();

    scripted_run::QueueFileAnswer(temp / "KeyFile");
    kf.ButtonKFClick();
    EXPECT_EQ(ReadBytes(temp / "KeyFile").size(), 256u);
    EXPECT_EQ(StatOf(temp / "KeyFile").st_mode & 07777, 0600u);
    EXPECT_EQ(kf.ProgressBarKF->value(), 0);

    for (bool lettersOnly : {true, false}) {
        kf.CheckBoxSuggestPW->setChecked(lettersOnly);
        for (int length : {4, 64}) {
            kf.SpinEditSuggestPW->setValue(length);
            kf.ButtonSuggestPWClick();
            const std::string password = kf.EditSuggestPW->text().toStdString();
            ASSERT_EQ(password.size(), static_cast<size_t>(length));
            if (!lettersOnly) continue;
            // Digits pass as well as letters. The cast is needed because isalnum is undefined for
            // negative char values.
            for (char c : password)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << password;
        }
    }

    const std::string file = temp.Write("any.bin", "some file content");
    scripted_run::QueueFileAnswer(file);
    kf.ButtonPWfromhashClick();
    std::string digest;
    ASSERT_EQ(HashFileBase64(digest, file, true), 0);
    EXPECT_EQ(kf.EditPWfromhash->text().toStdString(), digest);
    // Base64 turns 32 bytes into eleven groups of four characters, padding included, which makes
    // 44.
    EXPECT_EQ(digest.size(), 44u);

    // Typed keys feed the pool and move the bar; Enter there does not close the window.
    bool stillOpen = false;
    int bar = -1;
    Answer({{"FormKF", [&](QWidget* window) {
                 auto* keys = window->findChild<QLineEdit*>("EditEnt");
                 keys->setFocus();
                 QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
                 QApplication::sendEvent(keys, &a);
                 // Read before Enter is sent, so the value 2 comes from the single typed key. The
                 // starting values -1 and false make the checks fail if this act never runs.
                 bar = static_cast<TFormKF*>(window)->ProgressBarKF->value();
                 QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                 QApplication::sendEvent(keys, &enter);
                 stillOpen = window->isVisible();
                 Click(window, "ButtonPanelKFOK");
             }}});
    kf.ctrlF9Execute();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(bar, 2);

    // Every close writes a new seed file.
    Answer({{"FormKF", [](QWidget* window) { testing_support::PressEscape(window); }}});
    kf.ctrlF9Execute();
    // Holds the seed left by Escape, which the close by OK must then replace, so both ways out are
    // covered.
    const std::string first = ReadBytes(temp / "rnd");
    ASSERT_EQ(first.size(), 256u);
    EXPECT_EQ(StatOf(temp / "rnd").st_mode & 07777, 0600u);
    Answer({{"FormKF", [](QWidget* window) { Click(window, "ButtonPanelKFOK"); }}});
    kf.ctrlF9Execute();
    EXPECT_NE(ReadBytes(temp / "rnd"), first);

    // A cancelled save dialog makes no keyfile and says so.
    std::string warning;
    Answer({{"FormDlg", [&](QWidget* dialog) {
                 warning = DialogMessage(dialog);
                 Click(dialog, "bok");
             }}});
    scripted_run::QueueFileAnswer("");
    kf.ButtonKFClick();
    EXPECT_EQ(warning, "KeyFile not created");
}

} // namespace password_windows_tests
