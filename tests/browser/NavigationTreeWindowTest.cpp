/*
 * Checks the navigation tree inside a shown window: which groups and nodes it holds, how their
 * open states persist, what a click opens and where files may be dropped. The fixture switches the
 * side pane to the tree and finds nodes by kind or caption, since a rebuild can replace the items.
 * Clicks go through the node data stored in an item, while drops go through screen positions, so a
 * drop target must be expanded and laid out first. The last test starts the program twice to
 * follow the open states through the configuration file.
 */
#include "app/places/NavigationTreeWindow.h"

#include "BrowserWindowFixture.h"
#include "app/browser/ArchiveOpening.h"
#include "app/input/BrowserListInput.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SidePanelWindow.h"
#include "app/places/TabsWindow.h"
#include "app/frame/BrowserView.h"
#include "browser/SidePanelRules.h"
#include "platform/ChildProcess.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace navigation_tree_window_tests {

using browser::NavNodeKind;

namespace {

struct TreeWindow : BrowserWindowFixture {
    // A new user starts without a side pane; drops need the tree on screen.
    TreeWindow() {
        SetSidebarMode(*form, browser::kSidebarTree);
        // Lets Qt show and lay out the pane now, as the drop tests need real positions.
        QApplication::processEvents();
    }
    QTreeWidget* Tree() { return form->browser->TreeViewNav; }
    std::vector<std::string> TopCaptions() {
        std::vector<std::string> captions;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            captions.push_back(Tree()->topLevelItem(i)->text(0).toStdString());
        return captions;
    }
    // Searches by kind because captions can repeat: the spacers all have an empty one. Gives null
    // when the group is switched off.
    QTreeWidgetItem* Top(NavNodeKind kind) {
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            if (NavNodeOf(Tree()->topLevelItem(i)).kind == kind) return Tree()->topLevelItem(i);
        return nullptr;
    }
    // A null item gives an empty list, so a missing group shows up as a failed comparison.
    static std::vector<std::string> Children(const QTreeWidgetItem* item) {
        std::vector<std::string> captions;
        for (int i = 0; item && i < item->childCount(); ++i)
            captions.push_back(item->child(i)->text(0).toStdString());
        return captions;
    }
    static QTreeWidgetItem* Child(QTreeWidgetItem* item, const std::string& caption) {
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0).toStdString() == caption) return item->child(i);
        return nullptr;
    }
    void Browse(const std::string& folder) {
        BrowseFolder(*form, folder);
        QApplication::processEvents();
    }
    // Replaces the selection with the rows of the given names. Grid row 1 is model row 0, because
    // only the grid has a header. A name that is not listed is passed over without an error.
    void Select(const std::vector<std::string>& names) {
        auto* list = form->browser->ListViewBrowser;
        const listing::ListingGrid& grid = form->browserView->Grid();
        QItemSelectionModel* selection = list->selectionModel();
        selection->clearSelection();
        for (const std::string& name : names)
            for (size_t row = 1; row < grid.RowCount(); ++row)
                if (grid.NamePart(row) == name)
                    selection->select(list->model()->index(int(row) - 1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    // Screen position for a drop. Scrolling comes first because the rectangle is relative to the
    // visible part of the tree. The item's parents must already be expanded, since Qt gives an
    // empty rectangle for an item in a collapsed branch.
    QPoint CenterOf(QTreeWidgetItem* item) {
        Tree()->scrollToItem(item);
        return Tree()->viewport()->mapToGlobal(Tree()->visualItemRect(item).center());
    }
    QMenu* DropMenu() { return form->designed.Get<QMenu>("pmintdd"); }
    std::string DropTitle() {
        return form->designed.Get<QAction>("pmintdddest")->text().toStdString();
    }
    // Packs empty folders under the names given. Only names without a slash go on the command
    // line, as 7zz descends into them itself: for a, a/b and a/c it gets just a. The command runs
    // inside src, so the archive path should be absolute. A failed assertion here leaves only this
    // method, which is why callers check the backend after opening.
    void Make7z(const std::string& archive, const std::vector<std::string>& folders) {
        const std::string src = Folder("src");
        for (const std::string& folder : folders)
            std::filesystem::create_directories(src + folder);
        std::vector<std::string> command = {"7zz", "a", archive};
        for (const std::string& folder : folders)
            if (folder.find('/') == std::string::npos) command.push_back(folder);
        ASSERT_EQ(platform::RunAndCapture(command, {}, src).exitCode, 0);
    }
};

} // namespace

// Each group is followed by a spacer with an empty caption, which disappears together with its
// group.
TEST(NavigationTreeWindow, GroupsInTheirOrderAndTheSwitchesTurnThemOff) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    RebuildNavTree(*w.form);
    EXPECT_EQ(w.TopCaptions(), (std::vector<std::string>{"Bookmarks", "", "Filesystem", "",
                                                         "History", "", "Open", ""}));
    QTreeWidgetItem* open = w.Top(NavNodeKind::OpenGroup);
    EXPECT_EQ(w.Children(open), (std::vector<std::string>{"Functions", "Applications"}));
    const std::vector<std::string> functions = w.Children(w.Child(open, "Functions"));
    EXPECT_EQ(functions, browser::FunctionCaptions(w.form->state.language));
    EXPECT_EQ(w.Children(w.Child(open, "Applications")).front(), "Run");
    QTreeWidgetItem* filesystem = w.Top(NavNodeKind::FilesystemGroup);
    ASSERT_NE(filesystem, nullptr);
    EXPECT_EQ(w.Children(filesystem).front(), "Computer's root");
    EXPECT_EQ(w.Children(filesystem).back(), "...");
    EXPECT_EQ(w.Child(filesystem, "Computer's root")->childCount(),
              int(w.form->state.browserView.DriveTable.size()));

    // Each trigger flips its switch, so these turn three groups off and the later mshowfs brings
    // one back.
    for (const char* item : {"mshowb", "mshowfs", "mshowh"})
        w.Trigger(item);
    EXPECT_EQ(w.TopCaptions(), (std::vector<std::string>{"Open", ""}));
    EXPECT_FALSE(w.form->designed.Get<QAction>("mshowfs")->isChecked());
    w.Trigger("mshowfs");
    EXPECT_EQ(w.TopCaptions(), (std::vector<std::string>{"Filesystem", "", "Open", ""}));
}

