/*
 * Drives the tab bar of a real browser window: restoring and saving tabs, switching, closing,
 * reopening, bookmarking and tab widths. Each test makes its own window with a scratch user and
 * temporary folders, then acts through menu items, bar signals or mouse events. Captions carry
 * much of the checking: the active tab stands in angle brackets, and "+" is the last entry, so
 * three tabs give a count of 4. Closing depends on the tab the menu was opened on, so MenuOn comes
 * before the close items.
 */
#include "app/places/TabsWindow.h"

#include "app/AppTestSupport.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/places/SessionHistoryWindow.h"
#include "support/MouseClicks.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <QAction>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tabs_window_tests {

namespace {

using testing_support::ReadWholeFile;

// The stream is a temporary that closes at the end of the statement, so the content is on disk
// before the next line runs. An existing file is replaced.
void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Member order matters: the scratch user and the folder exist before the program starts, and the
// form is destroyed before them.
struct TabsWindow {
    app_test::ScratchUser user;
    testing_support::TempFolder fx;
    std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
    std::string Folder(const char* name) {
        const std::string path = fx.path() + name + "/";
        std::filesystem::create_directories(path);
        return path;
    }
    std::string TabsPath() { return form->state.folders.ConfFolder + "tabs.txt"; }
    QTabBar* Bar() { return form->findChild<QTabBar*>("TabBar"); }
    std::string Location() { return form->browser->EditOpenIn->text().toStdString(); }
    // A failed ASSERT here leaves just this helper, and the calling test goes on.
    void Trigger(const char* name) {
        QAction* item = form->designed.Get<QAction>(name);
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
    // A missing item reads as unchecked, so expecting false does not show that the item exists.
    bool Checked(const char* name) {
        QAction* item = form->designed.Get<QAction>(name);
        return item != nullptr && item->isChecked();
    }
    // The tab menu opened on tab `index` (-1: empty bar space).
    void MenuOn(int index) { TabBarContextPopup(*form, index); }
    // Sends the press without a release, since the tab closes on the press.
    void MiddleClick(QPoint point) {
        testing_support::SendMouse(Bar(), QEvent::MouseButtonPress, point, Qt::MiddleButton,
                                   Qt::MiddleButton);
    }
    // Tabs at a, b and c, c active.
    void ThreeTabs(const std::string& a, const std::string& b, const std::string& c) {
        // The first tab is simply the current location when the bar is switched on. Each round
        // then clicks "+", which opens an active copy of the current tab, and browsing moves that
        // copy to its own folder.
        form->browserView->BrowsePath(a);
        SetTabsOption(*form, 1);
        for (const std::string& path : {b, c}) {
            // "+" is at count - 1: index 1 in the first round and 2 in the second.
            emit Bar()->tabBarClicked(Bar()->count() - 1);
            form->browserView->BrowsePath(path);
        }
    }
    // The result includes the "+" entry.
    QStringList Captions() {
        QStringList captions;
        for (int i = 0; i < Bar()->count(); ++i)
            captions << Bar()->tabText(i);
        return captions;
    }
};

} // namespace

// The fixture has b active, as a flat view. Loading and saving must give back the same bytes,
// including the mark, the kinds and the empty fourth lines.
TEST(TabsWindow, SavedTabsComeBackAndAreWrittenBackByteForByte) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    const std::string fixture = "\xEF\xBB\xBF"
                                "1\n0\n" +
                                a + "\n*\n\n1\n" + b + "\n*\n\n0\n" + c + "\n*\n\n";
    WriteAll(w.TabsPath(), fixture);
    // The option is set before LoadTabs, and OpenRestoredTab then opens the tab that LoadTabs
    // read.
    w.form->state.settings.SaveTabsOnExit = 1;
    LoadTabs(*w.form);
    ASSERT_TRUE(OpenRestoredTab(*w.form));
    EXPECT_EQ(w.Captions(), (QStringList{"a", "<b>", "c", "+"}));
    EXPECT_EQ(w.Bar()->currentIndex(), 1); // drawn as the current tab
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), b);
    EXPECT_EQ(w.form->state.listingState.modeLabel, "Flat view");
    EXPECT_EQ(w.form->windowTitle().toStdString(), "b | Flat (show all)");
    // Row 0 is the heading, so two rows mean a single visited place.
    EXPECT_EQ(w.form->state.navigation.StringGridSessionHistory.RowCount(), 2u);

    // With the old file gone, the comparison below can pass only on what SaveTabs wrote.
    std::filesystem::remove(w.TabsPath());
    ASSERT_TRUE(SaveTabs(*w.form));
    EXPECT_EQ(ReadWholeFile(w.TabsPath()), fixture);
}

