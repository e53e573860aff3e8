#include "app/browser/OpenItems.h"

#include "app/browser/ArchiveOpening.h"
#include "app/browser/SelectionCommands.h"
#include "app/browser/ToolbarWindow.h"
#include "app/extract/DirectExtraction.h"
#include "app/extract/ExtractJobRun.h"
#include "app/filetools/ChecksumCommands.h"
#include "app/filetools/CustomAppCommands.h"
#include "app/filetools/DeletionCommands.h"
#include "app/filetools/ImageViewerCommands.h"
#include "app/filetools/StagedTarChanges.h"
#include "app/filetools/SystemToolCommands.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/ProgramWindows.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "app/places/AddressBarWindow.h"
#include "app/places/LocationCommands.h"
#include "app/places/NavigationEntryPoints.h"
#include "app/places/SessionHistoryWindow.h"
#include "app/places/UserDataFiles.h"
#include "browser/BrowseRules.h"
#include "browser/OpenItemRules.h"
#include "browser/RunConfirmation.h"
#include "config/Startup.h"
#include "create/TarStreamRewrite.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractEntryRules.h"
#include "extract/ExtractJob.h"
#include "extract/StagedTar.h"
#include "extract/UnfinishedEntries.h"
#include "listing/BackendChoice.h"
#include "listing/EncryptionProbe.h"
#include "listing/OpenErrors.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/PrivateTempFolder.h"
#include "tools/Deletion.h"
#include "tools/EngineChecksums.h"
#include "tools/ImageHelpers.h"
#include "tools/UnitImgViewer.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ShellOpen.h"
#include "util/ToolErrorLines.h"
#include "util/UnitDlg.h"
#include "util/WorkFolderItems.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

constexpr int kTextRunQuestion = 49;
constexpr int kTextExtractEverything = 259;
constexpr int kTextBadName = 683;
constexpr int kTextDangerous = 684;
constexpr int kTextExtractError = 926;
constexpr int kTextExistsOverwrite = 932;
constexpr int kTextCannotOpen = 1249;
// How long an opener is watched: one that fails later has handed the file on.
constexpr auto kOpenerWatch = std::chrono::seconds(30);
constexpr int kTextWindowsExecutable = 1013;
constexpr int kTextDisambiguation = 898;
constexpr int kTextPartialNotImplemented = 1112;

void WaitWithEvents(int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// A name that exists on disk is opened whatever its characters, and so is an entry of a 7z-family
// archive; the refusal of any other is said.
bool NameRefused(TFormKivch& form, const std::string& path) {
    const bool onDisk = !path.empty() && path[0] == '/' && PathExists(path);
    if (!extract::ItemNameRefused(path, form.state.BackendKey, onDisk)) return false;
    form.windows.FormDlg->ShowWarningMessage(Text(form, kTextBadName) + " " + VisibleName(path));
    return true;
}

listing::ListingGrid& ListingGrid(TFormKivch& form) {
    return form.state.listing.StringGridList;
}

bool HasListedItem(TFormKivch& form) {
    const listing::ListingGrid& grid = ListingGrid(form);
    return grid.RowCount() >= 2 && !grid.Cell(1, 1).empty();
}

// The listing holds one item (single-stream formats extract only whole).
bool AtMostOneItem(TFormKivch& form) {
    return ListingGrid(form).RowCount() < 3;
}

std::vector<size_t> MarkedRows(TFormKivch& form) {
    std::vector<size_t> rows;
    const listing::ListingGrid& grid = ListingGrid(form);
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, 16) == "1") rows.push_back(row);
    return rows;
}

// The folder the "extandrun" copies go to: the extract page's output folder, else the folder
// that holds the archive. Nothing (and the user told why) when the output folder's text cannot
// be used as a path.
std::optional<std::string> ExtractOutputFolder(TFormKivch& form) {
    std::string folder;
    if (form.extract) {
        const std::optional<std::string> output =
            UsablePathOf(form.windows, form.extract->EditOutExtract);
        if (!output) return std::nullopt;
        folder = *output;
    }
    if (folder.empty()) folder = form.browserView->HereFolder();
    return folder;
}

// Whether the backend of the open archive can extract one item here, else why not.
bool BackendExtractsItems(TFormKivch& form, bool warn) {
    const std::string& key = form.state.BackendKey;
    // The zpaq options that forbid one item's extraction are not offered here.
    if (key == "UN7Z" || key == "UNARC" || key == "UNZPAQ") return true;
    if (listing::IsStreamToolKey(key) || key == "UNQUAD" || key == "UNLPAQ" || key == "UNPAQ" ||
        key == "UNACE") {
        if (AtMostOneItem(form)) return true;
        if (warn) form.windows.FormDlg->ShowWarningMessage(Text(form, kTextPartialNotImplemented));
        return false;
    }
    return false;
}

