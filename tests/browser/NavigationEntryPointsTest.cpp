/*
 * Drives a browser window through the routes that lead to a folder: menu items, place keywords,
 * bookmarks, the folder dialog, drives, reloads and the jump from a focused row. A test builds its
 * own window over a scratch folder, prepares places, settings or files, and then fires a menu item
 * or calls the navigation function directly. The outcome is read back from the form's state,
 * chiefly the location, the filters and the listing grid. History checks take the row count before
 * the action, so a recorded visit and a silent refusal can be told apart.
 */
#include "app/places/NavigationEntryPoints.h"

#include "BrowserWindowFixture.h"
#include "app/AppTestSupport.h"
#include "app/browser/ArchiveOpening.h"
#include "app/places/BookmarksWindow.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "listing/ArchiveBrowser.h"
#include "listing/ListingGrid.h"
#include "platform/ChildProcess.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"
#include "util/ScriptedRun.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace navigation_entry_points_tests {

namespace {

using PlacesWindow = BrowserWindowFixture;

// Lists fx/docs/ flat, with docs/inner/deep.txt in it; returns docs/.
std::string FlatViewOfDocs(PlacesWindow& w) {
    const std::string docs = w.Folder("docs");
    w.Folder("docs/inner");
    std::ofstream(docs + "inner/deep.txt") << "x";
    // The file has to be on disk before this call, since the scan fills the grid that the callers
    // search.
    w.form->browserView->BrowsePath(docs, true);
    return docs;
}

} // namespace

TEST(NavigationEntryPoints, PlaceItemsListTheirFolderAndRecordIt) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    KnownPlaces& places = w.form->state.places;
    places.HomeFolder = w.Folder("home");
    places.DownloadsFolder = w.Folder("home/Downloads");
    w.form->state.settings.DesktopPath = w.Folder("desk");
    const size_t rows = w.history().RowCount();

    w.Trigger("pmjumpdownloads");
    EXPECT_EQ(w.Location(), places.DownloadsFolder);
    w.Trigger("pmJump2");
    EXPECT_EQ(w.Location(), w.fx.path() + "desk/");
    w.Trigger("pmquickhome");
    EXPECT_EQ(w.Location(), places.HomeFolder);
    EXPECT_EQ(w.history().RowCount(), rows + 3);
    // The history grid is addressed column first, then row, so this is column 2 of the newest row.
    // The listing grid used further down takes the row first.
    EXPECT_EQ(w.history().Cell(2, w.history().RowCount() - 1), places.HomeFolder);

    GoToPlace(*w.form, "root");
    EXPECT_TRUE(w.form->browserView->IsComputerView());
    EXPECT_EQ(w.history().RowCount(), rows + 4);
}

// Covers three ways a place can be absent: a path whose folder was deleted, an empty path, and a
// keyword that leads to no folder.
TEST(NavigationEntryPoints, AMissingPlaceDoesNothing) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    KnownPlaces& places = w.form->state.places;
    places.HomeFolder = w.Folder("home");
    const std::string here = w.Folder("here");
    w.form->browserView->BrowsePath(here);
    const size_t rows = w.history().RowCount();

    // Removed after the start, and never there at all.
    places.DownloadsFolder = w.Folder("home/Downloads");
    // Only the folder goes; the path in the places stays set. Existence therefore has to be
    // checked at the time of the visit, as a test for an empty path would let this one through.
    std::filesystem::remove(places.DownloadsFolder);
    places.MusicFolder.clear();
    for (const char* keyword : {"sysdownloads", "usrmusic", "syslibraries"}) {
        GoToPlace(*w.form, keyword);
        EXPECT_EQ(w.Location(), here) << keyword;
        EXPECT_EQ(w.history().RowCount(), rows) << keyword;
    }
    // An unknown keyword records the location as it stands (a duplicate adds no row).
    GoToPlace(*w.form, "nowhere");
    EXPECT_EQ(w.Location(), here);
    EXPECT_EQ(w.history().RowCount(), rows);
}

