/*
 * Keeps several locations open as tabs above the listing. A tab has a number, stored as the data
 * of its section in the bar, which is also its row in StringGridTabs; rows outlive closed tabs, so
 * a number keeps its meaning wherever the tab is dragged. ActiveTab is the tab on screen, and
 * TargetTab the one a command acts on, set by the click or popup before the command runs. To
 * switch, the session history is cut down to the tab's location and OpenHistoryEntry opens it;
 * RefreshActiveTab carries the current history row back into the tab. MakeTabBar must have run,
 * otherwise most functions return at once.
 */
#include "app/places/TabsWindow.h"

#include "app/frame/AppState.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/ProgramWindows.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/SessionHistoryWindow.h"
#include "browser/TabsFile.h"
#include "platform/FileSystem.h"
#include "util/ByteTexts.h"
#include "util/FileNameRules.h"
#include "util/MenuCaptions.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The number of the "+" section. Real tabs start at 1, so 0 also serves as "no tab" in the results
// of AddTabSection.
constexpr int kPlusTab = 0;
// Compared with the count including "+", and a tab is refused once the count is above it: the bar
// takes 256 tabs and the "+".
constexpr int kMostTabSections = 256;
constexpr int kPlusTabWidth = 32;

// The tab bar: every tab one width (collapsed or expanded together), "+" narrow; the middle
// button closes a tab, the right button opens the tab menu.
class TabBarWidget : public QTabBar {
public:
    TabBarWidget(QWidget* parent, int width) : QTabBar(parent), tabWidth_(width) {}
    void SetTabWidth(int width) {
        tabWidth_ = width;
        // The bar measures its tabs again.
        setIconSize(iconSize());
        updateGeometry();
    }
    // Both get the section under the mouse, or -1 for the empty part of the bar; one that is not
    // set is not called.
    std::function<void(int index)> middleClicked;
    std::function<void(int index, QPoint global)> menuRequested;

protected:
    // "+" is recognised by its number, not by its text or position, so it stays narrow while it is
    // being moved.
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setWidth(tabData(index).toInt() == kPlusTab ? kPlusTabWidth : tabWidth_);
        return size;
    }
    // With the smallest size equal to the wanted one, tabs are not squeezed when the bar fills up.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    // A middle press is not passed on to QTabBar, which would emit tabBarClicked and so activate
    // the very tab that is about to be closed.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            if (middleClicked) middleClicked(tabAt(event->position().toPoint()));
            event->accept();
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (menuRequested) menuRequested(tabAt(event->pos()), event->globalPos());
        event->accept();
    }

private:
    int tabWidth_;
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Null until MakeTabBar has registered the bar.
QTabBar* Bar(TFormKivch& form) {
    return form.designed.Get<QTabBar>("TabBar");
}

int NumberAt(QTabBar* bar, int index) {
    return bar->tabData(index).toInt();
}

// Positions change when tabs are dragged or closed, so code that keeps a tab for later keeps its
// number and looks the position up here. -1 means the tab is no longer in the bar.
int IndexOfNumber(QTabBar* bar, int number) {
    for (int index = 0; index < bar->count(); ++index)
        if (NumberAt(bar, index) == number) return index;
    return -1;
}

// The bar unit: 40 pixels at 100 %.
int BarUnit(TFormKivch& form) {
    // Whole pixels: 150 % gives 60 and 125 % gives 50.
    return 40 * form.state.sizes.DpiPercent / 100;
}

QAction* Item(TFormKivch& form, const char* name) {
    return form.designed.Get<QAction>(QString::fromLatin1(name));
}

bool BrowserPageShown(TFormKivch& form) {
    return form.browser->PanelOpen->isVisible();
}

// Marks a tab as the active one by its text, "docs" becoming "<docs>". It adds brackets to
// whatever is there, so callers run UnwrapCaptions first.
void WrapCaption(QTabBar* bar, int number) {
    const int index = IndexOfNumber(bar, number);
    if (index >= 0) bar->setTabText(index, "<" + bar->tabText(index) + ">");
}

// The order of the three texts has to match the fields of ModeLabels. LoadTabs and SaveTabs both
// use this, so a saved mode is read with the labels it was written with.
browser::ModeLabels Labels(TFormKivch& form) {
    const browser::BrowserTexts texts = form.browserView->Texts();
    return {texts.browsing, texts.flatView, texts.found};
}