// One extraction for opening and where its result landed.
struct OpenedCopy {
    int exitCode = -1;
    bool succeeded = false;
    std::string folder;   // the builder's output folder, as it is after the move (ends with "/")
    std::string itemName; // the extracted item relative to folder
    std::string allItemPath;
    std::string toolLabel;                 // the builder's label of the tool that ran
    std::string toolOutput;                // the last of what the tool wrote
    std::vector<std::string> removedLinks; // links taken out of the staging, below its top
};

// Builds the extraction of row (mode, scope), runs the tool into a staging folder and brings the
// checked result to where the builder put it: the preview folder or a whole-archive folder under
// the work folder, or the extraction output folder.
OpenedCopy ExtractForOpening(TFormKivch& form, size_t row, const std::string& mode,
                             const std::string& scope, bool extractAll) {
    AppState& state = form.state;
    OpenedCopy copy;
    const std::string archive = form.browserView->Location();
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    in.openArchive = archive;
    in.backendKey = state.BackendKey;
    in.focusedRow = row >= 1 && row <= in.listing.size() ? int(row) - 1 : -1;
    in.previewFolderName = state.listingState.previewFolderName;
    in.extractAllForRun = extractAll;
    in.overwritePolicy = 3;
    in.errorsNamed = true;
    in.linksJudgedByStaging = true;
    if (in.consoleInterface == 0) in.consoleInterface = 2;
    const bool intoWork = mode == "preview" || extractAll;
    if (intoWork && !platform::EnsurePrivateFolderAndParents(state.folders.WorkFolder)) return copy;
    const std::optional<std::string> output =
        intoWork ? state.folders.WorkFolder : ExtractOutputFolder(form);
    if (!output) return copy;
    const std::string target = *output;

    extract::ExtractResult built;
    std::string stagingPath;
    extract::ExtractJobHooks hooks;
    hooks.build = [&](const std::string& path, const std::string& staging,
                      extract::ExtractResult& out) {
        extract::ExtractInputs inputs = in;
        inputs.archive = path;
        stagingPath = staging;
        if (intoWork)
            inputs.workTempFolder = staging;
        else
            inputs.outputFolder = staging;
        const int code = extract::BuildExtractCommand(inputs, mode, scope, true, out);
        // A copy in the work folder (a compressed TAR's TAR, whose size nothing tells) stops
        // before that folder's disk is full.
        if (intoWork) out.RoomKept = extract::StageRoomKept(state.folders.WorkFolder);
        built = out;
        return code;
    };
    hooks.run = [&form, &copy, tools = in.tools](const extract::ExtractResult& out,
                                                 const extract::ToolRunView& view) {
        if (IsUnsafeCommandLine(out.Cmd, form.state.processOptions.metacharacterMode) != 0) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextDangerous) + " " +
                                                     MaskPasswordArgs(out.Cmd));
            return extract::ToolRun{};
        }
        // The window stays live meanwhile; what waits for the browser's tools waits for this too.
        const bool wasRunning = form.state.ListToolRunning;
        form.state.ListToolRunning = true;
        form.browserView->BeginBusy();
        extract::ToolRun run = extract::RunBuiltCommandLeavingOut(
            out, view.archive, tools, WaitWithEvents, LongWorkAwayFromWindow(form));
        form.browserView->EndBusy();
        form.state.ListToolRunning = wasRunning;
        copy.toolOutput = run.outputTail;
        return run;
    };
    hooks.checkInputs = [in](const std::string& path) {
        extract::ExtractInputs inputs = in;
        inputs.archive = path;
        return inputs;
    };
    AddLongWorkHooks(form, hooks);
    hooks.warn = in.hooks.showWarning;
    hooks.text = in.hooks.text;
    extract::ExtractJobOptions options;
    // Copies in the work folder are the program's own; in the user's output folder a taken
    // name is replaced only when the user says so.
    options.policy = intoWork ? extract::OverwritePolicy::Overwrite : extract::OverwritePolicy::Ask;
    hooks.ask = [&form, target](const std::string& relative) {
        std::string folder = target;
        AddTrailingBackslash(folder);
        const int answer = form.windows.FormDlg->AskWarningYesNo(folder + relative + " " +
                                                                 Text(form, kTextExistsOverwrite));
        return answer == mrYes ? extract::OverwritePolicy::Overwrite
                               : extract::OverwritePolicy::Skip;
    };
    options.innerTar = false;
    options.tools = in.tools;
    options.workFolder = BulkWorkFolder(state.folders);
    const extract::ArchiveOutcome outcome =
        extract::ExtractArchiveStaged(archive, target, options, hooks);
    if (!built.ListFile.empty()) std::filesystem::remove(built.ListFile);
    // Skipped, or stopped by the user: nothing to report.
    copy.exitCode =
        outcome.skipped || outcome.exitCode == platform::kExitStoppedByUser ? -2 : outcome.exitCode;
    copy.removedLinks = outcome.removedLinks;
    if (!outcome.succeeded) return copy;
    // A name the user kept (No to replacing it) holds the user's file, not the entry: it is
    // never handed on in the entry's place.
    if (!outcome.moved.skipped.empty()) {
        std::string kept;
        for (const std::string& relative : outcome.moved.skipped)
            kept +=
                "\n" + VisibleName(platform::WithTrailingSeparator(outcome.destination) + relative);
        form.windows.FormDlg->ShowWarningMessage(
            "Not opened: the entry was not extracted, as a file of yours keeps its name:" + kept);
        copy.exitCode = -2;
        return copy;
    }

    std::string builderFolder = extractAll          ? built.ExtractAllFolder
                                : mode == "preview" ? built.PreviewFolder
                                                    : built.OutDir;
    AddTrailingBackslash(builderFolder);
    if (stagingPath.empty() || builderFolder.compare(0, stagingPath.size(), stagingPath) != 0)
        return copy;
    copy.folder = outcome.destination + builderFolder.substr(stagingPath.size());
    copy.itemName = built.ExtractedItemName;
    copy.allItemPath = built.ExtractAllItemPath;
    copy.toolLabel = built.ToolLabel;
    copy.succeeded = true;
    if (extractAll) {
        state.opening.ExtractAllFolder = copy.folder;
    } else if (mode == "preview") {
        std::string folder = copy.folder;
        if (!folder.empty()) folder.pop_back();
        state.listingState.previewFolder = folder;
        // What the files came from and each as it came: a change against it is the user's
        // edit, also for a start after this instance has ended.
        RecordUnpackedFiles(folder, listing::ShownLocation(state.listingState, archive),
                            state.archiveBrowser.browse.openingTimeNs,
                            ItemsUnpackedInto(folder, outcome.destination, outcome.moved.moved));
    }
    return copy;
}

