/*
 * Records each location the browser shows and takes the user back and forward through those
 * records. A finished listing calls the hook set while connecting, which adds a row and then
 * refreshes menus, buttons, tree and tab. A step first moves the history's current row, then opens
 * that row, and puts the former row back if nothing could be opened. While a row is being opened a
 * flag in the navigation state stops recording, so stepping adds no rows. Code that changes the
 * rows or the current row must refresh the buttons afterwards, which also lays out the history
 * grid.
 */
#include "app/places/SessionHistoryWindow.h"

#include "app/frame/AppState.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/ProgramWindows.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/MenuCopies.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/SessionHistoryGrid.h"
#include "app/places/TabsWindow.h"
#include "browser/SessionHistory.h"
#include "platform/FileSystem.h"
#include "util/ByteTexts.h"
#include "util/MenuCaptions.h"
#include "util/MessageDialog.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

StringGrid& History(TFormKivch& form) {
    return form.state.navigation.StringGridSessionHistory;
}

// Makes the numbered items once, in a submenu of the item `owner`. Items that open history rows
// go back in the history; the other families hand their caption to the menu that holds them.
void MakeNumberedItems(TFormKivch& form, QAction* owner, const char* title, const char* family,
                       bool opensRow = true) {
    if (owner == nullptr) return;
    QMenu* menu = owner->menu();
    // A menu the item already has is kept and added to, so its other entries stay.
    if (menu == nullptr) {
        menu = new QMenu(&form);
        owner->setMenu(menu);
    }
    if (QAction* heading = form.designed.Get<QAction>(title)) {
        MoveInto(form, title, menu, nullptr);
        // The heading is only a title: shown, but not to be chosen.
        heading->setEnabled(false);
        heading->setVisible(true);
    }
    for (int k = 1; k <= 8; ++k) {
        const QString name = QString::fromLatin1(family) + QString::number(k);
        QAction* item = form.designed.Get<QAction>(name);
        // An item already known by this name is reused; a new one is entered under its name so
        // that the later caption and icon updates find it.
        if (item == nullptr) {
            item = new QAction(&form);
            item->setObjectName(name);
            form.designed.byName.insert(name, item);
        }
        menu->addAction(item);
        // The item's number is the step count, the same count the grid's double click passes,
        // where 1 is the last row. Each call connects again, so a second call for one family would
        // make a click go back twice.
        if (opensRow)
            QObject::connect(item, &QAction::triggered, &form,
                             [&form, k] { GoBackInHistory(form, size_t(k)); });
    }
}

// The first children of "History" (recent items, then the history items) as the menu of the
// back and forward buttons; a copy runs its original.
constexpr int kLastClonedHistoryItem = 28;

// Runs at each rebuild of the history menus. The menu and the button handlers are made the first
// time only; the copies are requested anew every time.
void CloneHistoryMenu(TFormKivch& form) {
    auto* menu = form.designed.Get<QMenu>("pmnavhistory");
    if (menu == nullptr) {
        menu = new QMenu(&form);
        menu->setObjectName("pmnavhistory");
        form.designed.byName.insert("pmnavhistory", menu);
        for (QToolButton* button : {form.browser->ctrlback, form.browser->ctrlfwd}) {
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(
                button, &QWidget::customContextMenuRequested, menu,
                [menu, button](QPoint point) { menu->popup(button->mapToGlobal(point)); });
        }
    }
    QAction* history = form.designed.Get<QAction>("mHistory");
    CloneMenuItems(form, history != nullptr ? history->menu() : nullptr, menu,
                   kLastClonedHistoryItem, true);
}

