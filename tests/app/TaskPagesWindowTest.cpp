/*
 * Drives the program's main window the way a user would and checks what the archive, extract and
 * browser pages do in response. The fixture builds a window for a scratch user; a test then sets
 * widgets or calls page functions, and reads the outcome from other widgets, from the shared state
 * in main->state, or from files on disk. Handlers for modal dialogs and scripted file answers are
 * set up before the action that needs them, because that action runs to its end before the test
 * continues. Several tests start by forcing an option or list into a known state, so that the
 * later check can be put down to the step under test.
 */
#include "AppTestSupport.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/JobListLayoutCommands.h"
#include "app/jobpages/JobListPages.h"
#include "app/window/MainPages.h"
#include "support/DialogDriver.h"
#include "support/MouseClicks.h"
#include "support/SmallTmpfs.h"
#include "util/FileNameRules.h"
#include "util/ScriptedRun.h"
#include "util/UnitAdvf.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace task_pages_window_tests {

using namespace app_test;
using testing_support::ClickWidget;

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so ticked boxes, job lists and files made
// under data do not carry over from one test to the next.
class TaskPagesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use main
        // without checking it again.
        ASSERT_NE(main, nullptr);
        // The path ends in a slash, so data + name is a full path, and the same string can be
        // compared directly with the folder fields of the pages.
        data = user.root().path() + "data/";
        fs::create_directories(data);
    }

    // Looks the control up by its designed name. The check is EXPECT because ASSERT needs a
    // function returning void; on a wrong name or type the failure prints the name and the caller
    // gets null back.
    template <class T> T* Get(const char* name) {
        T* control = main->designed.Get<T>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QCheckBox* Box(const char* name) { return Get<QCheckBox>(name); }
    // As a user ticks or clears a box.
    void SetBox(const char* name, bool on) {
        QCheckBox* box = Box(name);
        // click() emits clicked as a real press does, which setChecked() would not. A box already
        // in the wanted state is left alone, because a click would flip it the wrong way, and a
        // disabled box ignores the click.
        if (box->isChecked() != on) box->click();
    }
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned. The default text matters: a later test compares an untouched file with
    // "x".
    std::string MakeFile(const std::string& name, const std::string& text = "x") {
        std::ofstream(data + name) << text;
        return data + name;
    }
    // Returns the bytes unchanged, including a byte order mark. A file that cannot be opened gives
    // an empty string, so comparing with expected content fails instead of crashing.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TFormAdvf& Filters() { return *main->windows.FormAdvf; }
    // Joins the rows of the add list in order, with ";" after each, so one comparison catches a
    // missing, repeated or reordered row: two rows give "one;two;".
    std::string AddPaths() {
        std::string paths;
        for (const JobListRow& row : main->state.jobLists.add.Rows())
            paths += row.path + ";";
        return paths;
    }

    // Members are destroyed in reverse order, so the window declared below goes first, while the
    // scratch user still exists. Keep user above main.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
    std::string data;
};

TEST_F(TaskPagesWindowTest, TypedOutputNameSplitsIntoFolderAndName) {
    SetMainPage(*main, "archive");
    // Setting the full name must fill the other two fields: the folder keeps its trailing slash,
    // and the double ending .tar.gz is removed as a whole, leaving "name" and not "name.tar".
    main->archive->EditAddName->setText(QString::fromStdString(data + "name.tar.gz"));
    EXPECT_EQ(main->archive->EditAddFilepath->text().toStdString(), data);
    EXPECT_EQ(main->archive->EditAddFilename->text().toStdString(), "name");
    // An ending that is no archive type belongs to the name, so .txt stays.
    main->archive->EditAddName->setText(QString::fromStdString(data + "name.txt"));
    EXPECT_EQ(main->archive->EditAddFilename->text().toStdString(), "name.txt");
    // The free space follows the typed name's file system.
    main->state.browserView.FreeSpaceText.clear();
    // The text was emptied just before, so finding it filled again shows that this edit refreshed
    // it.
    main->archive->EditAddName->setText(QString::fromStdString(data + "other.7z"));
    EXPECT_FALSE(main->state.browserView.FreeSpaceText.empty());
}

