#include "app/filetools/ArchiveChecks.h"

#include "app/archive/RarDetection.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/MainWindowDesign.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskLaunch.h"
#include "config/SessionState.h"
#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractJob.h"
#include "extract/OtherExtract.h"
#include "extract/RepairCommands.h"
#include "extract/SevenZipExtract.h"
#include "extract/StagedTar.h"
#include "listing/BackendChoice.h"
#include "options/UnitPW.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/StartQuestion.h"
#include "tasks/TaskLauncher.h"
#include "tasks/UnitGwrap.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/GuiThreadWork.h"
#include "util/SplitVolumes.h"
#include "util/UnitDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kTextComputerRoot = 1060;
constexpr int kTextInvalidName = 683;
constexpr int kTextDangerous = 684;
constexpr int kTextOk = 680;
constexpr int kTextError = 327;
constexpr int kTextFileNotFound = 34;

QLineEdit* OpenIn(TFormKivch& form) {
    return form.browser ? form.browser->EditOpenIn : nullptr;
}

std::string OpenLocation(TFormKivch& form) {
    QLineEdit* edit = OpenIn(form);
    return edit ? TextBytes(edit) : "";
}

void SetOpenLocation(TFormKivch& form, const std::string& text) {
    if (QLineEdit* edit = OpenIn(form)) SetTextKeepingBytes(edit, text);
}

// The main window hides while the task window shows a run, when it is shown at all.
void HideMain(TFormKivch& form, bool& wasVisible) {
    wasVisible = form.isVisible();
    if (wasVisible) form.hide();
}
void ShowMain(TFormKivch& form, bool wasVisible) {
    if (wasVisible) ShowMainWindowAfterRun(form);
}

int64_t SizeOfCell(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}

int64_t SumRows(TFormKivch& form, bool selectedOnly) {
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    int64_t total = 0;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (!selectedOnly || grid.Cell(row, 16) == "1") total += SizeOfCell(grid.Cell(row, 3));
    return total;
}

bool ListingEmpty(TFormKivch& form) {
    const listing::ListingGrid& grid = form.state.listing.StringGridList;
    return grid.RowCount() < 2 || grid.Cell(1, 1).empty();
}

// The Kiv engine's information window on a file no backend lists; not waited for.
bool ShowKivDetails(TFormKivch& form, const std::string& path) {
    ToolLocations tools;
    tools.BinFolder = form.state.folders.BinFolder;
    tools.ProgramFolder = form.state.folders.ProgramFolder;
    const std::string command =
        ResolveKiv(tools).command + " list info " + QuoteForCommandLine(path);
    if (form.isVisible()) QApplication::processEvents();
    if (IsUnsafeCommandLine(command, form.state.processOptions.metacharacterMode) != 0) {
        if (!command.empty())
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextDangerous) + " " + command);
        return false;
    }
    platform::ChildProcess kiv;
    kiv.output = platform::OutputMode::Inherit;
    kiv.outlivesProgram = true;
    LaunchProcess(kiv, command, form.state.processOptions); // left running: it shows its window
    return true;
}

// The archives in a folder's whole tree, known by their type; its plain files are no archives to
// test, and links are not followed.
std::vector<std::string> ArchivesInFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> archives;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_symlink(error) || !it->is_regular_file(error)) continue;
        const std::string path = it->path().string();
        std::string backend;
        listing::BackendChoiceState choice;
        listing::GetBackendForPath(path, backend, choice);
        if (backend != listing::backend::kFileBrowser && backend != listing::backend::kCustom)
            archives.push_back(path);
    }
    std::sort(archives.begin(), archives.end());
    return archives;
}

std::string BatchResultText(TFormKivch& form, const std::string& code) {
    if (code.empty()) return {};
    if (code == "0") return Text(form, kTextOk);
    if (code == "255") return form.windows.FormGwrap->texts.Text(LtTaskHalted);
    return Text(form, kTextError);
}