void SetFamily(TFormKivch& form, const char* family, const std::array<std::string, 8>& captions,
               bool firstAlwaysShown) {
    for (int k = 1; k <= 8; ++k) {
        QAction* item =
            form.designed.Get<QAction>(QString::fromLatin1(family) + QString::number(k));
        // A family need not have all eight items; a missing one is skipped without shifting the
        // rest, so item 3 still takes captions[2].
        if (item == nullptr) continue;
        const std::string& caption = captions[size_t(k - 1)];
        SetPathCaption(item, caption);
        // With firstAlwaysShown the first item's visibility is left untouched, even when its
        // caption is empty; the others are hidden without a caption.
        if (k > 1 || !firstAlwaysShown) item->setVisible(!caption.empty());
    }
}

// "File not found", as the typed address says it.
std::string FileNotFoundText(TFormKivch& form) {
    return Text(form, 34);
}

} // namespace

browser::Location LocationOnScreen(TFormKivch& form) {
    AppState& state = form.state;
    browser::Location location;
    location.modeLabel = state.listingState.modeLabel;
    // A nested copy is recorded as the archive it came from: the copy goes with the next opening.
    location.path = listing::ShownLocation(state.listingState, TextBytes(form.browser->EditOpenIn));
    // A folder listing fills in the include filter only; the exclude filter is taken from the
    // archive view in the other case.
    if (state.BackendKey == "FILEBROWSER") {
        location.include = form.browserView->IncludeFilter();
    } else {
        location.include = state.archiveBrowser.browse.includeFilter;
        location.exclude = state.archiveBrowser.browse.excludeFilter;
    }
    return location;
}

// To be called once per window, since each call connects the handlers again. The items and the
// grid are made before the last two calls, which fill them.
void ConnectSessionHistory(TFormKivch& form) {
    TFormKivch* window = &form;
    // This hook is how an ordinary listing gets into the history.
    form.browserView->locationShown = [window] { AddToSessionHistory(*window); };
    MakeNumberedItems(form, form.designed.Get<QAction>("mHistory"), "mhistory0s", "mhistory");
    MakeNumberedItems(form, form.designed.Get<QAction>("pmbc"), "pmh0s", "pmh");
    const struct {
        const char* owner;
        const char* title;
        const char* family;
    } folderFamilies[] = {{"smHistorya1", "", "pnha"},
                          {"smHistory1", "", "pnh"},
                          {"pmemrf0", "pnhf0", "pnhf"},
                          {"pmemr0", "pnhe0", "pnhe"},
                          {"mexttohistory", "", "mexttos"}};
    for (const auto& family : folderFamilies)
        MakeNumberedItems(form, form.designed.Get<QAction>(family.owner), family.title,
                          family.family, false);
    // The title over the session's locations in the extract-to menu.
    if (QAction* title = form.designed.Get<QAction>("mexttos0")) title->setEnabled(false);
    QObject::connect(form.browser->ctrlback, &QToolButton::clicked, &form,
                     [window] { GoBack(*window); });
    QObject::connect(form.browser->ctrlfwd, &QToolButton::clicked, &form,
                     [window] { GoForward(*window); });
    if (QAction* back = form.designed.Get<QAction>("mback"))
        QObject::connect(back, &QAction::triggered, &form, [window] { GoBack(*window); });
    if (QAction* flat = form.designed.Get<QAction>("mFlat"))
        QObject::connect(flat, &QAction::triggered, &form, [window] {
            // The choice is made at each click, by what is shown then. Keys other than UN7Z reach
            // the folder toggle, which returns at once unless a folder is listed.
            if (window->state.BackendKey == "UN7Z")
                Verbs(*window).ToggleArchiveFlatView();
            else
                ToggleFolderFlatView(*window);
        });
    MakeTabBar(form);
    ConnectNavigationEntryPoints(form);
    MakeSessionHistoryGrid(form);
    BuildSessionHistoryMenus(form);
    UpdateBackForwardButtons(form);
}

