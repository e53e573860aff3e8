/*
 * Builds the main window and ties its parts together. The constructor stacks the start panel and
 * the browser, archive, extract and settings pages in one layout, then hands the form to a long
 * row of set-up calls that attach the commands. Their order matters, as several use menus,
 * controls or handlers that earlier ones made. Afterwards the window passes Qt's show, close and
 * resize events on to FormShow, FormClose and FormResize. The set-up functions and the handlers
 * work on the same form, above all on its state, pages and menus.
 */
#include "app/UnitKivch.h"

#include "app/AboutPage.h"
#include "app/AddressBarWindow.h"
#include "app/AdvancedFilters.h"
#include "app/ApplicationsPage.h"
#include "app/ArchiveChecks.h"
#include "app/ArchiveCommentWindow.h"
#include "app/ArchiveJobRun.h"
#include "app/ArchiveOpening.h"
#include "app/ArchivePage.h"
#include "app/ArchivePasswords.h"
#include "app/BookmarksWindow.h"
#include "app/BrowserContextMenu.h"
#include "app/BrowserItemCommands.h"
#include "app/BrowserListInput.h"
#include "app/BrowserPage.h"
#include "app/BrowserViewCommands.h"
#include "app/BrowsingModeWindow.h"
#include "app/ChecksumCommands.h"
#include "app/ClipboardCommands.h"
#include "app/CodePageMenus.h"
#include "app/CompressionSettingsCommands.h"
#include "app/CustomAppCommands.h"
#include "app/DeletionCommands.h"
#include "app/DirectExtraction.h"
#include "app/EditedFilesQuestion.h"
#include "app/ExtractEntryPoints.h"
#include "app/ExtractJobRun.h"
#include "app/ExtractPage.h"
#include "app/ExtractToMenus.h"
#include "app/FunctionsMenu.h"
#include "app/GeneralOptions.h"
#include "app/InputFieldChecks.h"
#include "app/JobListLayoutCommands.h"
#include "app/JobListPages.h"
#include "app/KeyboardActions.h"
#include "app/LanguageChoice.h"
#include "app/ListingCommands.h"
#include "app/MainMenu.h"
#include "app/MainMenuCommands.h"
#include "app/MainPages.h"
#include "app/MainWindowGraphics.h"
#include "app/MenuCopies.h"
#include "app/NavigationTreeWindow.h"
#include "app/OpenItems.h"
#include "app/OptionWidgets.h"
#include "app/OptionsNavigation.h"
#include "app/OptionsPages.h"
#include "app/OwnDrag.h"
#include "app/PageRows.h"
#include "app/PresetMenuCommands.h"
#include "app/ProfileCommands.h"
#include "app/RarDetection.h"
#include "app/RecentListsWindow.h"
#include "app/RenameCommands.h"
#include "app/ResetCommands.h"
#include "app/ScriptSubPages.h"
#include "app/SearchCommands.h"
#include "app/SelectionCommands.h"
#include "app/SelectionToArchive.h"
#include "app/SessionCommands.h"
#include "app/SessionHistoryWindow.h"
#include "app/SettingsPageLinks.h"
#include "app/SidePanelWindow.h"
#include "app/StyleMenuWindow.h"
#include "app/SystemToolCommands.h"
#include "app/TaskPageHandlers.h"
#include "app/TaskPageMenus.h"
#include "app/TaskScriptPages.h"
#include "app/ThemePageControls.h"
#include "app/TitleTabLook.h"
#include "app/ToolButtonCommands.h"
#include "app/ToolbarWindow.h"
#include "app/TrayCommands.h"
#include "app/UserDataFiles.h"
#include "app/ViewCommands.h"
#include "app/WidgetNames.h"
#include "app/WindowDrops.h"
#include "app/WindowLook.h"
#include "app/WindowPlacement.h"
#include "browser/BrowserView.h"
#include "options/UnitKF.h"
#include "options/UnitPM.h"
#include "util/SmallWindowParts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormKivch::TFormKivch(std::vector<std::string> arguments, const std::string& programFolder,
                       QWidget* parent)
    : QMainWindow(parent), hooks(*this) {
    setObjectName("Formkivch");
    setWindowTitle("Tessaro");
    resize(1024, 600);
    // Stored first, since everything built below is given the state or the whole form and may read
    // them.
    state.arguments = std::move(arguments);
    state.folders.ProgramFolder = programFolder;

    menus = std::make_unique<MainMenu>(this);
    PanelBack = Named(new QWidget(this), "PanelBack");
    auto* pages = new QVBoxLayout(PanelBack);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    PanelIntro = Named(new QLabel("Tessaro", PanelBack), "PanelIntro");
    // The cast holds because the panel was made as a QLabel on the line before.
    static_cast<QLabel*>(PanelIntro)->setAlignment(Qt::AlignCenter);
    browser = std::make_unique<BrowserPage>(PanelBack);
    browserView = new BrowserView(state, *browser, this);
    archive = std::make_unique<ArchivePage>(PanelBack);
    extract = std::make_unique<ExtractPage>(PanelBack);
    options = std::make_unique<OptionsPages>(PanelBack);
    // The five pages share one layout and are all hidden at first. A hidden widget takes no room
    // in a layout, so the one page that is shown fills the window; two shown together would split
    // its height.
    for (QWidget* page : {PanelIntro, browser->PanelOpen, archive->PanelArchive,
                          extract->PanelExtract, options->PanelOptions}) {
        pages->addWidget(page, 1);
        page->hide();
    }
    PanelIntro->show();
    setCentralWidget(PanelBack);

    ButtonRefSize = Named(new QPushButton(this), "ButtonRefSize");
    // 25 pixels at 96 dpi, scaled by whole-number division: 144 dpi gives 144 * 25 / 96 = 37. The
    // lower limit of 1 keeps the height from becoming zero.
    ButtonRefSize->setFixedHeight(std::max(1, logicalDpiY() * 25 / 96));
    ButtonRefSize->hide();
    BuildMainWindowDesign(*this);
    BindOptionWidgets(*this);
    // Needs the menus and the pages from above, because it follows their pointers at once to
    // connect buttons, fields and menu items.
    ConnectControls();
    ConnectArchiveBrowser(*this);
    ConnectEditedFilesQuestion(*this);
    ConnectSessionHistory(*this);
    ConnectAddressBar(*this);
    ConnectRecentLists(*this);
    ConnectBookmarks(*this);
    ConnectNavigationTree(*this);
    ConnectViewCommands(*this);
    ConnectBrowserViewCommands(*this);
    ConnectListingCommands(*this);
    ConnectBrowserItemCommands(*this);
    ConnectTaskPageMenus(*this);
    listInput = new BrowserListInput(*this);
    // After the address bar and the archive opener: these follow every listing they show.
    BuildToolbarGroups(*this);
    ConnectBrowsingMode(*this);
    ConnectMenuCopies(*this);
    // Needs the archive, extract and settings pages: ConnectTitleTabs skips a missing page without
    // a message, and its tabs would then not react.
    ConnectTitleTabs(*this);
    ConnectWindowDrops(*this);
    ConnectOwnDrag(*this);
    // After every menu that fills the context menu's submenus.
    ConnectBrowserContextMenu(*this);
    ConnectExtractToMenus(*this);
    ConnectPresetMenuCommands(*this);
    // A menu item bound to a key runs the key's action unless the key table gives it its own
    // command.
    ConnectKeyboardActions(*this);
    // Last: the set-up above makes some of the controls the pages' rows place.
    LayOutPageRows(*this);
    KeepMainWindowPlacement(*this);
}