// The extracted copy of the item, when it lies inside the folder it was extracted to.
std::string CopyPath(const OpenedCopy& copy, const std::string& relative) {
    return browser::ExtractedCopyPath(copy.folder, relative);
}

// Extraction for opening failed, or left nothing where the item was to be: the password
// question's text only where the archive can hold a password and nothing else was said.
void ReportNotExtracted(TFormKivch& form, const std::string& words) {
    if (words.empty() && listing::IsEncryptionFormat(form.browserView->Location())) {
        ReportPreviewExtractionError(form);
        return;
    }
    form.windows.FormDlg->ShowWarningMessage("The selected item could not be extracted." +
                                             (words.empty() ? "" : "\r\n\r\n" + words));
}

// A failed extraction for opening, said for what it is in the tool's own words: a password it
// lacks, damage to the archive, or another reason.
void ReportOpeningFailure(TFormKivch& form, const OpenedCopy& copy) {
    const std::string archive = form.browserView->Location();
    const std::string words = listing::ToolFailureWords(copy.toolOutput);
    switch (ClassifyToolFailure(words, archive)) {
    case ToolFailure::Password:
        // A password was given: it is wrong, as every other road says; else one is asked for.
        if (PasswordGiven(form)) {
            form.windows.FormDlg->ShowWarningMessage(extract::kWrongPasswordText +
                                                     VisibleName(archive) +
                                                     (words.empty() ? "" : "\r\n\r\n" + words));
            ForgetPassword(form);
            return;
        }
        ReportPreviewExtractionError(form);
        return;
    case ToolFailure::Damage:
        form.windows.FormDlg->ShowErrorMessage(VisibleName(archive) + "\r\n" +
                                               listing::kDamagedEntryText + "\r\n\r\n" + words);
        return;
    case ToolFailure::Other:
        ReportNotExtracted(form, words);
        return;
    }
}

// The item was extracted, yet no file is where it was to be: a symbolic link whose target was
// not extracted with it (kept, leading to nothing), or one leading out of the folder (taken
// out), is said to be one; else the tool found no entry of its name, which is named.
void ReportMissingCopy(TFormKivch& form, const OpenedCopy& copy, std::string relative) {
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    bool link = platform::IsSymbolicLink(CopyPath(copy, relative));
    for (const std::string& removed : copy.removedLinks)
        link = link || removed == relative ||
               (removed.size() > relative.size() &&
                removed.compare(removed.size() - relative.size(), relative.size(), relative) == 0 &&
                removed[removed.size() - relative.size() - 1] == '/');
    if (!link) {
        ReportNotExtracted(form, extract::AbsentEntryReason(copy.toolLabel, VisibleName(relative)));
        return;
    }
    form.windows.FormDlg->ShowWarningMessage(
        VisibleName(relative) +
        "\r\nThe item is a symbolic link whose target is not extracted with it, or lies "
        "outside the archive: a link is not extracted on its own, so it cannot be opened.");
}

