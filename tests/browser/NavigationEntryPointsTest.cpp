#include "app/NavigationEntryPoints.h"

#include "BrowserWindowFixture.h"
#include "app/AppTestSupport.h"
#include "app/BookmarksWindow.h"
#include "app/BrowserPage.h"
#include "browser/BrowserView.h"
#include "support/DialogDriver.h"
#include "support/TempFolder.h"
#include "util/ScriptedRun.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using PlacesWindow = BrowserWindowFixture;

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
    EXPECT_EQ(w.history().Cell(2, w.history().RowCount() - 1), places.HomeFolder);

    GoToPlace(*w.form, "root");
    EXPECT_TRUE(w.form->browserView->IsComputerView());
    EXPECT_EQ(w.history().RowCount(), rows + 4);
}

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
    BrowseFolder(*w.form, a + "gone/deeper");
    EXPECT_EQ(w.Location(), a);
}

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
    EXPECT_EQ(ConfirmRunByExtension(*w.form, w.fx.path() + "run.sh.", ""), -1);
    w.form->state.BackendKey = "UN7Z";
    EXPECT_EQ(ConfirmRunByExtension(*w.form, script, ""), 0);
}