TEST_F(TaskPagesWindowTest, ArchivePageBoxesLockEachOther) {
    SetMainPage(*main, "archive");
    // Putting everything into the same archive implies separate handling, so this tick also ticks
    // CheckBoxSeparate and locks it. The output name field gives way to EditAddSame.
    SetBox("CheckBoxSameArc", true);
    EXPECT_TRUE(Box("CheckBoxSeparate")->isChecked());
    EXPECT_FALSE(Box("CheckBoxSeparate")->isEnabled());
    EXPECT_FALSE(main->archive->EditAddSame->isHidden());
    EXPECT_FALSE(main->archive->EditAddName->isEnabled());

    SetBox("CheckBoxConvert", true);
    EXPECT_EQ(main->archive->LabelTitleAdd1->text(), "      Convert      ");
    EXPECT_FALSE(Box("CheckBoxConvertPW")->isHidden());
    EXPECT_FALSE(Box("CheckBoxConvertVerbose")->isHidden());

    // Ticked while the other three are still on, so this covers clearing them as well as locking
    // them. Their side effects must go too: the name field is enabled again, EditAddSame hides and
    // the title returns to Archive.
    SetBox("CheckBoxTarBefore", true);
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"}) {
        EXPECT_FALSE(Box(name)->isChecked()) << name;
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(main->archive->EditAddName->isEnabled());
    EXPECT_TRUE(main->archive->EditAddSame->isHidden());
    EXPECT_EQ(main->archive->LabelTitleAdd1->text(), "      Archive      ");
    // Releasing the lock enables the three boxes but does not bring back their earlier ticks.
    SetBox("CheckBoxTarBefore", false);
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"}) {
        EXPECT_FALSE(Box(name)->isChecked()) << name;
        EXPECT_TRUE(Box(name)->isEnabled()) << name;
    }

    for (const char* list : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"}) {
        auto* combo = Get<QComboBox>(list);
        combo->setCurrentIndex(2);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand to reach the code that copies the index to the other two lists.
        emit combo->activated(2);
        for (const char* other : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"})
            EXPECT_EQ(Get<QComboBox>(other)->currentIndex(), 2) << list << " -> " << other;
        // Back to 0 before the next list takes its turn; otherwise the others would still stand at
        // 2 and the check would pass without any copying.
        combo->setCurrentIndex(0);
        emit combo->activated(0);
    }
}

// Ticking "enumerate content of directories" reads the job list again: the folder already listed
// gets its content counted.
TEST_F(TaskPagesWindowTest, EnumeratingFoldersReadsTheListAgain) {
    fs::create_directories(data + "docs");
    std::ofstream(data + "docs/a.txt") << "12345";
    std::ofstream(data + "docs/b.txt") << "678";
    QCheckBox* enumerate = Box("CheckBoxEnumd");
    ASSERT_NE(enumerate, nullptr);
    // The option has to be off when the folder is added, so that its row starts out uncounted.
    if (enumerate->isChecked()) enumerate->click();
    ASSERT_EQ(main->state.settings.EnumerateInputFolders, 0);
    SetMainPage(*main, "archive");
    AddPathsToAddList(*main, std::vector<std::string>{data + "docs/"});
    // A reference, not a copy, so the checks after the click see the list as it was read again.
    const JobList& list = main->state.jobLists.add;
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_FALSE(list.Rows()[0].counted);

    enumerate->click();
    EXPECT_EQ(main->state.settings.EnumerateInputFolders, 1);
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_TRUE(list.Rows()[0].counted);
    // The two files hold 5 and 3 bytes, so the folder counts 8.
    EXPECT_EQ(list.Rows()[0].bytes, 8u);
}

// Turning "Extract then move to destination" off forgets a pending move; turning it on keeps it.
TEST_F(TaskPagesWindowTest, TwoStepOptionOffForgetsThePendingMove) {
    QCheckBox* twoStep = Box("CheckBoxrelative");
    ASSERT_NE(twoStep, nullptr);
    // Starting from on makes the first click below turn the option off and the second turn it on.
    if (!twoStep->isChecked()) twoStep->click();
    extract::ExtractJobState& job = main->state.extractJob;
    // Fills in a pending move. It is called before each click, because switching off empties these
    // fields and the second half needs something that can be kept.
    const auto pending = [&job] {
        job.TwoStepActive = true;
        job.ForceTwoStep = true;
        job.TwoStepDestination = "/tmp/out/";
        job.TwoStepSubPath = "docs";
    };
    pending();
    twoStep->click();
    EXPECT_FALSE(twoStep->isChecked());
    EXPECT_FALSE(job.TwoStepActive);
    EXPECT_FALSE(job.ForceTwoStep);
    EXPECT_EQ(job.TwoStepDestination, "");
    EXPECT_EQ(job.TwoStepSubPath, "");

    pending();
    twoStep->click();
    EXPECT_TRUE(twoStep->isChecked());
    EXPECT_TRUE(job.TwoStepActive);
    EXPECT_EQ(job.TwoStepDestination, "/tmp/out/");
}

