/*
 * Opens real archives and folders in the browser of a shown main window and checks the backend
 * chosen, the address bar and the names listed. Tests write files under the home folder, pack them
 * there with command-line tools, and open the result through OpenArchiveOrFolder or a menu action.
 * From there they move with Activate, GoUpFolder and BrowsePath, and ListNames reads back what the
 * list holds after a step. The main window's state carries the location between steps, so each
 * expectation depends on the moves before it.
 */
#include "app/browser/ArchiveOpening.h"

#include "AppTestSupport.h"
#include "app/browser/OpenItems.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/ScratchTree.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace archive_opening_tests {

using namespace app_test;

namespace {

class ArchiveOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        ASSERT_NE(main, nullptr);
        home = std::string(std::getenv("HOME")) + "/";
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(home + name, text);
    }

    // Runs in home, so relative names in command are found there and an archive stores them as
    // given, such as a/b/c.txt.
    void RunTool(const std::vector<std::string>& command) {
        ASSERT_EQ(platform::RunAndCapture(command, {}, home).exitCode, 0) << command[0];
    }

    // The names the list shows, top to bottom.
    std::vector<std::string> ListNames() const {
        QAbstractItemModel* model = main->browser->ListViewBrowser->model();
        std::vector<std::string> names;
        for (int row = 0; row < model->rowCount(); ++row)
            names.push_back(model->index(row, 0).data().toString().toStdString());
        return names;
    }

    // Rows count from 0. OpenItem is given the window and no row, so the current index is set
    // first.
    void Activate(int row) {
        QAbstractItemView* list = main->browser->ListViewBrowser;
        list->setCurrentIndex(list->model()->index(row, 0));
        OpenItem(*main);
    }

    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
    std::string home;
};

} // namespace

TEST_F(ArchiveOpeningTest, ZpaqArchiveFillsTheListAndTheAddressBar) {
    Write("src/b.txt", "hello\n");
    Write("src/docs/img/a.txt", "world\n");
    RunTool({"zpaq", "a", "t.zpaq", "src"});
    OpenArchiveOrFolder(main->state, home + "t.zpaq");
    EXPECT_EQ(main->state.BackendKey, "UNZPAQ");
    EXPECT_TRUE(LocationOpenedAsArchive(main->state));
    EXPECT_EQ(main->browser->EditOpenIn->text().toStdString(), home + "t.zpaq");
    // Names from all levels stand in one list, folders before files: src, src/docs and
    // src/docs/img give the three folders.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"docs", "img", "src", "a.txt", "b.txt"}));
    // Each file holds five letters and a newline, so 6 + 6 = 12 bytes.
    EXPECT_EQ(main->state.listingState.summaryText, "3 dir(s), 2 file(s), 12 B");
}

TEST_F(ArchiveOpeningTest, FoldersOfAZipWithoutFolderEntriesAreBrowsed) {
    Write("a/b/c.txt", "see\n");
    // Naming the file rather than its folder stores a single entry, a/b/c.txt; the folders a and b
    // have to be derived from its path.
    RunTool({"7zz", "a", "-tzip", "onlyfile.zip", "a/b/c.txt"});
    OpenArchiveOrFolder(main->state, home + "onlyfile.zip");
    ASSERT_EQ(main->state.BackendKey, "UN7Z");
    EXPECT_EQ(ListNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(main->state.archiveBrowser.browse.includeFilter, "*");

    Activate(0);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(CurrentArchiveFolder(main->state), "a/");
    EXPECT_EQ(main->state.archiveBrowser.browse.includeFilter, "a/*");
    Activate(0);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"c.txt"});

    // Three steps up from a/b/: the first shows a/, the second the archive's root, and the third
    // leaves the archive for the folder it lies in.
    main->browserView->GoUpFolder();
    EXPECT_EQ(ListNames(), std::vector<std::string>{"b"});
    main->browserView->GoUpFolder();
    main->browserView->GoUpFolder();
    EXPECT_EQ(main->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(main->browser->EditOpenIn->text().toStdString(), home);
}

