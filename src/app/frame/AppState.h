#pragma once

#include "appearance/InterfaceLook.h"
#include "appearance/Scaling.h"
#include "appearance/ThemeColors.h"
#include "appearance/ThemePalette.h"
#include "appearance/ThemeSettings.h"
#include "browser/AddressBar.h"
#include "browser/BrowserViewState.h"
#include "browser/DropRules.h"
#include "browser/OpenItemRules.h"
#include "browser/SessionHistory.h"
#include "config/Bookmarks.h"
#include "config/KnownPlaces.h"
#include "config/ProgramFolders.h"
#include "config/Settings.h"
#include "config/SettingsDefaults.h"
#include "extract/ExtractJob.h"
#include "i18n/LanguageTexts.h"
#include "listing/ArchiveBrowser.h"
#include "listing/FolderIndex.h"
#include "listing/ListingState.h"
#include "options/GeneralSettings.h"
#include "options/JobListOps.h"
#include "options/OptionsModel.h"
#include "options/TaskMenuRules.h"
#include "tasks/TaskLauncher.h"
#include "tasks/TaskValues.h"
#include "tools/CustomApps.h"
#include "util/ProcessLaunch.h"
#include "util/SystemEnvironment.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Flags through which the rest of the program learns how far the start has come.
struct StartupFlags {
    bool FirstShowDone = false;     // the first show's sequence has run (it runs once)
    bool MainWindowActive = false;  // from the first show until the main window closes
    bool SaveStateOnClose = true;   // closing saves bounds, conf.txt and the user files
    bool MainWindowReady = false;   // the command-line dispatch has begun
    bool InteractiveSession = true; // false while a page serves a job from the command line
    bool RememberFormatChoice = false;
    bool RefusalReported = false; // a refused command-line run has said why on standard error
    // A one-shot run that hides the main window from its start to its end.
    bool MainWindowNeverShown = false;
};

// Which page the main window shows and what it restores when it leaves one.
struct PageState {
    std::string CurrentPage;           // "open", "archive" or "extract"; empty at start
    std::string SavedWindowCaption;    // restored by the browser page; empty: "Tessaro"
    std::string CaptionBeforeSettings; // the caption when the settings were entered
    bool ScriptPageShown = false;      // the console or schedule sub-page is shown
    bool AddListParked = false;        // the archive list waits in the row buffer
    bool BrowserMouseDown = false;
    bool ArchiveTaskRunning = false;
    // Changes of the open archive under way (from Yes until the archive holds the change or
    // is said to hold what it held): a close waits for them, and happens once they end.
    int ArchiveChangesRunning = 0;
    bool CloseAfterChanges = false;
    bool CancellingTaskPage = false;
    bool ArchiveCancelRunning = false; // the archive page's Cancel is being handled
    bool ExtractCancelRunning = false; // the extract page's Cancel is being handled
    // The archive page keeps its options once after an update of the open archive was prepared.
    bool KeepAddOptionsOnce = false;
    int PreviousSidePanelKind = 0; // what the bottom panel showed before its content now
    // The title tab last selected in each group (1 = the first); 0 before any.
    int SelectedAddTitle = 0;
    int SelectedExtractTitle = 0;
    int SelectedAppsTitle = 0;
};

// What the archive page's job keeps between runs of this session.
struct ArchiveJobState {
    bool UpdateOpenArchive = false;
    // "-add2crypt": the Kiv archive is made encrypted or not at all, until the page is left.
    bool EncryptionRequested = false;
    bool SeparateItems = false;
    int CurrentItem = -1;
    bool TarBeforeCompress = false;
    int ChosenFormatIndex = -1; // the format chosen earlier in this run; -1 none
    // Totals of the archive page's input list.
    uint64_t Folders = 0;
    uint64_t Files = 0;
    uint64_t Bytes = 0;
};