TEST(TabsWindow, TheActiveTabFollowsTheLocationAndTabsSwitch) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    w.form->browserView->BrowsePath(a);
    SetTabsOption(*w.form, 1);
    EXPECT_EQ(w.Captions(), (QStringList{"<a>", "+"}));
    // "+" opens a second tab at the same place; navigating moves only the active tab.
    emit w.Bar()->tabBarClicked(1);
    EXPECT_EQ(w.Captions(), (QStringList{"a", "<a>", "+"}));
    EXPECT_EQ(w.Bar()->currentIndex(), 1);
    // Two moves in a row show that the other tab keeps its own place and caption.
    w.form->browserView->BrowsePath(b);
    w.form->browserView->BrowsePath(c);
    EXPECT_EQ(w.Captions(), (QStringList{"a", "<c>", "+"}));

    emit w.Bar()->tabBarClicked(0);
    EXPECT_EQ(w.Captions(), (QStringList{"<a>", "c", "+"}));
    EXPECT_EQ(w.Bar()->currentIndex(), 0);
    EXPECT_EQ(w.form->browser->EditOpenIn->text().toStdString(), a);
    // Switching tabs makes that tab's place the only history row.
    EXPECT_EQ(w.form->state.navigation.StringGridSessionHistory.RowCount(), 2u);
    // With a single place in the history there is nothing to go back to.
    EXPECT_FALSE(w.form->browser->ctrlback->isEnabled());

    w.form->state.settings.SaveTabsOnExit = 1;
    ASSERT_TRUE(SaveTabs(*w.form));
    // The "+" entry and the brackets are not saved; the active tab is recorded by its position on
    // the first line.
    EXPECT_EQ(ReadWholeFile(w.TabsPath()), "\xEF\xBB\xBF"
                                           "0\n0\n" +
                                               a + "\n*\n\n0\n" + c + "\n*\n\n");
}

// Three situations: no file at all, a tab whose folder does not exist, and a folder that refuses
// new files. The first two must report that nothing was opened, so the caller can open another
// place.
TEST(TabsWindow, AMissingOrBrokenFileRestoresNothingAndAFailedWriteKeepsTheOldFile) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    w.form->state.settings.SaveTabsOnExit = 1;
    LoadTabs(*w.form);
    EXPECT_FALSE(OpenRestoredTab(*w.form));
    EXPECT_TRUE(w.form->state.navigation.TabsRestoreFailed);

    // A tab whose folder is gone opens nothing: the start place opens instead.
    TabsWindow gone;
    ASSERT_TRUE(gone.form);
    WriteAll(gone.TabsPath(), "0\n0\n" + gone.fx.path() + "missing/\n*\n\n");
    gone.form->state.settings.SaveTabsOnExit = 1;
    LoadTabs(*gone.form);
    EXPECT_FALSE(OpenRestoredTab(*gone.form));

    // The folder of tabs.txt cannot take a new file: the old file stays whole.
    const std::string old = "\xEF\xBB\xBF"
                            "0\n0\n/kept/\n*\n\n";
    WriteAll(gone.TabsPath(), old);
    const std::filesystem::path conf = gone.form->state.folders.ConfFolder;
    // Without write permission on the folder, no new file can be created in it, though the old one
    // can still be read.
    std::filesystem::permissions(conf, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    // Root may write despite the permission bits, so the failure is expected only where access
    // confirms the folder is closed.
    if (::access(conf.c_str(), W_OK) != 0) {
        EXPECT_FALSE(SaveTabs(*gone.form));
    }
    // Given back before the test ends, or the scratch folder could not be cleaned up.
    std::filesystem::permissions(conf, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(gone.TabsPath()), old);
}

TEST(TabsWindow, ClosedTabsReopenOnceAndTheLastTabHidesTheBar) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    w.ThreeTabs(a, b, c);
    ASSERT_EQ(w.Captions(), (QStringList{"a", "b", "<c>", "+"}));

    // Closing the active tab makes the rightmost tab active and opens it.
    w.MenuOn(2);
    w.Trigger("pmtabsclose");
    EXPECT_EQ(w.Captions(), (QStringList{"a", "<b>", "+"}));
    EXPECT_EQ(w.Location(), b);
    // Closing another tab leaves the location alone.
    w.MenuOn(0);
    // Opening the menu puts the target tab's path in this item, which shows that the menu works on
    // tab 0 and not on the active tab.
    EXPECT_EQ(w.form->designed.Get<QAction>("tabaddress")->text().toStdString(), a);
    w.Trigger("pmtabsclose");
    EXPECT_EQ(w.Captions(), (QStringList{"<b>", "+"}));
    EXPECT_EQ(w.Location(), b);

    // Reopening brings back a, the last one closed, at the right end and active. The earlier
    // closed c is not kept, so a second trigger changes nothing.
    w.Trigger("pmtabsreopen");
    EXPECT_EQ(w.Captions(), (QStringList{"b", "<a>", "+"}));
    EXPECT_EQ(w.Location(), a);
    w.Trigger("pmtabsreopen"); // once only
    EXPECT_EQ(w.Bar()->count(), 3);

    // The only tab stays; the bar goes and its items lose their check mark.
    w.MenuOn(0);
    // The bar holds b and a here: the first close removes b, and the second hits the only tab
    // left.
    w.Trigger("pmtabsclose");
    w.MenuOn(0);
    w.Trigger("pmtabsclose");
    EXPECT_EQ(w.Captions(), (QStringList{"<a>", "+"}));
    EXPECT_EQ(w.form->state.settings.TabBarMode, 0);
    // These five items show the same setting, so their check marks must change together.
    for (const char* item : {"mtabs", "pmhtabs", "pmtabsm", "pmtab", "mtab"})
        EXPECT_FALSE(w.Checked(item)) << item;
    w.Trigger("mtab");
    EXPECT_EQ(w.form->state.settings.TabBarMode, 1);
    for (const char* item : {"mtabs", "pmhtabs", "pmtabsm", "pmtab", "mtab"})
        EXPECT_TRUE(w.Checked(item)) << item;
}