std::string TabsFilePath(TFormKivch& form) {
    return form.state.folders.ConfFolder + "tabs.txt";
}

void UnwrapCaptions(QTabBar* bar) {
    for (int index = 0; index < bar->count(); ++index)
        bar->setTabText(index, Q(browser::MakeTabCaption(bar->tabText(index).toStdString())));
}

// "+" stays the last section.
void LayoutTabs(QTabBar* bar) {
    // moveTab emits tabMoved, which calls this function again. The check that "+" is not already
    // last ends that after one round.
    const int plus = IndexOfNumber(bar, kPlusTab);
    if (plus >= 0 && plus != bar->count() - 1) bar->moveTab(plus, bar->count() - 1);
}

// Appends a tab section and its row; returns the tab number, 0 when the bar is full.
int AddTabSection(TFormKivch& form, const browser::Location& location) {
    QTabBar* bar = Bar(form);
    // Checked before the grid grows, so a refused tab leaves no row behind.
    if (bar->count() > kMostTabSections) return 0;
    StringGrid& tabs = form.state.navigation.StringGridTabs;
    // The new row's index becomes the number. The grid must already have row 0, or the first tab
    // would get the number of "+".
    const int number = int(tabs.RowCount());
    tabs.SetRowCount(tabs.RowCount() + 1);
    browser::SetLocationRow(tabs, size_t(number), location);
    const std::string caption = browser::TabCaptionFromLocation(location.path, location.include);
    // Inserted at the position of "+", which moves one to the right. If there were no "+", the
    // index would be -1 and QTabBar would append.
    const int index = bar->insertTab(IndexOfNumber(bar, kPlusTab), EscapedCaption(caption));
    // Until the data is set it reads as 0, and tabSizeHint would take the new tab for "+".
    bar->setTabData(index, number);
    bar->setTabIcon(index, LocationRowIcon(form, tabs, size_t(number)));
    return number;
}

// Replaces the session history by a single entry, the tab's location in row 1 below the heading
// row, and makes it current for the OpenHistoryEntry that follows. Back and forward therefore do
// not lead into the history of another tab.
void HistoryIsTabAlone(TFormKivch& form, int number) {
    browser::NavigationState& navigation = form.state.navigation;
    StringGrid& history = navigation.StringGridSessionHistory;
    history.SetRowCount(2);
    browser::SetLocationRow(history, 1,
                            browser::LocationOfRow(navigation.StringGridTabs, size_t(number)));
    history.Row = 1;
}

} // namespace

