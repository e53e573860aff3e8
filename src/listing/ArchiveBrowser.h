#pragma once

#include "config/Settings.h"
#include "extract/ExtractRequest.h"
#include "listing/ArchiveViews.h"
#include "listing/BackendChoice.h"
#include "listing/ListCommands.h"
#include "listing/ListingRunner.h"
#include "listing/SingleFileListings.h"
#include "util/ToolResolver.h"

#include <cstdint>
#include <functional>
#include <string>

// Opening any path into the listing model the browser shows: the backend is chosen, the path is
// listed by its backend, archives of 7z and unrar are shown in browse, flat and found views, and
// the temporary folders of the previous archive are retired.
namespace listing {

// The window's parts of an opening. Every hook may be empty.
struct ArchiveBrowserHooks {
    std::function<void()> processEvents;
    std::function<void()> beginBusy;
    std::function<void()> endBusy;
    std::function<bool()> stopRequested;
    std::function<void()> showListing;
    // The listing grid is being filled again off the window's thread (RunnerHooks::gridTaken).
    std::function<void()> listingGridTaken;
    // After going up: the row of the level just left is marked and made current; then shown.
    std::function<void()> selectPreviousItem;
    std::function<void()> revealFocusItem;
    std::function<void(const std::string&)> showInfo;
    std::function<void(const std::string&)> showWarning;
    std::function<void(const std::string&)> showError;
    // Yes is true; anything else false.
    std::function<bool(const std::string&)> askYesNo;
    // The file system browser: a folder, and the computer view.
    std::function<void(const std::string&)> browsePath;
    std::function<void()> showComputerRoot;
    std::function<void(const std::string&)> setMainPage;
    std::function<void(int)> showExtractSubPage;
    std::function<void(const std::string&)> setExtractOutput; // EditOutExtract
    // The folder of the current row of the archive page's input list; empty when none.
    std::function<std::string()> addListFolder;
    std::function<void(const std::string&)> addRecentArchive;
    std::function<void()> addToSessionHistory;
    std::function<void()> rebuildNavTree;
    std::function<void(size_t)> selectArchiveTreeItem; // 0 the tree's first item
    // Extracts the first row (marked) to the preview folder and opens it as the new archive.
    std::function<void(bool asArchive)> openItem;
    // Opens the lone TAR of the first row in place of the compressed archive that holds it.
    std::function<void()> openInnerTar;
    std::function<void()> hideMainWindow;
    std::function<void()> saveAndRestart;
    std::function<void()> clearPasswordFields; // and the password indicators
    // The password and keyfile of the password window.
    std::function<void(std::string& password, std::string& keyfile)> readPassword;
    // The filters of the view changed (EditUn7zaFilter and EditUn7zaFilterExclude).
    std::function<void(const std::string& include, const std::string& exclude)> filtersChanged;
    // The location text (EditOpenIn) changed; the text it holds now.
    std::function<void(const std::string&)> locationChanged;
    std::function<std::string()> locationText;
    // The backend of the open path is known: the window shows the controls of its mode.
    std::function<void(const std::string& backendKey)> backendChanged;
    // Another path is about to take the place of the one shown (EditOpenIn still names it).
    std::function<void()> leavingLocation;
    // The opening is over: free space, status labels, the tree's folder.
    std::function<void()> openingDone;
    std::function<void()> checkEncryptionOnOpen;
    std::function<void()> loadArchiveComment; // the comment marker of the archive just opened
    std::function<void(int percent)> showProgress;
    std::function<void()> hideProgress;
    std::function<void(const std::string&)> setCaption;
};

struct ArchiveBrowserTexts {
    std::string none = "<none>";
    std::string notDirectlySupported =
        "is not directly supported by Tessaro, but in extraction stage you can set Tessaro to "
        "handle custom file types in \"Advanced\" tab. Proceed opening this file?";
    std::string unacePrefix = "Tessaro UNACE ";
    std::string found = "Found";
    std::string cannotStart = "cannot be started";
    std::string dangerousCommand = "Operation stopped, potentially dangerous command detected "
                                   "(i.e. command concatenation not allowed within the "
                                   "program):";
    OtherListingTexts other;
    BackendChoiceTexts backend;
};

// Everything the opening and the views keep between calls.
struct ArchiveBrowserState {
    bool openingGuard = false;
    // The TAR inside the compressed archive just listed is still to be copied out and listed:
    // the opening is not over yet.
    bool innerTarPending = false;
    std::string dialogFileName; // OpenDialogArchive's FileName
    std::string location;       // EditOpenIn
    std::string lastOpenedPath;
    // What the browser showed before the opening under way (a relist of the same place keeps
    // it): an archive that cannot be opened leaves the user there.
    std::string locationBeforeOpening;
    std::string lastArchiveForPassword;
    std::string editedPreviewsArchive;
    bool editedPreviews = false;
    bool askingAboutEditedFiles = false; // the question is open: no second one meanwhile
    bool innerTarChecked = false;
    bool searchFlag = false;
    bool showAllowed = true;
    bool unacePluginMessageShown = false;
    std::string includeFilter = "*";
    std::string excludeFilter;
    size_t archiveTreeIndex = 0;
    int64_t openingTimeNs = 0; // full resolution: previews changed after it are edited
    std::string lastOperationWord;
    std::string flatLeftLevel;         // the browse level the flat view was entered from
    std::string viewMode = "Browsing"; // "Browsing", "Flat view" or "Found": how to relist
};

class ArchiveBrowser {
public:
    ArchiveBrowser(ListingTables& tables, ListingState& state, Settings& settings,
                   ProcessOptions& processOptions);

