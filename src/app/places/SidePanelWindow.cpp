/*
 * Arranges what surrounds the listing of the browser page: the pane on the left, the panel below,
 * and the order and size of the bars above. The choices live in the settings, and SetSidebarMode
 * and ShowSidePanel work alike: they store the choice, clear the check marks and views of the
 * alternatives, then turn on the one asked for. ConnectSidePanel builds the shell tree, moves the
 * place buttons and ties menu items to these functions, so it has to run before the shell tree can
 * be shown. Dragging a splitter writes the new size back to the settings, from where the next
 * change of mode reads it.
 */
#include "app/places/SidePanelWindow.h"

#include "app/frame/BrowserPage.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SessionCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WidgetNames.h"
#include "app/frame/BrowserView.h"
#include "browser/SidePanelRules.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Serves both as the widget's object name and as its key in form.designed, through which
// SetSidebarMode finds the tree again.
constexpr const char* kShellTree = "ShellTreeViewNav";
// A dynamic property on the form, written at each ShowSidePanel call with the content code shown
// until then. It differs from pages.PreviousSidePanelKind, which changes only when the new code is
// a different one.
constexpr const char* kPreviousBottomPanel = "PreviousSidePanelKind";

// The captions of the bottom lists.
constexpr int kTextBookmarks = 840;
constexpr int kTextHistory = 990;
constexpr int kTextSessionHistory = 493;
constexpr int kTextClipboard = 677;

// The eight place buttons and the places they open.
constexpr std::pair<const char*, const char*> kPlaceButtons[] = {
    {"csbroot", "root"},        {"csbhome", "home"},
    {"csbdesk", "desktop"},     {"csbdownloads", "sysdownloads"},
    {"csbdoc", "usrdocuments"}, {"csbmusic", "usrmusic"},
    {"csbpic", "usrpictures"},  {"csbvid", "usrvideos"}};

// The bottom panel's lists by content code (the status bar and nothing have none).
const char* BottomListOf(int code) {
    switch (code) {
    case 2:
        return "StringGridBookmarks";
    case 3:
        return "StringGridRecent";
    case 4:
        return "StringGridSessionHistory";
    // Code 5, the clipboard, ends here too; BottomPanelOf deals with it before it asks for a name.
    default:
        return nullptr;
    }
}

// Sets a menu item's check mark; a name without an action is passed over. The action is made
// checkable first, because a mark shows only on a checkable action. setChecked emits toggled but
// not triggered, so ticking an item does not count as the user choosing it.
void Tick(TFormKivch& form, const char* name, bool on) {
    if (auto* action = form.designed.Get<QAction>(QString::fromLatin1(name))) {
        action->setCheckable(true);
        action->setChecked(on);
    }
}

void ShowItem(TFormKivch& form, const char* name, bool shown, bool enabled) {
    if (auto* action = form.designed.Get<QAction>(QString::fromLatin1(name))) {
        action->setVisible(shown);
        action->setEnabled(enabled);
    }
}

// isVisible is also false while a parent or the window itself is hidden, so the commands that ask
// this do nothing until the page is really on screen.
bool BrowserPageShown(TFormKivch& form) {
    return form.browser && form.browser->PanelOpen && form.browser->PanelOpen->isVisible();
}

int ScalePercent(TFormKivch& form) {
    return form.state.sizes.UiSizeBase;
}

// The side splitter at x; the handle can be dragged only while a tree shows.
void PlaceSideSplitter(TFormKivch& form, int x, bool draggable) {
    // The new sizes must add up to the space there is: with panes of 300 and 700 and x 200, the
    // total is 1000 and the result is 200 and 800.
    QSplitter* splitter = form.browser->SplitterSide;
    QWidget* side = splitter->widget(0);
    int total = 0;
    for (int size : splitter->sizes())
        total += size;
    // Before the first layout the sizes can all be 0. The splitter's width, or at least x + 1,
    // then stands in, so that the right pane still gets one pixel or more.
    if (total <= 0) total = std::max(splitter->width(), x + 1);
    // Width 0 hides the pane. setSizes does not emit splitterMoved, so placing the splitter from
    // here does not overwrite the stored SidebarSize through the handler in ConnectSidePanel.
    side->setVisible(x > 0);
    splitter->setSizes({x, std::max(total - x, 1)});
    // Handle 1 is the one between the first two panes; QSplitter keeps handle 0 hidden.
    splitter->handle(1)->setEnabled(draggable);
    splitter->setHandleWidth(
        draggable ? QApplication::style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, splitter)
                  : 0);
}