TEST(NavigationEntryPoints, BookmarkPlacesOpenTheirRowOrNothing) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    StringGrid& grid = w.form->state.StringGridBookmarks;
    const std::string here = w.Folder("here"), first = w.Folder("first"),
                      second = w.Folder("second");
    w.form->browserView->BrowsePath(here);
    // One row is the header alone, which drops any bookmarks the window started with. Bookmark n
    // then sits in row n, and two additions give the 3 rows asserted below.
    grid.SetRowCount(1);
    AddBookmark(*w.form, first);
    AddBookmark(*w.form, second);
    ASSERT_EQ(grid.RowCount(), 3u);
    const size_t rows = w.history().RowCount();

    GoToPlace(*w.form, "bookmark3"); // one row short: silently nothing
    EXPECT_EQ(w.Location(), here);
    EXPECT_EQ(w.history().RowCount(), rows);

    GoToPlace(*w.form, "bookmark2");
    EXPECT_EQ(w.Location(), second);
    EXPECT_EQ(w.history().Cell(2, w.history().RowCount() - 1), second);
}

// The dialog's answer is queued before the menu item fires, because the item asks for it while
// Trigger runs.
TEST(NavigationEntryPoints, FolderDialogBrowsesTheChosenFolderAndCancelKeepsTheLocation) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    const std::string start = w.Folder("start"), chosen = w.Folder("chosen");
    w.form->browserView->BrowsePath(start);
    const size_t rows = w.history().RowCount();
    scripted_run::Activate();

    scripted_run::QueueFileAnswer(""); // cancelled
    w.Trigger("MenuItemOpen_path");
    EXPECT_EQ(w.Location(), start);
    EXPECT_EQ(w.history().RowCount(), rows);

    // The answer carries no trailing slash while the expected location has one, so it must be
    // added on the way.
    scripted_run::QueueFileAnswer(w.fx.path() + "chosen");
    w.Trigger("MenuItemOpen_path");
    EXPECT_EQ(w.Location(), chosen);
    EXPECT_EQ(w.history().RowCount(), rows + 1);
    EXPECT_EQ(w.form->state.BackendKey, "FILEBROWSER");
}

TEST(NavigationEntryPoints, BrowseFolderAddsTheSeparatorAndWalksUpFromAMissingFolder) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a");
    BrowseFolder(*w.form, w.fx.path() + "a");
    EXPECT_EQ(w.Location(), a);
    // Two levels are missing: a/gone/deeper does not exist, nor does a/gone, and a/ is the first
    // folder that does.
    BrowseFolder(*w.form, a + "gone/deeper");
    EXPECT_EQ(w.Location(), a);
}

// While the flag is set, each route has to return early, or a second listing would start in the
// middle of the first.
TEST(NavigationEntryPoints, NothingStartsOrIsRecordedWhileAListingRuns) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    const std::string here = w.Folder("here");
    w.form->state.places.HomeFolder = w.Folder("home");
    w.form->browserView->BrowsePath(here);
    const size_t rows = w.history().RowCount();
    // As while the scan of a large folder keeps the window live.
    w.form->state.browserView.ListingInProgress = true;
    w.Trigger("pmquickhome");
    BrowseFolder(*w.form, w.form->state.places.HomeFolder);
    GoToPlace(*w.form, "nowhere");
    w.form->state.browserView.ListingInProgress = false;
    EXPECT_EQ(w.Location(), here);
    EXPECT_EQ(w.history().RowCount(), rows);
    w.Trigger("pmquickhome");
    EXPECT_EQ(w.Location(), w.form->state.places.HomeFolder);
}

