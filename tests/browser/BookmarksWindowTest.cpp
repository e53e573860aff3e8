/*
 * Drives the bookmarks of the started program through its own form: rows are added by call or by
 * menu action, and the outcome is read from the bookmark grid, the menu items, the address field
 * and the session history. The fixture owns the program, and each test first checks that the form
 * exists; the tests that count rows empty the grid before they add. Row 0 of the grid is its
 * heading, so bookmark n is grid row n, view row n-1 and the menu item whose name ends in n. One
 * test leaves the program, and for it a private session bus with a fake file manager must run
 * before the form is made.
 */
#include "app/places/BookmarksWindow.h"

#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/SidePanelWindow.h"
#include "browser/BookmarkRules.h"
#include "app/frame/BrowserView.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace bookmarks_window_tests {

using namespace browser;

namespace {

// Members are built in this order and destroyed in reverse: the scratch user is in place before
// the program starts, and the form is gone before the folder and the user are.
struct BookmarksWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();

    // A reference into the form's state, so tests can write cells directly to prepare a case.
    StringGrid& grid() { return form->state.StringGridBookmarks; }
    // The heading row is not counted. The result is unsigned, so the grid must keep at least that
    // one row; Clear leaves it there.
    size_t Count() { return grid().RowCount() - 1; }
    void Clear() {
        grid().SetRowCount(1);
        // No bookmark row is left, so the cursor goes to the heading.
        grid().Row = 0;
    }
    // Gives the path with a trailing separator, the form the address field is compared with.
    // Calling it again for an existing folder is no error and gives the same path.
    std::string Folder(const std::string& name) {
        const std::string path = fx.path() + name + "/";
        std::filesystem::create_directories(path);
        return path;
    }
    QAction* Item(const QString& name) { return form->designed.Get<QAction>(name); }
    QTableView* View() { return form->designed.Get<QTableView>("StringGridBookmarks"); }
    // Lists fx/A/, then fx/B/; returns A.
    std::string VisitAThenB() {
        const std::string a = Folder("A"), b = Folder("B");
        // The order matters: going back from B must lead to A, and A's history row must come just
        // before B's.
        form->browserView->BrowsePath(a);
        form->browserView->BrowsePath(b);
        return a;
    }
    size_t RowOf(const std::string& path) {
        for (size_t row = 1; row < grid().RowCount(); ++row)
            if (grid().Cell(kBookmarkPath, row) == path) return row;
        return 0;
    }
};

// A session bus of its own with the fake file manager on it; both end with the test.
class FakeFileManagerBus {
public:
    // Each step needs the one before it: the bus prints its address, the address goes into the
    // environment, and the fake connects through it. If a step fails, ready_ stays false.
    explicit FakeFileManagerBus(const std::string& log) {
        // With --nofork the daemon stays a direct child that the destructor can kill, and
        // --print-address=1 sends the address to its standard output, where it is read below.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForReadyRead(5000)) return;
        const QByteArray address = daemon_.readLine().trimmed();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        // The child inherits this process's environment, so it may start only after the bus
        // address is set.
        fake_.start(FAKE_FILE_MANAGER, {QString::fromStdString(log)});
        // The test goes on only once the fake has reported itself, or a call could reach a bus
        // with no file manager on it.
        ready_ = fake_.waitForReadyRead(5000) && fake_.readLine().trimmed() == "ready";
    }
    ~FakeFileManagerBus() {
        // The fake ends before the bus it uses. The wait is limited to two seconds for each
        // process.
        for (QProcess* process : {&fake_, &daemon_}) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    bool ready() const { return ready_; }

private:
    QProcess daemon_;
    QProcess fake_;
    bool ready_ = false;
};

} // namespace