TEST_F(TaskPagesWindowTest, ExtractPageBoxesAndTabs) {
    SetMainPage(*main, "extract");
    // Absolute paths rule out the other two zpaq choices, which are locked while this is on and
    // freed when it is cleared.
    SetBox("CheckBoxzpaqabsolute", true);
    EXPECT_FALSE(Box("CheckBoxzpaqall")->isEnabled());
    EXPECT_FALSE(Box("CheckBoxzpaqfull")->isEnabled());
    SetBox("CheckBoxzpaqabsolute", false);
    EXPECT_TRUE(Box("CheckBoxzpaqall")->isEnabled());
    EXPECT_TRUE(Box("CheckBoxzpaqfull")->isEnabled());

    ExtractPage& page = *main->extract;
    SetBox("CheckBoxSameExt", true);
    EXPECT_FALSE(page.EditOutExtract->isEnabled());
    EXPECT_FALSE(page.ButtonOutExtract->isEnabled());
    EXPECT_FALSE(page.ButtonEditNameOutExtract->isEnabled());
    EXPECT_FALSE(page.EditOutExtractSame->isHidden());
    SetBox("CheckBoxSameExt", false);
    EXPECT_TRUE(page.EditOutExtract->isEnabled());
    EXPECT_TRUE(page.EditOutExtractSame->isHidden());

    auto* workDirectory = Get<QComboBox>("ComboBoxWD");
    // Index 5 is chosen next, so the list needs at least six entries.
    ASSERT_GT(workDirectory->count(), 5);
    workDirectory->setCurrentIndex(5);
    // The title tab is clicked after each change of the work folder, and the state of
    // CheckBoxrelative is read after that: locked for entry 5, free for entry 1.
    ClickWidget(page.titleTabs.labels[0]);
    EXPECT_FALSE(Box("CheckBoxrelative")->isEnabled());
    workDirectory->setCurrentIndex(1);
    ClickWidget(page.titleTabs.labels[0]);
    EXPECT_TRUE(Box("CheckBoxrelative")->isEnabled());

    scripted_run::Activate();
    // The answer must be queued before the button is clicked, since the click handler asks for the
    // folder at once and puts the answer into the output field.
    scripted_run::QueueFileAnswer(data);
    page.ButtonEditNameOutExtract->click();
    EXPECT_EQ(page.EditOutExtract->text().toStdString(), data);
}