// Opening or closing a node writes to the settings at once, without a rebuild or a close of the
// window.
TEST(NavigationTreeWindow, OpenStatesOfTheGroupsAreKeptInTheSettings) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    Settings& s = w.form->state.settings;
    RebuildNavTree(*w.form);
    EXPECT_TRUE(w.Top(NavNodeKind::BookmarksGroup)->isExpanded());
    EXPECT_FALSE(w.Top(NavNodeKind::FilesystemGroup)->isExpanded());
    w.Top(NavNodeKind::BookmarksGroup)->setExpanded(false);
    w.Top(NavNodeKind::FilesystemGroup)->setExpanded(true);
    w.Child(w.Top(NavNodeKind::OpenGroup), "Functions")->setExpanded(true);
    EXPECT_EQ(s.NavigationGroupState[1], 1); // Filesystem
    EXPECT_EQ(s.NavigationGroupState[3], 0); // Bookmarks
    EXPECT_EQ(s.RunGroupState[3], 1);        // Functions

    // The rebuild may replace the group items, so they are looked up again instead of being kept
    // in variables.
    RebuildNavTree(*w.form);
    EXPECT_FALSE(w.Top(NavNodeKind::BookmarksGroup)->isExpanded());
    EXPECT_TRUE(w.Top(NavNodeKind::FilesystemGroup)->isExpanded());
    EXPECT_TRUE(w.Child(w.Top(NavNodeKind::OpenGroup), "Functions")->isExpanded());
}

TEST(NavigationTreeWindow, PlacesFollowTheirFoldersAndAClickOnAGonePlaceDoesNothing) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    KnownPlaces& places = w.form->state.places;
    places.HomeFolder = w.Folder("home");
    places.DownloadsFolder = w.Folder("home/Downloads");
    places.MusicFolder = w.Folder("home/Music");
    w.form->state.settings.DesktopPath = w.Folder("home/Desktop");
    RebuildNavTree(*w.form);
    QTreeWidgetItem* filesystem = w.Top(NavNodeKind::FilesystemGroup);
    EXPECT_NE(w.Child(filesystem, "Downloads"), nullptr);

    // A copy of the node data, not the item, because the browse below refreshes the tree and the
    // Music item goes away.
    const browser::NavNode music = NavNodeOf(w.Child(filesystem, "Music"));
    std::filesystem::remove_all(places.DownloadsFolder);
    std::filesystem::remove_all(places.MusicFolder);
    // Browsing is what brings the places up to date here; no explicit rebuild is needed.
    w.Browse(places.HomeFolder);
    filesystem = w.Top(NavNodeKind::FilesystemGroup);
    EXPECT_EQ(w.Child(filesystem, "Downloads"), nullptr);
    // A node of a folder gone since the tree was built opens nothing.
    NavTreeOpenNode(*w.form, music, true);
    EXPECT_EQ(w.Location(), places.HomeFolder);

    NavTreeOpenNode(*w.form, NavNodeOf(w.Child(filesystem, "Desktop")), true);
    EXPECT_EQ(w.Location(), w.form->state.settings.DesktopPath);
}