TEST_F(ArchiveOpeningTest, FlatViewMenuAndOpenAsArchive) {
    Write("a/b/c.txt", "see\n");
    RunTool({"7zz", "a", "-tzip", "onlyfile.zip", "a/b/c.txt"});
    OpenArchiveOrFolder(main->state, home + "onlyfile.zip");
    // Starts one level down, in a/, so the flat list has to reach beyond the current folder: it
    // also names a itself.
    Activate(0);
    ASSERT_EQ(ListNames(), std::vector<std::string>{"b"});
    QAction* flat = main->designed.Get<QAction>("mFlat");
    ASSERT_NE(flat, nullptr);
    flat->trigger();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a", "b", "c.txt"}));
    EXPECT_TRUE(FlatViewActive(main->state));
    EXPECT_TRUE(flat->isChecked());
    flat->trigger();
    EXPECT_EQ(ListNames(), std::vector<std::string>{"b"}) << "back to the level it left";
    EXPECT_FALSE(FlatViewActive(main->state));

    // A zip under a name of no archive type opens with 7z from the folder view, unasked.
    std::filesystem::copy_file(home + "onlyfile.zip", home + "data.qqq");
    main->browserView->BrowsePath(home);
    std::vector<std::string> names = ListNames();
    // ListNames keeps the row order, so the position found in names is the row to select.
    const auto at = std::find(names.begin(), names.end(), "data.qqq");
    ASSERT_NE(at, names.end());
    QAbstractItemView* list = main->browser->ListViewBrowser;
    list->setCurrentIndex(list->model()->index(int(at - names.begin()), 0));
    main->designed.Get<QAction>("mopenasarchive")->trigger();
    EXPECT_EQ(main->state.BackendKey, "UN7Z");
    EXPECT_EQ(main->browser->EditOpenIn->text().toStdString(), home + "data.qqq");
    EXPECT_EQ(ListNames(), std::vector<std::string>{"a"});
}

TEST_F(ArchiveOpeningTest, ARefusedListingIsSaidOnceAndOpensNothing) {
    Write("src/a.txt", "alpha\n");
    RunTool({"7zz", "a", "-bd", "tom&jerry.7z", "src"});
    main->browserView->BrowsePath(home);
    // Kept from before the refusal, to compare with the list afterwards.
    const std::vector<std::string> folder = ListNames();
    // The check for shell operators, forced on: the name's "&" is refused.
    main->state.processOptions.metacharacterMode = 1;
    std::vector<std::string> warnings;
    // A repeating timer, not a single shot: it fires inside the modal box's own event loop and
    // answers each box that comes. A second warning would thus be counted and fail the size check
    // instead of blocking the test.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&warnings] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* label = modal->findChild<QLabel*>("LabelDlg"))
            warnings.push_back(label->text().toStdString());
        testing_support::ClickButton(modal, "bok");
    });
    // Started before the opening, which does not return while a box is up.
    answer.start(5);
    OpenArchiveOrFolder(main->state, home + "tom&jerry.7z");
    answer.stop();
    // Fatal on a mismatch, since warnings[0] is read next.
    ASSERT_EQ(warnings.size(), 1u);
    // rfind from position 0 can match at the very start alone, so this asks for a prefix.
    EXPECT_EQ(warnings[0].rfind("Operation stopped, potentially dangerous command", 0), 0u);
    EXPECT_NE(warnings[0].find(home + "tom&jerry.7z"), std::string::npos) << warnings[0];
    // The folder stays as it was: no half-opened archive.
    EXPECT_EQ(main->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(main->browser->EditOpenIn->text().toStdString(), home);
    EXPECT_EQ(ListNames(), folder);
    // Without the forced check the same archive opens.
    main->state.processOptions.metacharacterMode = 0;
    OpenArchiveOrFolder(main->state, home + "tom&jerry.7z");
    EXPECT_EQ(main->state.BackendKey, "UN7Z");
    EXPECT_EQ(ListNames(), std::vector<std::string>{"src"});
}

} // namespace archive_opening_tests