TEST(BookmarksWindow, TheCurrentFolderOnceAndItsFlatViewOnceMore) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string docs = w.Folder("docs");
    w.form->browserView->BrowsePath(docs);
    // "*browser" stands for the location and view now on screen, not for a path. The second call
    // finds the same path in the same mode and adds no row.
    AddBookmark(*w.form, "*browser");
    AddBookmark(*w.form, "*browser");
    ASSERT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.grid().Cell(kBookmarkPath, 1), docs);
    EXPECT_EQ(w.grid().Cell(kBookmarkName, 1), "docs");
    // Adding is not opening: the count stays empty and does not become "0".
    EXPECT_EQ(w.grid().Cell(kBookmarkUsed, 1), "");
    EXPECT_EQ(w.grid().Cell(kBookmarkAdded, 1).size(), 19u); // "yyyy-mm-dd hh:mm:ss"
    EXPECT_EQ(w.Item("mb1")->text(), "docs");
    EXPECT_TRUE(w.Item("mb1")->isVisible());
    // The two families label the same bookmark differently: mb shows the folder's name, pnb its
    // full path.
    EXPECT_EQ(w.Item("pnb1")->text().toStdString(), docs);
    // An item without a bookmark exists all the same but is hidden.
    EXPECT_FALSE(w.Item("mb2")->isVisible());

    // The true asks for the flat view of the same folder.
    w.form->browserView->BrowsePath(docs, true);
    AddBookmark(*w.form, "*browser");
    ASSERT_EQ(w.Count(), 2u);
    // The paths are equal, so the mode is what makes this a second bookmark and not a duplicate.
    EXPECT_NE(w.grid().Cell(kBookmarkMode, 2), w.grid().Cell(kBookmarkMode, 1));
    EXPECT_EQ(w.grid().Cell(kBookmarkMarker, 2), "1");
}

TEST(BookmarksWindow, AfterBackTheFolderOnScreenIsBookmarked) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string a = w.VisitAThenB();
    GoBack(*w.form);
    ASSERT_EQ(w.form->browser->EditOpenIn->text().toStdString(), a);
    // The item mb0 adds what is on screen. B was browsed last, so a bookmark taken from the last
    // browsed path would be wrong here.
    w.Item("mb0")->trigger();
    ASSERT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.grid().Cell(kBookmarkPath, 1), a);
}

TEST(BookmarksWindow, OpeningCountsAndHeadersSortByCount) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    std::vector<std::string> folders;
    for (const char* name : {"hundred", "nine", "ten", "never"}) {
        folders.push_back(w.Folder(name));
        AddBookmark(*w.form, folders.back());
    }
    // Counts are kept as text. These become 100, 9 and 10 after one opening each, values whose
    // text order ("10", "100", "9") differs from their order as numbers. The fourth row keeps its
    // empty count.
    w.grid().Cell(kBookmarkUsed, 1) = "99";
    w.grid().Cell(kBookmarkUsed, 2) = "8";
    w.grid().Cell(kBookmarkUsed, 3) = "9";
    // Opening does not reorder the grid, so item n still belongs to row n on each pass.
    for (size_t row : {1u, 2u, 3u})
        w.Item(QString("mb%1").arg(row))->trigger();
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), folders[2]);
    EXPECT_EQ(w.grid().Cell(kBookmarkUsed, 1), "100");
    // The key is the number of digits followed by the count: 3 and 100 give "3100". Compared as
    // text, "19", "210" and "3100" then stand in the order of their values.
    EXPECT_EQ(w.grid().Cell(kBookmarkCountKey, 1), "3100");
    EXPECT_EQ(w.grid().Cell(kBookmarkLastUsed, 1).size(), 19u);

    QHeaderView* header = w.View()->horizontalHeader();
    const int used = int(kBookmarkUsed);
    // The header's signal is emitted directly, so the test needs no click position. The section
    // number is the grid column.
    emit header->sectionClicked(used);
    std::vector<std::string> order;
    for (size_t row = 1; row <= 4; ++row)
        order.push_back(w.grid().Cell(kBookmarkUsed, row));
    // The first click sorts upwards, and a bookmark never opened comes before every count.
    EXPECT_EQ(order, (std::vector<std::string>{"", "9", "10", "100"}));
    // The menus follow the new row order, so item 1 now belongs to another folder.
    EXPECT_EQ(w.Item("mb1")->text(), "never");
    EXPECT_EQ(w.Item("mb4")->text(), "hundred");
    // A second click on the same column turns the order round.
    emit header->sectionClicked(used);
    EXPECT_EQ(w.grid().Cell(kBookmarkUsed, 1), "100");
    // Another column starts upwards again: hundred, never, nine, ten.
    emit header->sectionClicked(int(kBookmarkName));
    EXPECT_EQ(w.Item("mb1")->text(), "hundred");
    EXPECT_EQ(w.Item("mb2")->text(), "never");
    EXPECT_EQ(w.grid().Cell(kBookmarkMarker, 1), "1");
}