// The two extraction options a second-stage multi-extraction run changed for itself, with the
// values they had before, so that closing puts the user's choice back.
struct CommandLineExtractOptions {
    bool CommandLineExtractOverride = false;
    bool SavedExtractToNewFolder = false;
    uint8_t SavedRemoveLoneTopFolder = 0;
};

struct EncryptionProbeAhead;

// Every program-wide value, owned by the main window and handed by reference to the routines
// that need it.
struct AppState {
    // The command line: element 0 is the program, argument n is element n.
    std::vector<std::string> arguments;
    std::string programPath;

    SystemDescription system;
    ProgramFolders folders;
    Settings settings;
    SettingsStartValues startValues;
    ThemeSettings theme;
    ThemePalette palette;
    SystemColors systemColors;
    ProcessOptions processOptions;
    LanguageState language;

    StartupFlags flags;
    PageState pages;
    ArchiveJobState archiveJob;
    extract::ExtractJobState extractJob;
    JobListState jobLists; // the archive and extract pages' input lists
    OptionsState options;  // the option controls of the archive and extract pages
    // The settings pages' snapshot and the values their readers set for other features.
    GeneralOptionsState general;
    // The work of other features that the option routines call; made on first use when unset.
    std::shared_ptr<OptionsServices> optionServices;
    CommandLineExtractOptions commandLineExtract;
    // The task window's request, result and settings.
    TaskWindowValues tasks;
    // What the task launcher reads and leaves: the operation word, the pending password, flags.
    LauncherState launcher;

    ScaledSizes sizes;
    TabColors tabColors;
    bool opacityChanged = false; // raised by the opacity control, cleared when applied

    // Kept by the listing and the browser's style presets; read when the window is resized.
    int ProgressPercent = 0;
    int ListBarStyle = 0;

    // The listing model with the folder index, the listing state and the browser view's state.
    listing::ListingTables listing;
    listing::ListingState listingState;
    // A one-shot extraction's encryption probe, started while the windows are readied.
    std::shared_ptr<EncryptionProbeAhead> encryptionProbeAhead;
    browser::BrowserViewState browserView;
    browser::NavigationState navigation; // session history and tabs
    browser::AddressBarState addressBar;
    // The user's bookmarks (bookmarks.txt) and own applications (custedit.txt), and the known
    // places that name special bookmarks.
    StringGrid StringGridBookmarks = MakeBookmarksGrid();
    CustomAppsState customApps;
    KnownPlaces places;
    // True while the settings are being put into their controls.
    bool FillingOptionControls = false;
    // Opening paths into the listing model and the views of an open archive.
    listing::ArchiveBrowser archiveBrowser{listing, listingState, settings, processOptions};

    std::string BackendKey = "FILEBROWSER";
    // The folder of the last drop on a navigation target; the drop menu acts on it.
    std::string DropTargetFolder;
    // The last text the Run dialog started that was not the marked item's own path.
    std::string LastRunCommand;
    bool RarAvailable = false;
    // A checksum, duplicate or folder run of the browser, the lines of a console's "Launch
    // task" or the listing a script of a zpaq archive reads, is on (test steps wait for its end).
    bool ListToolRunning = false;
    // The Stop of a job list's walk: its own, since a listing of the browser resets the scan's.
    std::atomic<bool> CancelJobListWalk{false};
    // What the menus of the archive and extract pages keep between openings.
    TaskMenuState taskMenus;
    // Opening items of the browser (whole-archive extraction, "Open as archive").
    browser::OpeningState opening;

    // What the process returns when it ends: 0, or the code of a failed start.
    int exitCode = 0;
    // The last drop onto the window and the program's own drag out of it.
    browser::DragDropState dragDrop;

    // Argument n (1 is the first after the program); empty beyond the list.
    std::string Argument(size_t n) const { return n < arguments.size() ? arguments[n] : ""; }
};

// The desktop folder: the one set on the settings pages, else the system's.
inline std::string DesktopFolder(const AppState& state) {
    return state.settings.DesktopPath.empty() ? state.startValues.desktopFolder
                                              : state.settings.DesktopPath;
}
