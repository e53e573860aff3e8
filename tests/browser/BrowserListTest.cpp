/*
 * Drives the started program offscreen and checks how its folder list, address bar, status labels
 * and busy indicator react. The tests that need the program build a ShownBrowser, assert its form
 * exists, fill a temporary folder and send BrowsePath calls, header signals or timer ticks through
 * the real widgets. They then read the result back from the widgets and from the form's state, so
 * a view that drifts from its state makes a test fail. The search bar test needs no window and
 * calls the colouring function directly.
 */
#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "appearance/SystemColors.h"
#include "appearance/ThemeColorPlan.h"
#include "browser/BrowserCaption.h"
#include "browser/BrowserListModel.h"
#include "app/frame/BrowserView.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace browser_list_tests {

namespace column = listing::column;

namespace {

// The started program, shown offscreen, in a scratch user's folders.
struct ShownBrowser {
    // Declared before form because members are built in order and destroyed in reverse: the
    // scratch folders exist before the program starts and outlive it.
    app_test::ScratchUser user;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    // The accessors dereference form unchecked, so a test must assert that form is set before
    // using any of them.
    BrowserView& view() { return *form->browserView; }
    BrowserPage& page() { return *form->browser; }
    QTableView& list() { return *page().ListViewBrowser; }
    QString header(int section) {
        return list().model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QString cell(int row, int listColumn) {
        return list().model()->index(row, listColumn).data().toString();
    }
    int rows() { return list().model()->rowCount(); }
    // Compares the text of column 0 and gives the first match, or -1 if no row has that name. Rows
    // move with sorting, so look a name up again after each sort.
    int RowNamed(const QString& name) {
        for (int row = 0; row < rows(); ++row)
            if (cell(row, 0) == name) return row;
        return -1;
    }
};

// Creates 3 folders and 8 files, 11 entries in all. Five files are empty and the others hold 9, 10
// and 512 bytes, so the total is 531 B. The status texts and row counts expected below depend on
// these numbers.
void MakeFx(const testing_support::TempFolder& fx) {
    for (const char* folder : {"a", "b", "docs"})
        std::filesystem::create_directory(fx / folder);
    for (const char* name : {"a.tar.gz", "setup.exe", "notes.txt", ".hidden", "zero.bin"})
        fx.Write(name, "");
    // The 9 and 10 byte sizes tell a numeric sort from a text sort, since as text "9" comes after
    // "10".
    fx.Write("nine.bin", std::string(9, 'x'));
    fx.Write("ten.bin", std::string(10, 'x'));
    fx.Write("big.dat", std::string(512, 'x'));
}

} // namespace

TEST(BrowserList, FolderListingShowsFoldersFirstWithTypesFlagsAndStatus) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    MakeFx(fx);
    // Must be set before browsing, because the listing made by that call is what shows or drops
    // .hidden.
    b.form->state.settings.ShowHiddenItems = true;
    // The path is passed without its trailing slash, and the address field is expected to show it
    // with the slash restored.
    b.view().BrowsePath(fx.path().substr(0, fx.path().size() - 1));

    EXPECT_EQ(b.page().EditOpenIn->text().toStdString(), fx.path());
    ASSERT_EQ(b.rows(), 11);
    EXPECT_EQ(b.cell(0, 1), " [folder]");
    EXPECT_EQ(b.cell(2, 1), " [folder]");
    const int archive = b.RowNamed("a.tar.gz");
    // Rows 0 to 2 are the three folders, so an index of at least 3 proves both that the file was
    // found (a miss gives -1) and that it sits below the folders.
    ASSERT_GE(archive, 3);
    // Only the last extension counts as the type, so a.tar.gz gives .gz and not .tar.gz.
    EXPECT_EQ(b.cell(archive, 1), ".gz");
    EXPECT_EQ(b.cell(archive, 3), "+");
    EXPECT_EQ(b.cell(b.RowNamed("setup.exe"), 3), ".");
    EXPECT_EQ(b.cell(b.RowNamed("big.dat"), 2), "512 B");
    EXPECT_EQ(b.header(3), "Info");
    EXPECT_EQ(b.page().LabelStatusdisplayed->text(), "3 dir(s), 8 file(s), 531 B");
    // With a trailing slash filename() would be empty, so parent_path() strips the slash first.
    const std::string folderName = std::filesystem::path(fx.path()).parent_path().filename();
    EXPECT_EQ(b.form->windowTitle().toStdString(), folderName);
    EXPECT_EQ(b.form->state.settings.InitialBrowserFolder, fx.path());

    b.form->state.settings.ShowHiddenItems = false;
    b.view().BrowsePath(fx.path());
    // Hiding .hidden lowers the file count from 8 to 7, while the total stays at 531 B because
    // that file is empty.
    EXPECT_EQ(b.page().LabelStatusdisplayed->text(), "3 dir(s), 7 file(s), 531 B");
}