    ArchiveBrowserHooks hooks;
    ArchiveBrowserTexts texts;
    ToolLocations tools;
    std::string workFolder; // the private work folder the preview folders live in
    std::string backendKey = backend::kFileBrowser;
    ArchiveBrowserState browse;
    BackendChoiceState backendState;
    OpeningState opening;
    ListingOptions options;
    ArchiverStdinText stdinText;

    // The thin entry points.
    void OpenPath(const std::string& path);
    void OpenArchiveFile();
    // 1 when a file was chosen (and opened), -1 when cancelled; chooseFile shows the dialog.
    int32_t OpenArchiveDialog(const std::function<std::string()>& chooseFile);
    // The focused browser item (full path, type) opened with 7z whatever its extension.
    void OpenSelectedAsArchive(const std::string& fullPath, bool isFolder);
    void OpenArchiveOrFolder();
    void ResetListingState();
    void NewPreviewFolder();
    // Starts "kiv WIPE NONE" on an existing folder without waiting; false when nothing started.
    bool WipePreviewFolder(const std::string& folder);

    // The include and exclude filters of the next listing, shown in the filter fields.
    void SetFilters(const std::string& include, const std::string& exclude);

    // The views.
    void RefreshArchiveView();
    void ShowFlatListing();
    void ShowBrowseListing();
    void ShowFoundListing(bool advancedFilters = false);
    void SwitchToBrowseView();
    // Goes to a level of the open 7z archive ("" the top, "a/b/").
    void BrowseArchiveLevel(const std::string& level);
    void AutoOpenInnerTar();
    void ListArchiveByBackend();
    void ParseZpaqList();
    void ParseUnaceList();
    void ListArcArchive(const std::string& mode);
    // Retires the preview and second temporary folders of the open archive.
    void DeleteOpenArchiveTempFolders();

    // The location the browser shows is the archive opened last (not a folder typed since).
    bool LocationOpenedAsArchive() const;
    bool FlatViewActive() const;
    std::string CurrentArchiveFolder() const { return state_.currentLevel; }
    int32_t FlatFlag() const { return opening.flatFlag; }

    ListingRunner& Runner() { return run_; }
    ArchiveLister& Lister() { return lister_; }

private:
    void ConnectHooks();
    void PrepareLister();
    // Whether the 7z listing of archive would be refused by the safety check; said once.
    bool SevenZipListingRefused(const std::string& archive);
    void SyncArchiveTree();
    void RunListCommand(const std::string& command, const std::string& mode,
                        const std::string& toolName);
    extract::ExtractInputs ListInputs(const std::string& key);

    ListingTables& tables_;
    ListingState& state_;
    Settings& settings_;
    ListingRunner run_;
    ArchiveLister lister_;
    OpeningHooks openingHooks_;
};

} // namespace listing
