// The main menu's own commands, the code-page menus and the tray, on the shown main window with a
// fake opener first on PATH that records what it was handed.
#include "app/input/MainMenuCommands.h"

#include "AppTestSupport.h"
#include "app/input/CodePageMenus.h"
#include "support/DialogDriver.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "tasks/UnitGwrap.h"
#include "util/UnitPaths.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace main_menu_commands_tests {

using namespace app_test;
namespace fs = std::filesystem;
using testing_support::ScopedVariable;

namespace {

std::string ConfValue(const std::string& confFile, const std::string& header) {
    std::ifstream in(confFile);
    std::string line;
    while (std::getline(in, line))
        if (line == header && std::getline(in, line)) return line;
    return "<none>";
}

class MainMenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin);
        // The fake writes to ".part" and renames it, so a test waiting for the record never reads
        // half a line. echo ends the argument with a newline, which the expected texts therefore
        // carry.
        testing_support::WriteFakeProgram(bin + "xdg-open", "echo \"$1\" > '" + record +
                                                                ".part'\n/bin/mv '" + record +
                                                                ".part' '" + record + "'\n");
        form = ShownProgram();
        ASSERT_TRUE(form);
    }

    // Runs the item's slots before it returns, so a test whose command opens a modal has to
    // register the answer first. The ASSERT leaves only this helper: the calling test goes on
    // after it.
    void Trigger(const char* name) {
        QAction* item = form->designed.Get<QAction>(name);
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }

    // Goes menu by menu, then item by item, so one code page ticked everywhere comes back as three
    // names in the order of the prefixes. An item missing from the form fails the check and is
    // skipped.
    std::vector<std::string> Ticked() {
        std::vector<std::string> ticked;
        for (const char* prefix : kCodePageMenuPrefixes)
            for (const CodePageItem& item : CodePageItems()) {
                const std::string name = std::string(prefix) + item.name;
                auto* action = form->designed.Get<QAction>(QString::fromStdString(name));
                EXPECT_NE(action, nullptr) << name;
                if (action && action->isChecked()) ticked.push_back(name);
            }
        return ticked;
    }

    // The order of these members matters: bin and record are built from user's folder and path
    // from bin. The form, declared last, is destroyed first, while the scratch folder and the
    // changed PATH still stand.
    ScratchUser user;
    std::string bin = user.root().path() + "bin/";
    std::string record = user.root().path() + "opened.txt";
    ScopedVariable path{"PATH", bin + ":/usr/bin:/bin"};
    std::unique_ptr<TFormKivch> form;
};

} // namespace

TEST_F(MainMenuCommandsTest, ScriptsFolderIsMadeAndHandedToTheOpener) {
    Trigger("mscripts");
    EXPECT_TRUE(fs::is_directory(user.ConfFolder() + "Scripts"));
    EXPECT_EQ(testing_support::WaitForFileText(record), user.ConfFolder() + "Scripts/\n");
}

TEST_F(MainMenuCommandsTest, AFolderThatCannotBeMadeIsReportedAndNothingOpens) {
    // A file where the folder should be.
    std::ofstream(user.ConfFolder() + "Layouts") << "x";
    // Shared with the callback, which holds its own reference, so the string lives as long as
    // either needs it. It stays empty if no dialog opens, and the search for the folder's name
    // then fails.
    auto text = std::make_shared<std::string>();
    testing_support::WhenModalOpens([text](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            *text = label->text().toStdString();
        testing_support::ClickButton(modal, "bok");
    });
    OpenConfSubfolder(*form, "Layouts");
    EXPECT_NE(text->find(user.ConfFolder() + "Layouts/"), std::string::npos) << *text;
    // The opener would be a separate process: without this pause the record could be missing
    // merely because it had not been written yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(MainMenuCommandsTest, SampleScriptsFolderIsNotMade) {
    Trigger("msamplescripts");
    EXPECT_EQ(testing_support::WaitForFileText(record),
              form->state.folders.ShareFolder + "batch/\n");
    EXPECT_FALSE(fs::exists(form->state.folders.ShareFolder + "batch"));
}

