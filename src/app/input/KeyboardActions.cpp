/*
 * Creates one QAction for each row of the key table and connects it to the routine registered
 * under the same name, so that a key press and a click on a linked menu item take the same path.
 * ConnectKeyboardActions sets this up and should run once for a form, after its designed items
 * exist. Handlers are functions that take the form; some are wrapped so that they do nothing
 * unless the browser is shown. The routines read and write the form's shared state and settings,
 * and call the browser, archive, extract and window code to carry out the change.
 */
#include "app/input/KeyboardActions.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/archive/SelectionToArchive.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/browser/OpenItems.h"
#include "app/browser/SearchCommands.h"
#include "app/browser/SelectionCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/browser/ViewCommands.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/NamedMenuItems.h"
#include "app/frame/WindowVerbs.h"
#include "app/input/FunctionsMenu.h"
#include "app/input/KeyActionRules.h"
#include "app/input/MenuCopies.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/places/LocationCommands.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SessionCommands.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/SidePanelWindow.h"
#include "app/settings/AboutPage.h"
#include "app/window/WindowLayout.h"
#include "browser/DefaultColumnWidths.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "platform/SystemPrograms.h"
#include "util/MenuCaptions.h"
#include "util/ShellOpen.h"
#include "util/SmallHelpers.h"
#include "util/UnitDlg.h"
#include "util/UnitInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <functional>
#include <map>

namespace {

using Handler = std::function<void(TFormKivch&)>;

// Escape belongs to an open pop-up (a drop-down list, a menu) and closes it alone. Under a window
// manager the key reaches the main window first, where the main menu's Cancel would take it and
// close the page below the list.
class PopupKeepsEscape : public QObject {
public:
    using QObject::QObject;

protected:
    // Qt sends ShortcutOverride before it looks for a matching shortcut, and an accepted one is
    // then delivered as an ordinary key press. The event type is tested first because the cast to
    // QKeyEvent is valid only for key events. Without an open pop-up, Escape goes on to the
    // shortcuts as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Taken as the pop-up's own key: no shortcut fires, the key press goes to the pop-up.
            event->accept();
            // Returning true ends the handling here, so the focused widget does not get to decide
            // about the event.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// isVisibleTo asks whether the panel would be visible if the form were, so the answer follows the
// page chosen and does not depend on whether the window itself is on the screen.
bool BrowserShown(TFormKivch& form) {
    return form.browser->PanelOpen->isVisibleTo(&form);
}

bool ArchivePageShown(TFormKivch& form) {
    return form.archive->PanelArchive->isVisibleTo(&form);
}

bool ExtractPageShown(TFormKivch& form) {
    return form.extract->PanelExtract->isVisibleTo(&form);
}

// A handler that acts only while the browser is shown.
Handler OnBrowser(Handler handler) {
    // The page is tested at each run, not when the handler is built. The wrapped handler is
    // captured by value because the map outlives the code that builds it.
    return [handler](TFormKivch& form) {
        if (BrowserShown(form)) handler(form);
    };
}

// Only the pointer is captured, so keyword must outlive the handler; the string literals passed in
// Handlers do.
Handler Place(const char* keyword) {
    return [keyword](TFormKivch& form) { GoToPlace(form, keyword); };
}

// Runs the designed item (the side panel and bar cycles have their own).
Handler TriggerItem(const char* name) {
    // The item is looked up by name at each run, and a name without an item does nothing. An item
    // triggered from a key action's handler must not be in that row's items, or it would trigger
    // the action again.
    return [name](TFormKivch& form) {
        if (auto* item = form.designed.Get<QAction>(name)) item->trigger();
    };
}

// Ctrl+Alt+A: the list's columns at their default widths for the location, which become the
// saved widths of the columns shown.
void ctrlaltAExecute(TFormKivch& form) {
    // The widths depend on the location's mode, on whether the list is in browsing mode, and on
    // the display scale. The listing's mode is recognised by comparing its label with the
    // translated text for browsing, so both must come from the same language.
    AppState& state = form.state;
    BrowserView& view = *form.browserView;
    const browser::BrowserMode mode =
        browser::BrowserModeOf(state.BackendKey, view.IsComputerView());
    const bool browsing = state.listingState.modeLabel == view.Texts().browsing;
    // A size base that is zero or negative counts as unset and is replaced by 100.
    const int scale = state.sizes.UiSizeBase > 0 ? state.sizes.UiSizeBase : 100;
    // The defaults go into the settings first; the view then applies its columns again.
    browser::StoreDefaultColumnWidths(state.settings,
                                      browser::DefaultColumnWidths(mode, browsing, scale));
    view.ApplyBrowserColumns();
}

// The program started again as administrator; nothing where no such tool is installed.
void RestartElevated(TFormKivch& form) {
    // The program's own path is the tool's only argument, so the new instance starts without the
    // current selection or location.
    const std::string runAs = platform::FindSystemProgram(platform::SystemProgramKind::RunAs);
    if (runAs.empty()) return;
    platform::ChildProcess process;
    process.executable = runAs;
    process.parameters = {ProgramPathForRestart(form.state)};
    process.output = platform::OutputMode::Discard;
    // This window closes right after the start, so the child must not end with it.
    process.outlivesProgram = true;
    // The window closes only when the process has started; after a failed start the user keeps the
    // running program.
    if (process.Start()) Verbs(form).SaveAndClose();
}

// The tool is looked for before the user is asked, so no name is requested that could not be used.
// The prompt starts with "root", and a cancelled prompt or an empty name ends without a message.
void RunAsOtherUser(TFormKivch& form) {
    const std::string runAs = platform::FindSystemProgram(platform::SystemProgramKind::RunAs);
    if (runAs.empty()) return;
    std::string name = "root";
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, InputDialogContext{},
                         Text(form, 1160), Text(form, 1261), "", name, false) ||
        name.empty())
        return;
    // The name is one argument, never an option of the tool.
    const auto arguments = RunAsUserArguments(name, ProgramPathForRestart(form.state));
    // An empty name has already returned above, so this branch is reached by a name that begins
    // with a dash; the warning shows that name.
    if (!arguments) {
        form.windows.FormDlg->ShowWarningMessage(Text(form, 684) + " " + name);
        return;
    }
    platform::ChildProcess process;
    process.executable = runAs;
    // The first element is the tool's name, and the executable is already set to the path found.
    // Passing it on would make the tool take its own name as its first argument.
    process.parameters.assign(arguments->begin() + 1, arguments->end());
    process.output = platform::OutputMode::Discard;
    process.outlivesProgram = true;
    if (process.Start()) Verbs(form).SaveAndClose();
}

