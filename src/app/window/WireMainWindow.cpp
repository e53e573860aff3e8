/*
 * Builds the main window and ties its controls, menus and keys to the functions that act on them.
 * The TFormKivch constructor makes the menus, pages and verbs, then calls WireMainWindow, which
 * builds the page controls and goes on to WireInteraction unless the arguments tell of a run that
 * never shows the window. For such a run CompleteMainWindowWiring does the rest later, and the
 * interactionWired flag keeps the wiring from being done twice. The order of the calls is part of
 * the design: several steps use controls, menus or listings that earlier ones made.
 */
#include "app/window/WireMainWindow.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/archive/CompressionSettingsCommands.h"
#include "app/archive/EditedFilesQuestion.h"
#include "app/archive/PresetMenuCommands.h"
#include "app/archive/RarDetection.h"
#include "app/archive/SelectionToArchive.h"
#include "app/browser/ArchiveOpening.h"
#include "app/browser/BrowserItemCommands.h"
#include "app/browser/BrowserViewCommands.h"
#include "app/browser/ListingCommands.h"
#include "app/browser/OpenItems.h"
#include "app/browser/OwnDrag.h"
#include "app/browser/SearchCommands.h"
#include "app/browser/SelectionCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/browser/ViewCommands.h"
#include "app/extract/DirectExtraction.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/extract/ExtractJobRun.h"
#include "app/extract/ExtractToMenus.h"
#include "app/filetools/ArchiveChecks.h"
#include "app/filetools/ArchiveCommentWindow.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/ClipboardCommands.h"
#include "app/filetools/CustomAppCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/RenameCommands.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowGraphics.h"
#include "app/frame/OptionsPages.h"
#include "app/frame/PageRows.h"
#include "app/frame/TitleTabLook.h"
#include "app/frame/WidgetNames.h"
#include "app/frame/WindowLook.h"
#include "app/input/BrowserContextMenu.h"
#include "app/input/BrowserListInput.h"
#include "app/input/BrowsingModeWindow.h"
#include "app/input/CodePageMenus.h"
#include "app/input/FunctionsMenu.h"
#include "app/input/KeyboardActions.h"
#include "app/input/MainMenuCommands.h"
#include "app/input/MenuCopies.h"
#include "app/input/StyleMenuWindow.h"
#include "app/input/ToolButtonCommands.h"
#include "app/input/TrayCommands.h"
#include "app/jobpages/AdvancedFilters.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/InputFieldChecks.h"
#include "app/jobpages/JobListLayoutCommands.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/KeyExposureQuestion.h"
#include "app/jobpages/ScriptSubPages.h"
#include "app/jobpages/TaskPageHandlers.h"
#include "app/jobpages/TaskPageMenus.h"
#include "app/jobpages/TaskScriptPages.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/BookmarksWindow.h"
#include "app/places/NavigationTreeWindow.h"
#include "app/places/RecentListsWindow.h"
#include "app/places/SessionCommands.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/SidePanelWindow.h"
#include "app/places/UserDataFiles.h"
#include "app/settings/AboutPage.h"
#include "app/settings/ApplicationsPage.h"
#include "app/settings/GeneralOptions.h"
#include "app/settings/LanguageChoice.h"
#include "app/settings/OptionWidgets.h"
#include "app/settings/OptionsNavigation.h"
#include "app/settings/ProfileCommands.h"
#include "app/settings/ResetCommands.h"
#include "app/settings/SettingsPageLinks.h"
#include "app/settings/ThemePageControls.h"
#include "app/window/MainPages.h"
#include "app/window/MainWindowHooks.h"
#include "app/window/MainWindowLifeCycle.h"
#include "app/window/MainWindowVerbs.h"
#include "app/window/WindowDrops.h"
#include "app/window/WindowPlacement.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