TEST(BookmarksWindow, TwentyThreeInTheMenusAndAMovedRowLeads) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    for (int i = 1; i <= 30; ++i)
        AddBookmark(*w.form, w.Folder("b" + std::to_string(i)));
    ASSERT_EQ(w.Count(), 30u);
    // Thirty bookmarks are more than the menus hold, so each family must be filled up to 23 and go
    // no further.
    for (const char* family : {"mb", "pmjb", "pnb", "pnba", "mexttob"}) {
        EXPECT_TRUE(w.Item(QString("%1%2").arg(family).arg(23))->isVisible()) << family;
        // Number 24 is passed over because mb24 is the "Organize" item. Number 25 must not exist
        // at all, not merely be hidden.
        EXPECT_EQ(w.form->designed.Find(QString("%1%2").arg(family).arg(25)), nullptr) << family;
    }
    EXPECT_EQ(w.Item("mb23")->text(), "b23");
    EXPECT_TRUE(w.Item("pmemb8")->isVisible());
    EXPECT_EQ(w.Item("pmembf8")->text(), "b8");

    QHeaderView* rows = w.View()->verticalHeader();
    // Sections count from 0, so this drags the row of bookmark 30 above bookmark 1.
    rows->moveSection(29, 0);
    EXPECT_EQ(w.Item("mb1")->text(), "b30");
    // The other rows move down by one and keep their order.
    EXPECT_EQ(w.Item("mb2")->text(), "b1");
    EXPECT_EQ(rows->visualIndex(0), 0); // the grid holds the order, the view shows it
    EXPECT_EQ(w.View()->model()->index(0, int(kBookmarkName)).data().toString(), "b30");
}

TEST(BookmarksWindow, ComputerViewIsInNoFolderMenu) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    w.form->browserView->ShowComputerRoot();
    AddBookmark(*w.form, "*browser");
    ASSERT_EQ(w.Count(), 1u);
    // The computer view is no folder on disk. Its bookmark shows in the mb and pmjb menus, while
    // the families below keep their first item hidden although row 1 is filled.
    EXPECT_TRUE(w.Item("mb1")->isVisible());
    EXPECT_TRUE(w.Item("pmjb1")->isVisible());
    for (const char* item : {"pnb1", "pnba1", "pmemb1", "mexttob1", "pmembf1"})
        EXPECT_FALSE(w.Item(item)->isVisible()) << item;
}

TEST(BookmarksWindow, OpeningRecordsTheLocationAndKeepsAFoundLabel) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string results = w.Folder("results");
    const std::string found = w.form->browserView->Texts().found;
    AddBookmark(*w.form, results);
    ASSERT_EQ(w.Count(), 1u);
    // Written straight into the cell, this makes the row look like a bookmark taken from search
    // results, with no search to run.
    w.grid().Cell(kBookmarkMode, 1) = found;
    StringGrid& history = w.form->state.navigation.StringGridSessionHistory;
    // The row count before opening is also the index the new history row will get.
    const size_t rows = history.RowCount();

    OpenBookmark(*w.form, 1);
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), results);
    EXPECT_EQ(w.form->state.listingState.modeLabel, found);
    // The label must be used up by this listing, or a later one could still find it pending.
    EXPECT_TRUE(w.form->state.browserView.PendingModeLabel.empty());
    ASSERT_EQ(history.RowCount(), rows + 1);
    EXPECT_EQ(history.Cell(2, rows), results);
}