// A missing item gives an empty string, so callers must not search for an empty caption: it would
// match items that do not exist.
std::string CaptionOf(TFormKivch& form, const QString& item) {
    auto* action = form.designed.Get<QAction>(item);
    return action ? CaptionPath(action) : std::string();
}

// The custom (kind "cust", 1..16) or advanced (kind "adv", 1..8) application item with that
// caption; the last match wins.
void FillCustomAppsMenu(TFormKivch& form, const std::string& caption, std::string& kind,
                        int& index) {
    // The outputs are cleared first, so an empty kind afterwards means that no item matched. The
    // caption must not be empty.
    kind.clear();
    index = 0;
    // The comma joins both assignments into one statement, so both depend on the test. The
    // advanced items are searched second and overwrite an earlier find: a caption on both pmapp3
    // and pmappadv2 gives "adv" and 2.
    for (int k = 1; k <= 16; ++k)
        if (CaptionOf(form, Numbered("pmapp", k)) == caption) kind = "cust", index = k;
    for (int k = 1; k <= 8; ++k)
        if (CaptionOf(form, Numbered("pmappadv", k)) == caption) kind = "adv", index = k;
}

// "tessaro", "associated" or "custom" of the "Open with" item of that name.
std::string ItemKindOf(const std::string& item) {
    // In "po_open_tessaro" the last underscore is at index 7, so the text from index 8 is
    // returned. A name without an underscore comes back whole, because npos + 1 wraps to 0.
    const size_t underscore = item.find_last_of('_');
    return item.substr(underscore + 1);
}