// Whether 7-Zip's listing of the staged TAR file agrees with its reading of the stream (output),
// away from the window's thread.
bool StagedTarAgrees(TFormKivch& form, const std::string& archive, const std::string& tar,
                     const std::string& output) {
    const ToolLocations tools = ToolLocationsOf(form);
    bool agrees = false;
    std::atomic<bool> stop{false};
    constexpr int kTextStop = 524;
    RunOffGuiThreadWithStop(
        &form, extract::CheckingEntriesOf(archive), LauncherText(form.state.language, kTextStop),
        stop, [&] { agrees = extract::TarFileListsAsStreamRead(tools, tar, output, stop); });
    return agrees && !stop;
}

// The TAR written into stage by the quick tool, as a user writes it by hand, where there is one:
// whether it was written (a failure is judged by the usual road), or the user stopped it.
enum class QuickStage {
    NotWritten,
    Written,
    Stopped
};
QuickStage WriteQuickStage(TFormKivch& form, const std::string& archive,
                           const extract::TarStage& stage, const extract::TarStagePlace& place) {
    const std::vector<std::string> words =
        extract::QuickTarStageWords(archive, ToolLocationsOf(form));
    if (words.empty()) return QuickStage::NotWritten;
    bool written = false;
    std::atomic<bool> stop{false};
    constexpr int kTextStop = 524;
    RunOffGuiThreadWithStop(
        &form, extract::WritingTarOf(archive), LauncherText(form.state.language, kTextStop), stop,
        [&] { written = extract::WriteQuickTarStage(words, stage.file(), place, stop); });
    if (stop) return QuickStage::Stopped;
    return written ? QuickStage::Written : QuickStage::NotWritten;
}