void ConnectControls(TFormKivch& form) {
    ConnectLanguageControls(form);
    ConnectResetCommands(form);
    ConnectProfileCommands(form);
    ConnectArchiveChecks(form);
    ConnectExtractEntryPoints(form);
    ConnectDirectExtraction(form);
    ConnectSelectionToArchive(form);
    ConnectArchiveJob(form);
    ConnectPasswordButtons(form);
    ConnectTaskScripts(form);
    ConnectSelectionCommands(form);
    ConnectDeletionCommands(form);
    ConnectChecksumCommands(form);
    ConnectSystemToolCommands(form);
    ConnectSearchCommands(form);
    ConnectCompressionSettingsCommands(form);
    ConnectFunctionsMenu(form);
    ConnectMainMenuCommands(form);
    ConnectTrayCommands(form);
    ConnectCodePageMenus(form);
    ConnectSidePanel(form);
    ConnectStyleMenu(form);
    ConnectTaskPageHandlers(form);
    SetUpAdvancedFilters(form);
    SetUpJobListLayouts(form);
    ConnectRenameCommands(form);
    ConnectClipboardCommands(form);
    ConnectApplicationMenus(form);
    ConnectOpenItemCommands(form);
    ConnectArchiveComments(form);
    // The form is both the context object of these connections and what their lambdas hold by
    // reference, so they end with it and cannot run on a destroyed window.
    QObject::connect(form.menus->Item("mDefaults"), &QAction::triggered, &form,
                     [&form] { SetMainPage(form, "defaults"); });
    QObject::connect(form.menus->Item("mgobrowser"), &QAction::triggered, &form,
                     [&form] { SetMainPage(form, "open"); });
    QObject::connect(form.menus->Item("mcancel"), &QAction::triggered, &form, [&form] {
        // isVisibleTo asks whether the page would show if the form did, so the command still finds
        // its page while the window itself is hidden. With neither of the two pages up, it does
        // nothing.
        if (form.archive->PanelArchive->isVisibleTo(&form))
            CancelTaskPage(form);
        else if (form.extract->PanelExtract->isVisibleTo(&form))
            LeaveExtractPage(form);
    });
    // close() sends the window a close event, so leaving by this item passes the same handling as
    // closing the window from its title bar.
    QObject::connect(form.menus->Item("mQuit"), &QAction::triggered, &form,
                     [&form] { form.close(); });
    QObject::connect(form.menus->Item("mSystemIntegration"), &QAction::triggered, &form,
                     [&form] { RunSystemIntegration(form); });
    // FormPM is read when the item is chosen, not when it is connected, so it has to be set by
    // then but not yet here. The same goes for FormKF below.
    QObject::connect(form.menus->Item("mpm"), &QAction::triggered, &form,
                     [&form] { form.windows.FormPM->OpenPasswordManager(1); });
    QObject::connect(form.menus->Item("mkeyfile"), &QAction::triggered, &form,
                     [&form] { form.windows.FormKF->ctrlF9Execute(); });
    // This label is looked up by name and may be absent; the link is then left out and the wiring
    // goes on.
    if (auto* link = form.designed.Get<QWidget>("LabelPMpw"))
        OnLabelClick(link, [&form] { form.windows.FormPM->OpenPasswordManager(2); });
    QObject::connect(form.archive->ButtonArchiveCancel, &QPushButton::clicked, &form,
                     [&form] { ButtonArchiveCancelClick(form); });
    // The button discards the page, while the mcancel item above goes through LeaveExtractPage. A
    // change to one way out does not reach the other.
    QObject::connect(form.extract->ButtonExtCancel, &QPushButton::clicked, &form,
                     [&form] { DiscardExtractPage(form); });
    QObject::connect(form.extract->ButtonExtOk, &QPushButton::clicked, &form,
                     [&form] { StartExtractTask(form); });
    ConnectOptionsNavigation(form);
    ConnectThemePage(form);
    InstallGeneralOptionHandlers(form);
    InstallScriptSubPages(form);
    ConnectSettingsPageLinks(form);
    ConnectApplicationsPage(form);
    ConnectRarDetection(form);
    ConnectAboutPage(form);
    // textChanged also fires when code sets the text, so a name filled in by the program is
    // checked like a typed one. The output folder field below works the same way.
    QObject::connect(form.archive->EditAddName, &QLineEdit::textChanged, &form,
                     [&form] { CheckArchiveNameField(form); });
    QObject::connect(form.extract->EditOutExtract, &QLineEdit::textChanged, &form,
                     [&form] { CheckOutputFolderField(form); });
    // activated fires only on the user's choice, also when the same entry is chosen again. Code
    // that sets the level has to call ApplyLevelChoice itself if it wants the effect.
    QObject::connect(form.archive->cbLevel, QOverload<int>::of(&QComboBox::activated), &form,
                     [&form] { ApplyLevelChoice(form); });
    // Unlike activated above, valueChanged fires for a value set by code too, if it differs from
    // the present one.
    QObject::connect(form.options->SpinEditOpacity, QOverload<int>::of(&QSpinBox::valueChanged),
                     &form, [&form](int value) { SpinEditOpacityChange(form, value); });
    ConnectToolButtonCommands(form);
}

// What a run reads from the pages: the controls, their settings and the job lists.
void BuildPageControls(TFormKivch& form) {
    // Done for every run, shown or not, and before any of the wiring in WireInteraction.
    BuildMainWindowDesign(form);
    BindOptionWidgets(form);
    SetUpJobLists(form);
    SetUpUserDataGrids(form);
}