void SaveConfAndBookmarks(TFormKivch& form) {
    ConfigurationContext configuration = form.Configuration();
    SaveConf(configuration);
    SaveBookmarks(form);
}

void RunOnCopy(TFormKivch& form, const std::string& how, int index, const std::string& path) {
    if (how == "cust") {
        RunCustomApp(form, index, path);
    } else if (how == "run") {
        OpenWithApplication(form, path);
    } else if (how == "checkselected") {
        const std::string word = tools::ChecksumActionWord(index);
        if (tools::IsChecksumSaveMode(word))
            SaveChecksumOfArchiveItem(form, word, path);
        else if (!word.empty())
            RunChecksumCommand(form, word, path);
    } else if (how == "hexpselected") {
        BuildPreviewCommand(form, index == 0 ? "HEXPREVIEW" : "TEXTPREVIEW", path);
    } else if (how == "listcheckmotw") {
        DeletionContext context = MakeDeletionContext(form);
        std::string files;
        if (AppendEnginePath(context, path, files))
            RunEngineCommand(
                context, EngineCommand(context) + (index == 0 ? " MOTW " : " MOTWFULL ") + files,
                true, EngineFailureWords::ErrorsOnly);
    } else if (how == "compareselected") {
        RunCompareCommand(form, path);
    } else {
        RunAdvancedApp(form, index, path);
    }
}

// Opens one copy by kind; false when the user refused and the command ends.
bool OpenCopyAs(TFormKivch& form, const std::string& kind, const std::string& path) {
    if (kind == "tessaro") {
        OpenFileByType(form, 2, path);
    } else if (kind == "browser") {
        ShellOpen(PathBeforeDelimiter(path), MainShellContext(form), *form.windows.FormDlg);
    } else if (kind == "associated") {
        if (ConfirmRunByExtension(form, path, "") != 0) return false;
        OpenFileByType(form, 4, path);
    } else if (kind == "custom") {
        OpenFolderWith(form, path);
    }
    return true;
}

// The scope word that extracts the focused item alone: 7z takes the focused row only with a word
// other than "single" (which would extract the whole archive for one item).
std::string OneItemScope(const std::string& backendKey) {
    return backendKey == "UN7Z" ? "focused" : "single";
}

// Marked rows of the open archive, each extracted alone and handed to act;
// without marks the displayed level once (7z and ARC only). act returns false to stop.
void ForEachExtractedCopy(TFormKivch& form, const std::string& action,
                          const std::function<bool(const std::string& path, size_t row)>& act) {
    if (!HasListedItem(form) || AskPasswordIfEncrypted(form) != 0) return;
    const std::string& key = form.state.BackendKey;
    if (NoSelection(form) == 0) {
        for (size_t row : MarkedRows(form)) {
            if (!BackendExtractsItems(form, false)) return;
            // An entry that climbs is never extracted for opening.
            if (browser::EntryClimbs(ListingGrid(form).Cell(row, 12))) continue;
            const OpenedCopy copy = ExtractForOpening(form, row, action, OneItemScope(key), false);
            if (copy.exitCode == -2) continue;
            if (!copy.succeeded) {
                ReportOpeningFailure(form, copy);
                continue;
            }
            const std::string path = CopyPath(copy, copy.itemName);
            if (path.empty()) continue; // an entry that climbs is never handed on
            if (!PathExists(path)) {
                ReportMissingCopy(form, copy, copy.itemName);
                continue;
            }
            if (!act(path, row)) return;
        }
        return;
    }
    if (key != "UN7Z" && key != "UNARC") return;
    const OpenedCopy copy = ExtractForOpening(form, 1, action, "displayed", false);
    if (copy.exitCode == -2) return;
    if (!copy.succeeded) {
        ReportOpeningFailure(form, copy);
        return;
    }
    const std::string first = ListingGrid(form).Cell(1, 12);
    const std::string level = key == "UN7Z" ? PathBeforeDelimiter(first) : first;
    const std::string path = level.empty() ? copy.folder : CopyPath(copy, level);
    if (!path.empty()) act(path, 0);
}