// Builds the bar once; later calls return at once, so LoadTabs and SetTabsOption can both call it
// first. The panel stays hidden until SetTabsOption shows it.
void MakeTabBar(TFormKivch& form) {
    if (Bar(form) != nullptr) return;
    QWidget* page = form.browser->PanelOpen;
    auto* panel = new QWidget(page);
    panel->setObjectName("PanelTabBar");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    // Starts with expanded tabs, 240 pixels at 100 %, the same width that SetAllTabWidths gives
    // them.
    auto* bar = new TabBarWidget(panel, 6 * BarUnit(form));
    bar->setObjectName("TabBar");
    bar->setMovable(true);
    bar->setExpanding(false);
    bar->setDrawBase(false);
    bar->setElideMode(Qt::ElideRight);
    row->addWidget(bar, 1);
    const int plus = bar->addTab("+");
    bar->setTabData(plus, kPlusTab);
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout())) {
        // Right below the address bar. If that is not in the layout, indexOf gives -1 and the
        // panel goes to the top.
        const int after = layout->indexOf(form.browser->PanelListBar);
        layout->insertWidget(after + 1, panel);
    }
    panel->hide();
    form.designed.byName.insert("PanelTabBar", panel);
    form.designed.byName.insert("TabBar", bar);
    TFormKivch* window = &form;
    // tabBarClicked reports the user's press only. currentChanged would also fire for the
    // setCurrentIndex calls in this code and open locations again.
    QObject::connect(bar, &QTabBar::tabBarClicked, &form, [window, bar](int index) {
        if (index < 0) return;
        const int number = NumberAt(bar, index);
        browser::NavigationState& navigation = window->state.navigation;
        if (number == kPlusTab) {
            // The target may still be a tab from an earlier popup, and NewTab would then start
            // from that one. Making it the active tab gives a new tab at the location on screen.
            navigation.TargetTab = navigation.ActiveTab;
            NewTab(*window);
        } else {
            ActivateTab(*window, number);
            // The press makes the clicked tab current after this: the active tab is marked
            // again once it has, also when the clicked one opened nothing.
            QTimer::singleShot(0, bar, [window, bar] {
                // Looked up by number when the timer fires, as positions may have changed since.
                // With the bar as context, the call is dropped if the bar is gone.
                const int index = IndexOfNumber(bar, window->state.navigation.ActiveTab);
                if (index >= 0) bar->setCurrentIndex(index);
            });
        }
        LayoutTabs(bar);
    });
    // Lets the user drag tabs freely but puts "+" back at the end after each move.
    QObject::connect(bar, &QTabBar::tabMoved, &form, [bar](int, int) { LayoutTabs(bar); });
    bar->middleClicked = [window, bar](int index) {
        browser::NavigationState& navigation = window->state.navigation;
        const int number = index < 0 ? kPlusTab : NumberAt(bar, index);
        // CloseTab takes no argument and closes TargetTab, so the target is set before the call.
        navigation.TargetTab = number == kPlusTab ? navigation.ActiveTab : number;
        // Empty bar space closes nothing; "+" closes the active tab.
        if (index >= 0) CloseTab(*window);
    };
    bar->menuRequested = [window](int index, QPoint global) {
        // Must come before the menu opens: it sets the target the menu's commands use and the
        // address shown in its first line.
        TabBarContextPopup(*window, index);
        if (auto* menu = window->designed.Get<QMenu>("pmtabs")) menu->popup(global);
    };
    ConnectTabCommands(form);
}

void ConnectTabCommands(TFormKivch& form) {
    TFormKivch* window = &form;
    // An item that the design does not have is skipped without a message.
    auto connect = [&form](const char* name, std::function<void()> action) {
        if (QAction* item = Item(form, name))
            QObject::connect(item, &QAction::triggered, &form, std::move(action));
    };
    // Adds a disabled line at the top of the tab menu for the path of the tab clicked. It stays
    // hidden until TabBarContextPopup fills it. value(0) is null for an empty menu, and
    // insertAction then appends.
    if (auto* menu = form.designed.Get<QMenu>("pmtabs")) {
        auto* address = new QAction(menu);
        address->setObjectName("tabaddress");
        address->setEnabled(false);
        address->setVisible(false);
        menu->insertAction(menu->actions().value(0), address);
        form.designed.byName.insert("tabaddress", address);
    }
    for (const char* name : {"mtabs", "pmhtabs", "pmtabsm", "pmtab", "mtab", "pmtabsave"})
        if (QAction* item = Item(form, name)) item->setCheckable(true);
    auto toggleOnBrowserPage = [window] {
        if (BrowserPageShown(*window)) ToggleTabBar(*window);
    };
    connect("pmtabsm", toggleOnBrowserPage);
    connect("mtabs", toggleOnBrowserPage);
    connect("pmhtabs", toggleOnBrowserPage);
    connect("mtab", [window] { ToggleTabBar(*window); });
    connect("pmtab", [window] { ToggleTabBar(*window); });
    // For a tab in the background, activating it opens its location, which does the work of a
    // reload; the active tab has to be reloaded explicitly.
    connect("pmtabrefresh", [window] {
        browser::NavigationState& navigation = window->state.navigation;
        if (navigation.TargetTab != navigation.ActiveTab)
            ActivateTab(*window, navigation.TargetTab);
        else
            window->browserView->ReloadLocation();
    });
    // The tab is activated first because AddBookmark is not told which tab is meant.
    connect("pmtabsbookmarkadd", [window] {
        browser::NavigationState& navigation = window->state.navigation;
        if (navigation.TargetTab != navigation.ActiveTab)
            ActivateTab(*window, navigation.TargetTab);
        AddBookmark(*window, "*history");
    });
    connect("pmtabsnew", [window] { NewTab(*window); });
    connect("pmtabsnewwindow", [window] {
        if (QAction* address = Item(*window, "tabaddress"))
            if (!address->text().isEmpty()) OpenPathInNewWindow(*window, CaptionPath(address));
    });
    connect("pmtabsreopen", [window] { ReopenLastTab(*window); });
    connect("pmtabsclose", [window] { CloseTab(*window); });
    connect("pmtabscloseother", [window] { CloseOtherTabs(*window); });
    connect("pmtabscloseright", [window] { CloseTabsOnTheRight(*window); });
    // With the bar shown, ToggleTabBar then hides it. The one tab left stays in the bar behind the
    // scenes.
    connect("pmtabscloseall", [window] {
        if (!BrowserPageShown(*window)) return;
        CloseOtherTabs(*window);
        ToggleTabBar(*window);
    });
    connect("pmtabscollapse", [window] { SetAllTabWidths(*window, false); });
    connect("pmtabsexpand", [window] { SetAllTabWidths(*window, true); });
    connect("pmtabsave", [window] {
        // Any value but 1 counts as off and turns to 1. The mark is set from the result, so it
        // follows the setting and not the click.
        uint8_t& save = window->state.settings.SaveTabsOnExit;
        save = save == 1 ? 0 : 1;
        if (QAction* item = Item(*window, "pmtabsave")) item->setChecked(save == 1);
    });
}