// What a user reaches through the shown window: its commands, menus, keys, drops and rows.
void WireInteraction(TFormKivch& form) {
    // Set before the work, not after it: should a step below lead to CompleteMainWindowWiring,
    // that call returns at once instead of connecting everything a second time.
    form.interactionWired = true;
    ConnectControls(form);
    ConnectArchiveBrowser(form);
    ConnectEditedFilesQuestion(form);
    ConnectSessionHistory(form);
    ConnectAddressBar(form);
    ConnectRecentLists(form);
    ConnectBookmarks(form);
    ConnectNavigationTree(form);
    ConnectViewCommands(form);
    ConnectBrowserViewCommands(form);
    ConnectListingCommands(form);
    ConnectBrowserItemCommands(form);
    ConnectTaskPageMenus(form);
    // A run that was not to show its window has made this object already in WireMainWindow; it is
    // kept, so that there are not two of them.
    if (!form.listInput) form.listInput = new BrowserListInput(form);
    // After the address bar and the archive opener: these follow every listing they show.
    BuildToolbarGroups(form);
    ConnectBrowsingMode(form);
    ConnectMenuCopies(form);
    ConnectTitleTabs(form);
    ConnectWindowDrops(form);
    ConnectOwnDrag(form);
    // After every menu that fills the context menu's submenus.
    ConnectBrowserContextMenu(form);
    ConnectExtractToMenus(form);
    ConnectPresetMenuCommands(form);
    // A menu item bound to a key runs the key's action unless the key table gives it its own
    // command.
    ConnectKeyboardActions(form);
    // Last: the set-up above makes some of the controls the pages' rows place.
    LayOutPageRows(form);
    // The keeper takes the window's present maximised or full-screen state as the one to keep, and
    // from here on watches its state changes and shows.
    KeepMainWindowPlacement(form);
}

} // namespace

void WireMainWindow(TFormKivch& form) {
    // Set before the early return below, so it holds for a one-shot run as well. listInput does
    // not exist yet at this point; the callback looks at it only when it runs.
    form.beforeEnd = [&form] {
        if (form.listInput) form.listInput->StopWatching();
    };
    BuildPageControls(form);
    // A one-shot run that never shows this window only reads its pages: the rest is a third of
    // its start, and is wired should the window show after all.
    if (RunNeverShowsMainWindow(form.state.arguments)) {
        // The one part of the interaction made here. interactionWired is not set on this path, so
        // CompleteMainWindowWiring still finds its work to do.
        form.listInput = new BrowserListInput(form);
        return;
    }
    WireInteraction(form);
}

void CompleteMainWindowWiring(TFormKivch& form) {
    // Makes repeated calls harmless: after the full wiring, whether done at the start or here,
    // nothing is connected again.
    if (form.interactionWired) return;
    WireInteraction(form);
    // Its look too, left undone while the run was not to show it.
    if (form.state.flags.MainWindowNeverShown) {
        // Cleared first, so the steps below already run with the window counted as one that shows.
        // They follow WireInteraction, which makes some of the controls they may have to deal
        // with.
        form.state.flags.MainWindowNeverShown = false;
        ScaleMainWindow(form);
        ApplyToolbarStyle(form);
        FillOptionSearchList(form);
        form.hooks.ApplyThemeColors();
        PrepareMainWindowMenus(form);
    }
}

// The main window is made here, beside its wiring: building it connects every wing.
TFormKivch::TFormKivch(std::vector<std::string> arguments, const std::string& programFolder,
                       QWidget* parent)
    : QMainWindow(parent), ownHooks(std::make_unique<MainWindowHooks>(*this)), hooks(*ownHooks) {
    setObjectName("Formkivch");
    setWindowTitle("Tessaro");
    resize(1024, 600);
    // Stored before WireMainWindow is called below, which reads the arguments to decide how much
    // to wire.
    state.arguments = std::move(arguments);
    state.folders.ProgramFolder = programFolder;

    // The menus and the pages below must exist before WireMainWindow runs, as its connections
    // reach through these pointers at once.
    menus = std::make_unique<MainMenu>(this);
    PanelBack = Named(new QWidget(this), "PanelBack");
    auto* pages = new QVBoxLayout(PanelBack);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    PanelIntro = Named(new QLabel("Tessaro", PanelBack), "PanelIntro");
    static_cast<QLabel*>(PanelIntro)->setAlignment(Qt::AlignCenter);
    browser = std::make_unique<BrowserPage>(PanelBack);
    browserView = new BrowserView(state, *browser, this);
    archive = std::make_unique<ArchivePage>(PanelBack);
    extract = std::make_unique<ExtractPage>(PanelBack);
    options = std::make_unique<OptionsPages>(PanelBack);
    // The pages share one layout with equal stretch, and each is hidden explicitly, so showing the
    // window does not bring them up. The page that is shown gets the whole area.
    for (QWidget* page : {PanelIntro, browser->PanelOpen, archive->PanelArchive,
                          extract->PanelExtract, options->PanelOptions}) {
        pages->addWidget(page, 1);
        page->hide();
    }
    // The window itself is not shown yet: this only clears the hidden mark, and the page appears
    // together with the window.
    PanelIntro->show();
    setCentralWidget(PanelBack);

    ButtonRefSize = Named(new QPushButton(this), "ButtonRefSize");
    // 25 pixels at 96 dpi, scaled to the screen: 144 dpi gives 144 * 25 / 96 = 37. Multiplying
    // first matters in integers, since 144 / 96 alone would already be cut to 1.
    ButtonRefSize->setFixedHeight(std::max(1, logicalDpiY() * 25 / 96));
    ButtonRefSize->hide();
    verbs = MakeWindowVerbs(*this);
    WireMainWindow(*this);
    // Stands outside WireMainWindow, so it is also done for a run whose wiring stopped early.
    InstallKeyExposureQuestion(*this);
}