// The engine extracts the open archive as the extraction page would (its scope), as a task;
// nothing is opened afterwards.
void RunKivExtraction(TFormKivch& form) {
    const std::string archive = form.browserView->Location();
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    in.openArchive = archive;
    in.backendKey = form.state.BackendKey;
    const std::string scope = form.extract ? form.extract->listScope.ExtractScope : "all";
    extract::ExtractResult out;
    if (extract::BuildExtractCommand(in, "neutral", scope, false, out) != 0) return;
    LauncherState& launcher = form.state.launcher;
    launcher.OperationWord = out.OperationWord;
    launcher.ArchiverStdinText = out.ArchiverStdinText;
    launcher.StdinOnce = false;
    RunTask(form, out.Cmd, out.JobId, out.OutDir);
    if (!out.ListFile.empty()) std::filesystem::remove(out.ListFile);
}

void OpenArchiveRow(TFormKivch& form, size_t row) {
    AppState& state = form.state;
    const listing::ListingGrid& grid = ListingGrid(form);
    const std::string& key = state.BackendKey;
    const bool extractAll = state.opening.ExtractAllForRun;
    if (browser::EntryClimbs(grid.Cell(row, 12))) return;
    if (key == "UNKIV") {
        RunKivExtraction(form);
        return;
    }
    if (!BackendExtractsItems(form, true)) return;
    if (AskPasswordIfEncrypted(form) != 0) return;
    OpenedCopy copy;
    if (key == "UN7Z" && extractAll) {
        const std::string scope = state.settings.ExtractAllScope == 0 ? "all" : "displayed";
        copy = ExtractForOpening(form, row, "ext", scope, true);
    } else {
        copy = ExtractForOpening(form, row, key == "UNACE" ? "extandrun" : "preview",
                                 OneItemScope(key), false);
    }
    state.opening.ExtractAllForRun = false;
    if (copy.exitCode == -2) return;
    if (!copy.succeeded) {
        ReportOpeningFailure(form, copy);
        return;
    }
    std::string relative = extractAll ? copy.allItemPath : copy.itemName;
    if (relative.empty() && AtMostOneItem(form)) relative = NameAfterDelimiter(grid.Cell(1, 1));
    const std::string path = CopyPath(copy, relative);
    if (path.empty() || !PathExists(path)) {
        if (path.empty()) return;
        ReportMissingCopy(form, copy, relative);
        return;
    }
    OpenFileByType(form, extractAll ? 4 : 3, path);
}

void ReportNoApplication(TFormKivch& form, const std::string& path) {
    form.windows.FormDlg->ShowWarningMessage(Text(form, kTextCannotOpen) + "\r\n" +
                                             VisibleName(path) + "\r\n" +
                                             "No application opens files of this type.");
}

// An opener that ends with a failure soon after its start found no application for the file.
void WatchOpener(TFormKivch& form, std::unique_ptr<platform::ChildProcess> started,
                 const std::string& path) {
    std::shared_ptr<platform::ChildProcess> opener(std::move(started));
    const auto since = std::chrono::steady_clock::now();
    auto* timer = new QTimer(&form);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, opener, path, since] {
        if (opener->Running() && std::chrono::steady_clock::now() - since < kOpenerWatch) return;
        timer->stop();
        timer->deleteLater();
        if (!opener->Running() && opener->ExitCode() != 0) ReportNoApplication(form, path);
    });
    timer->start();
}

// A file the user opens goes to the desktop's opener; when none starts, or it finds no
// application, the user is told. ShellOpen's result.
int OpenWithDesktop(TFormKivch& form, const std::string& path) {
    std::unique_ptr<platform::ChildProcess> opener;
    const int result =
        ShellOpenWatched(path, MainShellContext(form), *form.windows.FormDlg, opener);
    if (result == kShellOpenNotStarted)
        ReportNoApplication(form, path);
    else if (result == kShellOpenStarted)
        WatchOpener(form, std::move(opener), path);
    return result;
}

// Why the work folder has no room for the program's copy of the compressed TAR's TAR, with the
// room it takes and what that folder has; empty when it has room, or the size is not told.
std::string NoRoomForTarCopy(AppState& state, const std::string& archive) {
    const extract::TarStagePlace place =
        extract::PlaceTarStage(archive, "", BulkWorkFolder(state.folders));
    return place.folder.empty() ? place.lack : std::string();
}

// The compressed TAR shown on the entries of its TAR, read from the stream its tool writes,
// without the program's copy; why: the room that copy needs, and where.
void OpenTarAsStream(AppState& state, const std::string& archive, const std::string& why) {
    state.listingState.tarReadAsStream = archive;
    state.listingState.tarStreamNoCopyWords = why;
    OpenArchiveOrFolder(state, archive);
}

} // namespace