// Gives the pane a width for a tree. SidebarNarrowed says that the stored size was made for the
// buttons or for no panel, so it is replaced by the default: going from a tree to the buttons and
// back gives the default width, while going from one tree to the other keeps the width the user
// dragged.
void RestoreSidebarWidth(TFormKivch& form) {
    browser::BrowserViewState& view = form.state.browserView;
    Settings& settings = form.state.settings;
    // A tree at no width would be invisible: the narrow modes store 0 for themselves.
    if (view.SidebarNarrowed || settings.SidebarSize <= 0)
        settings.SidebarSize = browser::kDefaultSidebarSize;
    // The stored size is independent of the scale; the pixel position is worked out from it with
    // the current percentage.
    PlaceSideSplitter(
        form, browser::SplitterXForSidebarSize(settings.SidebarSize, ScalePercent(form)), true);
    view.SidebarNarrowed = false;
}

// Fixes the pane at panelWidth pixels, 0 for no panel, and locks the handle. The width goes into
// the settings in their own unit and comes back through the opposite conversion, so the position
// used is the one the stored value stands for. Setting SidebarNarrowed tells RestoreSidebarWidth
// not to reuse this value for a tree.
void FitSidebarToButtons(TFormKivch& form, int panelWidth) {
    Settings& settings = form.state.settings;
    settings.SidebarSize = browser::SidebarSizeForSplitterX(panelWidth, ScalePercent(form));
    PlaceSideSplitter(
        form, browser::SplitterXForSidebarSize(settings.SidebarSize, ScalePercent(form)), false);
    form.state.browserView.SidebarNarrowed = true;
}

// Turns the image numbers that ShellPathIcon gives into icons of the current style; a number
// without a case of its own gets the plain folder.
QIcon ShellIcon(int image) {
    QStyle* style = QApplication::style();
    switch (image) {
    case 32:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case 36:
        return style->standardIcon(QStyle::SP_DesktopIcon);
    case 42:
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    default:
        return style->standardIcon(QStyle::SP_DirIcon);
    }
}

// The file system's folders with the images of the known places.
class ShellFolderModel : public QFileSystemModel {
public:
    ShellFolderModel(TFormKivch& form, QObject* parent) : QFileSystemModel(parent), form_(form) {}

    // Replaces just the icon of the name column; text, other roles and other columns come from
    // QFileSystemModel.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole || index.column() != 0)
            return QFileSystemModel::data(index, role);
        // The path is brought to one form before the lookup: "/home/" becomes "/home". The length
        // check keeps "/" itself from being emptied by the loop; the line after it then turns the
        // root into an empty path.
        std::string path = filePath(index).toStdString();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path == "/") path.clear();
        AppState& state = form_.state;
        // The places are read at each request, so a changed place gets its icon at the next
        // repaint. form_.browserView must exist by the time the tree asks for an icon.
        const int image =
            browser::ShellPathIcon(path, state.places, form_.browserView->Texts().computerRoot);
        return ShellIcon(image);
    }

private:
    TFormKivch& form_;
};