// The dialog works with captions, so the text it returns is compared with the current captions of
// the items to find the one meant. The three fixed items are tried first and win over an
// application item with the same caption. A text that matches nothing ends without a message.
void ShowOpenWithChooser(TFormKivch& form) {
    std::string value = CaptionOf(form, "po_open_tessaro");
    InputDialogContext context;
    context.currentFolder = form.browserView->Location();
    if (!ShowInputDialog(*form.windows.FormInput, form.state.language, context, Text(form, 593),
                         Text(form, 1096), "", value, false) ||
        value.empty())
        return;
    // Every backend other than the file browser is treated as an archive. Its items go through the
    // extracting routines with the "preview" mode, while files in a folder can use the menu item's
    // own command.
    const bool inArchive = form.state.BackendKey != "FILEBROWSER";
    for (const char* item : {"po_open_tessaro", "po_open_associated", "po_open_custom"})
        if (CaptionOf(form, item) == value) {
            if (inArchive)
                OpenArchiveItemsWith(form, "preview", ItemKindOf(item));
            else if (auto* action = form.designed.Get<QAction>(item))
                action->trigger();
            return;
        }
    std::string kind;
    int index = 0;
    FillCustomAppsMenu(form, value, kind, index);
    if (kind.empty()) return;
    if (inArchive) {
        ExtractSelectionAndRun(form, "preview", kind, index);
        return;
    }
    // The index starts at 1 and goes straight into the item's name, matching the numbering used in
    // FillCustomAppsMenu.
    const QString item = kind == "cust" ? Numbered("pmapp", index) : Numbered("pmappadv", index);
    if (auto* action = form.designed.Get<QAction>(item)) action->trigger();
}

void ShowSettingsHelp(TFormKivch& form) {
    ShowSettingsOnPage(form, 7);
}

// When another page is open, the browser page is shown before the prompt, because the search works
// on the browser.
void FindOnSystem(TFormKivch& form) {
    // The desktop search of this system is the program's own search prompt on the browser.
    if (!BrowserShown(form)) Verbs(form).SetMainPage("open");
    SearchPrompt(form);
}

void F3Search(TFormKivch& form) {
    FindOnSystem(form);
}

// The browser searches for the current name, and the archive and extract pages hand over to the
// menu item of their job lists. On other pages the search starts with an empty text.
void WebSearchKey(TFormKivch& form) {
    if (BrowserShown(form))
        WebSearchCurrentName(form);
    else if (ArchivePageShown(form) || ExtractPageShown(form))
        TriggerItem("mwebs")(form); // the job lists' own web search
    else
        WebSearch(form, "");
}

// The point (0, height) of the bar panel is its lower left corner, and popup needs it in screen
// coordinates. popup returns at once, so the function does not wait for a choice.
void NavigationMenuBelowBars(TFormKivch& form) {
    QMenu* menu = form.designed.Get<QMenu>("pmbreadcrumb");
    if (!menu) return;
    const QWidget* bars = form.browser->PanelListBar;
    menu->popup(bars->mapToGlobal(QPoint(0, bars->height())));
}

// The root has a translated name as its location, so that text is compared; when it is already
// shown, the list is not loaded again.
void GoToRoot(TFormKivch& form) {
    if (form.browserView->Location() != Text(form, 1060)) GoToPlace(form, "root");
}

// The marks are cleared before the dialog opens, so they are gone even if the user cancels. The
// extract layout opens only when the dialog returns 1.
void ExtractFromChosenArchive(TFormKivch& form) {
    SetAllMarks(form, "0");
    if (OpenArchiveDialog(form) == 1) OpenExtractLayout(form);
}

// Archives and folders have separate flat views, chosen by the backend. Any other backend ignores
// the key.
void FlatKey(TFormKivch& form) {
    if (form.state.BackendKey == "UN7Z")
        ToggleArchiveFlatView(form);
    else if (form.state.BackendKey == "FILEBROWSER")
        ToggleFolderFlatView(form);
}

// In the browser a new password also means listing the archive again; on the other pages there is
// only the dialog.
void PasswordKey(TFormKivch& form) {
    if (BrowserShown(form)) {
        AskPasswordAndRelist(form);
        return;
    }
    // A negative result shows the dialog again, so the loop body has nothing to do; zero or more
    // ends it.
    while (ShowPasswordDialog(form) < 0) {
    }
}