void ShowArchiveImageInViewer(TFormKivch& form, const std::string& path, const std::string& size,
                              const std::string& date) {
    const std::string ext = LowerCaseExtension(path);
    if (!IsImageExtension(ext)) return;
    TFormImgViewer& viewer = *form.windows.FormImgViewer;
    StringGrid& grid = viewer.StringGridImgViewer;
    grid.SetRowCount(1);
    grid.SetRowCount(2);
    grid.Cell(12, 1) = path;
    grid.Cell(1, 1) = NameAfterDelimiter(path);
    grid.Cell(2, 1) = ext;
    grid.Cell(3, 1) = size;
    grid.Cell(5, 1) = date;
    viewer.ViewerBusy = false;
    viewer.ViewerRow = 1;
    viewer.ShowImageInViewer("open");
    viewer.showMaximized();
}

int ConfirmProgramFile(TFormKivch& form, const std::string& path) {
    const AppState& state = form.state;
    if (!browser::RunConfirmationApplies(state.settings.RunConfirmMode, state.BackendKey) ||
        browser::RunConfirmationExtensions(state.settings.RunConfirmExtensions).empty() ||
        !browser::LooksLikeProgramFile(path))
        return 0;
    const int answer = form.windows.FormDlg->AskWarningYesNo(NameAfterDelimiter(path) + "\n\n" +
                                                             Text(form, kTextRunQuestion));
    return answer == mrYes ? 0 : -1;
}

void ReportPreviewExtractionError(TFormKivch& form) {
    form.windows.FormDlg->ShowWarningMessage(Text(form, kTextExtractError));
    ForgetPassword(form);
}

int OpenFileByType(TFormKivch& form, int mode, const std::string& path) {
    if (NameRefused(form, path)) return -1;
    if (mode == 2) {
        SaveConfAndBookmarks(form);
        OpenPathInNewWindow(form, path, "-ext2openasarchive");
        return 0;
    }
    if (mode == 3) {
        const int code = form.state.opening.OpenAsArchiveRequest ? 0 : GetArchiveTypeCode(path);
        if (code == 500) {
            const int answer = form.windows.FormDlg->AskWarningYesNoCancel(
                Text(form, kTextDisambiguation) + " " + NameAfterDelimiter(path) + " " +
                Text(form, kTextWindowsExecutable));
            if (answer == mrNo) {
                SaveConfAndBookmarks(form);
                OpenPathInNewWindow(form, path, "-ext2open");
                return 0;
            }
            if (answer != mrYes) return 0;
        } else if (code >= 0 && !(code >= 501 && code <= 503)) {
            SaveConfAndBookmarks(form);
            OpenPathInNewWindow(form, path, "-ext2open");
            return 0;
        }
    } else if (mode != 4) {
        return -1;
    }
    if (ConfirmProgramFile(form, path) != 0) return 0;
    return OpenWithDesktop(form, path) < 0 ? -1 : 0;
}

void OpenItem(TFormKivch& form) {
    AppState& state = form.state;
    BrowserView& view = *form.browserView;
    const listing::ListingGrid& grid = ListingGrid(form);
    size_t row = view.FocusedListingRow();
    if (row == 0 || row >= grid.RowCount() || grid.Cell(row, 1).empty() || NoMarkedItem(form) != 0)
        return;
    const std::string path = grid.Cell(row, 12);
    if (view.IsComputerView()) {
        view.BrowsePath(path);
        AddToSessionHistory(form);
        return;
    }
    if (NameRefused(form, path)) return;
    const bool folder = grid.IsFolderRow(row);
    if (!state.opening.OpenAsArchiveRequest && !folder) {
        const std::string type = grid.Cell(row, 2);
        if (ConfirmRunByExtension(form, grid.Cell(row, 1), type) != 0) return;
        const Settings& settings = state.settings;
        bool all = browser::NeedsWholeExtraction(
            state.BackendKey, type, grid.Cell(row, 1),
            browser::RunConfirmationExtensions(settings.ExtractAllExtensions));
        if (settings.ExtractAllMode == 0) {
            all = false;
        } else if (settings.ExtractAllMode == 1 && all) {
            const int answer = form.windows.FormDlg->AskInfoYesNo(
                "(" + AsciiLowerCase(type) + ") " + Text(form, kTextExtractEverything));
            if (answer == mrNo) all = false;
        }
        state.opening.ExtractAllForRun = all;
        if (all && !state.opening.ExtractAllFolder.empty()) {
            browser::DeletePreviewFolder(state.opening.ExtractAllFolder, state.folders.WorkFolder);
            state.opening.ExtractAllFolder.clear();
        }
    }
    if (folder) {
        EnterFolder(form);
        return;
    }
    row = view.FocusedListingRow();
    if (row == 0 || row >= grid.RowCount()) return;
    if (state.BackendKey == "FILEBROWSER") {
        const bool browseUnsupported = state.settings.BrowseNonCanonical != 0;
        if (browser::OpensWithDesktop(GetArchiveTypeCode(path), browseUnsupported) &&
            !state.opening.OpenAsArchiveRequest) {
            if (ConfirmProgramFile(form, path) != 0) return;
            OpenWithDesktop(form, path);
        } else {
            OpenArchiveOrFolder(state, path);
        }
        return;
    }
    OpenArchiveRow(form, row);
}