// Builds the tree hidden; SetSidebarMode shows it. The tree belongs to Panelnav and the model to
// the tree, so both are deleted with the panel.
void MakeShellTree(TFormKivch& form) {
    QWidget* panel = form.browser->Panelnav;
    auto* tree = new QTreeView(panel);
    tree->setObjectName(kShellTree);
    auto* model = new ShellFolderModel(form, tree);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    model->setRootPath("/");
    tree->setModel(model);
    tree->setRootIndex(model->index("/"));
    // Column 0 is the name; size, type and date are hidden, which leaves a plain folder tree.
    for (int column = 1; column < model->columnCount(); ++column)
        tree->hideColumn(column);
    tree->setHeaderHidden(true);
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setFrameShape(QFrame::NoFrame);
    tree->hide();
    if (auto* column = qobject_cast<QBoxLayout*>(panel->layout())) column->addWidget(tree);
    // Without this entry SetSidebarMode would neither hide nor show the tree, as it looks it up by
    // name.
    form.designed.byName.insert(kShellTree, tree);

    // Only the user's click opens a folder; the program's own selection changes do not.
    TFormKivch* window = &form;
    QObject::connect(tree, &QTreeView::clicked, &form, [window, model](const QModelIndex& index) {
        const QString path = model->filePath(index);
        if (!path.isEmpty()) BrowseFolder(*window, path.toStdString());
    });
}

// Takes the buttons from where the design put them and stacks them at the top of the side panel in
// the order of kPlaceButtons. A name without a button is skipped.
void MovePlaceButtons(TFormKivch& form) {
    auto* column = qobject_cast<QBoxLayout*>(form.browser->Panelside->layout());
    if (column == nullptr) return;
    int at = 0;
    for (const auto& [name, place] : kPlaceButtons) {
        auto* button = form.designed.Get<QToolButton>(QString::fromLatin1(name));
        if (button == nullptr) continue;
        // The button leaves its former layout before it changes parent, so that layout keeps no
        // item for it.
        if (QWidget* old = button->parentWidget(); old && old->layout())
            old->layout()->removeWidget(button);
        button->setParent(form.browser->Panelside);
        button->setFixedSize(32, 32);
        // at counts the buttons placed so far: with all of them present, 0 is the root, 1 home and
        // 2 the desktop, and from 3 on they get the folder icon.
        button->setIcon(QApplication::style()->standardIcon(
            at == 0 ? QStyle::SP_ComputerIcon
                    : (at == 1 ? QStyle::SP_DirHomeIcon
                               : (at == 2 ? QStyle::SP_DesktopIcon : QStyle::SP_DirIcon))));
        column->insertWidget(at++, button);
        // setParent hides a widget, so the button has to be shown again.
        button->show();
        TFormKivch* window = &form;
        const std::string keyword = place;
        QObject::connect(button, &QToolButton::clicked, &form,
                         [window, keyword] { GoToPlace(*window, keyword); });
    }
}

// The button's real width counts only when it is fixed (smallest and largest width equal) and
// above 0. Otherwise width() may be a value from before the layout, and the size kept in the state
// is used.
int PasswordButtonWidth(TFormKivch& form) {
    if (auto* button = form.designed.Get<QWidget>("BtnPassword"))
        if (button->width() > 0 && button->maximumWidth() == button->minimumWidth())
            return button->width();
    return form.state.sizes.PasswordButtonWidth;
}

// A bottom-panel list sits under the caption strip, below the bottom splitter; the clipboard's
// grid sits in its own panel.
QWidget* BottomPanelOf(TFormKivch& form, int code) {
    // Lists move to their place the first time they are asked for; later calls find the parent
    // right and just return the widget. Code 5 returns the panel rather than the grid in it, and
    // the result is null for codes 0 and 1 or when the list does not exist.
    BrowserPage& page = *form.browser;
    if (code == 5) {
        if (auto* grid = form.designed.Get<QWidget>("StringGridClipboard");
            grid && grid->parentWidget() != page.PanelClipboard) {
            grid->setParent(page.PanelClipboard);
            page.PanelClipboard->layout()->addWidget(grid);
            // The grid is shown here because the caller shows and hides only its panel. The other
            // lists stay hidden after setParent until ShowSidePanel shows the chosen one.
            grid->show();
        }
        return page.PanelClipboard;
    }
    const char* name = BottomListOf(code);
    QWidget* list = name ? form.designed.Get<QWidget>(QString::fromLatin1(name)) : nullptr;
    if (list && list->parentWidget() != page.BottomLists) {
        list->setParent(page.BottomLists);
        page.BottomLists->layout()->addWidget(list);
    }
    return list;
}