// The key also leaves immersive mode, so the setting is cleared and the frame is restored before
// the window state is looked at.
void FullScreenKey(TFormKivch& form) {
    form.state.settings.ImmersiveMode = 0;
    if (form.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        form.setWindowFlag(Qt::FramelessWindowHint, false);
        // Changing a window flag hides the window in Qt, so it has to be shown again.
        form.show();
    }
    if (form.isMaximized())
        form.showNormal();
    else
        form.showMaximized();
}

// The missing frame is the sign of immersive mode, not the setting. showMaximized and showNormal
// also bring the window back after the flag change has hidden it.
void ImmersiveKey(TFormKivch& form) {
    if (!form.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        EnterImmersiveMode(form);
        form.setWindowFlag(Qt::FramelessWindowHint, true);
        form.showMaximized();
        form.state.settings.ImmersiveMode = 1;
        return;
    }
    form.setWindowFlag(Qt::FramelessWindowHint, false);
    form.showNormal();
    // Leaving the mode does not restore the earlier size; the window gets a fixed place and size.
    form.setGeometry(64, 64, 1024, 600);
    form.state.settings.ImmersiveMode = 0;
}

// The visible preview item decides: when it is shown, the selection is extracted before it is run,
// otherwise the item is opened directly with an application still to be chosen.
void RunKey(TFormKivch& form) {
    auto* preview = form.designed.Get<QAction>("MenuItemOpen_preview");
    if (preview && preview->isVisible())
        ExtractSelectionAndRun(form, "preview", "run", 0);
    else
        OpenWithApplication(form, "");
}

// click behaves like the user's click and sends the clicked signal, which setChecked would not do,
// so what is connected to the box runs as well.
void ShowHiddenKey(TFormKivch& form) {
    if (auto* box = form.designed.Get<QCheckBox>("cbshowhidden")) box->click();
}

// Pressing the key again closes the panel: a visible grid switches to "statusbar", otherwise the
// named panel opens. A grid that cannot be found counts as not visible.
void SidePanelKey(TFormKivch& form, const char* grid, const char* panel) {
    auto* shown = form.designed.Get<QWidget>(grid);
    ShowSidePanel(form, shown && shown->isVisible() ? "statusbar" : panel);
}

// A setting outside 1 to 3 yields no next preset, and then neither the setting nor the tool bar
// changes.
void ToolbarPresetKey(TFormKivch& form) {
    if (auto next = NextToolbarPreset(form.state.settings.ToolbarVisible)) {
        form.state.settings.ToolbarVisible = *next;
        SetToolbarPreset(form, *next);
    }
}

// The setting is flipped first, because the menu is then updated for it and the browser page is
// set again.
void MenuBarKey(TFormKivch& form) {
    form.state.settings.ShowMenuBar = !form.state.settings.ShowMenuBar;
    UpdateMainMenuForPage(form);
    Verbs(form).SetMainPage("open");
}

void ToolbarSizeKey(TFormKivch& form) {
    form.state.settings.ToolbarStyle = NextToolbarStyle(form.state.settings.ToolbarStyle);
    ApplyToolbarStyle(form);
}

// The icon size is passed on unchanged; the preset written just before is what differs.
void ViewPresetKey(TFormKivch& form) {
    form.state.settings.LastBrowserPreset = NextViewPreset(form.state.settings.LastBrowserPreset);
    ChooseSizePreset(form, form.state.settings.BrowserIconSize);
}

// The new size is handed over without being stored here, unlike the settings changed by the
// neighbouring keys.
void IconSizeKey(TFormKivch& form) {
    ChooseSizePreset(form, NextIconSize(form.state.settings.BrowserIconSize));
}

void SortBy(TFormKivch& form, int key) {
    form.browserView->SortByColumn(key);
}

// The next key follows from the last requested column, which may come from a header click or a
// sort key. A column without a successor leaves the sorting alone.
void NextSortColumnKey(TFormKivch& form) {
    if (auto next = NextSortKey(form.browserView->LastRequestedSortColumn())) SortBy(form, *next);
}

// The key starts the task of the page that is shown, and does nothing on the others.
void StartTaskKey(TFormKivch& form) {
    if (ArchivePageShown(form))
        StartArchiveTask(form);
    else if (ExtractPageShown(form))
        StartExtractTask(form);
}

