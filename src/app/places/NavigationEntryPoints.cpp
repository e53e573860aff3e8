/*
 * Takes the browser to another location for menu items, dialogs, keys and reloads, and asks before
 * a file is run. ConnectNavigationEntryPoints ties the menu items to the functions below it.
 * Folder requests set BackendKey to "FILEBROWSER" and the filter to "*" before BrowsePath lists
 * the folder; a jump inside an archive sets the archive browser's filters instead. GoToPlace,
 * BrowseFolder and JumpToCurrentRow drop a request, rather than queue it, while another listing
 * runs.
 */
#include "app/places/NavigationEntryPoints.h"

#include "app/frame/AppState.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/FunctionsMenu.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/LocationCommands.h"
#include "app/places/SessionHistoryWindow.h"
#include "browser/NavigationPlaces.h"
#include "browser/RunConfirmation.h"
#include "listing/ListingGrid.h"
#include "util/ByteTexts.h"
#include "util/FileDialogs.h"
#include "util/InputTextActions.h"
#include "util/MenuCaptions.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

namespace {

const KnownPlaces& Places(TFormKivch& form) {
    AppState& state = form.state;
    // An empty HomeFolder means the places are not resolved yet, so the first use fills
    // state.places and later calls reuse it. The menu states are a local that is dropped on
    // return.
    if (state.places.HomeFolder.empty()) {
        NamedMenuStates menus;
        ResolveBrowserPlaces(state.places, state.system.osKind, menus);
    }
    return state.places;
}

// A listing under way keeps the window live: a second one does not start meanwhile.
bool ListingBusy(const AppState& state) {
    return state.browserView.InBusyState || state.browserView.ListingInProgress;
}

// A name the designed form does not hold is passed over, so the remaining items still get their
// handlers.
void Connect(TFormKivch& form, const char* name, std::function<void()> action) {
    if (QAction* item = form.designed.Get<QAction>(QString::fromLatin1(name)))
        QObject::connect(item, &QAction::triggered, &form, std::move(action));
}

// Backspace goes up while the browser page is shown. The key is an item of the menu that never
// shows, so the window carries it; an edit field keeps Backspace for itself.
void MakeBackspaceKey(TFormKivch& form) {
    QAction* item = MakeItem(form, "mbksp", SubmenuOf(form, "mhiddennav"), nullptr);
    item->setVisible(true); // a hidden action takes no key
    item->setShortcut(QKeySequence(Qt::Key_Backspace));
    item->setShortcutContext(Qt::WindowShortcut);
    form.addAction(item);
    QObject::connect(item, &QAction::triggered, &form, [&form] {
        if (form.browser->PanelOpen->isVisible()) form.browserView->GoUpFolder();
    });
}

} // namespace

void ConnectNavigationEntryPoints(TFormKivch& form) {
    for (const browser::PlaceItem& place : browser::PlaceItems()) {
        // The handler runs long after this loop, so it captures its own copy of the keyword and no
        // reference to the loop's place.
        const std::string keyword = place.keyword;
        Connect(form, place.item, [&form, keyword] { GoToPlace(form, keyword); });
    }
    Connect(form, "MenuItemOpen_path", [&form] { ShowOpenPathDialog(form); });
    Connect(form, "pmquickop", [&form] { BrowseChosenFolder(form); });
    for (const char* item : {"MenuItemOpen_archive", "pmquickoa"})
        Connect(form, item, [&form] { Verbs(form).OpenArchiveDialog(); });
    // Up from the computer view: a folder dialog on the desktop.
    form.browserView->upFromComputerView = [&form] {
        ChooseAndBrowseFolder(form, form.state.settings.DesktopPath);
    };
    Connect(form, "MenuItemOpen_jump", [&form] { JumpToCurrentRow(form); });
    Connect(form, "MenuItemOpen_up", [&form] { form.browserView->GoUpFolder(); });
    Connect(form, "msettings", [&form] { ShowSettingsOnPage(form, 1); });
    MakeBackspaceKey(form);
    // The key acts while the browser list has the focus, as the menu's other keys do.
    if (QAction* jump = form.designed.Get<QAction>("MenuItemOpen_jump")) {
        jump->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
        jump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with this context works through the widgets that carry the action, so the
        // list has to be given it.
        form.browser->ListViewBrowser->addAction(jump);
    }
}