TEST(BrowserList, HeaderClicksSortBySizeBothWaysThenByNameAndNotWhileBusy) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    MakeFx(fx);
    b.view().BrowsePath(fx.path());
    QHeaderView* header = b.list().horizontalHeader();

    // Emitting the signal runs the directly connected handlers before it returns, so the header
    // and rows can be checked at once.
    emit header->sectionClicked(2);
    EXPECT_EQ(b.header(2), "Size <");
    EXPECT_EQ(b.header(0), "Name");
    EXPECT_EQ(b.cell(b.rows() - 1, 0), "big.dat");
    emit header->sectionClicked(2);
    EXPECT_EQ(b.header(2), "Size >");
    EXPECT_LT(b.RowNamed("big.dat"), b.RowNamed("ten.bin"));
    EXPECT_LT(b.RowNamed("ten.bin"), b.RowNamed("nine.bin"));
    emit header->sectionClicked(0);
    EXPECT_EQ(b.header(0), "Name <");
    EXPECT_EQ(b.header(2), "Size");
    EXPECT_EQ(b.cell(0, 0), "a");

    b.view().BeginBusy();
    // The click is ignored during the busy state, so the sort mark stays on the name column.
    emit header->sectionClicked(2);
    EXPECT_EQ(b.header(0), "Name <");
    b.view().BeginBusy(); // a nested call changes nothing
    b.view().EndBusy();   // one end leaves the busy state
    EXPECT_EQ(b.form->state.browserView.BusyState, 0);
    EXPECT_FALSE(b.form->state.browserView.InBusyState);
    EXPECT_EQ(b.list().contextMenuPolicy(), Qt::DefaultContextMenu);
    emit header->sectionClicked(2);
    EXPECT_EQ(b.header(2), "Size <");
}

TEST(BrowserList, OwnerDataModeFromTheThresholdOn) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    // The test adds one to the file count, as the grid holds one row besides the files: 8190 gives
    // 8191, just under 8192, and 8191 reaches it exactly.
    for (int files : {8190, 8191}) {
        testing_support::TempFolder fx;
        for (int i = 0; i < files; ++i)
            fx.Write("f" + std::to_string(i), "");
        b.view().BrowsePath(fx.path());
        EXPECT_EQ(b.rows(), files);
        EXPECT_EQ(b.form->state.browserView.OwnerDataMode, files + 1 >= 8192) << files;
        // The address bar's copy exists only below the threshold.
        EXPECT_EQ(b.view().AddressGrid().RowCount(), files + 1 >= 8192 ? 1u : size_t(files) + 1);
    }
}

TEST(BrowserList, GoingUpMarksAndRevealsTheFolderLeftNeverASibling) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx / "a/b");
    // The siblings bc and ba begin with the name of the folder being left, so a match by prefix
    // would mark the wrong row or several rows.
    std::filesystem::create_directories(fx / "a/bc");
    std::filesystem::create_directories(fx / "a/ba");
    b.view().BrowsePath(fx / "a/b");
    b.view().GoUpFolder();
    EXPECT_EQ(b.page().EditOpenIn->text().toStdString(), fx / "a/");
    const QModelIndexList selected = b.list().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), "b");
    // The current row must be the marked one too, not just the selection.
    EXPECT_EQ(b.list().currentIndex().row(), selected.front().row());
    EXPECT_EQ(b.page().LabelStatus->text(), "Selected 1 dir(s), 0 file(s), 0 B");

    // Marking with the list writes the model, and the status follows.
    b.list().selectAll();
    EXPECT_EQ(b.page().LabelStatus->text(), "Selected 3 dir(s), 0 file(s), 0 B");
    b.list().selectionModel()->select(b.list().model()->index(0, 0),
                                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(b.page().LabelStatus->text(), "Selected 2 dir(s), 0 file(s), 0 B");
    // Grid row 0 is not an item, so list row 0, just deselected, is grid row 1, and list row 1 is
    // grid row 2.
    EXPECT_EQ(b.form->state.listing.StringGridList.Cell(1, column::kSelection), "0");
    EXPECT_EQ(b.form->state.listing.StringGridList.Cell(2, column::kSelection), "1");
    b.list().clearSelection();
    EXPECT_EQ(b.page().LabelStatus->text(), "");
    EXPECT_TRUE(b.page().LabelStatus->isHidden());
}

TEST(BrowserList, MissingFoldersWalkUpAndAnEmptyPathEndsInTheComputerView) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    testing_support::TempFolder fx;
    std::filesystem::create_directories(fx / "a/b");
    b.view().BrowsePath(fx / "a/b");
    // Removes both levels, so the walk up has to pass a as well as b before it reaches a folder
    // that exists.
    std::filesystem::remove_all(fx / "a");
    b.view().BrowsePath(fx / "a/b");
    EXPECT_EQ(b.page().EditOpenIn->text().toStdString(), fx.path());
    EXPECT_EQ(b.rows(), 0); // the empty folder shows no item

    b.view().BrowsePath("");
    EXPECT_EQ(b.page().EditOpenIn->text(), "Computer's root");
    EXPECT_EQ(b.form->windowTitle(), "Computer's root");
    // No part of this relative path exists, so walking up runs out of parents and ends in the same
    // place as the empty path.
    b.view().BrowsePath("relative/missing");
    EXPECT_EQ(b.page().EditOpenIn->text(), "Computer's root");
    EXPECT_FALSE(b.form->state.browserView.ListingInProgress);
}