// The list or test of a compressed TAR's TAR: its tool feeds 7-Zip's list or test of the stream,
// and the stream is kept as a TAR file in a stage of the work folder (PlaceTarStage); the list or
// test a TAR file gets is then run on that file, which decides, and the stage goes after the
// run. Where a quick tool writes the TAR (QuickTarStageWords), it writes the stage first and the
// file alone is read, as by hand. The code of the run: the tool's when it failed (nothing is read
// of a TAR cut short), else that of the TAR's list or test. Where the work folder has no room for
// the file, or its copy was given up before the folder's disk was full, the reading of the stream
// stands, with words.
int RunStagedTarCheck(TFormKivch& form, const extract::ExtractInputs& in, const std::string& mode,
                      const extract::ExtractResult& out) {
    AppState& state = form.state;
    LauncherState& launcher = state.launcher;
    const extract::TarStagePlace place =
        extract::PlaceTarStage(in.archive, "", BulkWorkFolder(state.folders));
    std::optional<extract::TarStage> stage;
    std::string why = place.lack;
    if (!place.folder.empty()) {
        stage.emplace(place.folder, CompressedTarInnerName(in.archive));
        if (!stage->valid()) {
            why = "it could not be made in " + place.folder + ": " + stage->problem();
            stage.reset();
        }
    }
    // The window says the list's or the test's end once, after every step.
    TFormGwrap* window = form.windows.FormGwrap;
    if (window) window->HoldEnd = true;
    const auto end = [window](int code) {
        if (window) window->EndHeldRun(code, {});
        return code;
    };
    const std::string backend = state.BackendKey;
    // The TAR file, as the archive's tool writes it.
    const auto stageTar = [&] {
        ::unlink(stage->file().c_str());
        launcher.OperationWord = "extract";
        launcher.ArchiverStdinText = out.ArchiverStdinText;
        launcher.StdinOnce = false;
        launcher.OutputFile = stage->file();
        launcher.CallerTitle = in.archive;
        launcher.ShownAs = mode;
        return RunTask(form, out.TarStageCmd, out.JobId, stage->file());
    };
    const QuickStage quick =
        stage ? WriteQuickStage(form, in.archive, *stage, place) : QuickStage::NotWritten;
    if (quick == QuickStage::Stopped) return end(platform::kExitStoppedByUser);
    if (quick == QuickStage::Written) {
        // Read as any TAR file, below.
    } else if (mode == "list" && stage && extract::StagedTarSize(in.archive)) {
        // A listing reads the TAR's headers alone: where the TAR's size is known and its stage
        // has room for it, the TAR is written out and listed as a file, and 7-Zip reads no
        // stream.
        const int staged = stageTar();
        if (staged != 0) return end(staged);
    } else {
        launcher.OperationWord = out.OperationWord;
        launcher.ArchiverStdinText = out.ArchiverStdinText; // the tool's standard input
        launcher.StdinOnce = false;
        launcher.FeederWords = platform::SplitCommandWords(out.TarStageCmd, false);
        launcher.FeederCheckText = out.TarStageCmd;
        if (stage) {
            launcher.FeederCopyFile = stage->file();
            launcher.FeederCopyRoomKept = place.roomKept;
            // The file's listing starts once the copy is whole, while 7-Zip may still read.
            if (mode == "test")
                launcher.FeederCopyCheckWords =
                    extract::TarFileListingWords(ToolLocationsOf(form), stage->file());
        }
        launcher.FeederWatch = extract::TarStreamWatch();
        launcher.CallerTitle = in.archive;
        launcher.ShownAs = mode;
        state.BackendKey = "UN7Z";
        form.state.settings.ConsoleInterfaceModeActive = uint8_t(out.consoleInterface);
        const int streamed = RunTask(form, out.Cmd, out.JobId, stage ? stage->file() : "");
        state.BackendKey = backend;
        const platform::FeederCopyEnd copy = state.tasks.result.FeederCopy;
        const int feeder = state.tasks.result.FeederExitCode;
        if (streamed == platform::kExitStoppedByUser) return end(streamed);
        if (!stage || !copy.whole) {
            // A run that never got going (its tool could not start) is told as the file's road
            // tells it.
            if (stage && !copy.lowRoom && copy.error == 0) {
                const int staged = stageTar();
                if (staged != 0) return end(staged);
            } else {
                form.windows.FormDlg->ShowWarningMessage(extract::StreamReadWords(
                    VisibleName(in.archive),
                    stage ? extract::CopyGivenUpWords(place.folder, copy) : why));
                return end(streamed);
            }
        } else if (feeder != 0 && feeder != 128 + SIGPIPE) {
            // The tool's own run judges its failure, as it always did.
            const int staged = stageTar();
            if (staged != 0) return end(staged);
        } else if (mode == "test" && streamed == 0 &&
                   extract::SevenZipSaidAllWell(state.tasks.result.OutputTail) &&
                   (copy.checked
                        ? extract::ListingAgreesWithStream(copy.checkExitCode, copy.checkOutput,
                                                           state.tasks.result.OutputTail)
                        : StagedTarAgrees(form, in.archive, stage->file(),
                                          state.tasks.result.OutputTail))) {
            // The file's own listing says what the stream's test read: its test would say the same.
            return end(streamed);
        }
    }
    // The staged TAR is listed or tested as any TAR file is; a sound stream of a file that is no
    // TAR at all is that file, listed or tested as the archive's own tool reads it.
    const bool holdsTar = extract::HoldsTarHeader(stage->file());
    extract::ExtractInputs plain = in;
    if (holdsTar) {
        plain.archive = stage->file();
        plain.backendKey = "UN7Z";
    } else {
        plain.readsInnerTar = false;
    }
    extract::ExtractResult tar;
    if (extract::BuildArchiveCheckCommand(plain, mode, "all", tar) != 0) return end(-1);
    state.BackendKey = plain.backendKey;
    launcher.OperationWord = tar.OperationWord;
    launcher.ArchiverStdinText = tar.ArchiverStdinText;
    launcher.StdinOnce = false;
    launcher.CallerTitle = in.archive;
    form.state.settings.ConsoleInterfaceModeActive = uint8_t(tar.consoleInterface);
    const int code = RunTask(form, tar.Cmd, tar.JobId, tar.OutDir);
    state.BackendKey = backend;
    return end(code);
}

} // namespace