void AddToSessionHistory(TFormKivch& form) {
    AppState& state = form.state;
    // Mid-listing the location is half shown; the listing records it when it ends.
    if (state.navigation.HistoryStepInProgress || state.browserView.ListingInProgress) return;
    // Kept because a false result below does not mean the rows are unchanged: 6 rows before and 4
    // after still call for new menus.
    const size_t rowsBefore = History(form).RowCount();
    if (!browser::AddToSessionHistory(History(form), LocationOnScreen(form), state.BackendKey)) {
        // The forward part went all the same: the menus and buttons no longer offer it.
        if (History(form).RowCount() != rowsBefore) {
            BuildSessionHistoryMenus(form);
            UpdateBackForwardButtons(form);
        }
        return;
    }
    BuildSessionHistoryMenus(form);
    UpdateBackForwardButtons(form);
    // The tree and the tab are refreshed only when a location was really recorded.
    RebuildNavTree(form);
    RefreshActiveTab(form);
}

// Item k of every family stands for the same history row, so the families share caption sets and
// all take the icon of captions.rows[k - 1]. Must run after each change to the rows, or the items
// would offer outdated ones.
void BuildSessionHistoryMenus(TFormKivch& form) {
    const browser::HistoryMenuCaptions captions =
        browser::SessionHistoryMenuCaptions(History(form), form.browserView->Texts().computerRoot);
    SetFamily(form, "pmh", captions.pmh, true);
    SetFamily(form, "mhistory", captions.pmh, true);
    for (const char* family : {"pnha", "pnh", "pnhe", "mexttos"})
        SetFamily(form, family, captions.pnha, false);
    SetFamily(form, "pnhf", captions.pnhf, false);
    // The numbered items show the picture of their row.
    for (const char* family : {"pmh", "mhistory", "pnha", "pnh", "pnhe", "mexttos", "pnhf"})
        for (int k = 1; k <= 8; ++k)
            if (QAction* item =
                    form.designed.Get<QAction>(QString::fromLatin1(family) + QString::number(k)))
                item->setIcon(SessionHistoryRowIcon(form, captions.rows[size_t(k - 1)]));
    // Last, so that the copies are taken from originals that already have their captions,
    // visibility and icons.
    CloneHistoryMenu(form);
}

// Besides the buttons this lays out the grid, which selects the current row again; it is therefore
// needed after a change of the current row alone, too.
void UpdateBackForwardButtons(TFormKivch& form) {
    const StringGrid& history = History(form);
    form.browser->ctrlback->setEnabled(browser::BackEnabled(history));
    form.browser->ctrlfwd->setEnabled(browser::ForwardEnabled(history));
    if (QAction* back = form.designed.Get<QAction>("mback"))
        back->setEnabled(browser::BackEnabled(history));
    LayOutSessionHistoryGrid(form);
}