// The address bar takes the colour of the theme's address field style, or the work-folder
// colour while a temporary work folder is shown; a style past the table leaves it as it was.
TEST(BrowserList, AddressBarColoursFollowTheStyleAndTheWorkFolder) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    AppState& state = b.form->state;
    testing_support::TempFolder fx;
    std::filesystem::create_directory(fx / "tessaro-tmp");
    // Reads the live palette on each call, so the same lambda gives the colour after each new
    // browse.
    const auto base = [&b] { return b.page().EditOpenIn->palette().color(QPalette::Base); };
    const auto colour = [&state](ThemeColor value) { return ToQColor(value, state.systemColors); };

    state.theme.current.digit(ThemeDigit::AddressFieldStyle) = 2;
    b.view().BrowsePath(fx.path());
    EXPECT_EQ(base(), colour(*AddressBarColor(state.palette, 2)));
    EXPECT_EQ(base(), colour(state.palette.accentShade5));

    b.view().BrowsePath(fx / "tessaro-tmp");
    EXPECT_EQ(base(), colour(WorkFolderBarColor(state.palette)));
    EXPECT_NE(base(), colour(state.palette.accentShade5));

    // A copy taken while the work-folder colour is showing. Style 7 has no colour, so browsing
    // elsewhere must leave this one in place.
    const QColor before = base();
    state.theme.current.digit(ThemeDigit::AddressFieldStyle) = 7;
    b.view().BrowsePath(fx.path());
    EXPECT_EQ(base(), before);
}

TEST(BrowserList, SearchBarFollowsTheListBarOnlyWithShapeOne) {
    // Three distinct values, so a mix-up between the colours can't pass unnoticed.
    const uint32_t bar = 1, listBar = 2, idle = 3;
    struct Case {
        int shape;
        const char* name;
        uint32_t colour;
    } cases[] = {
        {0, "EditUn7zaFilter", bar},  {1, "EditUn7zaFilter", listBar}, {2, "EditUn7zaFilter", bar},
        {0, "PanelAdArchive0", idle}, {1, "PanelAdArchive3", bar},     {0, "PanelAdArchive4", bar},
        {0, "PanelLCAa4", bar},       {0, "PanelAddress7", bar},
    };
    // Of the names tried, only EditUn7zaFilter is checked under several shapes: it takes listBar
    // for shape 1 and bar for shapes 0 and 2.
    for (const Case& c : cases) {
        const auto coloring = browser::AddressBarColoring(bar, listBar, idle, c.shape);
        const auto found = std::find_if(coloring.begin(), coloring.end(),
                                        [&c](const auto& entry) { return entry.first == c.name; });
        ASSERT_NE(found, coloring.end()) << c.name;
        EXPECT_EQ(found->second, c.colour) << c.name << " shape " << c.shape;
    }
}

// One tick of a timer, as its timeout delivers it.
static void Tick(QTimer* timer) {
    // The timeout signal of QTimer is private and can't be emitted from outside, so it is invoked
    // by name. The direct call lets a test run many ticks without waiting for real time.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// A long busy spell: the indicator waits three seconds (60 ticks of 50 ms), then its block slides
// over the address bar; the end of the spell hides it.
TEST(BusyIndicatorWindow, ShownAfterSixtyTicksAndHiddenAtTheEnd) {
    ShownBrowser b;
    ASSERT_TRUE(b.form);
    auto* timer = b.form->findChild<QTimer*>("TimerSync");
    auto* panel = b.form->findChild<QFrame*>("Panel10");
    auto* block = b.form->findChild<QFrame*>("ProgressBar2");
    ASSERT_TRUE(timer && panel && block);
    EXPECT_EQ(timer->interval(), 50);
    b.view().BeginBusy();
    EXPECT_TRUE(timer->isActive());
    // The block is still hidden after 58 delivered ticks, and the next one shows it at x 0.
    for (int tick = 0; tick < 58; ++tick)
        Tick(timer);
    EXPECT_TRUE(block->isHidden());
    Tick(timer);
    EXPECT_FALSE(block->isHidden());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(block->x(), 0);
    EXPECT_EQ(panel->geometry(), b.page().PanelClickAddress->geometry());
    // Each tick moves the block one pixel: 63 ticks take it from 0 to 63, and the 64th wraps it
    // back to 0.
    for (int tick = 0; tick < 63; ++tick)
        Tick(timer);
    EXPECT_EQ(block->x(), 63);
    Tick(timer);
    EXPECT_EQ(block->x(), 0);
    b.view().EndBusy();
    EXPECT_TRUE(block->isHidden());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(timer->isActive());
    // A new spell counts again from the start.
    b.view().BeginBusy();
    // If the earlier count were kept, this single tick would be enough to show the block again.
    Tick(timer);
    EXPECT_TRUE(block->isHidden());
    b.view().EndBusy();
}

} // namespace browser_list_tests