int RunArchiveCheck(TFormKivch& form, const std::string& archive, const std::string& backend,
                    const std::string& mode, const std::string& scope,
                    const std::vector<std::string>& entries) {
    extract::ExtractInputs in = ExtractInputsFromForm(form, archive);
    in.backendKey = backend;
    if (!entries.empty()) {
        in.listing.clear();
        in.focusedRow = -1;
        for (const std::string& entry : entries)
            in.listing.push_back({entry, !entry.empty() && entry.back() == '/', true});
    }
    // A compressed TAR lists the entries its extraction gives: those of the TAR inside.
    in.readsInnerTar = form.state.settings.ExtractInnerTar == 1;
    extract::ExtractResult out;
    if (extract::BuildArchiveCheckCommand(in, mode, scope, out) != 0) return -1;
    LauncherState& launcher = form.state.launcher;
    form.state.settings.ConsoleInterfaceModeActive = uint8_t(out.consoleInterface);
    launcher.OperationWord = out.OperationWord;
    launcher.ArchiverStdinText = out.ArchiverStdinText;
    launcher.StdinOnce = false;
    const int code = out.TarStageCmd.empty() ? RunTask(form, out.Cmd, out.JobId, out.OutDir)
                                             : RunStagedTarCheck(form, in, mode, out);
    if (!out.ListFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(out.ListFile, ignored);
    }
    return code;
}

int64_t SumSelectedSizes(TFormKivch& form) {
    return form.state.launcher.TotalBytes = SumRows(form, true);
}

int64_t SumDisplayedSizes(TFormKivch& form) {
    return form.state.launcher.TotalBytes = SumRows(form, false);
}

int64_t SumArchiveSetSize(TFormKivch& form) {
    uint64_t size = 0;
    if (GetArchiveSetSize(OpenLocation(form), size) != 0) size = 0;
    return form.state.launcher.TotalBytes = int64_t(size);
}

void ListOrTestOpenArchive(TFormKivch& form, std::string mode, const std::string& scope,
                           const std::vector<std::string>& entries) {
    if (AskPasswordIfEncrypted(form) == -1) return;
    if (scope != "all" && ListingEmpty(form)) return;
    ClearMinimizedMarker(form.state.folders);
    bool wasVisible = false;
    HideMain(form, wasVisible);
    form.state.launcher.DetailedListing = mode != "details";
    if (mode == "details") mode = "list";
    if (scope == "all")
        SumArchiveSetSize(form);
    else if (scope == "displayed")
        SumDisplayedSizes(form);
    else
        SumSelectedSizes(form);
    const std::string backend = form.state.BackendKey;
    const std::string archive = OpenLocation(form);
    if (extract::ListsAndTests(backend))
        RunArchiveCheck(form, archive, backend, mode, scope, entries);
    form.state.launcher.DetailedListing = true;
    ShowMain(form, wasVisible);
}