// The bottom lists at their stored height, or out of sight.
void PlaceBottomLists(TFormKivch& form, bool shown) {
    BrowserPage& page = *form.browser;
    page.BottomLists->setVisible(shown);
    // Hiding leaves the splitter sizes and NavSplitterHeight alone, so the lists return at the
    // same height.
    if (!shown) return;
    QSplitter* splitter = page.SplitterBottom;
    int total = 0;
    for (int size : splitter->sizes())
        total += size;
    if (total <= 0) total = std::max(splitter->height(), 1);
    // At least 40 pixels, so that a small stored height still leaves something to see and drag.
    // With 600 pixels in all, a stored 150 gives 450 and 150, and a stored 10 gives 560 and 40.
    const int height = std::max(40, form.state.settings.NavSplitterHeight);
    splitter->setSizes({std::max(total - height, 1), height});
}

QWidget* BarOf(TFormKivch& form, const char* name) {
    return form.designed.Get<QWidget>(QString::fromLatin1(name));
}

} // namespace

// Hides every view of the pane and clears the marks first, then the switch turns on what the mode
// needs. A new mode therefore needs just its own case, plus an entry in the lists below for any
// tree or menu item it adds. form.browser must exist.
void SetSidebarMode(TFormKivch& form, int mode) {
    Settings& settings = form.state.settings;
    BrowserPage& page = *form.browser;
    settings.NavigationBarMode = mode;
    settings.SideBarMode = 0;
    Tick(form, "msidebar", false);
    Tick(form, "mshowsidebar", false);
    page.Panelside->setFixedWidth(0);
    page.Panelside->hide();
    // The navigation bar counts as shown until the case for no panel takes these two marks away
    // again.
    for (const char* name : {"MenuItemOrganizeNavbar", "mshownavbar"})
        Tick(form, name, true);
    for (const char* name : {"pmsnav", "pmstree", "pmscompact", "pmsnone"})
        Tick(form, name, false);
    for (const char* name : {"TreeViewNav", kShellTree, "TreeViewTmp"})
        if (auto* tree = form.designed.Get<QWidget>(QString::fromLatin1(name))) tree->hide();
    // The panel holds the trees, so it goes along with them; the place buttons sit in Panelside.
    page.Panelnav->setVisible(mode == browser::kSidebarTree || mode == browser::kSidebarShellTree);

    switch (mode) {
    case browser::kSidebarTree:
        RestoreSidebarWidth(form);
        page.TreeViewNav->show();
        Tick(form, "pmsnav", true);
        break;
    case browser::kSidebarShellTree:
        RestoreSidebarWidth(form);
        if (auto* tree = form.designed.Get<QWidget>(kShellTree)) tree->show();
        Tick(form, "pmstree", true);
        break;
    // SideBarMode is 1 in this case alone, which is how the compact toggle knows that the buttons
    // are showing. The width leaves 16 pixels beyond the password button: a 40 pixel button makes
    // a panel of 56.
    case browser::kSidebarButtons: {
        Tick(form, "pmscompact", true);
        settings.SideBarMode = 1;
        Tick(form, "msidebar", true);
        Tick(form, "mshowsidebar", true);
        const int width = PasswordButtonWidth(form) + 16;
        page.Panelside->setFixedWidth(width);
        page.Panelside->show();
        FitSidebarToButtons(form, width);
        break;
    }
    case browser::kSidebarNone:
        FitSidebarToButtons(form, 0);
        Tick(form, "MenuItemOrganizeNavbar", false);
        Tick(form, "mshownavbar", false);
        Tick(form, "pmsnone", true);
        break;
    // An unknown mode hides the whole pane but leaves the stored width and SidebarNarrowed as they
    // were.
    default:
        page.SplitterSide->widget(0)->hide();
        break;
    }
}

