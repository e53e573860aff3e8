#include "app/window/MainWindowLifeCycle.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/archive/CompressionSettingsCommands.h"
#include "app/archive/EditedFilesQuestion.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/browser/OwnDrag.h"
#include "app/browser/SearchCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/browser/ViewCommands.h"
#include "app/extract/ExtractJobRun.h"
#include "app/filetools/RenameCommands.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowLook.h"
#include "app/input/BrowserListInput.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/input/CodePageMenus.h"
#include "app/input/FunctionsMenu.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/ScriptSubPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionCommands.h"
#include "app/places/SidePanelWindow.h"
#include "app/places/TabsWindow.h"
#include "app/places/UserDataFiles.h"
#include "app/start/CommandLineOpen.h"
#include "app/start/CommandLineSwitches.h"
#include "app/start/EndedRunsRecovery.h"
#include "app/start/FirstStageSwitches.h"
#include "app/start/InteractiveStarts.h"
#include "app/start/MultiSelection.h"
#include "app/start/OneShotRuns.h"
#include "app/start/SecondStageStarts.h"
#include "app/start/StartupRules.h"
#include "app/window/MainPages.h"
#include "app/window/SecondaryWindowTexts.h"
#include "app/window/WindowLayout.h"
#include "appearance/SystemColors.h"
#include "config/CustomWorkFolder.h"
#include "config/SessionState.h"
#include "config/Startup.h"
#include "options/UnitKF.h"
#include "options/UnitPW.h"
#include "platform/InstanceLock.h"
#include "platform/UserRights.h"
#include "util/SystemEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QWidget>
#include <cstdio>

namespace {

// The folders and the run-time defaults of a new run.
void InitGlobals(TFormKivch& form) {
    AppState& state = form.state;
    InitProgramFolders(state.folders, state.folders.ProgramFolder);
    state.flags = StartupFlags{};
    state.flags.MainWindowNeverShown = RunNeverShowsMainWindow(state.arguments);
    state.systemColors = SystemColorsFromPalette(QApplication::palette());
    GetDesktopFolder(state.startValues.desktopFolder);
}

// The first menu, menu item and widget of each wanted name, in the order a search by name
// meets them: one walk of the window for all names, where a search per name walks the whole
// window for each name that is no menu item.
struct NamedParts {
    QHash<QString, QMenu*> menus;
    QHash<QString, QAction*> actions;
    QHash<QString, QWidget*> widgets;
};

void CollectNamedParts(const QObject* parent, const QSet<QString>& wanted, NamedParts& found) {
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        const QString name = child->objectName();
        if (name.isEmpty() || !wanted.contains(name)) continue;
        if (auto* menu = qobject_cast<QMenu*>(child); menu && !found.menus.contains(name))
            found.menus.insert(name, menu);
        if (auto* action = qobject_cast<QAction*>(child); action && !found.actions.contains(name))
            found.actions.insert(name, action);
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !found.widgets.contains(name))
            found.widgets.insert(name, widget);
    }
    for (QObject* child : children)
        CollectNamedParts(child, wanted, found);
}

// A menu by its name shows or hides as its item; otherwise the menu item, else the widget.
void ApplyItemVisibility(TFormKivch& form, const NamedMenuStates& states) {
    QSet<QString> wanted;
    for (const auto& entry : states.visible)
        wanted.insert(QString::fromStdString(entry.first));
    NamedParts found;
    CollectNamedParts(&form, wanted, found);
    for (const auto& [name, visible] : states.visible) {
        const QString item = QString::fromStdString(name);
        if (QMenu* menu = found.menus.value(item))
            menu->menuAction()->setVisible(visible);
        else if (QAction* action = found.actions.value(item))
            action->setVisible(visible);
        else if (QWidget* widget = found.widgets.value(item))
            widget->setVisible(visible);
    }
}

// The family's items first; then the system tools this desktop has not are hidden.
void ApplyMenuItemsByFamily(TFormKivch& form) {
    ApplyItemVisibility(form, MenuItemsByFamily(form.state.system.osKind));
    ApplyItemVisibility(form, SystemToolItemStates());
}

void ShowAdministratorMenu(TFormKivch& form) {
    const bool admin = platform::IsUserAnAdmin();
    form.menus->mroot->setTitle(admin ? "<ADMIN>" : "");
    form.menus->mroot->menuAction()->setVisible(admin);
}

} // namespace

bool RunNeverShowsMainWindow(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return false;
    if (const std::optional<OneShotSwitch> oneShot = FindOneShotSwitch(arguments[1]))
        return HidesMainWindow(oneShot->kind);
    return arguments.size() > 2 && IsAddToFormatSwitch(arguments[1]);
}