TEST(NavigationTreeWindow, ArchiveFoldersOfA7zAndAClickListsTheFolder) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    const std::string archive = w.fx.path() + "tree.7z";
    w.Make7z(archive, {"a", "a/b", "a/c", "a/b/d"});
    OpenArchiveOrFolder(w.form->state, archive);
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");

    QTreeWidgetItem* node = w.Tree()->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NavNodeOf(node).kind, NavNodeKind::ArchiveNode);
    EXPECT_EQ(node->text(0).toStdString(), "tree.7z");
    // The flat folder list is nested again: b and c belong under a, and d under b.
    EXPECT_EQ(w.Children(node), (std::vector<std::string>{"a"}));
    QTreeWidgetItem* a = node->child(0);
    EXPECT_EQ(w.Children(a), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(w.Children(a->child(0)), (std::vector<std::string>{"d"}));
    EXPECT_EQ(w.TopCaptions()[1], ""); // the archive group's spacer
    // The folder index is row-for-node now.
    const listing::ListingGrid& folders = w.form->state.listing.StringGridAddressAllFolders;
    // Four folders and the header row.
    ASSERT_EQ(folders.RowCount(), 5u);
    // A node's number is its row in the folder index, so a click can find the full path although
    // the caption shows only the last name.
    EXPECT_EQ(folders.Path(NavNodeOf(a->child(0)).number), "a/b");

    NavTreeOpenNode(*w.form, NavNodeOf(a->child(0)), true);
    EXPECT_EQ(w.form->state.archiveBrowser.browse.includeFilter, "a/b/*");
    const listing::ListingGrid& list = w.form->browserView->Grid();
    // The header and one entry: d is the only thing directly inside a/b, and the folder itself is
    // not listed.
    ASSERT_EQ(list.RowCount(), 2u);
    EXPECT_EQ(list.NamePart(1), "d");

    // Within the same archive the folder nodes stay, with their open state.
    a->setExpanded(true);
    RebuildNavTree(*w.form);
    // Compares the pointers: the item itself has to survive the rebuild, because a recreated one
    // would lose its open state.
    EXPECT_EQ(w.Tree()->topLevelItem(0)->child(0), a);
    EXPECT_TRUE(a->isExpanded());
}

TEST(NavigationTreeWindow, PastTheFolderLimitOnlyTheArchiveNodeShows) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    w.form->state.settings.BrowserSpeedLevel = 3; // 2,048 folder rows at most
    std::vector<std::string> folders;
    // One folder more than the limit. The archive must still open and list; only its folder nodes
    // are left out.
    for (int i = 0; i < 2049; ++i)
        folders.push_back("f" + std::to_string(i));
    const std::string archive = w.fx.path() + "wide.7z";
    w.Make7z(archive, folders);
    OpenArchiveOrFolder(w.form->state, archive);
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    QTreeWidgetItem* node = w.Tree()->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0).toStdString(), "wide.7z");
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(w.TopCaptions()[1], "");
    EXPECT_EQ(w.TopCaptions()[2], "Bookmarks");
}

TEST(NavigationTreeWindow, DropsOnTheDesktopNodeAndOnTheTabOfTheCurrentFolder) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    const std::string desktop = w.Folder("Desktop");
    w.form->state.settings.DesktopPath = desktop;
    w.fx.Write("work/one.txt", "1");
    w.fx.Write("work/two.txt", "2");
    w.fx.Write("work/three.txt", "3");
    w.Browse(w.fx.path() + "work/");
    // The Desktop node needs an open parent and a processed layout before it has a position to
    // drop on.
    w.Top(NavNodeKind::FilesystemGroup)->setExpanded(true);
    QApplication::processEvents();
    w.Select({"one.txt", "two.txt"});

    QTreeWidgetItem* node = w.Child(w.Top(NavNodeKind::FilesystemGroup), "Desktop");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(DropOnNavigationTarget(*w.form, w.CenterOf(node)));
    EXPECT_TRUE(w.DropMenu()->isVisible());
    EXPECT_EQ(w.DropTitle(), "-> Desktop");
    EXPECT_TRUE(w.form->designed.Get<QAction>("pmintddcopy")->isVisible());
    EXPECT_TRUE(w.form->designed.Get<QAction>("pmintddmove")->isVisible());
    // The drop only opens the menu. The copy starts when its action is triggered, which works with
    // the menu hidden, and uses the two rows selected before.
    w.DropMenu()->hide();
    w.Trigger("pmintddcopy");
    EXPECT_TRUE(std::filesystem::exists(desktop + "one.txt"));
    EXPECT_TRUE(std::filesystem::exists(desktop + "two.txt"));
    // The file that was not selected stays behind, which shows that the drop takes the selection
    // and not the whole listing.
    EXPECT_FALSE(std::filesystem::exists(desktop + "three.txt"));
    EXPECT_TRUE(std::filesystem::exists(w.fx.path() + "work/one.txt"));

    // A drive or command node is no target.
    QTreeWidgetItem* functions = w.Child(w.Top(NavNodeKind::OpenGroup), "Functions");
    w.Top(NavNodeKind::OpenGroup)->setExpanded(true);
    functions->setExpanded(true);
    QApplication::processEvents();
    EXPECT_FALSE(DropOnNavigationTarget(*w.form, w.CenterOf(functions->child(0))));

    SetTabsOption(*w.form, 1);
    QApplication::processEvents();
    auto* bar = w.form->designed.Get<QTabBar>("TabBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GE(bar->count(), 2); // the tab of the folder, then "+"
    const QPoint tab = bar->mapToGlobal(bar->tabRect(0).center());
    // The current folder is accepted as a target through its tab, and the title puts tab names in
    // brackets.
    ASSERT_TRUE(DropOnNavigationTarget(*w.form, tab));
    EXPECT_EQ(w.DropTitle(), "-> [ work ]");
    w.DropMenu()->hide();
}