// The pointer is kept in the handler, so action must be a string literal or live as long. The
// format is worked out at each run, since its word may contain text in the current language.
Handler FormatKeyHandler(const char* action) {
    return [action](TFormKivch& form) {
        if (!ArchivePageShown(form)) return;
        auto format = ArchiveFormatOfAction(action, Text(form, 883), Text(form, 1184));
        if (!format) return;
        {
            // While the blocker lives, setting the index sends no signal, so the list's change
            // handlers do not run. The block ends before the call below, which then sets the
            // format exactly once, using the word.
            const QSignalBlocker quiet(form.archive->cbType);
            form.archive->cbType->setCurrentIndex(format->index);
        }
        SetArchiveFormatUI(form.state, format->word);
    };
}

// The keys must equal the names in the key table letter for letter, including shiftcrtlF4. A name
// that differs raises no error: the action is created, but nothing is connected to it.
const std::map<std::string, Handler>& Handlers() {
    // A lambda fills the map so that the loops below can add to it before it becomes constant. It
    // runs once, on the first call, and the map is shared from then on.
    static const std::map<std::string, Handler> handlers = [] {
        std::map<std::string, Handler> h = {
            {"F1", ShowSettingsHelp},
            {"altF1", OpenLocalHelp},
            {"ctrlF1", [](TFormKivch& f) { OpenProjectPage(f, "tessaro-help-faq.html"); }},
            {"shiftF1", [](TFormKivch& f) { OpenProjectPage(f, "tessaro-help.html"); }},
            {"f3search", F3Search},
            {"ctrlF3", OnBrowser(SearchPromptThisFolder)},
            {"shiftF3", OnBrowser(SearchPromptRecursive)},
            {"altF3", FindOnSystem},
            {"shiftctrlF3", WebSearchKey},
            {"f4menu", OnBrowser(NavigationMenuBelowBars)},
            {"ctrlF4", Place("desktop")},
            {"shiftaltF4", Place("sysdownloads")},
            {"shiftcrtlF4", GoToRoot},
            {"shiftctrlaltF4", Place("usrdocuments")},
            {"shiftF4", Place("home")},
            {"f5refresh", f5refreshExecute},
            {"ctrlF5", [](TFormKivch& f) { OpenExtractLayout(f); }},
            {"shiftF5", AddSelectionToArchive},
            {"altF5", ExtractFromChosenArchive},
            {"f6flat", OnBrowser(FlatKey)},
            {"f8openbook1", OnBrowser(Place("bookmark1"))},
            {"ctrlF8", OnBrowser(Place("bookmark2"))},
            {"shiftF8", OnBrowser(Place("bookmark3"))},
            {"f9pwprompt", PasswordKey},
            {"ctrlF9", [](TFormKivch& f) { f.windows.FormKF->ctrlF9Execute(); }},
            {"shiftctrlF9", ToggleAdvancedFilters},
            {"shiftF9", [](TFormKivch& f) { f.windows.FormPM->OpenPasswordManager(1); }},
            {"altF10", RestartElevated},
            {"ctrlF10", RunAsOtherUser},
            {"f11fullscreen", FullScreenKey},
            {"shiftctrlF11", ImmersiveKey},
            {"F12", F12Execute},
            {"ctrlF12", OnBrowser(RunKey)},
            {"shiftF12", OnBrowser(ShowOpenWithChooser)},
            {"altUP", OnBrowser([](TFormKivch& f) { f.browserView->GoUpFolder(); })},
            {"altRIGHT", OnBrowser(GoForward)},
            {"altLEFT", OnBrowser(GoBack)},
            {"ctrldot", ShowHiddenKey},
            {"ctrlA", [](TFormKivch& f) { SetAllMarks(f, "1"); }},
            {"ctrlaltA", ctrlaltAExecute},
            {"ctrlB", OnBrowser(GoBack)},
            {"ctrlD",
             OnBrowser([](TFormKivch& f) { SidePanelKey(f, "StringGridBookmarks", "bookmarks"); })},
            {"ctrlF", OnBrowser(GoForward)},
            {"ctrlH",
             OnBrowser([](TFormKivch& f) { SidePanelKey(f, "StringGridRecent", "recent"); })},
            {"ctrlaltH", OnBrowser([](TFormKivch& f) {
                 SidePanelKey(f, "StringGridSessionHistory", "sessionrecent");
             })},
            {"ctrlN", ToggleExtractToNewFolderOption},
            {"ctrlW", [](TFormKivch& f) { Verbs(f).SaveAndClose(); }},
            {"alt0", OnBrowser(ToolbarPresetKey)},
            {"alt1", OnBrowser(MenuBarKey)},
            {"alt2", OnBrowser(ToolbarSizeKey)},
            {"alt4", OnBrowser(TriggerItem("MenuItemToggleNav"))},
            {"alt5", OnBrowser(NextSortColumnKey)},
            {"alt6", OnBrowser(ViewPresetKey)},
            {"alt7", OnBrowser(IconSizeKey)},
            {"alt8", OnBrowser(TriggerItem("MenuItemToggleStatus"))},
            {"ctrlaltenter", StartTaskKey},
        };
        // The digit is captured by value, since the loop variable is gone when the key is pressed.
        // For example, ctrlalt3 sorts by column 15. These handlers are not limited to the browser
        // page.
        for (int digit = 0; digit <= 9; ++digit)
            h["ctrlalt" + std::to_string(digit)] = [digit](TFormKivch& f) {
                SortBy(f, SortKeyOfDigit(digit));
            };
        // The digit is the keypad position, so ctrlaltN9 puts the window in the upper right
        // corner. There is no entry for 0.
        for (int digit = 1; digit <= 9; ++digit)
            h["ctrlaltN" + std::to_string(digit)] = [digit](TFormKivch& f) {
                PlaceMainWindow(f, digit);
            };
        // The eight names must be those that ArchiveFormatOfAction knows; for any other name the
        // handler would do nothing.
        for (const char* format : {"shiftctrl7", "shiftctrlB", "shiftctrlG", "shiftctrlR",
                                   "shiftctrlS", "shiftctrlT", "shiftctrlX", "shiftctrlZ"})
            h[format] = FormatKeyHandler(format);
        return h;
    }();
    return handlers;
}

} // namespace