TEST_F(TaskPagesWindowTest, ExtractStatusLabelsShowTheTaskSummary) {
    SetMainPage(*main, "extract");
    main->extract->EditOutExtract->setText(QString::fromStdString(data));
    std::string message;
    // Registered before the click that opens the box. If the label is not found, message stays
    // empty and the checks below fail, but the box is still closed and the test does not hang.
    testing_support::WhenModalOpens([&message](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            message = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    ClickWidget(main->extract->LabelStatusExDetails);
    EXPECT_NE(message.find("Output " + data), std::string::npos) << message;
    EXPECT_NE(message.find("Input "), std::string::npos) << message;
}

TEST_F(TaskPagesWindowTest, SecondCancelWhileTheFirstRunsDoesNothing) {
    SetMainPage(*main, "extract");
    main->state.pages.ExtractCancelRunning = true; // the first click is being handled
    main->extract->ButtonExtCancel->click();
    EXPECT_EQ(main->state.pages.CurrentPage, "extract");
    // With the flag down, the same click does leave the page, which shows that the flag alone held
    // back the first one. The handler must also leave the flag down when it is done.
    main->state.pages.ExtractCancelRunning = false;
    main->extract->ButtonExtCancel->click();
    EXPECT_NE(main->state.pages.CurrentPage, "extract");
    EXPECT_FALSE(main->state.pages.ExtractCancelRunning);
}

TEST_F(TaskPagesWindowTest, CancelledFilterDialogChangesNothing) {
    SetMainPage(*main, "archive");
    Filters().MemoAdvExclude->setPlainText("*.old");
    // The masks are changed before Cancel is pressed, so the test shows that edits are thrown
    // away, not merely that nothing was typed.
    testing_support::WhenModalOpens([](QWidget* modal) {
        if (auto* memo = modal->findChild<QPlainTextEdit*>("MemoAdvExclude"))
            memo->setPlainText("*.new\n*.tmp");
        testing_support::ClickButton(modal, "ButtonPanelAdvfCancel");
    });
    // Ticking the box opens the filter dialog. After Cancel the tick is taken back on this page,
    // and the extract page's box stays clear as well.
    SetBox("cbAdvfAdd", true);
    EXPECT_FALSE(Filters().CheckBoxAdvFilters->isChecked());
    EXPECT_EQ(Filters().MemoAdvExclude->toPlainText(), "*.old");
    EXPECT_FALSE(Box("cbAdvfAdd")->isChecked());
    EXPECT_FALSE(Box("cbAdvfExt")->isChecked());
    EXPECT_TRUE(main->archive->ImageAddAdvf->isHidden());
}

TEST_F(TaskPagesWindowTest, FiltersSharedByBothPagesAndIncludeAlsoFor7zAndArcOnly) {
    SetMainPage(*main, "archive");
    for (const char* key : {"7Z", "ARC", "UN7Z"}) {
        main->state.BackendKey = key;
        bool includeAlsoShown = false;
        testing_support::WhenModalOpens([&includeAlsoShown](QWidget* modal) {
            auto* memo = modal->findChild<QPlainTextEdit*>("MemoAdvIncludeAlso");
            // isHidden() reports whether the field itself was hidden, whatever the state of its
            // parents. A missing field counts as not shown.
            includeAlsoShown = memo && !memo->isHidden();
            testing_support::ClickButton(modal, "ButtonPanelAdvfOK");
        });
        // The dialog is confirmed in each round, so the filters are on after the loop and the
        // checks below can look at both pages, the icon and the menu action.
        EditAdvancedFilters(*main);
        EXPECT_EQ(includeAlsoShown, std::string(key) != "UN7Z") << key;
    }
    EXPECT_TRUE(Filters().CheckBoxAdvFilters->isChecked());
    EXPECT_TRUE(Box("cbAdvfAdd")->isChecked());
    EXPECT_TRUE(Box("cbAdvfExt")->isChecked());
    EXPECT_FALSE(main->archive->ImageAddAdvf->isHidden());
    EXPECT_TRUE(main->designed.Get<QAction>("madvfilters")->isChecked());

    // Filters acting on the browser lock its filter edits.
    main->state.BackendKey = "7Z";
    // The option is set first and then applied; ApplyAdvancedFilterState brings the browser's edit
    // field and mode label into line with it.
    SetBrowserFilterOption(*main, 1);
    ApplyAdvancedFilterState(*main);
    EXPECT_TRUE(main->browser->EditUn7zaFilterInteractive->isReadOnly());
    EXPECT_EQ(main->state.listingState.modeLabel, "Found");

    SetMainPage(*main, "extract");
    // Switched on from the archive page and off from the extract page: both boxes show one shared
    // state, and clearing it also unlocks the browser's filter field.
    SetBox("cbAdvfExt", false);
    EXPECT_FALSE(Box("cbAdvfAdd")->isChecked());
    EXPECT_FALSE(Filters().CheckBoxAdvFilters->isChecked());
    EXPECT_FALSE(main->browser->EditUn7zaFilterInteractive->isReadOnly());
    EXPECT_EQ(main->state.listingState.modeLabel, "Browsing");
    EXPECT_FALSE(main->designed.Get<QAction>("madvfilters")->isChecked());
}

TEST_F(TaskPagesWindowTest, LayoutSavedAndLoadedBack) {
    const std::string one = MakeFile("one.txt"), two = MakeFile("two.txt");
    SetMainPage(*main, "archive");
    AddPathsToAddList(*main, {one, two});
    Filters().MemoAdvExclude->setPlainText("*.tmp");
    scripted_run::Activate();
    const std::string layout = user.root().path() + "layout.txt";
    scripted_run::QueueFileAnswer(layout);
    SaveLayout(*main, LayoutGrid::Add);
    // The layout starts with a UTF-8 byte order mark, then has one path a line in list order, then
    // the masks, each line led by its marker.
    EXPECT_EQ(Read(layout), "\xEF\xBB\xBF" + one + "\n" + two + "\n*filter* *.tmp\n");

    ClearAddList(*main);
    Filters().MemoAdvExclude->clear();
    // The marker is matched in lower case: this line must add neither a mask "x" nor a row to the
    // list.
    std::ofstream(layout, std::ios::app) << "*FILTER* x\n";
    LoadLayout(*main, LayoutGrid::Add, layout);
    // Loading twice shows the difference between the two parts: paths already listed are not added
    // again, while the masks are appended once more, giving "*.tmp" twice.
    LoadLayout(*main, LayoutGrid::Add, layout);
    EXPECT_EQ(AddPaths(), one + ";" + two + ";");
    EXPECT_EQ(Filters().MemoAdvExclude->toPlainText(), "*.tmp\n*.tmp");
    EXPECT_TRUE(Filters().CheckBoxAdvFilters->isChecked());
    EXPECT_TRUE(Box("cbAdvfAdd")->isChecked());
    EXPECT_EQ(main->state.settings.LayoutFileAtStart, layout);

    // The browser page takes only the masks; the extract list no folder.
    Filters().MemoAdvExclude->clear();
    const std::string folderLayout = user.root().path() + "folder.txt";
    // One folder, one file and one include mask, so a single layout shows what each target takes
    // from it.
    std::ofstream(folderLayout) << data << "\n" << one << "\n*filter_include* *.c\n";
    LoadLayout(*main, LayoutGrid::None, folderLayout);
    EXPECT_EQ(main->state.jobLists.extract.DataRowCount(), 0u);
    EXPECT_EQ(Filters().MemoAdvInclude->toPlainText(), "*.c");
    LoadLayout(*main, LayoutGrid::Extract, folderLayout);
    ASSERT_EQ(main->state.jobLists.extract.DataRowCount(), 1u);
    EXPECT_EQ(main->state.jobLists.extract.Rows()[0].path, one);
}

// A layout has one item a line: an item whose name holds a line break is left out, and one
// message names each such item; the other items keep their lines.
TEST_F(TaskPagesWindowTest, LayoutSaveSaysWhichItemsALineCannotCarry) {
    // One name holds a line feed and the other a carriage return; both count as line breaks here.
    const std::string one = MakeFile("one.txt"), broken = MakeFile("two\nlines.txt"),
                      back = MakeFile("back\rslash.txt");
    SetMainPage(*main, "archive");
    AddPathsToAddList(*main, {one, broken, back});
    scripted_run::Activate();
    const std::string layout = user.root().path() + "layout.txt";
    scripted_run::QueueFileAnswer(layout);
    std::vector<std::string> messages;
    testing_support::WhenModalOpens([&messages](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            messages.push_back(label->text().toStdString());
        testing_support::ClickButton(modal, "bok");
    });
    SaveLayout(*main, LayoutGrid::Add);
    EXPECT_EQ(Read(layout), "\xEF\xBB\xBF" + one + "\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(layout), std::string::npos) << messages[0];
    // The name is looked for in the form VisibleName gives it, since the raw line break is not
    // what the message is expected to show.
    EXPECT_NE(messages[0].find(VisibleName(broken)), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(VisibleName(back)), std::string::npos) << messages[0];
}

TEST_F(TaskPagesWindowTest, LayoutSaveThatCannotBeWrittenIsReported) {
    const std::string one = MakeFile("one.txt");
    AddPathsToAddList(*main, {one});
    scripted_run::Activate();
    const std::string impossible = one + "/layout.txt"; // a file is no folder
    scripted_run::QueueFileAnswer(impossible);
    std::string message;
    testing_support::WhenModalOpens([&message](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            message = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    SaveLayout(*main, LayoutGrid::Add);
    EXPECT_NE(message.find(impossible), std::string::npos) << message;
    // The file that stood in the place of a folder still holds MakeFile's default text.
    EXPECT_EQ(Read(one), "x");
}

TEST_F(TaskPagesWindowTest, FailedLayoutSaveReportsPathAndKeepsOldFile) {
    const std::string one = MakeFile("one.txt");
    AddPathsToAddList(*main, {one});
    // A file system of its own, small enough to be filled completely without touching the real
    // disk.
    testing_support::SmallTmpfs disk("64k");
    ASSERT_TRUE(disk.Mounted()) << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string old = disk / "old.txt";
    std::ofstream(old) << "old\n";
    // The old layout is written first and the disk filled afterwards, so the save over it finds no
    // room left.
    disk.FillLeaving(0);
    scripted_run::Activate();
    scripted_run::QueueFileAnswer(old);
    std::string message;
    testing_support::WhenModalOpens([&message](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            message = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    SaveLayout(*main, LayoutGrid::Add);
    EXPECT_NE(message.find(old), std::string::npos) << message;
    // A failed save must leave the earlier layout whole, neither emptied nor cut short.
    EXPECT_EQ(Read(old), "old\n");
}

} // namespace

} // namespace task_pages_window_tests