// In both windows the active tab c is among those closed, so the target tab becomes active and its
// folder is opened.
TEST(TabsWindow, CloseOthersAndCloseRightActOnTheTargetTab) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    w.ThreeTabs(a, b, c);
    w.MenuOn(0);
    w.Trigger("pmtabscloseright");
    EXPECT_EQ(w.Captions(), (QStringList{"<a>", "+"}));
    EXPECT_EQ(w.Location(), a);

    TabsWindow v;
    ASSERT_TRUE(v.form);
    // The second window uses the folders of the first, which is declared earlier and therefore
    // outlives it.
    v.ThreeTabs(a, b, c);
    v.MenuOn(1);
    v.Trigger("pmtabscloseother");
    EXPECT_EQ(v.Captions(), (QStringList{"<b>", "+"}));
    EXPECT_EQ(v.Location(), b);
    EXPECT_EQ(v.form->state.navigation.StringGridSessionHistory.RowCount(), 2u);
}

TEST(TabsWindow, AddToBookmarksTakesTheTabUnderTheMenu) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    w.ThreeTabs(a, b, c);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w.Bar()->tabIcon(i).isNull()) << "a folder's picture on tab " << i;
    StringGrid& bookmarks = w.form->state.StringGridBookmarks;
    // Leaves just the heading row, so the new bookmark must land in row 1.
    bookmarks.SetRowCount(1);
    w.MenuOn(0);
    w.Trigger("pmtabsbookmarkadd");
    // Adding the bookmark also switches to the tab under the menu, although c was active.
    EXPECT_EQ(w.Location(), a);
    ASSERT_EQ(bookmarks.RowCount(), 2u);
    // The column comes first: this is column 2 of row 1, which holds the path.
    EXPECT_EQ(bookmarks.Cell(2, 1), a);
}

TEST(TabsWindow, MiddleClickClosesTheTabUnderThePointer) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    w.ThreeTabs(a, b, c);
    QTabBar* bar = w.Bar();
    // Empty space right of "+": nothing.
    w.MiddleClick(QPoint(bar->tabRect(bar->count() - 1).right() + 40, 5));
    EXPECT_EQ(bar->count(), 4);
    w.MiddleClick(bar->tabRect(0).center());
    EXPECT_EQ(w.Captions(), (QStringList{"b", "<c>", "+"}));
    // On "+": the active tab closes.
    w.MiddleClick(bar->tabRect(bar->count() - 1).center());
    EXPECT_EQ(w.Captions(), (QStringList{"<b>", "+"}));
    EXPECT_EQ(w.Location(), b);
}

TEST(TabsWindow, TabWidthsAndTheSaveToggle) {
    TabsWindow w;
    ASSERT_TRUE(w.form);
    const std::string a = w.Folder("a"), b = w.Folder("b"), c = w.Folder("c");
    w.ThreeTabs(a, b, c);
    QTabBar* bar = w.Bar();
    // At 100 percent the unit is 40, giving tabs 240 wide and 60 when collapsed; at 150 percent it
    // is 60, giving 360 and 90.
    const int unit = 40 * w.form->state.sizes.DpiPercent / 100;
    EXPECT_EQ(bar->tabRect(0).width(), 6 * unit);
    w.Trigger("pmtabscollapse");
    EXPECT_EQ(bar->tabRect(0).width(), unit + unit / 2);
    // The "+" entry stays at 32 and does not follow the unit.
    EXPECT_EQ(bar->tabRect(bar->count() - 1).width(), 32);
    w.Trigger("pmtabsexpand");
    EXPECT_EQ(bar->tabRect(1).width(), 6 * unit);

    // Opened on empty bar space, as the save option concerns the whole bar and not one tab.
    w.MenuOn(-1);
    EXPECT_FALSE(w.Checked("pmtabsave"));
    w.Trigger("pmtabsave");
    EXPECT_EQ(w.form->state.settings.SaveTabsOnExit, 1);
    EXPECT_TRUE(w.Checked("pmtabsave"));
    w.Trigger("pmtabsave");
    EXPECT_EQ(w.form->state.settings.SaveTabsOnExit, 0);
}

} // namespace tabs_window_tests