// A result of 0 lets the file run and -1 stops it. Whether a question appears depends on the
// extension list, the mode and the backend the file comes from.
TEST(NavigationEntryPoints, ListedTypesAreAskedAboutBeforeTheyRun) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    Settings& settings = w.form->state.settings;
    settings.RunConfirmExtensions = "exe sh";
    settings.RunConfirmMode = 1; // files of the file browser
    w.form->state.BackendKey = "FILEBROWSER";
    const std::string script = w.fx.path() + "run.sh";
    for (const char* button : {"byes", "bno"}) {
        QString asked;
        // Installed before the call below, which does not return until the dialog is closed. The
        // texts are collected before the click, since the click ends the dialog. The handler runs
        // inside that call, so the captured reference to asked is still valid.
        testing_support::WhenModalOpens([&asked, button](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>())
                asked += label->text();
            testing_support::ClickButton(modal, button);
        });
        const int result = ConfirmRunByExtension(*w.form, script, "");
        EXPECT_EQ(result, std::string(button) == "byes" ? 0 : -1);
        EXPECT_TRUE(asked.contains("Do you want to run this file?")) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QString::fromStdString(script)));
    }
    // No question: another type, a name hiding its type, the check off for this source.
    EXPECT_EQ(ConfirmRunByExtension(*w.form, w.fx.path() + "notes.txt", ""), 0);
    // The trailing dot keeps the type from being matched against the list, so the file is refused
    // without a dialog.
    EXPECT_EQ(ConfirmRunByExtension(*w.form, w.fx.path() + "run.sh.", ""), -1);
    // Mode 1 covers the file browser only, so under an archive backend the same script passes with
    // 0.
    w.form->state.BackendKey = "UN7Z";
    EXPECT_EQ(ConfirmRunByExtension(*w.form, script, ""), 0);
}

// The window's reload (F5, bookmarks) and the list's own (view style, folder timer, tabs).
TEST(NavigationEntryPoints, ReloadKeepsAFlatViewAndRecordsNothing) {
    for (const bool listOwnReload : {false, true}) {
        SCOPED_TRACE(listOwnReload ? "list's reload" : "window's reload");
        PlacesWindow w;
        ASSERT_TRUE(w.form);
        const std::string docs = FlatViewOfDocs(w);
        const std::string flat = w.form->state.listingState.modeLabel;
        // Without this guard the label check after the reload would also pass for an ordinary
        // listing.
        ASSERT_NE(flat, w.form->browserView->Texts().browsing);
        const size_t rows = w.history().RowCount();
        // Created after the first scan, so only a reload that reads the disk again, subfolders
        // included, can show it.
        std::ofstream(docs + "inner/later.txt") << "y";

        if (listOwnReload)
            w.form->browserView->ReloadLocation();
        else
            ReloadLocation(*w.form);
        EXPECT_EQ(w.Location(), docs);
        EXPECT_EQ(w.form->state.listingState.modeLabel, flat);
        EXPECT_EQ(w.history().RowCount(), rows);
        bool later = false;
        const listing::ListingGrid& list = w.form->browserView->Grid();
        // Row 0 is the header, and column 12 holds the full path.
        for (size_t row = 1; row < list.RowCount(); ++row)
            later = later || list.Cell(row, 12) == docs + "inner/later.txt";
        EXPECT_TRUE(later);
    }
}

TEST(NavigationEntryPoints, ReloadAfterTaskListsTheDeepestAddressAgain) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    const std::string docs = w.Folder("docs");
    w.form->browserView->BrowsePath(docs);
    const size_t rows = w.history().RowCount();
    std::ofstream(docs + "made-by-a-task.txt") << "x";
    const auto listed = [&w] {
        const listing::ListingGrid& list = w.form->browserView->Grid();
        for (size_t row = 1; row < list.RowCount(); ++row)
            if (list.Cell(row, 1) == "made-by-a-task.txt") return true;
        return false;
    };
    // The file exists but is not listed yet, which makes the later hit proof of a new scan.
    ASSERT_FALSE(listed());

    ReloadAfterTask(*w.form, "later");
    EXPECT_FALSE(listed());
    ReloadAfterTask(*w.form, "reload");
    EXPECT_TRUE(listed());
    EXPECT_EQ(w.Location(), docs);
    // The same location again is no new history row.
    EXPECT_EQ(w.history().RowCount(), rows);
}