void PrepareMainWindowMenus(TFormKivch& form) {
    EnableDragImages(&form);
    ApplyTextsAboutButtons(form);
    SetFunctionsMenuCaptions(form);
    SetCodePageMenus(form);
    ApplyMenuItemsByFamily(form);
    ShowScheduleButtons(form, false);
    if (form.state.system.osKind == kModernFamily) {
        ShowScheduleButtons(form, true);
        schedaddscheduleChange(form);
        SchedAddscheduleExtChange(form);
    }
    form.browserView->RefreshDrives();
    UpdateBookmarkMenus(form);
    UpdateRecentArchiveIcons(form);
    UpdateRecentFolderIcons(form);
}

bool TFormKivch::FormCreate() {
    GetWindowsFamilyAndVersion(state.system.commandInterpreter, state.system.osKind,
                               state.system.osVersion);
    DescribeSystem(state.system.desktopKind, state.system.osBuildText,
                   state.system.systemQuoteChar);
    InitGlobals(*this);
    InitTempFolders(state.folders);
    if (state.folders.TempFolder.empty()) {
        // Work files never go to a shared or listable folder in its place.
        std::fputs("dialog: Error: Cannot make a private temporary folder (mode 0700, owned by "
                   "this user) in $XDG_RUNTIME_DIR or the system temporary folder: Tessaro "
                   "does not start.\n",
                   stderr);
        state.exitCode = 2;
        return false;
    }
    // What this instance makes in the shared work folder is its own while it runs.
    platform::HoldOwnInstance(state.folders.WorkFolder);
    // The program's own start runs first stages before any window; this serves other hosts.
    if (auto collector = FindFirstStageSwitch(state.Argument(1))) {
        RunFirstStageCollector(state, *collector);
        state.exitCode = 0;
        return false;
    }
    return true;
}

void TFormKivch::FormShow() {
    if (state.flags.FirstShowDone) return;
    state.flags.FirstShowDone = true;
    // Test steps wait for the window's controls until its start (the command line) is done.
    setProperty("startPending", true);
    struct StartDone {
        QWidget* window;
        ~StartDone() { window->setProperty("startPending", false); }
    } startDone{this};
    setVisible(false);
    state.flags.MainWindowActive = true;

    ConfigurationContext configuration = Configuration();
    const ConfigurationOutcome loaded = LoadConfiguration(configuration, state.Argument(1));
    // "Last used" archive view: archives open in the view the last run closed with.
    state.archiveBrowser.opening.flatFlag = state.settings.ArchiveViewFlat;
    if (const std::string problem = ConfigurationProblemText(loaded, state.folders.ConfFolder);
        !problem.empty())
        ReportFileProblem(*this, problem, false);
    if (const std::string problem = ProgramFolderProblemText(state.folders); !problem.empty())
        ReportFileProblem(*this, problem, false);
    LoadPresetNames(*this);
    LoadBookmarks(*this);
    LoadTabs(*this);
    DeleteStopAllMarker(state.folders);
    SetAppsTitleCaptions(*this);
    LoadCustomEditors(*this);
    SetCustomWorkFolder(state.folders, state.settings, state.processOptions);
    // Before any task: what a killed run left is put right first.
    PutRightEndedRuns(*this);
    StartProbeAheadOfExtraction(*this);
    // The sizes follow the theme just read.
    ApplyScaling(*this);

    ScaleWindowsByZoom(*this);

    ApplyMainWindowLayout(*this);
    if (state.settings.ImmersiveMode == 1) EnterImmersiveMode(*this);

    ApplyTextsComment(*this);
    ApplyTextsPaths(*this);
    ApplyTextsPW(*this);
    ApplyTextsPM(*this);
    ApplyTextsKF(*this);
    windows.FormKF->CheckBoxSuggestPW->setChecked(state.settings.PasswordLettersDigitsOnly == 1);
    ApplyTextsAdvf(*this);
    ApplyTextsWeb(*this);
    ApplyTextsImgViewer(*this);
    ApplyTextsDlg(*this);
    PassSettingsToTaskRunner(*this);
    ApplyTextsSelect(*this);

    ItemHintWindow = new QLabel(this, Qt::ToolTip | Qt::WindowTransparentForInput);
    ItemHintWindow->setObjectName("ItemHintWindow");
    // A click on the description reaches the row below it.
    ItemHintWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
    ItemHintWindow->hide();
    if (listInput) ItemHintWindow->installEventFilter(listInput);
    ApplyOpacity(*this);
    if (!state.flags.MainWindowNeverShown) PrepareMainWindowMenus(*this);

    // Drag and drop is Qt's own here (file URLs over the desktop's drag protocol, Qt being a
    // system library that upgrades on its own): there is no shipped drag library to verify, load
    // or bind, so nothing can stop the start at this point. Nor have the codec plug-ins of older
    // systems a counterpart.

    ProcessCommandLine(*this);
    if (!state.flags.MainWindowActive) return; // a one-shot run has ended
    setVisible(true);
    TakeOverEndedWindowsEdits(*this);
    RestoreSideViews();
    if (state.settings.ShowThumbnails == 1) RefreshListing(*this);
    ShowAdministratorMenu(*this);
}