// A setting of 0 becomes 1 and any other value becomes 0; the menu mark, the option model and the
// extract captions then follow it. setChecked does not send triggered, so the item linked to this
// key does not start the routine again.
void ToggleExtractToNewFolderOption(TFormKivch& form) {
    QAction* item = form.designed.Get<QAction>("mtogglenew");
    // The setting, not the item: a click on a checkable item has flipped its mark already.
    const bool ticked = form.state.settings.ExtractToNewFolder == 0;
    if (item) item->setChecked(ticked);
    form.state.settings.ExtractToNewFolder = ticked ? 1 : 0;
    // The extract page's box mirrors the option through the option model.
    form.state.options.controls.SetChecked("CheckBoxFolder", ticked);
    SetExtractMenuCaptions(form, ticked ? 1 : 0);
}

// Returns null until ConnectKeyboardActions has created the list, and for an unknown name.
QAction* KeyActionNamed(TFormKivch& form, const char* name) {
    auto* list = form.findChild<QObject*>("ActionList1", Qt::FindDirectChildrenOnly);
    return list ? list->findChild<QAction*>(name) : nullptr;
}

// While the progress panel is shown, the key is ignored, so no new listing starts in the middle of
// a running one.
void f5refreshExecute(TFormKivch& form) {
    if (form.browser->PanelProgress->isVisibleTo(&form)) return;
    AppState& state = form.state;
    if (BrowserShown(form)) {
        const std::string filter = form.browser->EditUn7zaFilterInteractive->text().toStdString();
        const bool topLevel =
            filter.empty() || filter == "*" || filter == DeepestArchiveFolderLevel(state) + "*";
        if (state.BackendKey == "UN7Z" && topLevel) {
            const listing::ListingGrid& grid = form.browserView->Grid();
            // Without a named first entry in row 1 the last listing gave nothing to show, so the
            // stored password is dropped before the archive is listed again.
            if (grid.RowCount() < 2 || grid.NamePart(1).empty()) ForgetPassword(form);
            Verbs(form).RelistCurrentArchive();
        } else {
            RefreshCurrent(form);
        }
        // The drives are refreshed after either kind of refresh, as they may have changed
        // independently of the list.
        form.browserView->RefreshDrives();
        return;
    }
    if (state.pages.CurrentPage == "archive" || state.pages.CurrentPage == "extract")
        RefreshTaskList(form, "");
}

