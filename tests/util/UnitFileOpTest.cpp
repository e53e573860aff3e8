/*
 * Runs file copies and the progress window as a user would meet them: a replace question answered
 * with Escape or Yes, and a click on Cancel. The copy runs through ShellFileOperationWithWindow,
 * which asks by means of the dialogs object, and the cancel test drives the window through its
 * hooks without any file operation.
 */
#include "util/UnitFileOp.h"

#include "platform/FileSystem.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "util/UnitDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace unit_file_op_tests {

namespace fs = std::filesystem;
using namespace testing_support;

TEST(UnitFileOp, EscapeAtTheReplaceQuestionStopsTheCopy) {
    EnsureQApplication();
    TempFolder folder;
    const std::string a = folder.Write("src/a.txt", "new a");
    const std::string b = folder.Write("src/b.txt", "new b");
    folder.Write("dest/a.txt", "old a");
    TFormDlg dialogs;
    std::string question;
    // The answer is set up before the copy starts, because the modal question holds up the call
    // until it is closed. The label is read before Escape closes the dialog.
    WhenModalOpens([&question](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            question = label->text().toStdString();
        PressEscape(modal);
    });
    EXPECT_EQ(ShellFileOperationWithWindow(nullptr, dialogs, "exists; overwrite it? (no to skip)",
                                           {a, b}, 1, folder / "dest", kShellCopy, 0),
              kShellCancelled);
    EXPECT_EQ(question, "a.txt exists; overwrite it? (no to skip)");
    EXPECT_EQ(platform::ReadRegularFile(folder / "dest/a.txt"), "old a");
    // b.txt had no conflict, so its absence shows that Escape ended the whole copy and did not
    // merely skip a.txt.
    EXPECT_FALSE(fs::exists(folder / "dest/b.txt"));

    // Yes replaces.
    WhenModalOpens([](QWidget* modal) { ClickButton(modal, "byes"); });
    EXPECT_EQ(ShellFileOperationWithWindow(nullptr, dialogs, "exists; overwrite it? (no to skip)",
                                           {a, b}, 1, folder / "dest", kShellCopy, 0),
              kShellDone);
    EXPECT_EQ(platform::ReadRegularFile(folder / "dest/a.txt"), "new a");
    EXPECT_EQ(platform::ReadRegularFile(folder / "dest/b.txt"), "new b");
}

TEST(UnitFileOp, CancelButtonStopsTheOperation) {
    EnsureQApplication();
    TFormFileOp window;
    ShellOperationHooks hooks;
    TFormDlg dialogs;
    hooks = MakeShellOperationHooks(window, dialogs, "");
    EXPECT_FALSE(hooks.cancelRequested());
    window.ShowProgress({"/data/big.bin", 512, 1024});
    EXPECT_TRUE(window.isVisible());
    // The bar counts in thousandths: 512 of 1024 bytes is half, so 500.
    EXPECT_EQ(window.ProgressBarFileOp->value(), 500);
    EXPECT_EQ(window.LabelFileOpBytes->text().toStdString(), "512 B / 1.0 KB");
    window.ButtonFileOpCancel->click();
    EXPECT_TRUE(hooks.cancelRequested());
    hooks.hideProgress();
    EXPECT_FALSE(window.isVisible());
}

} // namespace unit_file_op_tests