void ToggleSidebar(TFormKivch& form) {
    if (!BrowserPageShown(form)) return;
    // A negative result means there is no next mode, and the panel stays as it is.
    const int next = browser::NextSidebarMode(form.state.settings.NavigationBarMode);
    if (next >= 0) SetSidebarMode(form, next);
}

// Shows one content in the bottom panel and ticks its menu item. The code found for the name is
// used as the index of the caption and check mark tables below, so both need an entry for each
// code, at present 0 to 5, in the same order.
void ShowSidePanel(TFormKivch& form, const std::string& name) {
    Settings& settings = form.state.settings;
    Tick(form, "MenuItemOrganizeStatusbar", true);
    Tick(form, "mshowstatusbar", true);
    // What the panel showed so far, for the toggles that give it back.
    form.setProperty(kPreviousBottomPanel, settings.StatusBarView);
    for (const char* item :
         {"pmmstatus_status", "pmmstatus_bookmarks", "pmmstatus_ra", "pmmstatus_r",
          "pmmstatus_clipboard", "pmstatusnone", "pmclip", "po_clip"})
        Tick(form, item, false);
    const int code = browser::BottomPanelCode(name);
    // By now the marks are cleared and the previous content is noted, but the stored view and the
    // widgets have not been touched.
    if (code < 0) return;

    // Must come before StatusBarView is overwritten; choosing the same content twice does not make
    // it its own predecessor.
    if (code != settings.StatusBarView)
        form.state.pages.PreviousSidePanelKind = settings.StatusBarView;
    settings.StatusBarView = code;
    BrowserPage& page = *form.browser;
    QWidget* shown = BottomPanelOf(form, code);
    // Asking through BottomPanelOf also moves lists not used so far into the panel, so a list
    // cannot stay visible at its old place.
    for (int other = 2; other <= 5; ++other)
        if (QWidget* list = BottomPanelOf(form, other); list && list != shown) list->hide();
    page.PanelBottom->setVisible(code == 0);
    if (shown) shown->show();
    PlaceBottomLists(form, shown != nullptr);
    static constexpr int kCaptions[] = {
        0, 0, kTextBookmarks, kTextHistory, kTextSessionHistory, kTextClipboard};
    page.LabelInfoGeneral->setText(
        kCaptions[code] ? QString::fromStdString(Text(form, kCaptions[code])) : QString());

    static constexpr const char* kTicked[] = {"pmmstatus_status",    "pmstatusnone",
                                              "pmmstatus_bookmarks", "pmmstatus_ra",
                                              "pmmstatus_r",         "pmmstatus_clipboard"};
    Tick(form, kTicked[code], true);
    // With nothing in the panel, the two marks set at the start are taken back.
    if (code == 1) {
        Tick(form, "MenuItemOrganizeStatusbar", false);
        Tick(form, "mshowstatusbar", false);
    }
    // These two items show for the recent items (3) and are hidden for the session history (4);
    // other contents leave them as they are.
    if (code == 3 || code == 4) {
        ShowItem(form, "mhremove", code == 3, code == 3);
        ShowItem(form, "Separator59", code == 3, true);
    }
    if (code == 5) {
        Tick(form, "pmclip", true);
        Tick(form, "po_clip", true);
        if (auto* grid = form.designed.Get<QTableView>("StringGridClipboard"))
            grid->resizeColumnsToContents();
    }
}

void CycleBottomPanel(TFormKivch& form) {
    if (!BrowserPageShown(form)) return;
    const std::string next = browser::NextBottomPanel(form.state.settings.StatusBarView);
    if (!next.empty()) ShowSidePanel(form, next);
}

void ToggleClipboardPanel(TFormKivch& form) {
    // Goes by the stored code, whereas the bookmarks toggle looks at whether its list is visible.
    ShowSidePanel(form, form.state.settings.StatusBarView == 5 ? "statusbar" : "clip");
}

