/*
 * Opens an archive, a folder or a device path, chooses the backend that can list it and fills the
 * shared listing tables and state. The entry points put the path in browse.dialogFileName and
 * reach OpenArchiveOrFolder, which settles the old location, resets the state and hands over to
 * the chosen backend's listing. The view methods then set filters and a view mode and call
 * RefreshArchiveView, which lists again. PrepareLister has to run before each listing, since it
 * copies settings, filters and password to the lister. The window is reached through optional
 * hooks, and browse.openingGuard keeps one opening from starting inside another.
 */
#include "listing/ArchiveBrowser.h"

#include "extract/ExtractDispatch.h"
#include "extract/OtherExtract.h"
#include "listing/ToolListReaders.h"
#include "platform/ChildProcess.h"
#include "util/ArchiveTypes.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"
#include "util/SplitVolumes.h"
#include "util/WorkFolderItems.h"

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace listing {

namespace {

namespace fs = std::filesystem;

// An empty std::function throws std::bad_function_call when called, so a hook nobody connected is
// skipped here.
void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

bool IsDevicePath(const std::string& path) {
    return path.rfind("\\\\.\\", 0) == 0;
}

// stat follows links, so a link to a regular file counts as one. An empty path or a failing stat
// gives false.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only the part after the last dot counts: "backup.tar.gz" gives "GZ". A name without a dot gives
// an empty word, and letters outside a to z stay as they are.
std::string UpperExtensionWord(const std::string& path) {
    std::string name = NameAfterDelimiter(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string word = name.substr(dot + 1);
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return word;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// These are the keys that ListArchiveByBackend passes to ListSingleFileArchive. The kKiv backend
// uses the same reader but has its own branch in OpenArchiveOrFolder, so it is left out here.
bool IsSingleFileKey(const std::string& key) {
    return key == backend::kCustom || IsStreamToolKey(key) || key == backend::kLpaq ||
           key == backend::kQuad;
}

} // namespace

ArchiveBrowser::ArchiveBrowser(ListingTables& tables, ListingState& state, Settings& settings,
                               ProcessOptions& processOptions)
    : tables_(tables), state_(state), settings_(settings),
      run_(tables, state, options, stdinText, processOptions),
      lister_(run_, settings, backendState) {
    ConnectHooks();
}

// The lambdas look at the public hooks when they are called, so the owner may set or replace those
// after construction. They capture this, so a copied or moved browser would still have hooks that
// point to the old object.
void ArchiveBrowser::ConnectHooks() {
    RunnerHooks& r = run_.hooks;
    r.processEvents = [this] { Call(hooks.processEvents); };
    r.beginBusy = [this] { Call(hooks.beginBusy); };
    r.endBusy = [this] { Call(hooks.endBusy); };
    r.showWarning = [this](const std::string& text) {
        if (hooks.showWarning) hooks.showWarning(text);
    };
    r.showInfo = [this](const std::string& text) {
        if (hooks.showInfo) hooks.showInfo(text);
    };
    // While implied folders are merged, the listing of the tool alone is not shown.
    r.showListing = [this] {
        if (browse.showAllowed) Call(hooks.showListing);
    };
    r.gridTaken = [this] { Call(hooks.listingGridTaken); };
    r.selectPreviousItem = [this] {
        if (browse.showAllowed) Call(hooks.selectPreviousItem);
    };
    r.clearPreviousFocus = [this] {
        if (browse.showAllowed) Call(hooks.revealFocusItem);
    };
    r.restartProgram = [this] { Call(hooks.saveAndRestart); };
    // Without a connected hook a listing is never asked to stop.
    r.stopRequested = [this] { return hooks.stopRequested ? hooks.stopRequested() : false; };

    ListCommandHooks& l = lister_.hooks;
    l.showError = [this](const std::string& text) {
        if (hooks.showError) hooks.showError(text);
    };
    // Copies the function assigned above, so this line has to stay after the assignment of
    // r.showInfo.
    l.showInfo = r.showInfo;
    l.refuseAndRestart = [this](const std::string& message) {
        if (hooks.showInfo) hooks.showInfo(message);
        Call(hooks.saveAndRestart);
    };

    OpeningHooks& o = openingHooks_;
    o.showProgress = [this](int percent) {
        if (hooks.showProgress) hooks.showProgress(percent);
    };
    o.hideProgress = [this] { Call(hooks.hideProgress); };
    o.setCaption = [this](const std::string& caption) {
        if (hooks.setCaption) hooks.setCaption(caption);
    };
    // OpenSevenZipArchive is handed these hooks and can come back through them into
    // SwitchToBrowseView or ShowFlatListing, which run a listing while the opening guard is still
    // on.
    o.switchToBrowseView = [this] { SwitchToBrowseView(); };
    o.showFlatListing = [this] { ShowFlatListing(); };
    o.rebuildNavTree = [this] { Call(hooks.rebuildNavTree); };
    o.checkEncryptionOnOpen = [this] { Call(hooks.checkEncryptionOnOpen); };
    o.loadArchiveComment = [this] { Call(hooks.loadArchiveComment); };
}

// Brings the options, the runner and the lister up to date with the settings and with browse. It
// must come after the location and the filters are set, because it copies them; a later change
// does not reach the lister until the next call.
void ArchiveBrowser::PrepareLister() {
    options.nameEncoding = settings_.NameEncoding;
    options.byteUnit = settings_.SizeUnitMode;
    options.speedOptimization = settings_.BrowserSpeedLevel;
    options.smartNameSorting = settings_.SmartNameSort;
    options.sortColumn = settings_.BrowserSortColumn;
    // This takes the hook as it is now, unlike the forwarding lambdas of ConnectHooks; a hook
    // replaced later arrives here with the next call.
    options.processEvents = hooks.processEvents;
    tables_.SetFolderText(options.texts.folder);
    tables_.StringGridList.descending = !settings_.BrowserSortAscending;
    SetDirsBeforeFiles(state_, settings_.DirsBeforeFiles != 0);

    run_.settings.speedOptimization = settings_.BrowserSpeedLevel;
    run_.settings.openDamagedArchives = settings_.OpenDamagedArchives;
    run_.settings.browseNonCanonical = settings_.BrowseNonCanonical;
    run_.backendKey = backendKey;

    tools.UseSystem7z = settings_.UseSystem7z;
    tools.SevenZipAlias = settings_.SevenZipAlias;
    lister_.tools = tools;
    lister_.input.archive = browse.location;
    lister_.input.includeFilter = browse.includeFilter;
    lister_.input.excludeFilter = browse.excludeFilter;
    // Cleared before the hook is asked, so without a hook the password and keyfile of an earlier
    // listing do not carry over to this one.
    lister_.input.password.clear();
    lister_.input.keyfile.clear();
    if (hooks.readPassword) hooks.readPassword(lister_.input.password, lister_.input.keyfile);
    lister_.input.tarStreamCommand.clear();
    // ListInputs copies the tools and the password set above, so the stream command has to be
    // built last. It stays empty unless the open location is the very archive whose TAR is read as
    // a stream.
    if (!state_.tarReadAsStream.empty() && browse.location == state_.tarReadAsStream)
        lister_.input.tarStreamCommand = extract::TarStreamCommand(ListInputs(backendKey));
}

// Callers pass browse's own string back in for the filter they want to keep, which works because
// assigning a std::string to itself changes nothing. The hook is told even when neither filter
// changed.
void ArchiveBrowser::SetFilters(const std::string& include, const std::string& exclude) {
    browse.includeFilter = include;
    browse.excludeFilter = exclude;
    if (hooks.filtersChanged) hooks.filtersChanged(include, exclude);
}

// --- entry points

void ArchiveBrowser::OpenPath(const std::string& path) {
    // Folders and missing paths are dropped without a message; this entry takes regular files and
    // device paths only, although OpenArchiveOrFolder can also show folders.
    if (!IsDevicePath(path) && !IsRegularFile(path)) return;
    browse.dialogFileName = path;
    OpenArchiveFile();
}

void ArchiveBrowser::OpenArchiveFile() {
    const std::string& file = browse.dialogFileName;
    if (file.empty()) return;
    // Class 0 leads to a question instead of a refusal, so the user can still try the file. Device
    // paths and files already forced as archives skip the question; without a hook to ask, the
    // answer counts as no.
    if (!IsDevicePath(file) && !backendState.forcedAsArchive && GetArchiveClass(file, true) == 0) {
        bool yes = hooks.askYesNo && hooks.askYesNo(file + " " + texts.notDirectlySupported);
        if (!yes) return;
    }
    if (hooks.setMainPage) hooks.setMainPage("open");
    OpenArchiveOrFolder();
}

// Returns -1 when nothing was chosen, and dialogFileName is then left empty. The 1 only tells that
// a file was chosen: it is returned too when the user declines the question in OpenArchiveFile.
int32_t ArchiveBrowser::OpenArchiveDialog(const std::function<std::string()>& chooseFile) {
    browse.dialogFileName.clear();
    std::string chosen = chooseFile ? chooseFile() : std::string();
    if (chosen.empty()) return -1;
    browse.dialogFileName = chosen;
    OpenArchiveFile();
    return 1;
}

// The flag has to be set before OpenPath, because OpenArchiveFile reads it to leave out its
// question. From the file browser the path is opened directly; inside an archive the item goes
// through openItem instead.
void ArchiveBrowser::OpenSelectedAsArchive(const std::string& fullPath, bool isFolder) {
    if (fullPath.empty() || isFolder) return;
    backendState.forcedAsArchive = true;
    if (backendKey == backend::kFileBrowser) {
        OpenPath(fullPath);
    } else if (hooks.openItem) {
        hooks.openItem(true);
    }
}

// --- the opening

void ArchiveBrowser::NewPreviewFolder() {
    // Named after this instance's run: the folder is its own (util/WorkFolderItems.h).
    state_.previewFolderName = ".qtmp" + OwnWorkToken();
    // The full path belonged to the earlier name, so it is emptied until a folder is made under
    // the new one.
    state_.previewFolder.clear();
}

// Starts the wiping of one temporary folder and does not wait for it. True means that the child
// process was launched, not that the folder is gone; false means that nothing was started.
bool ArchiveBrowser::WipePreviewFolder(const std::string& folder) {
    // Only a real folder below the private work folder: never a link, never a path that climbs.
    if (folder.empty() || workFolder.empty() || folder.rfind(workFolder, 0) != 0 ||
        folder.find("/../") != std::string::npos || !IsFolder(folder))
        return false;
    std::error_code error;
    if (fs::is_symlink(
            fs::path(folder).lexically_normal().parent_path() / fs::path(folder).filename(), error))
        return false;
    // The closing slash is taken off so that the checks, the note and the command below all use
    // one spelling of the folder.
    std::string wiped = folder;
    if (wiped.size() > 1 && wiped.back() == '/') wiped.pop_back();
    // Edits its archive did not take stay for a later start to name.
    if (PreviewFolderLeft(wiped)) return false;
    // Nor is the stage a change still works in.
    if (WorkItemMarkedInUse(wiped)) return false;
    // The note goes only after both refusals above, so a folder that is kept for its edits or its
    // running change keeps its note as well.
    RemovePreviewNote(wiped);
    std::string command = ResolveKiv(tools).command + " WIPE NONE " + QuoteForCommandLine(wiped);
    if (IsUnsafeCommandLine(command, run_.processOptions.metacharacterMode) != 0) {
        if (hooks.showWarning) hooks.showWarning(texts.dangerousCommand + " " + command);
        return false;
    }
    // Not waited for: the child is reaped when it ends.
    platform::ChildProcess child;
    // Nobody reads what this child prints; with a pipe instead, a full buffer could stall it.
    child.output = platform::OutputMode::Discard;
    return LaunchProcess(child, command, run_.processOptions) == 0;
}

// The paths are emptied even when a wipe is refused, so the state no longer points to those
// folders.
void ArchiveBrowser::DeleteOpenArchiveTempFolders() {
    for (std::string* folder : {&state_.previewFolder, &state_.secondTempFolder}) {
        if (!folder->empty()) WipePreviewFolder(*folder);
        folder->clear();
    }
    // NewPreviewFolder sets a name and no path, so a folder known by its name alone is reached
    // here. The slash is added only if workFolder lacks one: "/w" and ".qtmp1" give "/w/.qtmp1".
    if (!state_.previewFolderName.empty() && !workFolder.empty())
        WipePreviewFolder((workFolder.back() == '/' ? workFolder : workFolder + "/") +
                          state_.previewFolderName);
}

// Readies the state for the archive named in dialogFileName and makes it the current location. It
// has to run before PrepareLister, which reads the location and, after any clearing done here, the
// password.
void ArchiveBrowser::ResetListingState() {
    browse.openingTimeNs = NowNs();
    ClearListingErrors(state_);
    state_.OmittedFoldersFound = false;
    state_.emptyListing = false;
    state_.ArchiveTypeWord = UpperExtensionWord(browse.dialogFileName);
    state_.archiveInformationText = state_.ArchiveTypeWord;
    state_.ArchiveTypeAndMethod.clear();
    browse.archiveTreeIndex = 0;
    state_.listingStyle.clear();
    // A new archive has no level that was shown before.
    state_.currentLevel.clear();
    lister_.wholeArchive = false;
    std::string previous = browse.lastArchiveForPassword;
    browse.location = browse.dialogFileName;
    if (hooks.locationChanged) hooks.locationChanged(browse.location);
    // Going from a.7z to b.7z empties the password fields unless KeepSessionPassword is set.
    // Opening a.7z again keeps them, and so does the first opening, when there is no previous
    // name.
    if (!NameAfterDelimiter(browse.location).empty() && !NameAfterDelimiter(previous).empty() &&
        browse.location != previous && settings_.KeepSessionPassword == 0)
        Call(hooks.clearPasswordFields);
    browse.lastArchiveForPassword = browse.location;
}

// Tries out the listing command of 7z without running it, and warns and returns true if the
// command check objects. Archives of other backends give false. OpenArchiveOrFolder calls it
// before it changes anything of the open location.
bool ArchiveBrowser::SevenZipListingRefused(const std::string& archive) {
    std::string key;
    // The backend is chosen on copies, so a refused archive leaves backendKey and backendState as
    // the open archive needs them.
    BackendChoiceState choice = backendState;
    GetBackendForPath(archive, key, choice, texts.backend);
    if (key != backend::kSevenZip) return false;
    tools.UseSystem7z = settings_.UseSystem7z;
    tools.SevenZipAlias = settings_.SevenZipAlias;
    const std::string command =
        ResolveSevenZip(tools).command + " l " + QuoteForCommandLine(GuardFileName(archive, 0));
    if (IsUnsafeCommandLine(command, run_.processOptions.metacharacterMode) == 0) return false;
    if (hooks.showWarning)
        hooks.showWarning(texts.dangerousCommand + " " + MaskPasswordArgs(command));
    return true;
}

// Each early return before the backend is chosen gives the guard back, or no later opening would
// get past the first line. The path is worked on as the local f and written back to dialogFileName
// once it is settled, because the listing methods read it from there.
void ArchiveBrowser::OpenArchiveOrFolder() {
    if (browse.openingGuard) return;
    // What was edited in the archive shown is settled before another takes its place; the
    // settling may open the shown archive again.
    if (hooks.leavingLocation && browse.dialogFileName != browse.location) {
        // The hook may open the shown archive again and so overwrite dialogFileName; the copy
        // brings the requested path back.
        const std::string next = browse.dialogFileName;
        hooks.leavingLocation();
        browse.dialogFileName = next;
    }
    // Set only now, because an opening started by leavingLocation would be ignored if the guard
    // were already on.
    browse.openingGuard = true;
    std::string f = browse.dialogFileName;
    // A listing that would be refused is said once, before anything of the open location
    // changes: the archive is not opened at all rather than opened half.
    if (!IsDevicePath(f) && IsRegularFile(f) && SevenZipListingRefused(f)) {
        browse.openingGuard = false;
        return;
    }
    // Listing the same path again keeps the mark, so its inner TAR is opened automatically once
    // and not after each refresh. The test must come before lastOpenedPath is overwritten below.
    if (f != browse.lastOpenedPath) browse.innerTarChecked = false;
    // A TAR read as a stream is shown so only while its archive stays open.
    if (f != state_.tarReadAsStream) {
        state_.tarReadAsStream.clear();
        state_.tarStreamNoCopyWords.clear();
    }
    if (!IsDevicePath(f)) {
        // An empty path means the current location again.
        if (f.empty()) f = browse.location;
        // A nested copy extracts beside the archive it came from, never into the work folder.
        if (hooks.setExtractOutput)
            hooks.setExtractOutput(PathBeforeDelimiter(ShownLocation(state_, f)));
        if (f != texts.backend.computersRoot && !IsRegularFile(f) && !IsFolder(f)) {
            // The texts that stand for "none" lead to the folder the hook names or, if that is no
            // folder, to the initial browser folder. Another path that does not exist ends the
            // opening, with a warning if there is a text for it.
            if (f == texts.none || f == "<none>") {
                std::string candidate = hooks.addListFolder ? hooks.addListFolder() : "";
                f = IsFolder(candidate) ? candidate : settings_.InitialBrowserFolder;
            } else {
                const std::string refusal = RefusalOfNonArchiveFile(f);
                if (!refusal.empty() && hooks.showWarning) hooks.showWarning(refusal);
                browse.openingGuard = false;
                return;
            }
        }
    }
    const std::string shown = hooks.locationText ? hooks.locationText() : browse.location;
    // Opening the shown location again keeps the earlier value, so a refresh does not lose the
    // place the user came from.
    if (shown != f) browse.locationBeforeOpening = shown;
    browse.dialogFileName = f;
    if (f != "/" && IsRegularFile(f) && hooks.addRecentArchive)
        hooks.addRecentArchive(ShownLocation(state_, f));
    browse.lastOpenedPath = f;
    // Edited previews belong to one archive. Opening it again keeps the flag, and with it the
    // preview folder and its name below; another archive drops the flag, so the old folder is
    // wiped and a new name is made.
    if (f != browse.editedPreviewsArchive) {
        browse.editedPreviews = false;
        browse.editedPreviewsArchive.clear();
    }
    if (!browse.editedPreviews && !state_.previewFolderName.empty()) {
        WipePreviewFolder(state_.previewFolder);
        state_.previewFolder.clear();
    }
    // The TAR staged in the second temporary folder, listed again after a change made in it,
    // keeps its folder.
    const std::string& second = state_.secondTempFolder;
    // The character after the folder's name must be a slash, or a folder whose name merely begins
    // alike would match. With "/w/t1" as the second folder, "/w/t1/a.tar" has a slash at index 5
    // and keeps the folder, while "/w/t10/a.tar" has a 0 there and does not.
    const bool relistsStage = !second.empty() && f.size() > second.size() &&
                              f.compare(0, second.size(), second) == 0 &&
                              (second.back() == '/' || f[second.size()] == '/');
    if (!relistsStage) {
        if (!second.empty()) WipePreviewFolder(second);
        state_.secondTempFolder.clear();
    }

    state_.encrypted = false;
    backendKey.clear();
    backendState.lastDetectedBackend.clear();
    browse.lastOperationWord.clear();
    if (!browse.editedPreviews) NewPreviewFolder();

    if (hooks.showExtractSubPage) hooks.showExtractSubPage(1);
    int64_t volumes = 0;
    uint64_t totalSize = 0;
    // A negative count becomes 0, because the cast to unsigned would turn -1 into a huge number.
    if (ListArchiveVolumes(f, volumes, totalSize) == 0)
        state_.ArchiveVolumeCount = uint64_t(volumes > 0 ? volumes : 0);

    GetBackendForPath(f, backendKey, backendState, texts.backend);
    // 7z lists and extracts the entries of a TAR read as a stream, whatever its compression.
    if (!state_.tarReadAsStream.empty()) backendKey = backend::kSevenZip;
    run_.backendKey = backendKey;
    if (hooks.backendChanged) hooks.backendChanged(backendKey);

    if (IsSingleFileKey(backendKey) || backendKey == backend::kPaq ||
        backendKey == backend::kZpaq) {
        ResetListingState();
        ListArchiveByBackend();
    } else if (backendKey == backend::kKiv) {
        ResetListingState();
        PrepareLister();
        // This branch lists directly instead of through ListArchiveByBackend, so the filters and
        // InitialBrowserFolder stay as they are, and the inner TAR and the history are handled
        // here.
        ListSingleFileArchive(tables_.StringGridList, state_, options, texts.other,
                              {browse.dialogFileName, browse.location, backendKey});
        AutoOpenInnerTar();
        Call(hooks.addToSessionHistory);
    } else if (backendKey == backend::kSevenZip) {
        ResetListingState();
        PrepareLister();
        OpenSevenZipArchive(lister_, openingHooks_, opening);
    } else if (backendKey == backend::kAce) {
        ResetListingState();
        if (settings_.FreeSoftwareMode > 0) {
            if (hooks.showInfo)
                hooks.showInfo(
                    ComplianceRefusalText("ACE", settings_.FreeSoftwareMode, texts.backend));
            Call(hooks.saveAndRestart);
            return; // the program restarts: the guard stays on
        }
        tools.UseSystem7z = settings_.UseSystem7z;
        if (!ToolExists(ResolveBundledTool(tools, "unace", "unace"))) {
            // The message is shown once, but the restart follows each time the tool is missing.
            // The guard stays on here as well.
            if (!browse.unacePluginMessageShown && hooks.showInfo)
                hooks.showInfo(texts.unacePrefix + texts.backend.pluginMissing);
            browse.unacePluginMessageShown = true;
            Call(hooks.hideMainWindow);
            Call(hooks.saveAndRestart);
            return;
        }
        ListArchiveByBackend();
    } else if (backendKey == backend::kArc) {
        ResetListingState();
        ListArchiveByBackend();
    } else {
        ResetListingState();
        // The guard is lifted before the listing because this branch also serves the file browser:
        // with it on, an opening started from browsePath would return at once.
        browse.openingGuard = false;
        ListArchiveByBackend();
    }
    // The 7z opening shows its listing through its own hooks, and the file browser through
    // browsePath, so neither is shown a second time here.
    if (backendKey != backend::kFileBrowser && backendKey != backend::kSevenZip)
        Call(hooks.showListing);
    Call(hooks.openingDone);
    browse.openingGuard = false;
}

// --- the listings of the other backends

void ArchiveBrowser::ListArchiveByBackend() {
    // Includes everything but keeps the exclude filter. It has to come before PrepareLister, which
    // copies both filters to the lister.
    SetFilters("*", browse.excludeFilter);
    state_.modeLabel = texts.other.browsing;
    state_.summaryText = texts.other.notAvailable;
    if (backendKey == backend::kFileBrowser) {
        if (hooks.browsePath) hooks.browsePath(browse.dialogFileName);
    } else {
        // The archive's own folder becomes the initial browser folder, which OpenArchiveOrFolder
        // falls back to when there is no location to show.
        settings_.InitialBrowserFolder = PathBeforeDelimiter(browse.dialogFileName);
    }
    PrepareLister();
    SingleFileSource source{browse.dialogFileName, browse.location, backendKey};
    if (IsSingleFileKey(backendKey)) {
        ListSingleFileArchive(tables_.StringGridList, state_, options, texts.other, source);
        AutoOpenInnerTar();
    } else if (backendKey == backend::kPaq) {
        ListPaqArchive(tables_.StringGridList, state_, options, texts.other, source,
                       hooks.showWarning);
        AutoOpenInnerTar();
    } else if (backendKey == backend::kZpaq) {
        ParseZpaqList();
        Call(hooks.checkEncryptionOnOpen);
        // The inner TAR is opened only if neither the full paths setting nor this extract option
        // is 1.
        if (settings_.ZpaqFullPaths != 1 && settings_.ZpaqExtractOption[2] != 1) AutoOpenInnerTar();
    } else if (backendKey == backend::kAce) {
        ParseUnaceList();
    } else if (backendKey == backend::kArc) {
        ListArcArchive("browse");
        Call(hooks.checkEncryptionOnOpen);
        AutoOpenInnerTar();
    }
    Call(hooks.addToSessionHistory);
}

// Relies on an earlier PrepareLister for the tools, the password and the keyfile. The archive is
// the open location, so both archive fields get the same path.
extract::ExtractInputs ArchiveBrowser::ListInputs(const std::string& key) {
    extract::ExtractInputs in;
    in.archive = browse.location;
    in.openArchive = browse.location;
    in.backendKey = key;
    in.tools = tools;
    in.compliance = settings_.FreeSoftwareMode;
    in.consoleInterface = 2;
    in.password = lister_.input.password;
    in.keyfile = lister_.input.keyfile;
    in.hooks.showWarning = hooks.showWarning;
    in.hooks.showError = hooks.showError;
    return in;
}

// Runs one listing command and leaves its output lines in run_.MemoList for the reader that the
// caller runs next. Only a tool that cannot be started is reported here; other exit codes pass
// without a message.
void ArchiveBrowser::RunListCommand(const std::string& command, const std::string& mode,
                                    const std::string& toolName) {
    state_.listingStyle.clear();
    stdinText.text.clear();
    stdinText.sendOnce = false;
    run_.includeFilter = browse.includeFilter;
    run_.MemoList.clear();
    // The old output is already cleared at this point, so after an empty command the reader finds
    // no lines instead of those of the archive before.
    if (command.empty()) return;
    int code = RunListing(run_, command, mode);
    if (code == platform::kExitCannotStart && hooks.showWarning)
        hooks.showWarning(toolName + ": " + texts.cannotStart);
}

// Builds the command, runs it and lets the reader turn the collected lines into grid rows; the ACE
// and ARC listings take the same three steps.
void ArchiveBrowser::ParseZpaqList() {
    extract::ExtractResult out;
    extract::BuildZpaqExtractCommand(ListInputs(backend::kZpaq), "list", "all", false, out);
    RunListCommand(out.Cmd, "list", "zpaq");
    ReadZpaqListing(run_.MemoList, tables_.StringGridList, state_, options, texts.other);
}

void ArchiveBrowser::ParseUnaceList() {
    if (settings_.FreeSoftwareMode > 0) {
        if (hooks.showInfo)
            hooks.showInfo(ComplianceRefusalText("ACE", settings_.FreeSoftwareMode, texts.backend));
        Call(hooks.saveAndRestart);
        return;
    }
    extract::ExtractResult out;
    extract::BuildAceExtractCommand(ListInputs(backend::kAce), "list", "all", false, out);
    RunListCommand(out.Cmd, "list", "unace");
    ReadUnaceListing(run_.MemoList, tables_.StringGridList, state_, options, texts.other);
}

void ArchiveBrowser::ListArcArchive(const std::string& mode) {
    (void)mode; // browse and flat read alike
    extract::ExtractResult out;
    extract::BuildArcExtractCommand(ListInputs(backend::kArc), "info", "all", false, out);
    // Has to be set before the command runs. ResetListingState turned it off, and here it is on
    // when the include filter lets everything through.
    lister_.wholeArchive = browse.includeFilter == "*";
    RunListCommand(out.Cmd, "list", "arc");
    uint64_t archiveSize = 0;
    std::error_code error;
    if (IsRegularFile(browse.dialogFileName))
        archiveSize = fs::file_size(browse.dialogFileName, error);
    // On failure file_size returns the largest possible value, so 0 is passed instead. A path that
    // is no regular file also gives 0.
    ReadUnarcListing(run_.MemoList, tables_.StringGridList, state_, options, texts.other,
                     error ? 0 : archiveSize);
}

// Opens the TAR inside a freshly listed archive if the setting is on and ShouldOpenInnerTar
// agrees, judging by the grid and the sizes. The mark is set before the test and the hooks, so a
// listing that comes back here during the opening does not start it again.
void ArchiveBrowser::AutoOpenInnerTar() {
    if (settings_.OpenInnerTar == 0 || browse.innerTarChecked) return;
    browse.innerTarChecked = true;
    uint64_t setSize = 0;
    GetArchiveSetSize(browse.location, setSize);
    if (!ShouldOpenInnerTar(tables_.StringGridList, browse.location, settings_.MaxAutoOpenTarSize,
                            setSize))
        return;
    // Row 1 is marked before either hook is called, so the item to open is already selected in the
    // grid. The false given to openItem sets this apart from the forced opening in
    // OpenSelectedAsArchive.
    tables_.StringGridList.SetCell(1, column::kSelection, "1");
    if (hooks.openInnerTar)
        hooks.openInnerTar();
    else if (hooks.openItem)
        hooks.openItem(false);
}

// --- the views of 7z and unrar archives

bool ArchiveBrowser::LocationOpenedAsArchive() const {
    if (backendKey == backend::kFileBrowser || backendKey.empty()) return false;
    // Without a hook that tells what the window shows, the archive counts as shown.
    return !hooks.locationText || hooks.locationText() == browse.location;
}

bool ArchiveBrowser::FlatViewActive() const {
    return opening.flatFlag == 1;
}

void ArchiveBrowser::SyncArchiveTree() {
    const std::string& include = browse.includeFilter;
    if (include.size() <= 2) return;
    if (settings_.ArchiveTreeUpdate != 1 && settings_.ArchiveTreeUpdate != 2) return;
    std::string level = include.substr(0, include.size() - 2);
    if (level == "/") return;
    const ListingGrid& folders = tables_.StringGridAddressAllFolders;
    // Above this limit, which depends on the speed level, the tree is left alone and no row is
    // searched for.
    if (folders.RowCount() > TreeSyncRowLimit(settings_.BrowserSpeedLevel)) return;
    size_t row = TreeRowOfLevel(folders, level);
    // Setting 1 first selects item 0 and then the level's row; setting 2 goes straight to the row.
    if (settings_.ArchiveTreeUpdate == 1 && hooks.selectArchiveTreeItem)
        hooks.selectArchiveTreeItem(0);
    browse.archiveTreeIndex = row;
    if (hooks.selectArchiveTreeItem) hooks.selectArchiveTreeItem(row);
}

// Lists the open archive again with the filters and the view mode its caller has set. Where
// folders are implied but not listed, or the listing holds more than the view, MergeOmittedFolders
// works out the rows from the tables and the result is shown here.
void ArchiveBrowser::RefreshArchiveView() {
    state_.listingProgressPercent = 85;
    if (hooks.showProgress) hooks.showProgress(85);
    // Holds back the runner's own display, through the lambdas of ConnectHooks, while the listing
    // is still to be merged. On the first listing after a reset the flag is off; folders found
    // during it are caught by the second test below.
    if (state_.OmittedFoldersFound) browse.showAllowed = false;
    state_.PreviousArchiveFolder = state_.currentLevel;
    PrepareLister();
    // The mode is told by comparing labels, so viewMode has to be set from texts.other.browsing
    // itself. The flat view and the found view both list as "flat".
    std::string mode = browse.viewMode == texts.other.browsing ? "browse" : "flat";
    ListWithSevenZipOrRar(lister_, mode);
    browse.showAllowed = true;
    state_.modeLabel = browse.viewMode;
    SyncArchiveTree();
    // A listing made under "-spd" holds every entry: the view's level is kept here.
    const bool listedWhole = lister_.listedLiterally && mode == "browse";
    if (!state_.OmittedFoldersFound && !listedWhole) return;
    ViewFilters filters{browse.includeFilter, browse.excludeFilter, browse.searchFlag, listedWhole};
    MergeOmittedFolders(tables_, state_, options, filters);
    // The search mark holds for one merge only.
    browse.searchFlag = false;
    if (browse.viewMode == texts.other.browsing) Call(hooks.selectPreviousItem);
    Call(hooks.showListing);
    Call(hooks.revealFocusItem);
}

void ArchiveBrowser::ShowFlatListing() {
    SetFilters("*", "");
    browse.viewMode = texts.other.flatView;
    opening.flatFlag = 1;
    RefreshArchiveView();
    Call(hooks.addToSessionHistory);
}

// Leaves the filters alone, so the caller has to set them for the wanted level first.
void ArchiveBrowser::ShowBrowseListing() {
    browse.viewMode = texts.other.browsing;
    opening.flatFlag = 0;
    RefreshArchiveView();
    Call(hooks.addToSessionHistory);
}

// Keeps the include filter as the search pattern and drops the exclude filter, so matches at any
// depth are not held back by the level shown before. A search with advanced filters is left out of
// the session history.
void ArchiveBrowser::ShowFoundListing(bool advancedFilters) {
    SetFilters(browse.includeFilter, "");
    browse.viewMode = texts.found;
    browse.searchFlag = true;
    RefreshArchiveView();
    if (!advancedFilters) Call(hooks.addToSessionHistory);
}

void ArchiveBrowser::BrowseArchiveLevel(const std::string& level) {
    SetFilters(level + "*", level + "*/*");
    ShowBrowseListing();
}

void ArchiveBrowser::SwitchToBrowseView() {
    if (backendKey == backend::kSevenZip) {
        SetFilters("*", "*/*");
        state_.LastArchiveRootFolder = state_.ArchiveRootFolder;
        if (!state_.ArchiveRootFolder.empty()) {
            std::string root = state_.ArchiveRootFolder;
            if (root.back() != '/') root += '/';
            SetFilters(root + "*", root + "*/*");
            state_.ArchiveRootFolder.clear();
        }
        browse.viewMode = texts.other.browsing;
        opening.flatFlag = 0;
        RefreshArchiveView();
        AutoOpenInnerTar();
        Call(hooks.addToSessionHistory);
    } else if (backendKey == backend::kFileBrowser) {
        // The file browser has no archive to list, so it goes to the computer's root; with other
        // backends the call does nothing.
        Call(hooks.showComputerRoot);
        Call(hooks.addToSessionHistory);
    }
}

} // namespace listing