void OpenItemAsArchive(TFormKivch& form) {
    form.state.opening.OpenAsArchiveRequest = true;
    OpenItem(form);
    form.state.opening.OpenAsArchiveRequest = false;
}

void OpenInnerTar(TFormKivch& form) {
    const std::string outer = form.browserView->Location();
    // The archive as it is before its TAR is taken: a change made in the TAR is written back
    // only over this very archive.
    const std::string outerState = create::ArchiveStateText(outer);
    QPointer<TFormKivch> window(&form);
    // The opening goes on until the TAR is listed: an extraction asked for meanwhile waits.
    form.state.archiveBrowser.browse.innerTarPending = true;
    QTimer::singleShot(0, &form, [window, outer, outerState] {
        if (!window) return;
        TFormKivch& form = *window;
        AppState& state = form.state;
        // The TAR's row is shown only where its tree is not: an opening given up shows the
        // compressed archive as it is, once the opening is over.
        struct RowShownIfNotOpened {
            TFormKivch& form;
            const std::string& outer;
            bool opened = false;
            ~RowShownIfNotOpened() {
                if (!opened && form.browserView->Location() == outer)
                    form.browserView->ShowListing();
            }
        } shown{form, outer};
        struct OpeningOver {
            bool& pending;
            ~OpeningOver() { pending = false; }
        } over{state.archiveBrowser.browse.innerTarPending};
        const listing::ListingGrid& grid = ListingGrid(form);
        // Another location was opened meanwhile.
        if (form.browserView->Location() != outer || grid.RowCount() != 2) return;
        if (AskPasswordIfEncrypted(form) != 0) return;
        const bool compressedTar = extract::ReadsThroughStagedTar(outer);
        if (const std::string lack = compressedTar ? NoRoomForTarCopy(state, outer) : "";
            !lack.empty()) {
            shown.opened = true;
            OpenTarAsStream(state, outer, lack);
            return;
        }
        const OpenedCopy copy =
            ExtractForOpening(form, 1, "preview", OneItemScope(state.BackendKey), false);
        if (copy.exitCode == -2) return;
        // A copy whose size nothing told was stopped before its disk was full.
        if (const std::string stopped = extract::RoomRunOutLine(copy.toolOutput);
            !copy.succeeded && compressedTar && !stopped.empty()) {
            shown.opened = true;
            OpenTarAsStream(state, outer,
                            "its TAR takes more room than that disk has (" + stopped + ")");
            return;
        }
        if (!copy.succeeded) {
            ReportOpeningFailure(form, copy);
            return;
        }
        std::string relative = copy.itemName;
        if (relative.empty()) relative = NameAfterDelimiter(grid.Cell(1, 1));
        std::string tar = CopyPath(copy, relative);
        if (tar.empty() || !platform::IsRegularFile(tar)) return;
        // 7-Zip names the stream of some short forms by the archive's stem ("x.tb2" gives "x"):
        // the TAR is opened under the name it has on every other road.
        if (const std::string named = CompressedTarInnerName(NameAfterDelimiter(outer));
            !named.empty() && NameAfterDelimiter(tar) != named) {
            const std::string renamed = PathBeforeDelimiter(tar) + named;
            if (platform::RenameNoReplace(tar, renamed) == platform::TransferResult::Done)
                tar = renamed;
        }
        // The copy outlives the opening that wipes the preview folder: it becomes the TAR's
        // second temporary folder, wiped when the next location is opened.
        const std::string folder = state.listingState.previewFolder;
        state.listingState.previewFolder.clear();
        // A staged TAR, no preview the user edits.
        RemovePreviewNote(folder);
        // The TAR is shown, and left, as the compressed archive it came from.
        listing::SetNestedArchive(state.listingState, tar, outer);
        NoteStagedTarOrigin(state, outer, outerState);
        shown.opened = true;
        OpenArchiveOrFolder(state, tar);
        state.listingState.secondTempFolder = folder;
    });
}