void ToggleBookmarksPanel(TFormKivch& form) {
    auto* bookmarks = form.designed.Get<QWidget>(QString::fromLatin1(BottomListOf(2)));
    if (bookmarks == nullptr || !bookmarks->isVisible()) {
        ShowSidePanel(form, "bookmarks");
        return;
    }
    // The property holds the code from before the bookmarks came up. With the session history (4)
    // showing, the first toggle stores 4 and shows the bookmarks (2); the second reads 4 and
    // brings the session history back. It has to be read before ShowSidePanel, which overwrites
    // it. Before any content was shown it is not valid, and -1 stands for that.
    const QVariant previous = form.property(kPreviousBottomPanel);
    std::string name = browser::BottomPanelName(previous.isValid() ? previous.toInt() : -1);
    // Bookmarks shown since the start (or twice in a row) have nothing before them to give back:
    // the status bar takes their place, so the toggle always hides them.
    if (name.empty() || name == "bookmarks") name = "statusbar";
    ShowSidePanel(form, name);
}

void SetToolbarSize(TFormKivch& form, int size) {
    Settings& settings = form.state.settings;
    settings.ToolbarStyle = size;
    const browser::ToolbarSizeValues values = browser::ToolbarValuesForSize(size);
    // A negative largeIcons means that this size has no say in the icon size, so the setting keeps
    // its value.
    if (values.largeIcons >= 0) settings.LargeToolbarIconSize = values.largeIcons;
    settings.ToolbarMode = values.toolbarMode;
    settings.ToolbarModeActive = values.toolbarMode;
    ApplyToolbarStyle(form);
}

// Restacks the three bars within the page's column and leaves the other widgets of the column
// where they are. It can be called again at any time the page exists, as it works from the bars'
// current positions.
void ApplyPanelLayout(TFormKivch& form) {
    const Settings& settings = form.state.settings;
    if (form.menuBar()) form.menuBar()->setVisible(settings.ShowMenuBar);
    Tick(form, "mswapbars", settings.SwapToolbarAddressBar);
    Tick(form, "mswaptab", settings.SwapTabAddressBar);
    auto* column = qobject_cast<QBoxLayout*>(form.browser->PanelOpen->layout());
    QWidget* tool = BarOf(form, "PanelBarOpen");
    QWidget* tabs = BarOf(form, "PanelTabBar");
    QWidget* address = form.browser->PanelListBar;
    if (column == nullptr) return;
    // The address bar is the fixed point and each swap moves one bar from above it to below.
    // Without swaps the order is tool, tabs, address; with the tab swap tool, address, tabs; with
    // the tool bar swap tabs, address, tool; with both address, tabs, tool.
    std::vector<QWidget*> order;
    if (!settings.SwapToolbarAddressBar) order.push_back(tool);
    if (!settings.SwapTabAddressBar) order.push_back(tabs);
    order.push_back(address);
    if (settings.SwapTabAddressBar) order.push_back(tabs);
    if (settings.SwapToolbarAddressBar) order.push_back(tool);
    // A bar that does not exist gives null; the tab bar, for one, is there only after MakeTabBar
    // has run.
    order.erase(std::remove(order.begin(), order.end(), nullptr), order.end());
    // Finds the topmost place held by one of the bars, before they are removed and the positions
    // shift. Bars at 2, 3 and 4 give 2, and they go back in at 2, 3 and 4. A bar outside the
    // layout has index -1 and is ignored; if none is inside, they go to the end.
    int first = column->count();
    for (QWidget* bar : order)
        first = std::min(first, column->indexOf(bar) < 0 ? first : column->indexOf(bar));
    for (QWidget* bar : order)
        column->removeWidget(bar);
    for (QWidget* bar : order)
        column->insertWidget(first++, bar);
}