// Prepares the tab menu for the section at index. Empty space and "+" mean the active tab, and the
// address line stays hidden for them.
void TabBarContextPopup(TFormKivch& form, int index) {
    browser::NavigationState& navigation = form.state.navigation;
    QTabBar* bar = Bar(form);
    QAction* address = Item(form, "tabaddress");
    if (address != nullptr) address->setVisible(false);
    if (QAction* save = Item(form, "pmtabsave"))
        save->setChecked(form.state.settings.SaveTabsOnExit == 1);
    const int number = index < 0 || bar == nullptr ? kPlusTab : NumberAt(bar, index);
    if (number == kPlusTab) {
        navigation.TargetTab = navigation.ActiveTab;
        return;
    }
    navigation.TargetTab = number;
    if (address != nullptr) {
        SetPathCaption(address,
                       navigation.StringGridTabs.Cell(browser::kPathColumn, size_t(number)));
        address->setVisible(true);
    }
}

// Closes TargetTab and remembers its location for ReopenLastTab. Closing a background tab leaves
// the screen alone.
void CloseTab(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    if (bar == nullptr) return;
    browser::NavigationState& navigation = form.state.navigation;
    // The last tab stays: the bar goes instead.
    if (bar->count() <= 2) {
        // Two sections are one tab and "+". The tab itself is kept, so the bar shows it again when
        // it is turned back on.
        SetTabsOption(form, 0);
        return;
    }
    const int target = navigation.TargetTab;
    const int index = IndexOfNumber(bar, target);
    if (index < 0 || target == kPlusTab) return;
    bar->removeTab(index);
    // The tab has left the bar, but its row in StringGridTabs is still there to copy from. Row 0
    // of StringGridTabsLast holds one location, so a second closing replaces the first.
    browser::SetLocationRow(navigation.StringGridTabsLast, 0,
                            browser::LocationOfRow(navigation.StringGridTabs, size_t(target)));
    if (target != navigation.ActiveTab) return;
    UnwrapCaptions(bar);
    // "+" is the last section, so count - 2 is the rightmost tab. Closing the active tab 1 of 1,
    // 2, 3 leaves 2, 3 and "+", a count of 3, and position 1 makes tab 3 the active one.
    navigation.ActiveTab = NumberAt(bar, bar->count() - 2);
    WrapCaption(bar, navigation.ActiveTab);
    HistoryIsTabAlone(form, navigation.ActiveTab);
    OpenHistoryEntry(form);
}