void GoToPlace(TFormKivch& form, const std::string& keyword) {
    AppState& state = form.state;
    if (!form.browser->PanelOpen->isVisible() || ListingBusy(state)) return;
    const browser::PlaceTarget target =
        browser::PlaceOfKeyword(keyword, Places(form), state.settings.DesktopPath);
    switch (target.kind) {
    case browser::PlaceKind::ComputerView:
        state.BackendKey = "FILEBROWSER";
        form.browserView->ShowComputerRoot();
        break;
    case browser::PlaceKind::Folder:
        // A place missing here (or gone since the start) is not a folder to list.
        if (target.folder.empty() || !DirExistsLoose(target.folder)) return;
        state.BackendKey = "FILEBROWSER";
        form.browserView->SetIncludeFilter("*");
        form.browserView->BrowsePath(target.folder);
        break;
    case browser::PlaceKind::MostRecent: {
        // Index 2 looks up "mRecent2". An item that is absent or has no text ends the request
        // before anything is opened or recorded.
        const QAction* recent =
            form.designed.Get<QAction>("mRecent" + QString::number(target.index));
        if (recent == nullptr || recent->text().isEmpty()) return;
        OpenArchiveOrFolder(state, CaptionPath(recent));
        break;
    }
    case browser::PlaceKind::Bookmark:
        // The grid's row 0 is its header: bookmark n is row n.
        if (state.StringGridBookmarks.RowCount() <= static_cast<size_t>(target.index)) return;
        OpenBookmark(form, static_cast<size_t>(target.index));
        break;
    case browser::PlaceKind::Unknown:
        break;
    }
    // The early returns above skip this call, so a place whose folder is gone leaves no entry in
    // the session history.
    AddToSessionHistory(form);
}

void BrowseFolder(TFormKivch& form, const std::string& path) {
    if (ListingBusy(form.state)) return;
    form.state.BackendKey = "FILEBROWSER";
    std::string folder = path;
    // The closing slash marks the text as a folder: "/home/a" becomes "/home/a/". An empty path is
    // left empty, since a slash alone would turn it into the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    form.browserView->SetIncludeFilter("*");
    form.browserView->BrowsePath(folder);
    AddToSessionHistory(form);
}

void ChooseAndBrowseFolder(TFormKivch& form, const std::string& initialDir) {
    if (ListingBusy(form.state)) return;
    FileDialogRequest request;
    request.title = DesignedDialogTitle(form, "SelectDirectoryDialog1");
    request.folder = initialDir;
    const std::string folder = AskFolder(&form, request);
    // Cancelled: the location (an open archive too) stays as it is.
    if (folder.empty()) return;
    BrowseFolder(form, folder);
}

void ShowOpenPathDialog(TFormKivch& form) {
    const std::string location = form.browserView->Location();
    // A location that exists but is no folder is taken for an open archive, and the dialog then
    // starts in the folder part of its path.
    const bool archive = !location.empty() && PathExists(location) && !DirExistsLoose(location);
    std::string initial = archive ? PathBeforeDelimiter(location) : location;
    // The computer view's name or a folder that has gone is no place to start in, so the dialog
    // gets an empty start folder.
    if (!DirExistsLoose(initial)) initial.clear();
    ChooseAndBrowseFolder(form, initial);
}

void BrowseChosenFolder(TFormKivch& form) {
    Verbs(form).SetMainPage("open");
    ShowOpenPathDialog(form);
}

void ReloadLocation(TFormKivch& form) {
    AppState& state = form.state;
    if (state.browserView.InBusyState) return;
    // Cleared before the page test, so the flag goes down even when the browser page is hidden; a
    // busy browser leaves it as it is.
    state.browserView.ForcedThumbnailsRunning = false;
    if (!form.browser->PanelOpen->isVisible()) return;
    // The file browser replays its history entry, which keeps the way the location was listed. An
    // archive, or a history without a data row, goes through the view's own reload.
    if (state.BackendKey == "FILEBROWSER" && state.navigation.StringGridSessionHistory.HasDataRow())
        OpenHistoryEntry(form);
    else
        form.browserView->ReloadLocation();
}