TEST(BookmarksWindow, AFileOfNoArchiveTypeGoesToItsApplication) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string opener = w.fx.path() + "opener";
    // The arguments are written one to a line into a temporary file that is then renamed, so the
    // waiting test never reads half a file.
    testing_support::WriteFakeProgram(opener, "printf '%s\\n' \"$@\" > \"$0.args.tmp\"\n"
                                              "mv \"$0.args.tmp\" \"$0.args\"\n");
    testing_support::ScopedVariable fake("TESSARO_OPENER", opener);
    const std::string note = w.fx.path() + "note.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is bookmarked.
    std::ofstream(note) << "x";
    AddBookmark(*w.form, note);
    ASSERT_EQ(w.Count(), 1u);
    const std::string before = w.form->browser->EditOpenIn->text().toStdString();

    OpenBookmark(*w.form, 1);
    // Exactly one line proves one argument: a path split in two would give two lines.
    EXPECT_EQ(testing_support::WaitForFileText(opener + ".args"), note + "\n");
    // The program still browses folders, and the address below is unchanged: the file was handed
    // over, not entered.
    EXPECT_EQ(w.form->state.BackendKey, "FILEBROWSER");
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), before);
}

TEST(BookmarksWindow, ExplorePathHandsAnOddNameOverAsOneAddress) {
    // The bus comes first: the program's connection to it is made once.
    testing_support::TempFolder logs;
    const std::string log = logs.path() + "file-manager.log";
    FakeFileManagerBus bus(log);
    ASSERT_TRUE(bus.ready());
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    // To a shell this name is a command substitution and a second command. If the path ever went
    // through one, a file named x would appear.
    const std::string odd = w.Folder("$(touch x);y");
    AddBookmark(*w.form, odd);
    ASSERT_EQ(w.Count(), 1u);
    // The item works on the grid's cursor row, which Clear left on the heading.
    w.grid().Row = 1;
    w.Item("mbexplore")->trigger();

    // Under load the answer may come after the call gave up waiting: wait for the line itself.
    std::string line;
    for (int i = 0; i < 500 && line.find('\n') == std::string::npos; ++i) {
        line = testing_support::WaitForFileText(log);
        if (line.find('\n') == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The fake logs one call to a line, the method and its addresses separated by tabs.
    const QStringList call = QString::fromStdString(line).trimmed().split('\t');
    ASSERT_GE(call.size(), 2);
    EXPECT_EQ(call[0], "ShowFolders");
    // Decoding the address must give back the exact path, with its space, brackets and semicolon.
    EXPECT_EQ(QUrl(call[1]).toLocalFile().toStdString(), odd);
    // The three checks cover the folders where a command might have run: the temporary folder, the
    // odd folder itself and the current directory.
    EXPECT_FALSE(std::filesystem::exists(w.fx.path() + "x"));
    EXPECT_FALSE(std::filesystem::exists(w.Folder("$(touch x);y") + "x"));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(BookmarksWindow, OrganizeShowsTheBookmarksAndGivesBackWhatWasShownBefore) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    // A reference, so each later check reads the value of that moment.
    const int& shown = w.form->state.settings.StatusBarView;
    auto* recent = w.form->designed.Get<QTableView>("StringGridRecent");
    ASSERT_NE(recent, nullptr);
    // The toggles need a known panel to return to; here that is "recent", stored as 3, while the
    // bookmarks are 2.
    ShowSidePanel(*w.form, "recent");
    ASSERT_TRUE(recent->isVisible());

    // Every "Organize Bookmarks" item toggles the same way.
    for (const char* item : {"MenuItemOpen_organizebookmarks", "pmbcorganizebookmarks",
                             "pmorganizebookmarks", "pmtabsbookmarkorg"}) {
        SCOPED_TRACE(item);
        // The first use replaces the recent list and the second brings it back, so each item
        // starts from the state the one before it left.
        w.Item(item)->trigger();
        EXPECT_TRUE(w.View()->isVisible());
        EXPECT_FALSE(recent->isVisible());
        EXPECT_EQ(shown, 2);
        w.Item(item)->trigger();
        EXPECT_FALSE(w.View()->isVisible());
        EXPECT_TRUE(recent->isVisible());
        EXPECT_EQ(shown, 3);
    }

    // "Organize" of the main menu only shows them.
    ShowSidePanel(*w.form, "statusbar");
    w.Item("mb24")->trigger();
    EXPECT_TRUE(w.View()->isVisible());
    // Unlike the items above, a second use must not hide the bookmarks again.
    w.Item("mb24")->trigger();
    EXPECT_TRUE(w.View()->isVisible());
    EXPECT_EQ(shown, 2);
}

TEST(BookmarksWindow, AddingFromTheMenuKeepsTheFlatViewOnScreen) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string docs = w.Folder("docs");
    w.Folder("docs/inner");
    w.form->browserView->BrowsePath(docs, true);
    const std::string flat = w.form->state.listingState.modeLabel;
    StringGrid& history = w.form->state.navigation.StringGridSessionHistory;
    const size_t rows = history.RowCount();

    w.Item("mb0")->trigger();
    ASSERT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.grid().Cell(kBookmarkMode, 1), flat);
    // Adding must not list the folder anew: the flat label, the address and the number of history
    // rows all stay as they were.
    EXPECT_EQ(w.form->state.listingState.modeLabel, flat);
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), docs);
    EXPECT_EQ(history.RowCount(), rows);
}