TEST_F(MainMenuCommandsTest, CommandsLogShowsTheLinesOldestFirst) {
    form->state.processOptions.commandLog = {"first", "second -p***"};
    auto shown = std::make_shared<std::string>();
    auto title = std::make_shared<std::string>();
    testing_support::WhenModalOpens([shown, title](QWidget* modal) {
        auto* paths = static_cast<TFormPaths*>(modal);
        *shown = paths->MemoPaths->toPlainText().toStdString();
        *title = paths->windowTitle().toStdString();
        // Ends the modal loop so that Trigger can return; the texts are copied before it.
        paths->reject();
    });
    Trigger("mlog");
    EXPECT_EQ(*shown, "first\nsecond -p***");
    EXPECT_EQ(*title, "Commands log");
}

TEST_F(MainMenuCommandsTest, BenchmarkAnsweredNoStartsNothing) {
    const std::string before = form->state.BackendKey;
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "bno"); });
    Trigger("mBench");
    EXPECT_EQ(form->state.BackendKey, before);
    EXPECT_NE(form->state.launcher.OperationWord, "bench");
}

TEST_F(MainMenuCommandsTest, BenchmarkAnsweredYesRunsItsCommandAndPutsTheKeyBack) {
    // The system's 7z by its name on the path: a fake that records its arguments.
    testing_support::WriteFakeProgram(bin + "benchseven", "echo \"$@\" > '" + record +
                                                              ".part'\n/bin/mv '" + record +
                                                              ".part' '" + record + "'\n");
    form->state.settings.UseSystem7z = 1;
    form->state.settings.SevenZipAlias = "benchseven";
    const std::string before = form->state.BackendKey;
    testing_support::WhenModalOpens(
        [](QWidget* modal) { testing_support::ClickButton(modal, "byes"); });
    // The task window waits for its OK once the run has ended.
    QTimer closer;
    // Trigger does not return until the task window is closed, so the click has to come from a
    // timer firing inside that wait. Each tick looks the window and button up afresh, as neither
    // need exist yet, and clicks only once OK is shown and enabled.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [this] {
        QWidget* task = form->windows.FormGwrap;
        auto* ok = task ? task->findChild<QAbstractButton*>("ButtonOK") : nullptr;
        if (ok && task->isVisible() && ok->isVisible() && ok->isEnabled()) ok->click();
    });
    closer.start();
    Trigger("mBench");
    closer.stop();
    // The fake records all its arguments, so this also fails if anything besides "b" is passed.
    EXPECT_EQ(testing_support::WaitForFileText(record), "b\n");
    EXPECT_EQ(form->state.BackendKey, before);
}

TEST_F(MainMenuCommandsTest, OneCodePageTicksTheSameItemInAllThreeMenus) {
    Trigger("mzenc932");
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"zenc932", "azenc932", "mzenc932"}));
    // isHidden tells whether the field itself was hidden, whatever the state of its parents, so it
    // works on a page that is not showing.
    EXPECT_FALSE(form->designed.Get<QLineEdit>("EditEncoding")->isHidden());
    Trigger("azenclocal");
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"zenclocal", "azenclocal", "mzenclocal"}));
    EXPECT_TRUE(form->designed.Get<QLineEdit>("EditEncoding")->isHidden());
    // A code page no item has ticks none.
    form->state.settings.ZipNameCharset = 3;
    // With the charset at 3 the page is taken from this text: 932 would tick three items, 1200
    // matches none. The settings are changed directly here, so the menus have to be refreshed by
    // hand.
    form->state.settings.ZipCustomCodePage = "1200";
    SetCodePageMenus(*form);
    EXPECT_TRUE(Ticked().empty());

    // Replaces the 1200 set above, so that the 932 read back from the file can only come from this
    // choice. The file is read right after close, which must have written it by then.
    Trigger("zenc932");
    form->close();
    EXPECT_EQ(
        ConfValue(user.ConfFile(), "[7z / p7zip text encoding for file names inside .ZIP files]"),
        "3");
    EXPECT_EQ(
        ConfValue(user.ConfFile(), "[custom code page for ZIP files, when -mcp option is used]"),
        "932");
}

TEST_F(MainMenuCommandsTest, ReduceToTrayWithoutATrayMinimisesAndComesBack) {
    Trigger("mTray");
    EXPECT_TRUE(form->isMinimized() || form->isHidden());
    Trigger("tmtessaro");
    EXPECT_TRUE(form->isVisible());
    // Qt counts a minimised window as visible, so the check above would not be enough alone.
    EXPECT_FALSE(form->isMinimized());
}

} // namespace main_menu_commands_tests