void ReloadAfterTask(TFormKivch& form, const std::string& mode) {
    AppState& state = form.state;
    if (mode == "reload") {
        // The breadcrumb menu's first entry is the deepest level of the address.
        const QAction* deepest = form.designed.Get<QAction>("pmbc1");
        if (deepest != nullptr) NavigateToAddress(form, CaptionPath(deepest));
    } else if (mode == "noreload") {
        // archiveBrowser has its own copy of the key, which is brought up to date before the view
        // is switched.
        state.archiveBrowser.backendKey = state.BackendKey;
        state.archiveBrowser.SwitchToBrowseView();
    }
}

void JumpToCurrentRow(TFormKivch& form) {
    AppState& state = form.state;
    const listing::ListingGrid& list = form.browserView->Grid();
    const size_t row = ListingCurrentRow(form);
    // Row 0 is the header, so a grid of fewer than two rows or a current row of 0 has no item to
    // jump to.
    if (list.RowCount() < 2 || list.NamePart(1).empty() || row == 0 || ListingBusy(state)) return;
    if (NoMarkedItem(form) != 0) return;
    const std::string path = list.Cell(row, 12);
    const bool folder = list.IsFolderRow(row);
    if (state.BackendKey == "FILEBROWSER") {
        form.browserView->SetIncludeFilter("*");
        // The filter is set in the view and in its edit field, so that the field shows what the
        // listing uses.
        form.browser->EditUn7zaFilterInteractive->setText(QStringLiteral("*"));
        const std::string name = NameAfterDelimiter(path);
        const size_t dot = name.rfind('.');
        // The part from the last dot decides, in any letter case: "Tool.lnk" and "TOOL.LNK" both
        // match, a folder named "x.lnk" does not.
        if (!folder && dot != std::string::npos && UpperCaseAscii(name.substr(dot)) == ".LNK") {
            OpenShortcutTarget(form, path);
            return;
        }
        // The listing records the location; a flat view or search result ends in the item's
        // own folder.
        form.browserView->BrowsePath(folder ? path : PathBeforeDelimiter(path));
        return;
    }
    if (state.BackendKey != "UN7Z") return;
    const listing::ListingOptions& options = state.archiveBrowser.options;
    // With ticked advanced filters that apply to the browser the jump ends here, before the level
    // filters below replace the current ones.
    if (options.advancedFiltersApplyToBrowser && options.advancedFiltersTicked) return;
    std::string level = folder ? path : PathBeforeDelimiter(path);
    if (folder && !level.empty() && level.back() != '/') level += '/';
    state.archiveBrowser.SetFilters(level + "*", level + "*/*");
    state.archiveBrowser.ShowBrowseListing();
}

void OpenShortcutTarget(TFormKivch& form, const std::string& linkPath) {
    if (linkPath.empty()) return;
    // The link's name is still checked, as for any path handed on.
    PathPassesNameCheck(form, linkPath);
}

int ConfirmRunByExtension(TFormKivch& form, const std::string& fileName, const std::string& ext) {
    const AppState& state = form.state;
    // Tested before the confirmation mode, so an empty name is refused even where no question
    // would be asked.
    if (fileName.empty()) return -1;
    if (!browser::RunConfirmationApplies(state.settings.RunConfirmMode, state.BackendKey)) return 0;
    const browser::RunCheck check = browser::CheckRunByExtension(
        fileName, ext, browser::RunConfirmationExtensions(state.settings.RunConfirmExtensions));
    if (check == browser::RunCheck::Refuse) return -1;
    if (check == browser::RunCheck::GoOn) return 0;
    // Refuse and GoOn were settled without a dialog; the remaining outcome asks, with the file
    // name above the question.
    const int answer =
        form.windows.FormDlg->AskWarningYesNo(fileName + "\n\n" + form.state.language.Text(49));
    // Only the answer 6 lets the caller go on; whatever else the dialog returns counts as a
    // refusal.
    return answer == 6 ? 0 : -1;
}
