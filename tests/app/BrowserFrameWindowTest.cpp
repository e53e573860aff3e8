// The frame of the browser page in the shown window: the main menu as a pop-up by page, the
// password indicators, the title tabs under the mouse and the quick-extract destinations.
#include "AppTestSupport.h"
#include "app/browser/ToolbarWindow.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/TitleTabLook.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/input/MenuCopies.h"
#include "app/window/MainPages.h"
#include "options/UnitPW.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolTip>
#include <filesystem>
#include <gtest/gtest.h>

namespace browser_frame_window_tests {

using namespace app_test;

namespace {

// Gives each test its own user and a freshly shown window, so settings, bookmarks or pages changed
// in one test do not reach the next.
class BrowserFrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = ShownProgram();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // main without checking it.
        ASSERT_NE(main, nullptr);
    }

    // Searches only the direct entries of the pop-up, not their submenus. Both a missing menu and
    // a missing entry give null, so callers assert before they use the result.
    QAction* PopupItem(const char* name) const {
        auto* menu = main->designed.Get<QMenu>("pmmain");
        if (menu == nullptr) return nullptr;
        for (QAction* item : menu->actions())
            if (item->objectName() == name) return item;
        return nullptr;
    }

    // Order matters: members are destroyed in reverse, so the window goes while its user still
    // exists.
    ScratchUser user;
    std::unique_ptr<TFormKivch> main;
};

TEST_F(BrowserFrameWindowTest, MainMenuPopupFollowsThePage) {
    // The menu is not opened here: changing the page alone must update the entries, as the change
    // to "open" below confirms by reversing them.
    SetMainPage(*main, "archive");
    for (const char* name : {"mEdit", "mBrowse", "mOrganize"}) {
        QAction* item = PopupItem(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->isEnabled()) << name;
    }
    ASSERT_NE(PopupItem("mLayout"), nullptr);
    EXPECT_TRUE(PopupItem("mLayout")->isEnabled());
    ASSERT_NE(PopupItem("pmshowstylemenu"), nullptr);
    EXPECT_TRUE(PopupItem("pmshowstylemenu")->isVisible());

    SetMainPage(*main, "open");
    EXPECT_FALSE(PopupItem("mLayout")->isEnabled());
    EXPECT_TRUE(PopupItem("mEdit")->isEnabled());

    // A copy runs its source; an item without a caption gives a hidden copy.
    QMenu sourceMenu;
    QAction* source = sourceMenu.addAction("Run me");
    source->setObjectName("mfunsample");
    int runs = 0;
    QObject::connect(source, &QAction::triggered, [&runs] { ++runs; });
    QAction* parent = new QAction("Parent", &sourceMenu);
    // The parent action is owned by sourceMenu but never added to its entries, so the copied
    // submenu holds just the one item and no loop back to the parent.
    parent->setMenu(&sourceMenu);
    QObject owner;
    QAction* copy = CloneMenuItem(*main, parent, 0, &owner);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->menu(), nullptr);
    ASSERT_EQ(copy->menu()->actions().size(), 1);
    // Triggering the copied child, not the source, must raise the counter, which shows that the
    // connection survives one level down in a submenu.
    copy->menu()->actions().front()->trigger();
    EXPECT_EQ(runs, 1);
    QAction blank;
    QAction* blankCopy = CloneMenuItem(*main, &blank, 1, &owner);
    EXPECT_FALSE(blankCopy->isVisible());
}