TEST(BookmarksWindow, LocationGridsShowTheRowsPictureInTheirFirstColumn) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string docs = w.Folder("docs");
    w.form->browserView->BrowsePath(docs);
    AddBookmark(*w.form, docs);
    // The computer view's own text is accepted in place of a path.
    AddBookmark(*w.form, w.form->browserView->Texts().computerRoot);
    ASSERT_EQ(w.Count(), 2u);
    // A cell without a picture gives an empty variant, which turns into a null icon.
    const auto picture = [](QTableView* view, int row, int column) {
        return view->model()->index(row, column).data(Qt::DecorationRole).value<QIcon>();
    };
    EXPECT_FALSE(picture(w.View(), 0, 0).isNull());
    EXPECT_FALSE(picture(w.View(), 1, 0).isNull());
    // The picture belongs to the first column; other cells of the row have none.
    EXPECT_TRUE(picture(w.View(), 0, 2).isNull());

    auto* history = w.form->designed.Get<QTableView>("StringGridSessionHistory");
    ASSERT_NE(history, nullptr);
    EXPECT_FALSE(picture(history, 0, 0).isNull());
}

TEST(BookmarksWindow, TheHistoryMenuBookmarksARowOfTheGridShown) {
    BookmarksWindow w;
    ASSERT_TRUE(w.form);
    w.Clear();
    const std::string a = w.VisitAThenB();
    StringGrid& history = w.form->state.navigation.StringGridSessionHistory;

    // The bookmarks shown: the menu is not theirs.
    ShowSidePanel(*w.form, "bookmarks");
    // The item takes its row from the history grid that is shown. With the bookmarks in front
    // there is none, so nothing is added.
    w.Item("MenuItemHistoryBook")->trigger();
    EXPECT_EQ(w.Count(), 0u);

    ShowSidePanel(*w.form, "sessionrecent");
    // B fills the last row, RowCount() - 1, so A is the one before it.
    history.Row = history.RowCount() - 2; // the row of A
    w.Item("MenuItemHistoryBook")->trigger();
    ASSERT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.grid().Cell(kBookmarkPath, 1), a);
}

} // namespace bookmarks_window_tests