// Leaves the target and "+". The tabs removed here are not kept for ReopenLastTab.
void CloseOtherTabs(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    if (bar == nullptr || bar->count() < 3) return;
    browser::NavigationState& navigation = form.state.navigation;
    // removeTab moves the following sections down by one, so the index advances only past a
    // section that stays.
    for (int index = 0; index < bar->count();) {
        const int number = NumberAt(bar, index);
        if (number == navigation.TargetTab || number == kPlusTab)
            ++index;
        else
            bar->removeTab(index);
    }
    // If the target was on screen already, there is nothing to open.
    if (navigation.TargetTab == navigation.ActiveTab) return;
    // Just the target and "+" are left at this point, with "+" last, so position 0 is the target.
    navigation.ActiveTab = NumberAt(bar, 0);
    UnwrapCaptions(bar);
    WrapCaption(bar, navigation.ActiveTab);
    HistoryIsTabAlone(form, navigation.ActiveTab);
    OpenHistoryEntry(form);
}

void CloseTabsOnTheRight(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    if (bar == nullptr || bar->count() < 3) return;
    browser::NavigationState& navigation = form.state.navigation;
    const int target = IndexOfNumber(bar, navigation.TargetTab);
    if (target < 0) return;
    // "Right" means the order in the bar, after any dragging, not the order of the numbers.
    for (int index = target + 1; index < bar->count();) {
        if (NumberAt(bar, index) == kPlusTab)
            ++index;
        else
            bar->removeTab(index);
    }
    LayoutTabs(bar);
    // The active tab may have been among those removed. If the target is active itself, the screen
    // stays as it is.
    if (navigation.TargetTab != navigation.ActiveTab) ActivateTab(form, navigation.TargetTab);
}

void ReopenLastTab(TFormKivch& form) {
    browser::NavigationState& navigation = form.state.navigation;
    StringGrid& last = navigation.StringGridTabsLast;
    // An empty mode cell means that no closed tab is waiting.
    if (last.Cell(browser::kModeColumn, 0).empty()) return;
    // The new tab is made and active before the closed location is opened, so that this location
    // belongs to it and not to the tab shown until now.
    NewTab(form);
    StringGrid& history = navigation.StringGridSessionHistory;
    history.SetRowCount(2);
    browser::SetLocationRow(history, 1, browser::LocationOfRow(last, 0));
    history.Row = 1;
    OpenHistoryEntry(form);
    if (QTabBar* bar = Bar(form)) LayoutTabs(bar);
    // A closed tab comes back once.
    last.Cell(browser::kModeColumn, 0).clear();
}

void ToggleTabBar(TFormKivch& form) {
    SetTabsOption(form, form.state.settings.TabBarMode == 1 ? 0 : 1);
}

// Expanded tabs are 6 units wide and collapsed ones one and a half: 240 and 60 pixels at 100 %,
// 360 and 90 at 150 %.
void SetAllTabWidths(TFormKivch& form, bool expanded) {
    const int unit = BarUnit(form);
    if (auto* bar = dynamic_cast<TabBarWidget*>(Bar(form)))
        bar->SetTabWidth(expanded ? 6 * unit : unit + unit / 2);
}

// Copies the current history row into the active tab: caption, row in StringGridTabs and icon.
// Setting the plain caption also drops any angle brackets WrapCaption had added. Without a current
// history row it does nothing.
void RefreshActiveTab(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    browser::NavigationState& navigation = form.state.navigation;
    const StringGrid& history = navigation.StringGridSessionHistory;
    if (bar == nullptr || history.Row < 1 || history.Row >= history.RowCount()) return;
    // The bar shown without a tab: the first tab takes the location now on screen.
    if (bar->count() == 1 && form.state.settings.TabBarMode == 1) {
        // With target and active equal, NewTab takes the location on screen. NewTab calls back
        // here only when the bar is full, which cannot be with one section, so the two do not
        // loop.
        navigation.TargetTab = navigation.ActiveTab;
        NewTab(form);
        return;
    }
    int index = IndexOfNumber(bar, navigation.ActiveTab);
    // If the active tab is not in the bar, the last section is tried; when that is "+", the
    // function returns and no row is overwritten.
    if (index < 0) index = bar->count() - 1;
    const int number = NumberAt(bar, index);
    if (number == kPlusTab) return;
    const browser::Location location = browser::LocationOfRow(history, history.Row);
    bar->setTabText(
        index, EscapedCaption(browser::TabCaptionFromLocation(location.path, location.include)));
    browser::SetLocationRow(navigation.StringGridTabs, size_t(number), location);
    bar->setTabIcon(index, SessionHistoryRowIcon(form, history.Row));
    // The bar draws the active tab raised, never the "+" that made it.
    bar->setCurrentIndex(index);
}