void EnterFolder(TFormKivch& form) {
    AppState& state = form.state;
    BrowserView& view = *form.browserView;
    const listing::ListingGrid& grid = ListingGrid(form);
    const size_t row = view.FocusedListingRow();
    if (row == 0 || row >= grid.RowCount()) return;
    const std::string path = grid.Cell(row, 12);
    if (path.empty()) return;
    if (view.IsComputerView()) {
        view.BrowsePath(path);
        AddToSessionHistory(form);
        return;
    }
    if (NameRefused(form, path) || !grid.IsFolderRow(row)) return;
    if (state.BackendKey == "FILEBROWSER") {
        view.BrowsePath(path);
        AddToSessionHistory(form);
    } else if (state.BackendKey == "UN7Z") {
        std::string level = path;
        AddTrailingBackslash(level);
        state.archiveBrowser.BrowseArchiveLevel(level);
    }
}

void ExtractSelectionAndRun(TFormKivch& form, const std::string& action, const std::string& how,
                            int index) {
    ForEachExtractedCopy(form, action, [&](const std::string& path, size_t) {
        RunOnCopy(form, how, index, path);
        return how != "compareselected";
    });
}

void OpenArchiveItemsWith(TFormKivch& form, const std::string& action, const std::string& kind) {
    if (kind == "imgviewer") {
        if (NoSelection(form) != 0) return;
        ForEachExtractedCopy(form, action, [&](const std::string& path, size_t row) {
            const listing::ListingGrid& grid = ListingGrid(form);
            ShowArchiveImageInViewer(form, path, grid.Cell(row, 3), grid.Cell(row, 5));
            return false;
        });
        return;
    }
    ForEachExtractedCopy(form, action, [&](const std::string& path, size_t) {
        return OpenCopyAs(form, kind, path);
    });
}

void OpenMarkedWith(TFormKivch& form, const std::string& kind) {
    // An entry of an archive has no path of its own: its extracted copy is handed on, as Enter
    // hands it (the entry's name would name a file of the program's current folder).
    if (!InFileBrowser(form)) {
        OpenArchiveItemsWith(form, "preview", kind);
        return;
    }
    if (!HasListedItem(form)) return;
    std::vector<std::string> paths;
    if (NoSelection(form) == 0) {
        for (size_t row : MarkedRows(form))
            paths.push_back(ListingGrid(form).Cell(row, 12));
    } else {
        paths.push_back(form.browserView->Location());
    }
    for (const std::string& path : paths) {
        if (kind == "custom") {
            OpenFolderWith(form, path);
            continue;
        }
        if (ConfirmRunByExtension(form, path, "") != 0) return;
        OpenFileByType(form, 4, path);
    }
}

void OpenInNewWindow(TFormKivch& form, int flag, const std::string& path) {
    if (!HasListedItem(form)) return;
    if (flag == 0) {
        OpenFileByType(form, 2, path);
        return;
    }
    if (InFileBrowser(form)) {
        if (NoSelection(form) == 0) {
            for (size_t row : MarkedRows(form))
                OpenFileByType(form, 2, ListingGrid(form).Cell(row, 12));
        } else {
            OpenFileByType(form, 2, form.browserView->Location());
        }
        return;
    }
    // An entry opens as its extracted copy, never the folder that holds the archive.
    if (NoSelection(form) == 0)
        OpenArchiveItemsWith(form, "preview", "tessaro");
    else
        OpenFileByType(form, 2, form.browserView->HereFolder());
}

void OpenJobListItem(TFormKivch& form) {
    const std::string path = FocusedJobListPath(form);
    if (path.empty()) return;
    if (ConfirmRunByExtension(form, path, "") != 0 || ConfirmProgramFile(form, path) != 0) return;
    ShellOpen(path, MainShellContext(form), *form.windows.FormDlg);
}

void ConnectOpenItemCommands(TFormKivch& form) {
    OnAction(form, "po_open_asarchive", [&form] { OpenFocusedItemAsArchive(form); });
    OnAction(form, "po_open_asarchivet", [&form] { OpenFocusedItemAsArchive(form); });
    OnAction(form, "po_open_associated", [&form] { OpenMarkedWith(form, "associated"); });
    OnAction(form, "po_open_custom", [&form] { OpenMarkedWith(form, "custom"); });
    OnAction(form, "po_open_tessaro", [&form] { OpenInNewWindow(form, 1, ""); });
    OnAction(form, "po_open_associatedt", [&form] { OpenMarkedWith(form, "associated"); });
    OnAction(form, "po_open_tessarot", [&form] {
        if (InFileBrowser(form))
            OpenInNewWindow(form, 1, "");
        else
            OpenArchiveItemsWith(form, "preview", "tessaro");
    });
    OnAction(form, "po_open_browser", [&form] {
        if (InFileBrowser(form))
            ExploreLocation(form, form.browserView->Location());
        else
            OpenArchiveItemsWith(form, "preview", "browser");
    });
}