namespace {

// One file of a batch: the listing row it came from (0: none), its path, and its result: the
// tool's exit code as text, empty when nothing ran.
struct BatchEntry {
    size_t row = 0;
    std::string path;
    std::string result;
};

// "tested" or "listed": what the mode does to an archive.
std::string DoneWord(const std::string& mode) {
    return mode == "test" ? "tested" : "listed";
}

// The files of the batch that no backend of the mode reads: named, five at most.
void SayNotRun(TFormKivch& form, const std::string& mode, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::string names;
    for (size_t i = 0; i < paths.size() && i < 6; ++i)
        names += "\r\n" + (i == 5 ? std::string("...") : VisibleName(paths[i]));
    form.windows.FormDlg->ShowWarningMessage("Not " + DoneWord(mode) +
                                             ", no archive that the program can " +
                                             (mode == "test" ? "test" : "list") + ":" + names);
}

// The entries in order, each by the backend of its type, the main window hidden by the caller:
// "test", "list" or "info" ("details": a list without the detailed flag, and the Kiv engine's
// window for a file no backend lists). A file no backend of the mode reads is said at the end.
void RunBatchEntries(TFormKivch& form, const std::string& mode, bool details,
                     std::vector<BatchEntry>& entries) {
    AppState& state = form.state;
    std::vector<std::string> notRun;
    // The archives are one task: a question their starts raise is asked once.
    const platform::StartQuestionTask task;
    for (BatchEntry& entry : entries) {
        if (std::filesystem::is_directory(entry.path)) {
            notRun.push_back(entry.path);
            continue;
        }
        SetOpenLocation(form, entry.path);
        const int encryption = DetectEncryption(form, entry.path, "closed");
        if (encryption == 2) continue;
        if (encryption == 4) {
            // Damaged or incomplete: said already; the archive's test counts as failed.
            entry.result = "2";
            continue;
        }
        uint64_t size = 0;
        if (GetArchiveSetSize(entry.path, size) != 0) size = 0;
        state.launcher.TotalBytes = int64_t(size);
        std::string backend;
        listing::BackendChoiceState choice;
        listing::GetBackendForPath(entry.path, backend, choice);
        state.BackendKey = backend;
        // Every archive is listed by its own backend's list, and tested by its test.
        if (extract::ListsAndTests(backend)) {
            entry.result = std::to_string(RunArchiveCheck(form, entry.path, backend, mode, "all"));
            if (entry.result == "-1") entry.result.clear();
        } else if (details) {
            if (!ShowKivDetails(form, entry.path)) break;
        } else {
            notRun.push_back(entry.path);
        }
        if (StopAllMarkerExists(state.folders)) break;
    }
    SayNotRun(form, mode, notRun);
}

// The entries of the paths: a folder in a test stands for the archives it holds; one that holds
// none stays itself, and is said as not tested.
void AddBatchEntries(std::vector<BatchEntry>& entries, size_t row, const std::string& path,
                     const std::string& mode) {
    if (mode == "test" && std::filesystem::is_directory(path)) {
        std::vector<std::string> archives = ArchivesInFolder(path);
        if (!archives.empty()) {
            for (std::string& archive : archives)
                entries.push_back({row, std::move(archive), {}});
            return;
        }
    }
    entries.push_back({row, path, {}});
}

// Before anything runs: the archives the mode cannot do, each with why, are said and left out
// of the run. How many were left out.
size_t SayWhatCannotRun(TFormKivch& form, const std::string& mode,
                        std::vector<BatchEntry>& entries) {
    if (mode != "list" && mode != "info") return 0;
    const bool innerTar = form.state.settings.ExtractInnerTar == 1;
    std::map<std::string, std::vector<std::string>> byReason;
    std::vector<BatchEntry> kept;
    for (BatchEntry& entry : entries) {
        const std::string why = extract::WhyStreamHasNoList(entry.path, innerTar);
        if (why.empty())
            kept.push_back(std::move(entry));
        else
            byReason[why].push_back(entry.path);
    }
    const size_t leftOut = entries.size() - kept.size();
    entries.swap(kept);
    for (const auto& [why, names] : byReason) {
        std::string text = "Not listed, " + why + ":";
        for (size_t i = 0; i < names.size() && i < 6; ++i)
            text += "\r\n" + (i == 5 ? std::string("...") : VisibleName(names[i]));
        form.windows.FormDlg->ShowWarningMessage(text);
    }
    return leftOut;
}

// A batch asked for with nothing to run on says so.
void SayNothingChosen(TFormKivch& form, const std::string& mode) {
    form.windows.FormDlg->ShowWarningMessage("Nothing to " +
                                             std::string(mode == "test" ? "test" : "list") +
                                             ": select the archives first.");
}

} // namespace

void BatchListOrTest(TFormKivch& form, std::string mode) {
    AppState& state = form.state;
    listing::ListingGrid& grid = state.listing.StringGridList;
    bool anySelected = false;
    for (size_t row = 1; row < grid.RowCount() && !anySelected; ++row)
        anySelected = grid.Cell(row, 16) == "1";
    if (ListingEmpty(form) || !anySelected) {
        SayNothingChosen(form, mode == "batchtest" ? "test" : mode);
        return;
    }

    ClearExtractList(form);
    ClearMinimizedMarker(state.folders);
    bool wasVisible = false;
    HideMain(form, wasVisible);
    const bool writeResults = mode == "batchtest" || mode == "batchlist";
    if (writeResults) {
        // The task window closes after each archive, whatever the user's reporting level.
        state.launcher.ReportingLevelOverride = 4;
        mode = mode == "batchtest" ? "test" : "list";
    }
    state.launcher.DetailedListing = mode != "details";
    const bool details = mode == "details";
    if (details) mode = "list";
    const std::string savedLocation = OpenLocation(form);

    std::vector<BatchEntry> entries;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, 16) != "1") continue;
        const std::string path = grid.Cell(row, 12);
        if (IsUncarriableName(path) != 0) {
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextInvalidName) + " " +
                                                     VisibleName(path));
            state.launcher.ReportingLevelOverride = -1;
            ShowMain(form, wasVisible);
            return;
        }
        AddBatchEntries(entries, row, path, mode);
    }
    RunBatchEntries(form, mode, details, entries);

    if (writeResults) {
        state.launcher.ReportingLevelOverride = -1;
        // A folder's row shows the first failure among its archives.
        std::map<size_t, std::string> results;
        for (const BatchEntry& entry : entries) {
            std::string& result = results[entry.row];
            if ((result.empty() || result == "0") && !entry.result.empty()) result = entry.result;
        }
        for (const auto& [row, result] : results)
            grid.SetCell(row, 11, BatchResultText(form, result));
        if (form.browserView) form.browserView->ShowListing();
    }
    SetOpenLocation(form, savedLocation);
    state.BackendKey = listing::backend::kFileBrowser;
    state.launcher.DetailedListing = true;
    ShowMain(form, wasVisible);
}