void TFormKivch::RestoreSideViews() {
    if (sideViewsRestored_) return;
    sideViewsRestored_ = true;
    const Settings& settings = state.settings;
    if (isVisible()) browserView->FocusCurrentBrowserItem();
    if (settings.BrowserViewStyle >= 0 && settings.BrowserViewStyle <= 2)
        SetBrowserViewStyle(*this, settings.BrowserViewStyle);
    browserView->SetColumnMenuChecks();
    ToggleRowSelect(*this);
    ShowSmartSortCheck(*this);
    UpdateMainMenuForPage(*this);

    SetSidebarMode(*this, settings.NavigationBarMode);
    SetAddressBarOption(*this, settings.AddressBarMode);
    SetTabsOption(*this, settings.TabBarMode);
    SetBrowserFilterOption(*this, settings.BrowserAdvancedFilters);
    ::ApplyToolbarStyle(*this);
    SetToolbarPreset(*this, -1);
    SetIconSize(*this, settings.BrowserIconSize);
    ApplyPanelLayout(*this);

    const std::string bottom = BottomPanelName(settings.StatusBarView);
    if (!bottom.empty()) ShowSidePanel(*this, bottom);
    ShowSearchPanel(*this, settings.SearchBarMode != 0);
    SetSearchSplitterPosition(*this, settings.SearchBarPosition);

    SetThumbnails(*this, settings.ShowThumbnails);
    SetChecksumAlgorithm(*this, settings.BrowserHashAlgorithm);
    SetSimpleSearch(*this, settings.SimpleSearch);
    SetRecursiveSearch(*this, settings.SearchRecursive);
    SetRenameFilesOnly(*this, settings.RenameFilesOnly);
    SetStylePreset(*this, settings.BreadcrumbAddress);
    browserView->SetColumnCaptions();
    UpdateColumnMenusFromList(*this);

    if (!PanelIntro->isHidden()) PanelIntro->hide();
    update();
}

void TFormKivch::FormClose() {
    // A folder scan or an archive listing still running would hold the quit until it ends.
    if (state.browserView.ListingInProgress || state.browserView.InBusyState)
        state.browserView.CancelScan = true;
    // Files opened from the archive shown and saved since are not dropped without the question.
    if (state.flags.MainWindowReady) AskAboutEditedFiles(*this, EditedFilesMoment::Closing);
    // A second stage that ends without its job leaves no list folder behind.
    CancelPendingWorkFolder(state);
    if (state.flags.SaveStateOnClose) {
        ConfigurationContext configuration = Configuration();
        SaveSessionState(configuration, WindowStateOf(*this), hooks);
    }
    state.flags.MainWindowActive = false;
}

void TFormKivch::FormResize() {
    if (!browser) return; // a resize while the window is still being built
    if (width() != 0 && browser->PanelProgress->isVisible())
        browser->PanelProgress->setFixedWidth(width() * state.ProgressPercent / 100);
    LayoutBreadcrumb(*this);
}

namespace {

// The start-up password of the privacy setting; false when the user cancelled a prompt that
// cannot be skipped, which ends the program.
bool AskStartPassword(TFormKivch& form) {
    const int privacy = form.state.settings.PrivacyMode;
    if (privacy == 1) AskPasswordAndRelist(form);
    if (privacy != 2) return true;
    for (;;) {
        if (AskPasswordAndRelist(form) != 0) return false;
        if (PasswordGiven(form)) return true;
    }
}

} // namespace

void ProcessCommandLine(TFormKivch& form) {
    AppState& state = form.state;
    state.flags.MainWindowReady = true;
    state.flags.InteractiveSession = true;
    state.flags.RememberFormatChoice = false;
    ClearMinimizedMarker(state.folders);
    if (!AskStartPassword(form)) {
        CloseMainForm(form);
        return;
    }
    if (RunDropExtractionInstance(form)) return;
    if (RunOneShotSwitch(form)) return;
    // The interactive starts.
    if (RunSecondStageSwitch(form)) return;
    if (RunExtractPageStart(form)) return;
    if (RunSingleArgumentStart(form)) return;
    if (ArchiveFromCommandLine(form)) return;
    if (OpenFromCommandLine(form)) return;
    const auto notExtracted = [&form](const std::string& archive) {
        ReportRefusedItem(form, archive, "not extracted");
    };
    if (ExtractFromCommandLine(form, notExtracted)) return;
    if (RunArchiveStartFromCommandLine(form)) return;
    OpenAtStart(form);
}

namespace {

// A task page's job hides the main window while the tools run: closed then, the program leaves
// all the same.
void CloseAndLeave(TFormKivch& form) {
    if (form.close()) QuitWhenNoWindowShows();
}

} // namespace

void SaveAndClose(TFormKivch& form) {
    RestoreCommandLineExtractOptions(form.state);
    RestoreCollectedPresetDefaults(form);
    form.state.flags.SaveStateOnClose = true;
    CloseAndLeave(form);
}

void CloseMainForm(TFormKivch& form) {
    form.state.flags.SaveStateOnClose = false;
    CloseAndLeave(form);
}
