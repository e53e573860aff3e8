// The browser's search through the main window: filtered listings, the recursive search into the
// "Found" view over a folder tree and inside a 7z archive, the reset, and the pmshist history.
#include "app/browser/SearchCommands.h"

#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "util/UnitInput.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace search_commands_tests {

using namespace app_test;

namespace {

// Drives the search of the shown main window and checks what the list, the caption, the menus and
// the settings hold afterwards. The fixture starts the program once per test and lays out a small
// tree under the home folder. Its tests open a folder or an archive, search through SearchFor and
// read the result back from the list's model with ListNames. The last two tests use no fixture:
// they run the program with a line of scripted steps, let it dump its state to a file and pick the
// list's rows out of that text.
class SearchCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use main
        // without checking it again.
        ASSERT_NE(main, nullptr);
        // The trailing slash lets the tests append relative names directly.
        home = std::string(std::getenv("HOME")) + "/";
        // Five files on three levels, so a recursive search and one of this folder alone give
        // different lists.
        for (const char* name : {"tree/a.txt", "tree/b.log", "tree/sub/c.txt", "tree/sub/d.log",
                                 "tree/sub/deep/e.txt"})
            Write(name, name);
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(home + name, text);
    }

    // The names the list shows, sorted.
    std::vector<std::string> ListNames() const {
        // Column 0 of the list's own model is read, so the result is what the user sees, whatever
        // view or archive filled it.
        QAbstractItemModel* model = main->browser->ListViewBrowser->model();
        std::vector<std::string> names;
        for (int row = 0; row < model->rowCount(); ++row)
            names.push_back(model->index(row, 0).data().toString().toStdString());
        // Sorting makes the expectations independent of the view's order. It compares bytes, so
        // "Report.txt" comes before "myreport.log".
        std::sort(names.begin(), names.end());
        return names;
    }

    // What a typed search box and Enter do.
    void SearchFor(const std::string& pattern, bool recursive) {
        // The recursion box and the text must both be set before the call below, which is given
        // nothing but the window.
        main->windows.FormInput->CheckBoxInputRecoursive->setChecked(recursive);
        main->browser->EditUn7zaFilterInteractive->setText(QString::fromStdString(pattern));
        ApplySearchBoxText(*main);
    }

    std::vector<std::string> HistoryCaptions() const {
        std::vector<std::string> captions;
        // Items are read in the order of their numbers, so the first caption is that of pmshist1.
        // Hidden ones are left out, which makes the size of the result the number of visible
        // entries.
        for (int i = 1; i <= 8; ++i) {
            auto* item = main->designed.Get<QAction>(QString("pmshist%1").arg(i));
            if (item && item->isVisible()) captions.push_back(item->text().toStdString());
        }
        return captions;
    }

    // Declared before main, so the scratch user is set up before the program starts and outlives
    // the window, which is destroyed first.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
    std::string home;
};

} // namespace

TEST_F(SearchCommandsTest, RecursiveSearchShowsExactlyTheMatchingFilesAsFound) {
    main->browserView->BrowsePath(home + "tree/");
    SearchFor("*.txt", true);
    // One match from each level: tree, tree/sub and tree/sub/deep. The names come without their
    // folders.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.txt", "c.txt", "e.txt"}));
    EXPECT_EQ(main->state.listingState.modeLabel, "Found");

    // This folder only, then the reset brings every item back.
    SearchFor("*.log", false);
    // Neither sub/d.log nor the folder sub itself is listed, and the earlier found files are gone.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"b.log"}));
    ResetSearch(*main);
    EXPECT_EQ(main->browserView->IncludeFilter(), "*");
    // The search before had switched recursion off; the reset switches it on again.
    EXPECT_TRUE(main->windows.FormInput->CheckBoxInputRecoursive->isChecked());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.txt", "b.log", "sub"}));
}