// Opens the history's current row without moving it. False means that the row is out of range, row
// 0 with the captions included, or that its path is neither a folder nor a file; the stepping
// functions then restore the former row.
bool OpenHistoryEntry(TFormKivch& form) {
    AppState& state = form.state;
    StringGrid& history = History(form);
    if (history.Row < 1 || history.Row >= history.RowCount()) return false;
    const browser::Location row = browser::LocationOfRow(history, history.Row);
    const browser::BrowserTexts texts = form.browserView->Texts();
    // The listings below record nothing: the row opened stays the current row.
    struct StepGuard {
        bool& flag;
        explicit StepGuard(bool& f) : flag(f) { flag = true; }
        // Runs on every way out, early returns included; a flag left set would keep
        // AddToSessionHistory from recording any later location.
        ~StepGuard() { flag = false; }
    } guard(state.navigation.HistoryStepInProgress);

    // The root is a label and not a path on disk, so it is caught before the disk checks. Both the
    // running language's text and the English one are accepted.
    if (row.path == texts.computerRoot || row.path == "Computer's root") {
        form.browserView->ShowComputerRoot();
        UpdateBackForwardButtons(form);
        RebuildNavTree(form);
        RefreshActiveTab(form);
        return true;
    }
    // The row's path is its bytes: a folder whose name is not UTF-8 is found as it is named.
    const bool folder = platform::IsFolder(row.path);
    if (!folder && !platform::IsFile(row.path)) {
        // The conversion to Qt text is for display only; the check above used the row's own bytes.
        form.browser->LabelStatusdisplayed->setText(Q(FileNotFoundText(form) + ": " + row.path));
        return false;
    }
    if (folder) {
        state.BackendKey = "FILEBROWSER";
        // The filter is set before the listing that has to use it.
        form.browserView->SetIncludeFilter(row.include);
        // Any label other than the plain browsing one means a flat listing, so the second argument
        // is true for it.
        form.browserView->BrowsePath(row.path, row.modeLabel != texts.browsing);
        // Set after the listing and before the caption update, so that the caption and bars are
        // updated with the row's own label in place.
        state.listingState.modeLabel = row.modeLabel;
        form.browserView->UpdateCaptionAndBars();
    } else {
        listing::ArchiveBrowser& archive = state.archiveBrowser;
        // Moving between two views of the archive already shown does not open it again; only the
        // filters and the label change.
        if (row.path != ShownAddress(form)) archive.OpenPath(row.path);
        // Read after the opening. The filters and the label must be in place before the refresh,
        // which rebuilds the view.
        if (state.BackendKey == "UN7Z") {
            archive.browse.includeFilter = row.include;
            archive.browse.excludeFilter = row.exclude;
            state.listingState.modeLabel = row.modeLabel;
            archive.backendKey = state.BackendKey;
            archive.RefreshArchiveView();
        }
    }
    UpdateBackForwardButtons(form);
    RebuildNavTree(form);
    RefreshActiveTab(form);
    return true;
}

namespace {

// Opens the row a step made current; a row that opens nothing gives the current row back, so
// the buttons and menus go on matching the location on screen.
void OpenSteppedRow(TFormKivch& form, size_t rowBefore) {
    if (OpenHistoryEntry(form)) return;
    // If a step moved the row from 5 to 4 and the folder of row 4 is gone, the row becomes 5 again
    // and the grid selects it once more.
    History(form).Row = rowBefore;
    UpdateBackForwardButtons(form);
}

} // namespace

void GoBackInHistory(TFormKivch& form, size_t steps) {
    // Read before the step, which moves the current row. When the step reports false nothing is
    // opened and the display stays as it is; the two functions below work the same way.
    const size_t before = History(form).Row;
    if (browser::GoBackInHistory(History(form), steps)) OpenSteppedRow(form, before);
}

void GoBack(TFormKivch& form) {
    const size_t before = History(form).Row;
    if (browser::StepBack(History(form))) OpenSteppedRow(form, before);
}

void GoForward(TFormKivch& form) {
    const size_t before = History(form).Row;
    if (browser::StepForward(History(form))) OpenSteppedRow(form, before);
}

void ToggleFolderFlatView(TFormKivch& form) {
    AppState& state = form.state;
    // Only a folder listing that is not busy can be toggled; archives have their own flat view.
    if (state.BackendKey != "FILEBROWSER" || state.browserView.InBusyState) return;
    const browser::BrowserTexts texts = form.browserView->Texts();
    const std::string location = TextBytes(form.browser->EditOpenIn);
    if (location == texts.computerRoot) return;
    // The direction comes from the label on screen: the plain browsing label means the listing is
    // not flat yet.
    const bool toFlat = state.listingState.modeLabel == texts.browsing;
    if (toFlat) {
        const int answer = form.windows.FormDlg->AskWarningYesNo(state.language.Text(1041));
        // Only answer 6 changes the listing; after any other answer the filter and the listing
        // stay untouched.
        if (answer == 6) {
            form.browserView->SetIncludeFilter("*");
            form.browserView->BrowsePath(location, true);
        }
    } else {
        // Going back to the plain listing needs no question. The filter is reset first, so the new
        // listing shows every name.
        form.browserView->SetIncludeFilter("*");
        form.browserView->BrowsePath(location, false);
    }
    // Also after No: the location is recorded as it stands.
    AddToSessionHistory(form);
}