TEST_F(BrowserFrameWindowTest, KeyfileAloneMarksThePasswordItems) {
    TFormPW& dialog = *main->windows.FormPW;
    // The first entry stays empty and only the key file is set, so the mark cannot come from a
    // typed password.
    dialog.SetEntries("", "/tmp/some.key");
    UpdatePasswordIndicators(*main);
    for (const char* name : {"msetpw", "po_setpw", "menupw", "pmqesetpw", "MenuItemPW"}) {
        // Names without an action are passed over here; msetpw alone is required, by the assertion
        // further down.
        if (auto* item = main->designed.Get<QAction>(name)) {
            EXPECT_TRUE(item->text().endsWith(" *")) << name << ": " << item->text().toStdString();
        }
    }
    dialog.ClearEntries();
    // The indicators are refreshed by this call, made after each change to the dialog's entries;
    // the mark must vanish again and not pile up on the text.
    UpdatePasswordIndicators(*main);
    auto* item = main->designed.Get<QAction>("msetpw");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->text().endsWith(" *"));
}

TEST_F(BrowserFrameWindowTest, HoveringTheSelectedTitleTabChangesNothing) {
    SetMainPage(*main, "archive");
    ASSERT_EQ(main->state.pages.SelectedAddTitle, 1);
    const TitleTabRow& row = main->archive->titleTabs;
    // Joins the three style sheets of each tab into one string, so a change to its marker, link or
    // label shows up. The vector counts from 0 and the tabs from 1: tab 2 is looks()[1].
    const auto looks = [&row] {
        std::vector<QString> out;
        for (size_t i = 0; i < row.labels.size(); ++i)
            out.push_back(row.markers[i]->styleSheet() + row.links[i]->styleSheet() +
                          row.labels[i]->styleSheet());
        return out;
    };
    const auto before = looks();
    // Tab 1 is the selected one, so both entering and leaving it must keep its look. Tab 2 below
    // is the counterpart: it changes on entering and returns to exactly the former strings on
    // leaving.
    TitleTabHover(*main, TitleTabGroup::Add, 1, true);
    EXPECT_EQ(looks(), before);
    TitleTabHover(*main, TitleTabGroup::Add, 1, false);
    EXPECT_EQ(looks(), before);
    TitleTabHover(*main, TitleTabGroup::Add, 2, true);
    EXPECT_NE(looks()[1], before[1]);
    TitleTabHover(*main, TitleTabGroup::Add, 2, false);
    EXPECT_EQ(looks(), before);

    SelectAddTitleTab(*main, 3);
    EXPECT_EQ(main->state.pages.SelectedAddTitle, 3);
    // isHidden tells the sub-page's own state, whatever its parents do. Tab 3 belongs to index 2,
    // and the page of the formerly selected tab 1 must be put away.
    EXPECT_FALSE(main->archive->SubPages()[2]->isHidden());
    EXPECT_TRUE(main->archive->SubPages()[0]->isHidden());
}

TEST_F(BrowserFrameWindowTest, TwoBookmarksInOneFolderGiveOneQuickExtractEntry) {
    StringGrid& bookmarks = main->state.StringGridBookmarks;
    // Row 0 is not used for a bookmark, so three rows leave room for two. Cell takes the column
    // first, then the row.
    bookmarks.SetRowCount(3);
    bookmarks.Cell(2, 1) = "/data/r&d/one.7z";
    bookmarks.Cell(2, 2) = "/data/r&d/two.zip";
    // Emptied so that a path from an earlier extraction cannot take part in the entries.
    main->state.settings.LastExtractPath.clear();
    ShowExtractActionsMenu(*main);
    auto* first = main->designed.Get<QAction>("pmqe1fav");
    auto* second = main->designed.Get<QAction>("pmqe2fav");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The file name is cut off, leaving the folder, and its ampersand is doubled because Qt reads
    // a single one in a menu text as the mark of a shortcut letter.
    EXPECT_TRUE(first->text().contains("/data/r&&d/ (Ctrl+1)")) << first->text().toStdString();
    // The second bookmark leads to the same folder, so it must not take up an entry of its own.
    EXPECT_FALSE(second->isVisible());
}