TEST(NavigationTreeWindow, ADropWhileAnArchiveIsBrowsedOffersNoCopyOrMove) {
    TreeWindow w;
    ASSERT_TRUE(w.form);
    const std::string archive = w.fx.path() + "in.7z";
    w.Make7z(archive, {"a"});
    OpenArchiveOrFolder(w.form->state, archive);
    ASSERT_EQ(w.form->state.BackendKey, "UN7Z");
    w.form->state.settings.DesktopPath = w.Folder("Desktop");
    // The desktop path was set after the archive had been opened, so the tree has to be rebuilt to
    // show that node.
    RebuildNavTree(*w.form);
    w.Top(NavNodeKind::FilesystemGroup)->setExpanded(true);
    QApplication::processEvents();
    QTreeWidgetItem* node = w.Child(w.Top(NavNodeKind::FilesystemGroup), "Desktop");
    // The target itself is still accepted and the menu prepared; what changes is that copy, move
    // and add are hidden.
    ASSERT_TRUE(DropOnNavigationTarget(*w.form, w.CenterOf(node)));
    EXPECT_FALSE(w.form->designed.Get<QAction>("pmintddcopy")->isVisible());
    EXPECT_FALSE(w.form->designed.Get<QAction>("pmintddmove")->isVisible());
    EXPECT_FALSE(w.form->designed.Get<QAction>("pmintddadd")->isVisible());
    w.DropMenu()->hide();
}

// The scratch user outlives both windows, so the second start reads the file the first one wrote.
// The inner block destroys the first window before the file is opened.
TEST(NavigationTreeWindow, GroupStatesReachConfTxtAndTheNextStart) {
    app_test::ScratchUser user;
    {
        std::unique_ptr<TFormKivch> form = app_test::ShownProgram();
        ASSERT_TRUE(form);
        QTreeWidget* tree = form->browser->TreeViewNav;
        RebuildNavTree(*form);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = tree->topLevelItem(i);
            // Both changes reverse the starting state, Bookmarks open and Filesystem closed, so
            // defaults can't pass for saved values.
            if (NavNodeOf(group).kind == NavNodeKind::BookmarksGroup) group->setExpanded(false);
            if (NavNodeOf(group).kind == NavNodeKind::FilesystemGroup) group->setExpanded(true);
        }
        // Closing the window has to put the states into the file, so this must come before it is
        // read.
        form->close();
        QApplication::processEvents();
    }
    std::ifstream conf(user.ConfFile());
    std::vector<std::string> values;
    // Finds the section by its heading and takes the five lines after it, one value per line.
    for (std::string line; std::getline(conf, line);)
        if (line == "[status of navigation groups]")
            for (int k = 0; k < 5 && std::getline(conf, line); ++k)
                values.push_back(line);
    // The lines follow NavigationGroupState from index 1: the first is Filesystem, now open, and
    // the third is Bookmarks, now closed.
    EXPECT_EQ(values, (std::vector<std::string>{"1", "0", "0", "0", "0"}));

    std::unique_ptr<TFormKivch> again = app_test::ShownProgram();
    ASSERT_TRUE(again);
    RebuildNavTree(*again);
    QTreeWidget* tree = again->browser->TreeViewNav;
    // Looks for the groups by kind again, as the second window has a tree of its own.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tree->topLevelItem(i);
        if (NavNodeOf(group).kind == NavNodeKind::BookmarksGroup) {
            EXPECT_FALSE(group->isExpanded());
        }
        if (NavNodeOf(group).kind == NavNodeKind::FilesystemGroup) {
            EXPECT_TRUE(group->isExpanded());
        }
    }
}

} // namespace navigation_tree_window_tests