TEST_F(SearchCommandsTest, HistoryPutsTheLatestPatternFirstInTheMenus) {
    // The menu goes from C to B C, then A B C. The second C moves to the front instead of being
    // added again, giving C A B, and "*" leaves no entry.
    main->browserView->BrowsePath(home + "tree/");
    for (const char* pattern : {"C", "B", "A", "C", "*"})
        SearchFor(pattern, false);
    EXPECT_EQ(HistoryCaptions(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(main->state.settings.SearchHistory[0], "C");
}

TEST_F(SearchCommandsTest, InsideASevenZipArchiveTheFilterListsOneLevel) {
    Write("src/docs/x.txt", "x");
    Write("src/docs/y.log", "y");
    Write("src/docs/sub/z.txt", "z");
    // Run from inside src, so the entries are stored as docs/... and the filters below can start
    // with "docs/".
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "t.7z", "docs"}, {}, home + "src").exitCode, 0);
    OpenArchiveOrFolder(main->state, home + "src/t.7z");
    ASSERT_EQ(main->state.BackendKey, "UN7Z");

    SearchFor("docs/*.txt", false);
    EXPECT_EQ(main->state.archiveBrowser.browse.excludeFilter, "docs/*/*");
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"x.txt"}));

    SearchFor("*.txt", true);
    // Now z.txt from docs/sub appears as well, though the search before had excluded that level.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"x.txt", "z.txt"}));
    EXPECT_EQ(main->state.listingState.modeLabel, "Found");
}

TEST_F(SearchCommandsTest, AfterARecursiveSearchInsideAnArchiveTheCaptionNamesTheFoundView) {
    Write("src/docs/x.txt", "x");
    Write("src/docs/sub/z.txt", "z");
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "t.7z", "docs"}, {}, home + "src").exitCode, 0);
    OpenArchiveOrFolder(main->state, home + "src/t.7z");
    ASSERT_EQ(main->state.BackendKey, "UN7Z");
    SearchFor("*.txt", true);
    // Asserted first, so that the caption below is known to belong to the found view.
    ASSERT_EQ(main->state.listingState.modeLabel, "Found");
    const std::string caption = main->windowTitle().toStdString();
    EXPECT_EQ(caption.find("Flat (show all)"), std::string::npos) << caption;
    // rfind with position 0 can match only at the start, so this checks that the caption begins
    // with the archive's name.
    EXPECT_EQ(caption.rfind("t.7z", 0), 0u) << caption;
}

TEST_F(SearchCommandsTest, APlainWordFindsInAZipWhatItFindsInTheFolder) {
    for (const char* name :
         {"words/Report.txt", "words/notes.txt", "words/sub/myreport.log", "words/sub/other.log"})
        Write(name, name);
    // Archiving "." from inside words gives the zip the same top level as the folder. The zip is
    // written one level up, so it is neither part of itself nor a hit in the folder search.
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-tzip", "../w.zip", "."}, {}, home + "words")
                  .exitCode,
              0);
    for (const bool recursive : {true, false}) {
        // The pass before ended inside the zip, so each pass returns to the folder first.
        main->browserView->BrowsePath(home + "words/");
        SearchFor("report", recursive);
        const std::vector<std::string> inFolder = ListNames();
        // Two empty lists would also be equal. Without recursion only Report.txt can match, so
        // this also needs the word to match regardless of case.
        ASSERT_FALSE(inFolder.empty()) << recursive;

        OpenArchiveOrFolder(main->state, home + "w.zip");
        ASSERT_EQ(main->state.BackendKey, "UN7Z");
        SearchFor("report", recursive);
        EXPECT_EQ(ListNames(), inFolder) << "recursive " << recursive;
        SearchFor("*report*", recursive);
        EXPECT_EQ(ListNames(), inFolder) << "recursive " << recursive;
    }
}

TEST_F(SearchCommandsTest, TheSearchBarShowsAndHidesFromItsMenuAndKeepsTheChoice) {
    auto* item = main->designed.Get<QAction>("pmshowsearch");
    ASSERT_NE(item, nullptr);
    // Hidden by the default setting.
    EXPECT_TRUE(main->browser->PanelSearch->isHidden());
    QWidget* handle = main->findChild<QWidget*>("splitsearch");
    ASSERT_NE(handle, nullptr);
    // The bar starts hidden, so the first trigger must show it and the second hide it again.
    // Starting with false would turn every expectation round.
    for (const bool shown : {true, false}) {
        item->trigger();
        // Lets pending events be handled before the visibility is read.
        QApplication::processEvents();
        EXPECT_EQ(main->browser->PanelSearch->isVisible(), shown);
        EXPECT_EQ(handle->isVisible(), shown);
        EXPECT_EQ(item->isChecked(), shown);
        EXPECT_EQ(main->state.settings.SearchBarMode, shown ? 1 : 0);
    }
}

TEST_F(SearchCommandsTest, ResetHistoryEmptiesTheMenus) {
    main->browserView->BrowsePath(home + "tree/");
    for (const char* pattern : {"A", "B"})
        SearchFor(pattern, false);
    // Shows that the menu was filled, so that its being empty later is due to the reset.
    ASSERT_EQ(HistoryCaptions().size(), 2u);
    main->designed.Get<QAction>("pmrsh")->trigger();
    EXPECT_TRUE(HistoryCaptions().empty());
    // The captions cover only visible menu items; the stored entries are checked on their own.
    for (const std::string& entry : main->state.settings.SearchHistory)
        EXPECT_TRUE(entry.empty());
}