TEST_F(BrowserFrameWindowTest, ColumnMenusTakeTheListsCaptionsAndTickTheSortColumn) {
    const std::string folder = user.root().path() + "listed/";
    std::filesystem::create_directories(folder + "sub");
    main->browserView->BrowsePath(folder);
    main->browserView->SortByColumn(14); // the size key: list column 2
    const QAbstractItemModel* list = main->browser->ListViewBrowser->model();
    // The order is part of the test: a pair's index is the list column it stands for. Each pair
    // names the item in the main menu first, then the one in the header's menu.
    const std::vector<std::pair<const char*, const char*>> items = {
        {"mbrowsercname", "po_browsercname"},
        {"mbrowserctype", "po_browserctype"},
        {"mbrowsercsize", "po_browsercsize"},
        {"mbrowsercpacked", "po_browsercpacked"},
        {"mbrowsercdate", "po_browsercdate"},
        {"mbrowserccreated", "po_browserccreated"},
        {"mbrowsercaccessed", "po_browsercaccessed"},
        {"mbrowsercmethod", "po_browsercmethod"},
        {"mbrowserccomment", "po_browserccomment"},
        {"mbrowsercatt", "po_browsercatt"},
        {"mbrowserccrc", "po_browserccrc"}};
    // Column 3 is the exception: its menu items join two texts with a slash instead of repeating
    // the list's caption.
    const QString packed = QString::fromStdString(Text(*main, 1001) + " / " + Text(*main, 1106));
    for (int column = 0; column < int(items.size()); ++column) {
        const QString caption =
            column == 3 ? packed : list->headerData(column, Qt::Horizontal).toString();
        for (const char* name : {items[size_t(column)].first, items[size_t(column)].second}) {
            QAction* item = main->designed.Get<QAction>(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(item->text(), caption) << name;
            // With the list sorted by size, only index 2 may be ticked, so this also catches a
            // tick left on another column.
            EXPECT_EQ(item->isChecked(), column == 2) << name;
        }
    }
    for (const char* name : {"pmcpacked", "mcpacked"})
        EXPECT_EQ(main->designed.Get<QAction>(name)->text(), packed) << name;

    // No column has the index -1, so every tick must go, including the one set by the sorting
    // above.
    UpdateBrowserColumnMenus(*main, -1);
    for (const auto& [mainItem, headerItem] : items) {
        EXPECT_FALSE(main->designed.Get<QAction>(mainItem)->isChecked()) << mainItem;
        EXPECT_FALSE(main->designed.Get<QAction>(headerItem)->isChecked()) << headerItem;
    }
}

TEST_F(BrowserFrameWindowTest, MenuCopiesRunTheirSourcesAndShowPathsAsWritten) {
    QMenu source;
    int runs = 0;
    QAction* path = source.addAction("/data/R&D/");
    path->setObjectName("mrecentsample");
    QObject::connect(path, &QAction::triggered, [&runs] { ++runs; });
    source.addAction("hidden")->setVisible(false);
    source.addAction("third");
    QMenu target;
    target.addAction("stale");

    // The 1 is the index of the last item to copy, so "third" is left out. The flag asks for paths
    // as written: "/data/R&D/" becomes "/data/R&&D/", which Qt displays with one ampersand.
    CloneMenuItems(*main, &source, &target, 1, true);
    ASSERT_EQ(target.actions().size(), 2) << "items 0 to 1, the stale one gone";
    QAction* copy = target.actions()[0];
    EXPECT_EQ(copy->text(), "/data/R&&D/");
    EXPECT_TRUE(copy->objectName().isEmpty()) << "the source keeps its name to itself";
    copy->trigger();
    EXPECT_EQ(runs, 1);
    // A hidden source item still takes its place among the copies and stays hidden there.
    EXPECT_FALSE(target.actions()[1]->isVisible());

    CloneMenuItems(*main, &source, &target, 0, false);
    // Three and not five: the copies from the first call were cleared before the new ones were
    // added.
    ASSERT_EQ(target.actions().size(), 3) << "0 copies every item";
    EXPECT_EQ(target.actions()[0]->text(), "/data/R&D/");

    // The back and forward buttons' menu copies the visited folders.
    const std::string folder = user.root().path() + "R&D/";
    // The folder has to exist before it is browsed, and its ampersand carries the same doubling
    // rule into the history menu.
    std::filesystem::create_directories(folder);
    main->browserView->BrowsePath(folder);
    auto* history = main->designed.Get<QMenu>("pmnavhistory");
    ASSERT_NE(history, nullptr);
    bool found = false;
    // The whole menu is searched for the path as a part of the text, so neither the entry's
    // position nor anything around the path matters.
    for (QAction* item : history->actions())
        found =
            found || item->text().contains(QString::fromStdString(user.root().path() + "R&&D/"));
    EXPECT_TRUE(found);
}

TEST_F(BrowserFrameWindowTest, GridsCarryTheirColumnCaptionsAfterTheFirstShow) {
    // Each row ties a grid and one of its columns to the number of the text expected as its
    // caption. Only selected columns are listed; a new row is enough to cover another.
    const struct {
        const char* grid;
        int column;
        int text;
    } cases[] = {
        {"StringGridCustEdit", 1, 1079},    {"StringGridCustEdit", 2, 711},
        {"StringGridCustEditAdv", 1, 1079}, {"StringGridCustEditAdv", 2, 721},
        {"StringGridCustEditAdv", 4, 592},  {"StringGridAdd", 1, 1062},
        {"StringGridAdd", 4, 970},          {"StringGridAdd", 5, 962},
        {"StringGridAdd", 8, 976},          {"StringGridExtract", 4, 1106},
        {"StringGridExtract", 7, 854},      {"StringGridRecent", 1, 990},
        {"StringGridBookmarks", 1, 840},    {"StringGridSessionHistory", 1, 493},
    };
    for (const auto& c : cases) {
        auto* view = main->findChild<QTableView*>(c.grid);
        ASSERT_NE(view, nullptr) << c.grid;
        // The model is asserted before its header is read, since a view without one would crash
        // the test rather than fail it.
        ASSERT_NE(view->model(), nullptr) << c.grid;
        EXPECT_EQ(view->model()->headerData(c.column, Qt::Horizontal).toString().toStdString(),
                  Text(*main, c.text))
            << c.grid << " column " << c.column;
    }
}

// Counts the hint (tool-tip) events that reach it.
class HintProbe : public QLabel {
public:
    using QLabel::QLabel;
    int hints = 0;

protected:
    bool event(QEvent* event) override {
        // Counts on arrival and then hands the event to QLabel, so the hint is still handled as
        // usual.
        if (event->type() == QEvent::ToolTip) ++hints;
        return QLabel::event(event);
    }
};

TEST_F(BrowserFrameWindowTest, HintsShowOnlyWhileTheSettingIsOn) {
    // The window owns the probe and deletes it, so the test must not.
    auto* probe = new HintProbe("probe", main.get());
    probe->setToolTip("A hint");
    probe->show();
    const auto ask = [probe] {
        const QPoint at(2, 2);
        QHelpEvent hint(QEvent::ToolTip, at, probe->mapToGlobal(at));
        // sendEvent delivers before it returns, so the counter can be read at once. It also passes
        // the application's event filters first, where a hint can be stopped before the probe sees
        // it.
        QApplication::sendEvent(probe, &hint);
        QToolTip::hideText();
    };
    main->state.settings.ShowHints = 1;
    ask();
    EXPECT_EQ(probe->hints, 1);
    // Nothing is called between the change and the next request, so the setting has to be looked
    // up for each hint. The count stays at 1 here and reaches 2 once hints are on again.
    main->state.settings.ShowHints = 0;
    ask();
    EXPECT_EQ(probe->hints, 1) << "the hint was held back";
    main->state.settings.ShowHints = 1;
    ask();
    EXPECT_EQ(probe->hints, 2);
}

} // namespace

} // namespace browser_frame_window_tests