// Opens the tab's location and makes it active. It also works on the tab that is already active:
// its location opens again and the history shrinks to that one entry.
void ActivateTab(TFormKivch& form, int number) {
    QTabBar* bar = Bar(form);
    if (bar == nullptr || IndexOfNumber(bar, number) < 0) return;
    browser::NavigationState& navigation = form.state.navigation;
    // A tab whose location opens nothing is not made the active one: the tab on screen stays
    // marked with the history it had.
    const StringGrid historyBefore = navigation.StringGridSessionHistory;
    const int activeBefore = navigation.ActiveTab;
    UnwrapCaptions(bar);
    // Set before the location opens, so that a RefreshActiveTab during the opening writes into
    // this tab and not into the one being left.
    navigation.ActiveTab = number;
    HistoryIsTabAlone(form, number);
    if (!OpenHistoryEntry(form)) {
        // The history and the active number have to be put back together. With just one of them
        // restored, the RefreshActiveTab below would write the location of one tab into the row of
        // another.
        navigation.StringGridSessionHistory = historyBefore;
        navigation.ActiveTab = activeBefore;
        UpdateBackForwardButtons(form);
        if (const int index = IndexOfNumber(bar, activeBefore); index >= 0)
            bar->setCurrentIndex(index);
    }
    RefreshActiveTab(form);
}

// Adds a tab at the current history row's location and makes it active; the location is on screen
// already, so nothing more is opened. When the target is a different tab, the first block opens
// that tab's location before the new one is made.
void NewTab(TFormKivch& form) {
    QTabBar* bar = Bar(form);
    browser::NavigationState& navigation = form.state.navigation;
    StringGrid& history = navigation.StringGridSessionHistory;
    if (bar == nullptr || bar->count() > kMostTabSections) return;
    // A tab made from another tab starts at that tab's location.
    if (navigation.TargetTab != navigation.ActiveTab &&
        IndexOfNumber(bar, navigation.TargetTab) >= 0 && history.HasDataRow()) {
        navigation.ActiveTab = navigation.TargetTab;
        // Overwrites the newest history row with the target's location instead of adding one, and
        // makes it current, so the code below picks it up for the new tab.
        history.Row = history.RowCount() - 1;
        browser::SetLocationRow(
            history, history.Row,
            browser::LocationOfRow(navigation.StringGridTabs, size_t(navigation.TargetTab)));
        OpenHistoryEntry(form);
    }
    // Before a first location has been recorded there is nothing a tab could show, and none is
    // added. RefreshActiveTab makes it later.
    if (history.Row < 1 || history.Row >= history.RowCount()) return;
    const browser::Location location = browser::LocationOfRow(history, history.Row);
    UnwrapCaptions(bar);
    const int number = AddTabSection(form, location);
    if (number == 0) {
        RefreshActiveTab(form);
        return;
    }
    form.state.navigation.ActiveTab = number;
    // The position is looked up after the layout, since moving "+" can shift sections.
    LayoutTabs(bar);
    bar->setCurrentIndex(IndexOfNumber(bar, number));
}

// Fills the bar from the saved file without opening anything; OpenRestoredTab does that later for
// the active tab. The two flags tell it whether there is a tab to open.
void LoadTabs(TFormKivch& form) {
    browser::NavigationState& navigation = form.state.navigation;
    navigation.TabsRestored = false;
    navigation.TabsRestoreFailed = false;
    if (form.state.settings.SaveTabsOnExit != 1) return;
    MakeTabBar(form);
    // A file that cannot be read is treated as an empty one.
    const std::optional<std::string> content = platform::ReadRegularFile(TabsFilePath(form));
    const browser::TabsFileContent file =
        browser::ParseTabsFile(content.value_or(std::string()), Labels(form));
    // Positions in the file become tab numbers here. 0 remains when the file names no active tab
    // or when that tab no longer fitted into the bar, and it counts as a failed restore although
    // the other tabs are in the bar.
    int active = 0;
    for (size_t position = 0; position < file.tabs.size(); ++position) {
        const int number = AddTabSection(form, file.tabs[position]);
        if (position == file.activePosition) active = number;
    }
    QTabBar* bar = Bar(form);
    UnwrapCaptions(bar);
    LayoutTabs(bar);
    if (active != 0) {
        const int index = IndexOfNumber(bar, active);
        bar->setTabText(index, "<" + bar->tabText(index) + ">");
    }
    if (active == 0) {
        navigation.TabsRestoreFailed = true;
        return;
    }
    navigation.ActiveTab = active;
    navigation.TabsRestored = true;
    navigation.TabsRestoreFailed = file.failed;
}