TEST(NavigationEntryPoints, ADriveIsListedWholeWhateverFilterWasSet) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    w.form->browserView->RefreshDrives();
    ASSERT_FALSE(w.form->state.browserView.DriveTable.empty());
    // Left in place, this pattern would hide nearly everything on the drive, so the jump has to
    // reset it.
    w.form->browserView->SetIncludeFilter("*.none");
    // Drives are numbered from 1 while the table starts at 0, so drive 1 is DriveTable[0].
    w.form->browserView->JumpToDrive(1);
    EXPECT_EQ(w.form->browserView->IncludeFilter(), "*");
    std::string root = w.form->state.browserView.DriveTable[0].mountPoint;
    // Locations end in a slash but a mount point need not: /media/usb becomes /media/usb/, while /
    // stays as it is.
    if (root.back() != '/') root += '/';
    EXPECT_EQ(w.Location(), root);
}

TEST(NavigationEntryPoints, JumpTakesAFlatViewRowToItsOwnFolder) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    const std::string docs = FlatViewOfDocs(w);
    QAbstractItemView* list = w.form->browserView->ActiveList();
    int found = -1;
    // The model has no header row, so model row 0 is grid row 1.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (w.form->browserView->Grid().Cell(size_t(row) + 1, 12) == docs + "inner/deep.txt")
            found = row;
    ASSERT_GE(found, 0);
    // The jump works on the current row, so this has to be set before the trigger.
    list->setCurrentIndex(list->model()->index(found, 0));

    w.Trigger("MenuItemOpen_jump");
    EXPECT_EQ(w.Location(), docs + "inner/");
    EXPECT_EQ(w.form->state.listingState.modeLabel, w.form->browserView->Texts().browsing);
    EXPECT_EQ(w.form->browserView->IncludeFilter(), "*");
    EXPECT_EQ(w.history().Cell(2, w.history().RowCount() - 1), docs + "inner/");
}

TEST(NavigationEntryPoints, JumpInsideA7zShowsTheLevelOfTheRow) {
    PlacesWindow w;
    ASSERT_TRUE(w.form);
    const std::string src = w.Folder("src");
    w.Folder("src/a/b");
    std::ofstream(src + "a/b/deep.txt") << "x";
    // The command runs inside src and names its input relatively, so the entry is stored as
    // a/b/deep.txt without the scratch path. The archive goes one level up, outside the folder
    // being packed.
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "../deep.7z", "a"}, {}, src).exitCode, 0);
    OpenArchiveOrFolder(w.form->state, w.fx.path() + "deep.7z");
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    listing::ArchiveBrowser& archive = w.form->state.archiveBrowser;
    archive.ShowFlatListing();
    QAbstractItemView* list = w.form->browserView->ActiveList();
    const auto focus = [&](const std::string& name) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (w.form->browserView->Grid().Cell(size_t(row) + 1, 1) == name) {
                list->setCurrentIndex(list->model()->index(row, 0));
                return true;
            }
        return false;
    };

    ASSERT_TRUE(focus("deep.txt"));
    w.Trigger("MenuItemOpen_jump");
    // The two filters together cut out one level: a/b/deep.txt matches the first and not the
    // second, while a/b/x/y.txt would match both and be left out.
    EXPECT_EQ(archive.browse.includeFilter, "a/b/*");
    EXPECT_EQ(archive.browse.excludeFilter, "a/b/*/*");

    // A folder row: its own level.
    archive.ShowFlatListing();
    ASSERT_TRUE(focus("b"));
    w.Trigger("MenuItemOpen_jump");
    EXPECT_EQ(archive.browse.includeFilter, "a/b/*");
}

} // namespace navigation_entry_points_tests