void PopupBelowBars(TFormKivch& form, const char* menuName, int x) {
    auto* menu = form.designed.Get<QMenu>(QString::fromLatin1(menuName));
    if (menu == nullptr) return;
    // The bars above the list are stacked as the swaps say, so the bottom of the address bar
    // is the bottom of the bars that stay above it.
    QWidget* address = form.browser->PanelListBar;
    // The menu overlaps the address bar by 4 pixels: a bar at y 60 that is 36 high puts the menu
    // at y 92 of the window.
    const QPoint inWindow = address->mapTo(&form, QPoint(0, address->height() - 4));
    menu->popup(form.mapToGlobal(QPoint(x, inWindow.y())));
}

void ShowNavigationMenu(TFormKivch& form) {
    if (form.state.browserView.InBusyState) return;
    QWidget* root = form.browser->PanelListRoot;
    PopupBelowBars(form, "pmbreadcrumb", root->mapTo(&form, QPoint(0, 0)).x());
}

void ConnectSidePanel(TFormKivch& form) {
    MakeShellTree(form);
    MovePlaceButtons(form);
    TFormKivch* window = &form;
    QSplitter* splitter = form.browser->SplitterSide;
    // index is the number of the handle moved and x its new position, which is the width of the
    // left pane. The value is stored free of the scale, the opposite of what RestoreSidebarWidth
    // does when it reads it.
    QObject::connect(splitter, &QSplitter::splitterMoved, &form, [window](int x, int index) {
        if (index != 1) return;
        window->state.settings.SidebarSize =
            browser::SidebarSizeForSplitterX(x, window->state.sizes.UiSizeBase);
    });

    QSplitter* bottom = form.browser->SplitterBottom;
    // Stores the height of the lower pane, which PlaceBottomLists uses the next time a list is
    // shown.
    QObject::connect(bottom, &QSplitter::splitterMoved, &form, [window, bottom](int, int index) {
        if (index == 1) window->state.settings.NavSplitterHeight = bottom->sizes().value(1);
    });
    // A click on the lists' caption strip moves on to the status bar.
    const auto captionClick = [window] {
        // Code 1 (nothing) comes just before the status bar in the cycle, so one step from it
        // lands there whichever list was open. ShowSidePanel then notes 1, not that list, as the
        // previous content.
        window->state.settings.StatusBarView = 1;
        CycleBottomPanel(*window);
    };
    OnWidgetClick(form.browser->LabelInfoGeneral, captionClick);

    std::vector<DesignedCommand> commands;
    // Gathers the commands first; they are connected in one go at the end of the function.
    const auto add = [&](const char* name, std::function<void(TFormKivch&)> run) {
        commands.push_back({name, std::move(run)});
    };
    add("pmsnav", [](TFormKivch& f) { SetSidebarMode(f, 0); });
    add("pmstree", [](TFormKivch& f) { SetSidebarMode(f, 1); });
    add("pmscompact", [](TFormKivch& f) { SetSidebarMode(f, 2); });
    add("pmsnone", [](TFormKivch& f) { SetSidebarMode(f, 3); });
    // Switches between no panel (3) and the navigation tree (0). Hiding the shell tree or the
    // buttons this way and showing the panel again brings the navigation tree, as the earlier mode
    // is not kept.
    const auto toggleNavbar = [](TFormKivch& f) {
        Settings& settings = f.state.settings;
        settings.NavigationBarMode = settings.NavigationBarMode == 3 ? 0 : 3;
        SetSidebarMode(f, settings.NavigationBarMode);
    };
    add("mshownavbar", toggleNavbar);
    add("MenuItemOrganizeNavbar", toggleNavbar);
    // From the buttons to the navigation tree, and from any other mode to the buttons.
    const auto compactSidebar = [](TFormKivch& f) {
        SetSidebarMode(f, f.state.settings.SideBarMode == 1 ? 0 : 2);
    };
    add("mshowsidebar", compactSidebar);
    add("msidebar", compactSidebar);
    add("MenuItemToggleNav", [](TFormKivch& f) {
        ToggleSidebar(f);
        ShowNavigationMenu(f);
    });
    add("MenuItemToggleStatus", [](TFormKivch& f) {
        CycleBottomPanel(f);
        ShowNavigationMenu(f);
    });
    // Each content can be chosen from two items. ShowSidePanel ticks the first of each pair; the
    // second gets no check mark from it.
    const std::pair<const char*, const char*> panels[] = {{"pmmstatus_status", "statusbar"},
                                                          {"pmsstatus", "statusbar"},
                                                          {"pmmstatus_bookmarks", "bookmarks"},
                                                          {"pmsbookmarks", "bookmarks"},
                                                          {"pmmstatus_ra", "recent"},
                                                          {"pmshistory", "recent"},
                                                          {"pmmstatus_r", "sessionrecent"},
                                                          {"pmssession", "sessionrecent"},
                                                          {"pmmstatus_clipboard", "clip"},
                                                          {"pmsclipboard", "clip"},
                                                          {"pmstatusnone", "none"},
                                                          {"pmsno", "none"}};
    for (const auto& [item, panel] : panels) {
        const std::string name = panel;
        add(item, [name](TFormKivch& f) { ShowSidePanel(f, name); });
    }
    for (const char* item : {"pmclip", "po_clip"})
        add(item, [](TFormKivch& f) { ToggleClipboardPanel(f); });
    // Anything but "nothing" counts as shown: with the bookmarks open this hides them, and the
    // next use brings the status bar, not the bookmarks.
    const auto toggleStatus = [](TFormKivch& f) {
        ShowSidePanel(f, f.state.settings.StatusBarView == 1 ? "statusbar" : "none");
    };
    add("mshowstatusbar", toggleStatus);
    add("MenuItemOrganizeStatusbar", toggleStatus);
    const char* sizes[] = {"pmtoollarge", "pmtoolmedium", "pmtoolsmall", "pmtoolcompact",
                           "pmtoolnone"};
    // Sizes count from 1 and the array from 0, so size 1 belongs to "pmtoollarge" and size 5 to
    // "pmtoolnone".
    for (int size = 1; size <= 5; ++size)
        add(sizes[size - 1], [size](TFormKivch& f) { SetToolbarSize(f, size); });
    add("mthl", [](TFormKivch& f) {
        f.state.settings.ToolbarHighlight = !f.state.settings.ToolbarHighlight;
        ApplyToolbarHighlight(f);
    });
    // Mode 7 changes to 0 and any other mode to 7. ToolbarModeActive has to follow ToolbarMode
    // here, as it does in SetToolbarSize.
    const auto toggleToolbar = [](TFormKivch& f) {
        Settings& settings = f.state.settings;
        settings.ToolbarMode = settings.ToolbarMode == 7 ? 0 : 7;
        settings.ToolbarModeActive = settings.ToolbarMode;
        ApplyToolbarStyle(f);
    };
    add("mshowtoolbar", toggleToolbar);
    add("MenuItemOrganizeToolbar", toggleToolbar);
    // The flag is flipped before SaveAndRestart, so that what is saved already holds the new
    // order; the bars are not moved in the running window.
    add("mswapbars", [](TFormKivch& f) {
        if (!BrowserPageShown(f)) return;
        f.state.settings.SwapToolbarAddressBar = !f.state.settings.SwapToolbarAddressBar;
        SaveAndRestart(f);
    });
    add("mswaptab", [](TFormKivch& f) {
        if (!BrowserPageShown(f)) return;
        f.state.settings.SwapTabAddressBar = !f.state.settings.SwapTabAddressBar;
        SaveAndRestart(f);
    });
    add("Imagesp",
        [](TFormKivch& f) { SetSidebarMode(f, f.state.settings.NavigationBarMode == 3 ? 0 : 3); });
    add("ImageListRoot", ShowNavigationMenu);
    add("po_showquicknavmenu", ShowNavigationMenu);
    ConnectDesignedCommands(form, commands);
    QObject::connect(form.browser->PanelListRoot, &QToolButton::clicked, &form,
                     [window] { ShowNavigationMenu(*window); });
}