TEST_F(SearchCommandsTest, TheCaptionSaysARecursiveSearchRunsUntilItsResultShows) {
    main->browserView->BrowsePath(home + "tree/");
    std::vector<std::string> captions;
    QObject::connect(main.get(), &QWidget::windowTitleChanged, [&captions](const QString& title) {
        captions.push_back(title.toStdString());
    });
    SearchFor("*.txt", true);
    // The caption stands only while the search runs and is replaced by the time SearchFor returns,
    // so it is looked for among the recorded changes and not in the window's title.
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Search (recursive, may take some time)"),
              captions.end());
    EXPECT_EQ(main->windowTitle().toStdString().find("Search (recursive"), std::string::npos);
    // A filtered listing of this folder says nothing of the kind.
    captions.clear();
    SearchFor("*.log", false);
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Search (recursive, may take some time)"),
              captions.end());
}

TEST(SearchFromOutside, ShiftF3ListsTheTreesMatchesAndTheSearchBarChoiceIsSaved) {
    ScratchUser user;
    const std::string home = user.root().path() + "home/";
    for (const char* name : {"tree/a.txt", "tree/b.log", "tree/sub/c.txt", "tree/sub/d.log"})
        testing_support::WriteScratchFile(home + name, name);
    const std::string dump = user.root().path() + "dump.txt";
    // The dump is taken before pmshowsearch is clicked, so it holds the search's result; the click
    // matters only for the setting that is read after the program has ended.
    const auto outcome = RunProgramWith("key Shift+F3; set Editinputquery=*.txt; "
                                        "click ButtonPanelInputOK; dump " +
                                            dump + "; click pmshowsearch; close",
                                        {"-ext2open", home + "tree/"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::vector<std::string> rows;
    for (const std::string& line : Split(ReadText(dump), '\n'))
        if (line.rfind("ListViewBrowser[", 0) == 0) {
            // A row's cells are separated by tabs after the "ListViewBrowser[...]" label. The text
            // between the first and the second tab is the name.
            const std::string cells = line.substr(line.find('\t') + 1);
            rows.push_back(cells.substr(0, cells.find('\t')));
        }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"a.txt", "c.txt"}));
    // One click on a bar that is hidden by default leaves it shown, which is saved as 1.
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[show search bar, and position]"), "1");
}

// Shift+F3 with a plain word inside a zip lists what "*word*" lists.
TEST(SearchFromOutside, APlainWordInsideAZipFindsWhatItsWildcardFormFinds) {
    ScratchUser user;
    const std::string home = user.root().path() + "home/";
    for (const char* name : {"src/Report.txt", "src/notes.txt", "src/sub/myreport.log"})
        testing_support::WriteScratchFile(home + name, name);
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-tzip", "../a.zip", "."}, {}, home + "src").exitCode,
        0);
    std::vector<std::vector<std::string>> found;
    // Each pattern gets a program run of its own, so the second search starts from a freshly
    // opened archive.
    for (const char* pattern : {"report", "*report*"}) {
        // The number of results so far names the file, dump-0 and then dump-1, so a run cannot
        // read the other's dump.
        const std::string dump = user.root().path() + "dump-" + std::to_string(found.size());
        // The search's listing ends after the prompt's step: the found view is waited for.
        const auto outcome = RunProgramWith(
            std::string("waitfor ListViewBrowser[0]; key Shift+F3; set Editinputquery=") + pattern +
                "; click ButtonPanelInputOK; waitfor LabelStatusdisplayed=Found; dump " + dump +
                "; close",
            {"-ext2open", home + "a.zip"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        std::vector<std::string> rows;
        for (const std::string& line : Split(ReadText(dump), '\n'))
            if (line.rfind("ListViewBrowser[", 0) == 0) {
                const std::string cells = line.substr(line.find('\t') + 1);
                rows.push_back(cells.substr(0, cells.find('\t')));
            }
        std::sort(rows.begin(), rows.end());
        found.push_back(rows);
    }
    // Index 1 is the wildcard form. Its list is pinned to real names first, so the comparison
    // below cannot pass on two empty lists.
    EXPECT_EQ(found[1], (std::vector<std::string>{"Report.txt", "myreport.log"}));
    EXPECT_EQ(found[0], found[1]);
}

} // namespace search_commands_tests