std::vector<int> ListOrTestArchiveFiles(TFormKivch& form, const std::string& mode,
                                        const std::vector<std::string>& paths) {
    AppState& state = form.state;
    std::vector<BatchEntry> entries;
    for (const std::string& path : paths)
        AddBatchEntries(entries, 0, path, mode);
    const size_t leftOut = SayWhatCannotRun(form, mode, entries);
    ClearMinimizedMarker(state.folders);
    bool wasVisible = false;
    HideMain(form, wasVisible);
    state.launcher.DetailedListing = true;
    const std::string savedLocation = OpenLocation(form);
    const std::string savedBackend = state.BackendKey;
    RunBatchEntries(form, mode, false, entries);
    SetOpenLocation(form, savedLocation);
    state.BackendKey = savedBackend;
    ShowMain(form, wasVisible);
    std::vector<int> codes(leftOut, -1);
    for (const BatchEntry& entry : entries)
        codes.push_back(entry.result.empty() ? -1 : std::atoi(entry.result.c_str()));
    return codes;
}

void TestArchives(TFormKivch& form, const std::string& mode) {
    if (OpenLocation(form) == Text(form, kTextComputerRoot)) return;
    if (form.state.BackendKey == listing::backend::kFileBrowser)
        BatchListOrTest(form, mode);
    else
        ListOrTestOpenArchive(form, mode, "all");
}

void RepairArchive(TFormKivch& form, const std::string& action) {
    AppState& state = form.state;
    const std::string savedBackend = state.BackendKey;
    const std::string savedOperation = state.launcher.OperationWord;
    const std::string savedLocation = OpenLocation(form);
    std::string target = savedLocation;
    if (state.BackendKey == listing::backend::kFileBrowser) {
        target.clear();
        const listing::ListingGrid& grid = state.listing.StringGridList;
        const int current = form.browser && form.browser->ListViewBrowser
                                ? form.browser->ListViewBrowser->currentIndex().row()
                                : -1;
        if (current >= 0 && size_t(current) + 1 < grid.RowCount())
            target = grid.Cell(size_t(current) + 1, 12);
    }
    SetOpenLocation(form, target);
    std::string extension;
    if (const size_t dot = target.find_last_of('.');
        dot != std::string::npos && target.find('/', dot) == std::string::npos)
        extension = target.substr(dot);
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));

    extract::ExtractInputs in = ExtractInputsFromForm(form, target);
    in.openArchive = target;
    extract::ExtractResult out;
    if (extension == ".RAR") {
        const extract::RarActionOptions rar = RarActionOptionsOf(form);
        if (!state.RarAvailable)
            form.windows.FormDlg->ShowWarningMessage(Text(form, kTextFileNotFound) + ": " +
                                                     state.folders.BinFolder + "rar/rar");
        if (extract::BuildRarActionCommand(in, state.RarAvailable, rar, action, out) == 0) {
            if (action == "c")
                state.BackendKey = "UPX";
            else
                state.launcher.OperationWord = action == "r" ? "repair" : "rrec";
            RunRarAction(form, out);
        }
    } else if ((extension == ".ARC" || extension == ".WRC") && action != "c") {
        if (extract::BuildArcRepairCommand(in, action, out) == 0) {
            state.launcher.OperationWord = action == "r" ? "repair" : "rrec";
            RunTask(form, out.Cmd, out.JobId, out.OutDir);
        }
    }
    state.BackendKey = savedBackend;
    state.launcher.OperationWord = savedOperation;
    SetOpenLocation(form, savedLocation);
}