TFormKivch::~TFormKivch() {
    // The list's model reads the listing in `state`, which goes before the widgets do.
    delete browserView;
    browserView = nullptr;
}

// The values are matched to the members of ConfigurationContext by position, so a change in the
// order there has to be repeated here.
ConfigurationContext TFormKivch::Configuration() {
    return ConfigurationContext{
        state.folders, state.settings,     state.theme,       state.processOptions,
        hooks,         state.systemColors, state.startValues, state.flags.InteractiveSession};
}

// Runs once, from the constructor. Connections to lambdas are not checked for duplicates, so a
// second run would make each click act twice. The window is the context object of the connections
// made here, which ends them when it is destroyed.
void TFormKivch::ConnectControls() {
    SetUpJobLists(*this);
    SetUpUserDataGrids(*this);
    ConnectLanguageControls(*this);
    ConnectResetCommands(*this);
    ConnectProfileCommands(*this);
    ConnectArchiveChecks(*this);
    ConnectExtractEntryPoints(*this);
    ConnectDirectExtraction(*this);
    ConnectSelectionToArchive(*this);
    // This also connects the archive page's OK button to StartArchiveTask, which is why only the
    // OK button of the extract page is connected further down.
    ConnectArchiveJob(*this);
    ConnectPasswordButtons(*this);
    ConnectTaskScripts(*this);
    ConnectSelectionCommands(*this);
    ConnectDeletionCommands(*this);
    ConnectChecksumCommands(*this);
    ConnectSystemToolCommands(*this);
    ConnectSearchCommands(*this);
    ConnectCompressionSettingsCommands(*this);
    ConnectFunctionsMenu(*this);
    ConnectMainMenuCommands(*this);
    ConnectTrayCommands(*this);
    ConnectCodePageMenus(*this);
    ConnectSidePanel(*this);
    ConnectStyleMenu(*this);
    ConnectTaskPageHandlers(*this);
    SetUpAdvancedFilters(*this);
    SetUpJobListLayouts(*this);
    ConnectRenameCommands(*this);
    ConnectClipboardCommands(*this);
    ConnectApplicationMenus(*this);
    ConnectOpenItemCommands(*this);
    ConnectArchiveComments(*this);
    connect(menus->Item("mDefaults"), &QAction::triggered, this,
            [this] { SetMainPage(*this, "defaults"); });
    connect(menus->Item("mgobrowser"), &QAction::triggered, this,
            [this] { SetMainPage(*this, "open"); });
    connect(menus->Item("mcancel"), &QAction::triggered, this, [this] {
        // isVisibleTo asks whether the page would show if the window did, so the right page is
        // found even while the window itself is hidden. With neither task page open the item does
        // nothing.
        if (archive->PanelArchive->isVisibleTo(this))
            CancelTaskPage(*this);
        else if (extract->PanelExtract->isVisibleTo(this))
            LeaveExtractPage(*this);
    });
    // Goes through closeEvent, so FormClose runs here as it does when the user closes the window
    // by its frame.
    connect(menus->Item("mQuit"), &QAction::triggered, this, [this] { close(); });
    connect(menus->Item("mSystemIntegration"), &QAction::triggered, this,
            [this] { RunSystemIntegration(*this); });
    connect(menus->Item("mpm"), &QAction::triggered, this,
            [this] { windows.FormPM->OpenPasswordManager(1); });
    connect(menus->Item("mkeyfile"), &QAction::triggered, this,
            [this] { windows.FormKF->ctrlF9Execute(); });
    // The label is looked up by name and may be absent; the link is then left out.
    if (auto* link = designed.Get<QWidget>("LabelPMpw"))
        OnLabelClick(link, [this] { windows.FormPM->OpenPasswordManager(2); });
    // The Cancel buttons do not share the calls of the mcancel item: they use
    // ButtonArchiveCancelClick and DiscardExtractPage, the item CancelTaskPage and
    // LeaveExtractPage. A change to how a page is left may have to cover both ways.
    connect(archive->ButtonArchiveCancel, &QPushButton::clicked, this,
            [this] { ButtonArchiveCancelClick(*this); });
    connect(extract->ButtonExtCancel, &QPushButton::clicked, this,
            [this] { DiscardExtractPage(*this); });
    connect(extract->ButtonExtOk, &QPushButton::clicked, this, [this] { StartExtractTask(*this); });
    ConnectOptionsNavigation(*this);
    ConnectThemePage(*this);
    InstallGeneralOptionHandlers(*this);
    InstallScriptSubPages(*this);
    ConnectSettingsPageLinks(*this);
    ConnectApplicationsPage(*this);
    ConnectRarDetection(*this);
    ConnectAboutPage(*this);
    // textChanged also fires when the program sets the text, so names filled in by code are
    // checked like typed ones. The output folder field below works the same way.
    connect(archive->EditAddName, &QLineEdit::textChanged, this,
            [this] { CheckArchiveNameField(*this); });
    connect(extract->EditOutExtract, &QLineEdit::textChanged, this,
            [this] { CheckOutputFolderField(*this); });
    // activated fires only when the user picks an entry, even the current one. An index set by
    // code does not run ApplyLevelChoice, so such code has to apply the level itself.
    connect(archive->cbLevel, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ApplyLevelChoice(*this); });
    // Unlike activated, valueChanged also fires when code sets a different value.
    connect(options->SpinEditOpacity, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { SpinEditOpacityChange(*this, value); });
    ConnectToolButtonCommands(*this);
}

// The flag is only read here. Until it is set elsewhere, each further show queues another
// FormShow. The queued call belongs to the window and is dropped if the window is destroyed first.
void TFormKivch::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first show runs its sequence once, outside the show in progress; later shows do nothing.
    if (!state.flags.FirstShowDone)
        QMetaObject::invokeMethod(
            this, [this] { FormShow(); }, Qt::QueuedConnection);
}

// The event is accepted whatever FormClose did, so nothing in this handler can keep the window
// open.
void TFormKivch::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// Qt holds back the resize event of a hidden window until just before it is shown. FormResize can
// therefore run before the queued FormShow and must not count on anything set up there.
void TFormKivch::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}