bool OpenRestoredTab(TFormKivch& form) {
    browser::NavigationState& navigation = form.state.navigation;
    if (!navigation.TabsRestored || navigation.TabsRestoreFailed) return false;
    // The label is emptied so that it can show whether the activation brought up a listing: if it
    // is still empty afterwards, nothing opened. False tells the caller that no restored tab is on
    // screen.
    form.state.listingState.modeLabel.clear();
    ActivateTab(form, navigation.ActiveTab);
    if (form.state.listingState.modeLabel.empty()) navigation.TabsRestoreFailed = true;
    return !navigation.TabsRestoreFailed;
}

// Writes the tabs in the order of the bar, so dragged tabs come back where they were left. With
// saving turned off nothing is written and the result is true; without a bar the list written is
// empty.
bool SaveTabs(TFormKivch& form) {
    if (form.state.settings.SaveTabsOnExit != 1) return true;
    QTabBar* bar = Bar(form);
    std::vector<browser::Location> tabs;
    std::optional<size_t> active;
    if (bar != nullptr) {
        const StringGrid& rows = form.state.navigation.StringGridTabs;
        for (int index = 0; index < bar->count(); ++index) {
            const int number = NumberAt(bar, index);
            if (number == kPlusTab) continue;
            // Taken before the tab is added, so the size is the position it will get, and "+" is
            // not counted. With 3, 1 and "+" in the bar and tab 1 active, the position is 1.
            if (number == form.state.navigation.ActiveTab && !active) active = tabs.size();
            tabs.push_back(browser::LocationOfRow(rows, size_t(number)));
        }
    }
    std::vector<std::string> leftOut;
    const bool saved = platform::WriteFileAtomically(
        TabsFilePath(form), browser::FormatTabsFile(tabs, active, Labels(form), &leftOut));
    // The warning does not depend on saved: the tabs left out are named even when writing the file
    // failed.
    if (!leftOut.empty()) {
        std::string names;
        for (const std::string& path : leftOut)
            names += "\n" + VisibleName(path);
        form.windows.FormDlg->ShowWarningMessage(
            "tabs.txt keeps each tab's location and filters on lines of their own, so a tab whose "
            "location or filter holds a line break was not saved and will not open at the next "
            "start:" +
            names);
    }
    return saved;
}

void SetTabsOption(TFormKivch& form, int mode) {
    form.state.settings.TabBarMode = mode;
    // Other values are stored but leave the bar and the check marks alone.
    if (mode != 0 && mode != 1) return;
    MakeTabBar(form);
    if (auto* panel = form.designed.Get<QWidget>("PanelTabBar")) {
        // At 100 % this gives 32 pixels and at 150 % 50, as the 4 is not scaled. A hidden panel
        // also gets height 0.
        panel->setFixedHeight(mode == 1 ? 36 * form.state.sizes.DpiPercent / 100 - 4 : 0);
        panel->setVisible(mode == 1);
    }
    for (const char* name : {"mtabs", "pmhtabs", "pmtabsm", "pmtab", "mtab"})
        if (QAction* item = Item(form, name)) item->setChecked(mode == 1);
    if (QAction* save = Item(form, "pmtabsave"))
        save->setChecked(form.state.settings.SaveTabsOnExit == 1);
    QTabBar* bar = Bar(form);
    // The bar is shown with nothing but "+" in it, so the location on screen becomes the first
    // tab. If no location is recorded yet, NewTab does nothing, and RefreshActiveTab makes the tab
    // once one is.
    if (mode == 1 && bar->count() == 1) {
        form.state.navigation.TargetTab = form.state.navigation.ActiveTab;
        NewTab(form);
    }
}