extract::RarActionOptions RarActionOptionsOf(TFormKivch& form, const std::string& commentFile) {
    const AppState& state = form.state;
    const OptionControls& c = state.options.controls;
    extract::RarActionOptions rar;
    rar.program = RarProgram(form);
    rar.rarOption = c.Checked("cbRAR");
    rar.lastModifiedTime = c.Index("cbRARlastmodtime");
    rar.commentFile = commentFile;
    rar.forcedTyping = state.settings.ConsolePassword == 1;
    rar.encryptNames = form.windows.FormPW->CheckBoxEncFn->isChecked();
    return rar;
}

int RunRarAction(TFormKivch& form, const extract::ExtractResult& out) {
    AppState& state = form.state;
    state.launcher.ArchiverStdinText = out.ArchiverStdinText;
    state.launcher.StdinOnce = true;
    state.launcher.ForceConsole = out.PasswordTypedInConsole != 0;
    const int code = RunTask(form, out.Cmd, out.JobId, out.OutDir);
    state.launcher.ArchiverStdinText.assign(state.launcher.ArchiverStdinText.size(), '\0');
    state.launcher.ArchiverStdinText.clear();
    state.launcher.ForceConsole = false;
    return code;
}

void ConnectArchiveChecks(TFormKivch& form) {
    const std::vector<DesignedCommand> commands = {
        {"pmtestcontextall", [](TFormKivch& f) { ListOrTestOpenArchive(f, "test", "all"); }},
        {"pmtestcontextdisplayed",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "test", "displayed"); }},
        {"pmtestcontextselected",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "test", "selected"); }},
        {"MenuItemOpen_test_all", [](TFormKivch& f) { TestArchives(f); }},
        {"ButtonUn7zaTest", [](TFormKivch& f) { TestArchives(f); }},
        {"pmmoretest", [](TFormKivch& f) { TestArchives(f); }},
        {"MenuItemOpen_test_displayed",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "test", "displayed"); }},
        {"MenuItemOpen_test_selected",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "test", "selected"); }},
        {"MenuItemOpen_list_all", [](TFormKivch& f) { ListOrTestOpenArchive(f, "list", "all"); }},
        {"MenuItemOpen_list_displayed",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "list", "displayed"); }},
        {"MenuItemOpen_list_selected",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "list", "selected"); }},
        {"MenuItemOpen_info_all", [](TFormKivch& f) { ListOrTestOpenArchive(f, "info", "all"); }},
        {"MenuItemOpen_info_displayed",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "info", "displayed"); }},
        {"MenuItemOpen_info_selected",
         [](TFormKivch& f) { ListOrTestOpenArchive(f, "info", "selected"); }},
        {"pmmorefun_list", [](TFormKivch& f) { TestArchives(f, "list"); }},
        {"pmmorefun_info", [](TFormKivch& f) { TestArchives(f, "info"); }},
        {"po_details", [](TFormKivch& f) { TestArchives(f, "details"); }},
        {"po_list", [](TFormKivch& f) { BatchListOrTest(f, "list"); }},
        {"po_info", [](TFormKivch& f) { BatchListOrTest(f, "info"); }},
        {"po_test", [](TFormKivch& f) { BatchListOrTest(f, "test"); }},
        {"pmbatchtest", [](TFormKivch& f) { BatchListOrTest(f, "batchtest"); }},
        {"pmmorerecover", [](TFormKivch& f) { RepairArchive(f, "r"); }},
        {"po_recover", [](TFormKivch& f) { RepairArchive(f, "r"); }},
        {"pmmorerr", [](TFormKivch& f) { RepairArchive(f, "rr"); }},
        {"po_rr", [](TFormKivch& f) { RepairArchive(f, "rr"); }},
        {"mcommentrar", [](TFormKivch& f) { RepairArchive(f, "c"); }},
    };
    ConnectDesignedCommands(form, commands);
}
