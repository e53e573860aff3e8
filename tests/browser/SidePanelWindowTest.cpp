// The side panel, the bottom panel and the bars of the shown browser window.
#include "app/places/SidePanelWindow.h"

#include "BrowserWindowFixture.h"
#include "app/frame/BrowserView.h"
#include "app/input/StyleMenuWindow.h"
#include "appearance/ThemeColors.h"
#include "config/ConfFile.h"
#include "support/MouseClicks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

namespace side_panel_window_tests {

namespace {

// Adds lookups by designed name to the shared window fixture. Settle must run between an action
// and a geometry or visibility check, because Qt delivers layout and show work through the event
// loop.
struct SidePanelWindow : BrowserWindowFixture {
    QWidget* Widget(const char* name) { return form->designed.Get<QWidget>(name); }
    // An unknown name counts as not shown, so a false result alone does not prove the widget
    // exists. The tests also expect a true result for many of the names they check.
    bool Shown(const char* name) {
        QWidget* widget = Widget(name);
        return widget != nullptr && widget->isVisible();
    }
    // Pane 0 is the side panel, and Qt reports 0 for a pane that is hidden.
    int SplitterX() { return form->browser->SplitterSide->sizes().value(0); }
    QMenu* Menu(const char* name) { return form->designed.Get<QMenu>(name); }
    // Handling one batch of events can post more layout work, so a few bounded rounds run instead
    // of a single one.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace

// Each trigger starts from the mode the previous one left, so the steps cannot be reordered. The
// walk starts at mode 3, with the side pane hidden, and ends there again after four triggers.
TEST(SidePanelWindow, ToggleNavCyclesTreeShellTreeButtonsNone) {
    SidePanelWindow w;
    w.form->resize(1000, 700);
    // At 100 the stored width equals the width on screen, so the checks below compare pixels with
    // settings directly.
    w.form->state.sizes.UiSizeBase = 100;
    SetSidebarMode(*w.form, 3);
    w.Settle();
    EXPECT_FALSE(w.form->browser->SplitterSide->widget(0)->isVisible());

    w.Trigger("MenuItemToggleNav");
    // ShowNavigationMenu opens this same menu. Hiding it keeps an open popup out of the following
    // steps, and does nothing if it is already closed.
    w.Menu("pmbreadcrumb")->hide();
    w.Settle();
    EXPECT_TRUE(w.Shown("TreeViewNav"));
    EXPECT_FALSE(w.Shown("ShellTreeViewNav"));
    EXPECT_FALSE(w.Shown("Panelside"));
    // Back from the narrow modes the tree opens at the default width.
    EXPECT_EQ(w.SplitterX(), 180);
    EXPECT_TRUE(w.form->designed.Get<QAction>("pmsnav")->isChecked());

    w.Trigger("MenuItemToggleNav");
    w.Settle();
    EXPECT_FALSE(w.Shown("TreeViewNav"));
    EXPECT_TRUE(w.Shown("ShellTreeViewNav"));

    w.Trigger("MenuItemToggleNav");
    w.Settle();
    EXPECT_FALSE(w.Shown("ShellTreeViewNav"));
    EXPECT_TRUE(w.Shown("Panelside"));
    EXPECT_TRUE(w.Shown("csbroot"));
    EXPECT_TRUE(w.Shown("csbvid"));
    const int buttons = w.Widget("Panelside")->width();
    // The button strip has a fixed width derived from the button size, and the splitter pane and
    // the stored size must both agree with it.
    EXPECT_EQ(buttons, w.form->state.sizes.PasswordButtonWidth + 16);
    EXPECT_EQ(w.SplitterX(), buttons);
    EXPECT_EQ(w.form->state.settings.SideBarMode, 1);
    EXPECT_EQ(w.form->state.settings.SidebarSize, buttons);

    w.Trigger("MenuItemToggleNav");
    w.Settle();
    EXPECT_FALSE(w.form->browser->SplitterSide->widget(0)->isVisible());
    EXPECT_EQ(w.form->state.settings.NavigationBarMode, 3);
    // With the panel gone the stored width is 0, not the button strip's width. The next opening
    // therefore cannot rely on it and needs the default checked above.
    EXPECT_EQ(w.form->state.settings.SidebarSize, 0);
    EXPECT_EQ(w.form->state.settings.SideBarMode, 0);
    EXPECT_TRUE(w.form->designed.Get<QAction>("pmsnone")->isChecked());
}

// Widths are stored as if the scale were 100: 300 pixels at 150 are stored as 300 * 100 / 150 =
// 200, and 200 * 150 / 100 gives 300 again on return.
TEST(SidePanelWindow, AtOneAndAHalfScaleTheDraggedWidthIsStoredUnscaled) {
    SidePanelWindow w;
    w.form->resize(1000, 700);
    w.form->state.sizes.UiSizeBase = 150;
    SetSidebarMode(*w.form, 0);
    w.Settle();
    QSplitter* splitter = w.form->browser->SplitterSide;
    splitter->setSizes({300, 600});
    // QSplitter emits this signal for a user's drag but not for setSizes, so the test emits it to
    // have the new width stored.
    emit splitter->splitterMoved(300, 1);
    EXPECT_EQ(w.form->state.settings.SidebarSize, 200);

    // Another mode and back: the tree comes back where the user put it.
    SetSidebarMode(*w.form, 1);
    // No signal follows this resize, so 50 is not taken as a drag. The 300 found afterwards must
    // come from the stored width and not from the splitter's last layout.
    splitter->setSizes({50, 850});
    SetSidebarMode(*w.form, 0);
    w.Settle();
    EXPECT_EQ(w.SplitterX(), 300);
}

// Each row gives the view code and the one visible widget after one more trigger, starting from
// the status bar. The order runs 2, 3, 4, 5, 1, 0, where 1 is the empty panel with none of the
// widgets shown.
TEST(SidePanelWindow, StatusToggleCyclesTheBottomPanel) {
    SidePanelWindow w;
    ShowSidePanel(*w.form, "statusbar");
    const std::vector<std::pair<int, const char*>> expected = {{2, "StringGridBookmarks"},
                                                               {3, "StringGridRecent"},
                                                               {4, "StringGridSessionHistory"},
                                                               {5, "PanelClipboard"},
                                                               {1, nullptr},
                                                               {0, "PanelBottom"}};
    // Checking the whole set on each step also catches a list that stays visible after the next
    // one opens.
    const char* lists[] = {"PanelBottom", "StringGridBookmarks", "StringGridRecent",
                           "StringGridSessionHistory", "PanelClipboard"};
    for (const auto& [code, shown] : expected) {
        w.Trigger("MenuItemToggleStatus");
        w.Menu("pmbreadcrumb")->hide();
        w.Settle();
        EXPECT_EQ(w.form->state.settings.StatusBarView, code);
        // The null test must come first, because comparing a std::string with a null pointer is
        // undefined.
        for (const char* list : lists)
            EXPECT_EQ(w.Shown(list), shown != nullptr && std::string(list) == shown)
                << code << " " << list;
    }
    // "Show status bar" empties a panel that shows a list, and shows the status bar again.
    ShowSidePanel(*w.form, "bookmarks");
    // From the bookmarks, code 2, the first trigger gives 1 and the second gives 0. The item does
    // not go back to the list.
    w.Trigger("MenuItemOrganizeStatusbar");
    EXPECT_EQ(w.form->state.settings.StatusBarView, 1);
    w.Trigger("MenuItemOrganizeStatusbar");
    EXPECT_EQ(w.form->state.settings.StatusBarView, 0);
    EXPECT_TRUE(w.Shown("PanelBottom"));
}

// Covers the caption text for two lists, the height stored after a drag, and the click on the
// caption that leaves the lists.
TEST(SidePanelWindow, BottomListsShowTheirCaptionAndKeepTheirDraggedHeight) {
    SidePanelWindow w;
    auto* caption = w.form->designed.Get<QLabel>("LabelInfoGeneral");
    ASSERT_NE(caption, nullptr);
    ShowSidePanel(*w.form, "clip");
    w.Settle();
    EXPECT_TRUE(w.Shown("PanelClipboard"));
    EXPECT_TRUE(w.Shown("StringGridClipboard"));
    EXPECT_FALSE(w.Shown("PanelBottom"));
    EXPECT_EQ(caption->text(), "Clipboard");
    ShowSidePanel(*w.form, "recent");
    w.Settle();
    EXPECT_EQ(caption->text(), "History");
    EXPECT_FALSE(w.Shown("PanelClipboard"));

    // The bottom splitter's drag is the lists' stored height.
    QSplitter* bottom = w.form->browser->SplitterBottom;
    // Keeping the sum of both panes unchanged lets setSizes give the lower pane exactly 150, with
    // nothing left over to share out.
    const int total = bottom->sizes().value(0) + bottom->sizes().value(1);
    bottom->setSizes({total - 150, 150});
    // Raises the signal by name with the handle's position and index, as a drag would; setSizes
    // alone raises none.
    QMetaObject::invokeMethod(bottom, "splitterMoved", Q_ARG(int, total - 150), Q_ARG(int, 1));
    EXPECT_EQ(w.form->state.settings.NavSplitterHeight, 150);

    // A click on the caption strip moves on to the status bar.
    testing_support::SendMouse(caption, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton,
                               Qt::NoButton);
    EXPECT_EQ(w.form->state.settings.StatusBarView, 0);
    EXPECT_TRUE(w.Shown("PanelBottom"));
    EXPECT_FALSE(w.Shown("StringGridRecent"));
}

// The size passed in is not the number stored: 3 is stored as ToolbarMode 4. Hiding through the
// toggle stores 7, and showing again stores 0, so the earlier size 4 does not come back.
TEST(SidePanelWindow, ToolbarSizesAndTheShowToolbarToggle) {
    SidePanelWindow w;
    SetToolbarSize(*w.form, 3);
    EXPECT_EQ(w.form->state.settings.ToolbarMode, 4);
    EXPECT_TRUE(w.Shown("PanelBarOpen"));
    EXPECT_TRUE(w.form->designed.Get<QAction>("pmtoolsmall")->isChecked());
    w.Trigger("MenuItemOrganizeToolbar");
    EXPECT_EQ(w.form->state.settings.ToolbarMode, 7);
    EXPECT_FALSE(w.Shown("PanelBarOpen"));
    w.Trigger("MenuItemOrganizeToolbar");
    EXPECT_EQ(w.form->state.settings.ToolbarMode, 0);
    EXPECT_TRUE(w.Shown("PanelBarOpen"));
    SetToolbarSize(*w.form, 5);
    EXPECT_FALSE(w.Shown("PanelBarOpen"));
    EXPECT_TRUE(w.form->designed.Get<QAction>("pmtoolnone")->isChecked());
}

TEST(SidePanelWindow, SwappedToolbarMenusOpenUnderTheirButtons) {
    SidePanelWindow w;
    // The setting takes effect on the window once ApplyPanelLayout has run, and the positions are
    // read after the events have settled.
    w.form->state.settings.SwapToolbarAddressBar = true;
    ApplyPanelLayout(*w.form);
    w.Settle();
    QWidget* toolbar = w.Widget("PanelBarOpen");
    QWidget* address = w.form->browser->PanelListBar;
    ASSERT_NE(toolbar, nullptr);
    // Both origins are mapped into the form's coordinates, since y values relative to different
    // parents cannot be compared. The larger y is the lower bar.
    EXPECT_GT(toolbar->mapTo(w.form.get(), QPoint()).y(),
              address->mapTo(w.form.get(), QPoint()).y());
    for (auto [button, menu] : {std::pair{"ButtonExtractActions", "pmquickextract"},
                                std::pair{"ButtonTestActions", "pmtestinfolist"}}) {
        auto* widget = w.form->designed.Get<QToolButton>(button);
        ASSERT_NE(widget, nullptr) << button;
        widget->click();
        w.Settle();
        QMenu* opened = w.Menu(menu);
        EXPECT_TRUE(opened->isVisible()) << menu;
        // A menu wider than the room to the screen's right edge is moved left by Qt.
        const QPoint anchor = widget->mapToGlobal(QPoint(0, widget->height()));
        const QRect screen = widget->screen()->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen covering 0 to 1919,
        // a menu 200 wide can start no further right than 1720.
        const int x = std::min(anchor.x(), screen.right() + 1 - opened->width());
        EXPECT_EQ(opened->pos(), QPoint(x, anchor.y())) << menu;
        // An open popup grabs the mouse and would still be up when the next button is clicked.
        opened->hide();
    }
    // The address bar's menu opens under the address bar, not under the tool bar.
    ShowNavigationMenu(*w.form);
    w.Settle();
    QMenu* navigation = w.Menu("pmbreadcrumb");
    EXPECT_TRUE(navigation->isVisible());
    // The menu overlaps the bar's lower edge by four pixels. Only y is compared, so a shift at the
    // screen's edge does not matter here.
    EXPECT_EQ(navigation->pos().y(), address->mapToGlobal(QPoint(0, address->height() - 4)).y());
    navigation->hide();
}

// One button has two roles: idle, it opens the reset menu; during a long listing, it stops the
// work. The second half checks that stopping does not also open the menu.
TEST(SidePanelWindow, SearchButtonOpensItsMenuWhenIdleAndStopsALongListing) {
    SidePanelWindow w;
    QToolButton* search = w.form->browser->ImageListSearch;
    search->click();
    w.Settle();
    QMenu* menu = w.Menu("pmresetsearch");
    EXPECT_TRUE(menu->isVisible());
    QWidget* panel = w.form->browser->PanelListSearch;
    // At the panel's right edge, unless the screen's edge pushes it back.
    const int right = panel->mapToGlobal(QPoint(panel->width(), 0)).x();
    const QRect screen = menu->screen()->availableGeometry();
    EXPECT_EQ(menu->pos().x(), std::min(right, screen.right() + 1 - menu->width()));
    menu->hide();

    // A flat view of a big tree: once the stop picture shows, a click ends the listing.
    QElapsedTimer sinceClick;
    // Tells a run where the stop picture appeared from one where the listing finished first, which
    // is skipped below.
    bool stopShown = false;
    QTimer watcher;
    watcher.setInterval(20);
    // The tick can run only while BrowsePath handles events, so the click arrives in the middle of
    // the listing, with BrowsePath still on the stack.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // A valid timer means the click was already made, so later ticks do nothing and the
        // listing is stopped once. BusyState 2 is the state the watcher waits for.
        if (sinceClick.isValid() || w.form->state.browserView.BusyState != 2) return;
        stopShown = true;
        // Started before the click so that the time spent in the click handler counts too.
        sinceClick.start();
        search->click();
    });
    watcher.start();
    w.form->browserView->BrowsePath("/usr/", true);
    // Read as soon as BrowsePath returns, so it measures how long the listing went on after the
    // click, not its whole length.
    const qint64 afterClick = sinceClick.isValid() ? sinceClick.elapsed() : -1;
    watcher.stop();
    // A small or quickly read tree ends before BusyState reaches 2, which leaves nothing to stop.
    if (!stopShown) GTEST_SKIP() << "the listing ended before the busy delay";
    EXPECT_GE(afterClick, 0);
    EXPECT_LT(afterClick, 5000);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(w.form->state.browserView.InBusyState);
    EXPECT_EQ(w.form->state.browserView.BusyState, 0);
    EXPECT_TRUE(w.form->state.flags.MainWindowActive);
    EXPECT_TRUE(w.form->isVisible());
}

// The same menu item gives different colours depending on the window's brightness: on the dark
// window color1 and color3 are equal, on the light one color3 takes another value.
TEST(SidePanelWindow, MintOnADarkWindowWritesTheBrightAccentTwice) {
    SidePanelWindow w;
    w.form->state.systemColors[SystemColor::Window] = RgbColor(0x20, 0x22, 0x24);
    w.Trigger("MenuItemColMint");
    EXPECT_EQ(w.form->state.theme.current.color1, "$0070B090");
    EXPECT_EQ(w.form->state.theme.current.color3, "$0070B090");
    ConfigurationContext context = w.form->Configuration();
    ASSERT_TRUE(SaveConf(context));
    // Fresh objects receive the file's content, so the values checked below come from the saved
    // file and not from the window's state.
    Settings settings;
    ThemeSettings theme;
    ConfHooks hooks;
    ProcessOptions options;
    ConfReadContext read{hooks, options};
    ReadConfFile(w.user.ConfFile(), settings, theme, read, false);
    EXPECT_EQ(theme.current.color1, "$0070B090");
    EXPECT_EQ(theme.current.color3, "$0070B090");

    // The system colour is changed first because the item is triggered again to pick its colours
    // for the new background.
    w.form->state.systemColors[SystemColor::Window] = RgbColor(0xF0, 0xF0, 0xF0);
    w.Trigger("MenuItemColMint");
    EXPECT_EQ(w.form->state.theme.current.color3, "$00408068");
}

} // namespace side_panel_window_tests