void PlaceMainWindow(TFormKivch& form, int keypadDigit) {
    // The window is first brought to a framed, normal state of 1024 by 600. The measurements below
    // then do not depend on its earlier size or on immersive mode, and keypad 5 simply keeps this
    // size.
    form.setWindowFlag(Qt::FramelessWindowHint, false);
    form.showNormal();
    form.resize(1024, 600);
    // The window may have no screen yet, so the primary screen stands in; without any screen the
    // window keeps the size just set.
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // frameGeometry includes the title bar and borders, while width and height of the form are the
    // client area. Their difference is how PlaceWindow learns the size of the frame.
    const QRect frame = form.frameGeometry();
    PlacementInputs in;
    in.outerWidth = frame.width();
    in.outerHeight = frame.height();
    in.clientWidth = form.width();
    in.clientHeight = form.height();
    in.screenWidth = screen->geometry().width();
    in.screenHeight = screen->geometry().height();
    const QRect full = screen->geometry(), work = screen->availableGeometry();
    // The full and the available area of the screen are both passed, since the height of the task
    // bar follows from comparing them.
    in.taskbarHeight = GetTaskbarHeight({full.x(), full.y(), full.width(), full.height()},
                                        {work.x(), work.y(), work.width(), work.height()});
    const auto placement = PlaceWindow(keypadDigit, in);
    if (!placement) return;
    // move takes x before y, so left comes first although the structure holds top first. It places
    // the frame, whereas resize sets the client area, which is why the sizes are client sizes.
    form.move(placement->left, placement->top);
    // A missing value keeps that side: keypad 8 changes the width and leaves the height at 600.
    if (placement->width) form.resize(*placement->width, form.height());
    if (placement->height) form.resize(form.width(), *placement->height);
}

// Must run after the designed menu items exist, because they are looked up by name and a missing
// one is passed over. A second call for the same form would bind every key twice, and Qt treats a
// doubled shortcut as ambiguous.
void ConnectKeyboardActions(TFormKivch& form) {
    // The comment column sorts from its menu items only: no key of the table is bound to it.
    constexpr int kCommentColumn = 9;
    for (const char* name : {"mbrowserccomment", "po_browserccomment"})
        if (QAction* item = form.designed.Get<QAction>(name))
            QObject::connect(item, &QAction::triggered, &form,
                             [&form] { SortBy(form, kCommentColumn); });
    // Keys the main menu's own items carry.
    if (auto* cancel = form.designed.Get<QAction>("mcancel")) cancel->setShortcut(Qt::Key_Escape);
    // The filter sits on the application, because the event can go to a widget other than the
    // form. The form is its parent and deletes it.
    qApp->installEventFilter(new PopupKeepsEscape(&form));
    if (auto* utilities = form.designed.Get<QAction>("mkivutils"))
        utilities->setShortcut(QKeySequence("Shift+Ctrl+F12"));
    // The form owns the list and the list owns the actions. KeyActionNamed finds the list by this
    // name among the form's direct children, so neither name nor parent may change alone.
    auto* list = new QObject(&form);
    list->setObjectName("ActionList1");
    const auto& handlers = Handlers();
    for (const KeyAction& row : KeyActionTable()) {
        auto* action = new QAction(QString::fromLatin1(row.name), list);
        action->setObjectName(row.name);
        // The portable format reads names such as "Ctrl" and "Return" the same way in every
        // language, which the native format would not.
        action->setShortcut(QKeySequence::fromString(row.key, QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only for an action that belongs to a widget; being a child of the list
        // is not enough.
        form.addAction(action);
        auto handler = handlers.find(row.name);
        // The handler is copied into the connection. With the form as context object, the
        // connection ends when the form is destroyed.
        if (handler != handlers.end())
            QObject::connect(action, &QAction::triggered, &form,
                             [&form, run = handler->second] { run(form); });
        // The items trigger the action instead of calling the handler, so a click and the key
        // share one path. The ownCommand items are left unconnected here, otherwise a click would
        // run their own command and the action too.
        for (const char* name : row.items)
            if (QAction* item = form.designed.Get<QAction>(name))
                QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    }
}
