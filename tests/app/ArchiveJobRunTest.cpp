/*
 * Starts archive jobs from the archive page of a shown main window and checks what they leave:
 * files on disk, the command log, message texts and window titles. The fixture makes a small
 * source tree and the window; a test then fills the add list, picks a format, sets its options and
 * starts the job, by the OK button or by StartArchiveTask. Whatever watches a job, such as
 * CatchMessage or a title listener, has to be in place before the job starts.
 */
#include "app/archive/ArchiveJobRun.h"

#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/window/MainPages.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "tasks/UnitGwrap.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace archive_job_run_tests {

namespace {

namespace fs = std::filesystem;

// Jobs of the archive page run on the real window with the real 7-Zip.
class ArchiveJobRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        dir = user.root().path() + "job/";
        fs::create_directories(dir + "src/sub");
        // The unnamed stream closes at the end of the statement, so the text is on disk before an
        // archiver reads it.
        std::ofstream(dir + "src/a.txt") << "alpha";
        std::ofstream(dir + "src/sub/b.txt") << "beta";
        form->state.settings.TaskWindowKeepOpenMode = 4;
        form->state.processOptions.logFlag = 1;
        SetMainPage(*form, "archive");
    }

    void Password(const std::string& password, bool encryptNames) {
        TFormPW& pw = *form->windows.FormPW;
        pw.SetEntries(password);
        pw.CheckBoxEncFn->setChecked(encryptNames);
    }

    // Closes the next message box and keeps its texts.
    void CatchMessage() {
        // Armed before the job starts, because a modal box runs its own event loop and holds up
        // the caller until it is closed. The labels are read before the click that closes the box.
        testing_support::WhenModalOpens([this](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                message += label->text().toStdString() + "\n";
            testing_support::ClickButton(modal, "bok");
        });
    }

    // Gives back the exit code alone; input goes to the tool's standard input, which is how a
    // password prompt gets its answer.
    int Tool(const std::vector<std::string>& arguments, const std::string& input = {}) {
        return platform::RunAndCapture(arguments, input).exitCode;
    }

    // Declared before form, so it is constructed first and destroyed after the window.
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form;
    std::string dir;
    std::string message;
};

TEST_F(ArchiveJobRunTest, EncryptedSevenZipFromThePageKeepsThePasswordOffEveryLine) {
    AddPathsToAddList(*form, {dir + "src/"});
    SetArchiveFormatUI(form->state, "7Z");
    Password("pässwörd", true);
    form->archive->ButtonArchiveOK->click();
    const std::string archive = dir + "src.7z";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_EQ(Tool({"7zz", "t", archive}, "pässwörd\n"), 0);
    // An empty line answers the prompt here. Were only the contents encrypted, listing the names
    // would still succeed.
    EXPECT_NE(Tool({"7zz", "l", "-p", archive}, "\n"), 0); // names encrypted too
    bool ran = false;
    // Two conditions over the log: no line may hold the password, and at least one must hold the
    // bare -p beside -mhe=on. Without ran, an empty log would pass.
    for (const std::string& line : form->state.processOptions.commandLog) {
        ran = ran || line.find(" -p -mhe=on ") != std::string::npos;
        EXPECT_EQ(line.find("pässwörd"), std::string::npos) << line;
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(form->state.jobLists.add.Empty()); // the page was cleared for the next job
}

TEST_F(ArchiveJobRunTest, ZipRefusesANonAsciiPasswordBeforeRunningAnything) {
    AddPathsToAddList(*form, {dir + "src/"});
    SetArchiveFormatUI(form->state, "ZIP");
    Password("pässwörd", false);
    // The log is compared with its size before the start, so lines already in it do not matter.
    const size_t logged = form->state.processOptions.commandLog.size();
    CatchMessage();
    StartArchiveTask(*form);
    EXPECT_NE(message.find("only ASCII characters in passwords"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir + "src.zip"));
    EXPECT_EQ(form->state.processOptions.commandLog.size(), logged);
    EXPECT_FALSE(form->state.jobLists.add.Empty()); // the page stays as it was
}

TEST_F(ArchiveJobRunTest, SeparateArchivesWithAFailedItemDeleteNothing) {
    const std::string first = dir + "one.txt", second = dir + "two.txt";
    std::ofstream(first) << "1";
    std::ofstream(second) << "2";
    AddPathsToAddList(*form, {first, second});
    SetArchiveFormatUI(form->state, "7Z");
    OptionControls& c = form->state.options.controls;
    c.SetChecked("CheckBoxSeparate", true);
    c.SetChecked("CheckBoxDeleteInputAdd", true);
    c.SetChecked("CheckBoxNoConf", true);
    // Removed after it was added, so the list still names it: one.txt is archived, two.txt cannot
    // be, and one failure must keep both from deletion.
    fs::remove(second); // its run ends with a warning: the input is gone
    CatchMessage();
    StartArchiveTask(*form);
    EXPECT_TRUE(fs::exists(dir + "one.7z"));
    EXPECT_TRUE(fs::exists(first)); // not deleted: another item failed
    EXPECT_NE(message.find("original files will not be deleted"), std::string::npos) << message;
}

TEST_F(ArchiveJobRunTest, TheTestAfterCreationNamesTheArchiveMade) {
    std::vector<std::string> endings;
    TFormGwrap* window = form->windows.FormGwrap;
    // Connected before the click, since titles change while the job runs. Error endings are kept
    // too, so that a failed run shows in the printed list.
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [&endings](const QString& title) {
                         if (title.startsWith("Done:") || title.startsWith("Error"))
                             endings.push_back(title.toStdString());
                     });
    AddPathsToAddList(*form, {dir + "src/"});
    SetArchiveFormatUI(form->state, "7Z");
    form->state.options.controls.SetChecked("CheckBoxAutoTest", true);
    form->archive->ButtonArchiveOK->click();
    ASSERT_TRUE(fs::exists(dir + "src.7z"));
    EXPECT_NE(std::find(endings.begin(), endings.end(), "Done: Test src.7z"), endings.end())
        << ::testing::PrintToString(endings);
}

} // namespace

} // namespace archive_job_run_tests
