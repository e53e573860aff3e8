/*
 * Carries out the delete, wipe, recycle and free-space commands of the main window. Each command
 * gathers its targets, takes a DeletionContext made from the form, asks the user, and acts only on
 * Yes. Marked rows are copied or turned into an engine line before anything is removed, and
 * afterwards the folder is listed again. When an archive is open, the same menu item can mean its
 * marked entries or the archive file itself, which is decided when the item is triggered.
 * Free-space wiping alone runs in the background, watched by a timer.
 */
#include "app/filetools/DeletionCommands.h"

#include "app/filetools/StagedTarChanges.h"
#include "app/frame/ArchiveLocation.h"
#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserRows.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/WindowVerbs.h"
#include "listing/ListingRunner.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "tools/ArchiveDeletion.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr const char* kCrLf = "\r\n";
namespace col = listing::column;

// With a slash at the end, lstat would follow the link and report the folder behind it, so
// "/a/link/" is tested as "/a/link". The loop stops at one character, which leaves "/" as it is. A
// path that lstat cannot read counts as no link.
bool IsLink(const std::string& path) {
    std::string bare = path;
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    struct stat info {};
    return ::lstat(bare.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The listing has items, a current row, a selection, and is no computer view: then the marked
// items are counted and named for the question.
bool SelectionToWorkOn(TFormKivch& form, int& count, std::string& names) {
    // Items start at row 1, so fewer than two rows means an empty list, and a current row of 0
    // means that there is none. A first row without a name counts as empty too.
    const listing::ListingGrid& grid = form.browserView->Grid();
    if (grid.RowCount() < 2 || ListingCurrentRow(form) == 0 || grid.Cell(1, col::kName).empty())
        return false;
    // A summary result of 0 means success. The count and names are already filled when the
    // computer view is refused below, so callers may use them only after true.
    if (GetSelectionSummary(form, count, names) != 0) return false;
    return !form.browserView->IsComputerView();
}

// Lists the folder again after its content changed.
void RelistFolder(TFormKivch& form) {
    // A window closed meanwhile lists nothing: its session is ending.
    if (!form.state.flags.MainWindowActive) return;
    // Browsing to the location already shown reads a folder again; an open archive needs its own
    // listing refreshed instead.
    if (InFileBrowser(form))
        form.browserView->BrowsePath(form.browserView->Location());
    else
        Verbs(form).RefreshListing();
}

// The archive the user opened, which the browser shows: never the program's copy of its TAR.
std::string OpenArchiveOnDisk(TFormKivch& form) {
    return listing::ShownLocation(form.state.listingState, form.browserView->Location());
}

// The archive's folder, after the archive itself went.
void GoToArchiveFolder(TFormKivch& form, const std::string& archive) {
    // The key is switched first, so that the form counts as a folder listing again when the
    // browser goes there.
    form.state.BackendKey = "FILEBROWSER";
    form.browserView->BrowsePath(PathBeforeDelimiter(archive));
}

// Starts an engine command without waiting; when it ends with a failure its message is shown.
void StartWatchedEngine(TFormKivch& form, DeletionContext& context, const std::string& cmd) {
    // A command line that fails the check is shown with text 684 and never launched.
    if (IsUnsafeCommandLine(cmd, context.processOptions.metacharacterMode) != 0) {
        context.dialogs.ShowWarningMessage(DeletionText(context, 684) + " " + cmd);
        return;
    }
    // The function returns while the engine still runs. The timer's handler therefore shares
    // ownership of the process and its error text, and both go when the timer is deleted. The
    // context is not captured, so the caller's local one may end at once.
    auto engine = std::make_shared<platform::ChildProcess>();
    engine->output = platform::OutputMode::CaptureSeparately;
    if (LaunchProcess(*engine, cmd, context.processOptions) != 0) return;
    auto* timer = new QTimer(&form);
    auto errors = std::make_shared<std::string>();
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, engine, errors] {
        std::string ignored;
        // Both pipes are emptied at every tick, because a child blocks once a pipe is full and
        // would then never end. Normal output is dropped; error output collects over the ticks.
        engine->ReadAvailable(ignored);
        engine->ReadAvailableErrors(*errors);
        if (engine->Running()) return;
        // Deletion waits for the event loop, so the timer is stopped first and cannot tick again
        // in between.
        timer->stop();
        timer->deleteLater();
        const int code = engine->WaitForExit(&ignored, errors.get());
        // Nothing is shown once the window has closed. Without error text the message falls back
        // to the code, for example "kiv: 2".
        if (code != 0 && form.state.flags.MainWindowActive)
            form.windows.FormDlg->ShowWarningMessage(
                errors->empty() ? "kiv: " + std::to_string(code) : *errors);
    });
    timer->start(200);
}

// Works in two passes: the first checks and copies all marked rows, the second removes them. If
// the third of five marked names cannot be carried, the return comes before the second pass and
// none of the five is deleted.
void DeleteMarkedFiles(TFormKivch& form, DeletionContext& context) {
    // The rows are copied first: deleting must not depend on a listing that changes meanwhile.
    struct WorkRow {
        std::string path;
        bool folder;
    };
    std::vector<WorkRow> work;
    const listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        const std::string path = grid.Cell(row, col::kPath);
        if (IsUncarriableName(path) != 0) {
            context.dialogs.ShowWarningMessage(DeletionText(context, 683) + " " +
                                               VisibleName(path));
            return;
        }
        work.push_back({path, grid.IsFolderRow(row)});
    }
    for (const WorkRow& item : work) {
        // The hook may be unset, so it is tested before the call. It is asked before each item;
        // what is already removed stays removed, and the rest is left alone.
        if (context.programClosing && context.programClosing()) break;
        // A link is removed as a link, whatever it points to.
        if (item.folder && !IsLink(item.path))
            RemoveFolder(context, item.path);
        else
            DeleteFileRetry(context, item.path);
    }
    RelistFolder(form);
}

// The order matters: the checks that can refuse, the question, Begin, the deletion, Finish, and
// then the new listing. Finish runs whether or not the deletion succeeded, and its result helps to
// decide whether the archive is opened again.
void DeleteMarkedArchiveEntries(TFormKivch& form, DeletionContext& context, int count,
                                const std::string& names) {
    AppState& state = form.state;
    const std::string archive = form.browserView->Location();
    // Refused before the question: nothing is asked that cannot be done.
    if (!OpenArchiveTakesChanges(form)) return;
    if (!CheckEntriesEditable(context, state.BackendKey, archive,
                              state.settings.NonCanonicalEdit == 1, false))
        return;
    const bool arc = state.BackendKey == "UNARC";
    // Only these two back ends delete entries here; with another one the command ends without a
    // question.
    if (state.BackendKey != "UN7Z" && !arc) return;
    if (context.dialogs.AskWarningYesNo(DeleteQuestion(context, 0, count, names)) != mrYes) return;
    // The change begins only after Yes, so declining leaves nothing to undo. WriteThrough is read
    // after Begin has succeeded.
    OpenArchiveChange change(form);
    if (!change.Begin()) return;
    context.stageWriteThrough = change.WriteThrough();

    extract::ExtractInputs in;
    // An archive reached through a link changes at its target; the link stays.
    in.archive = platform::FileBehindLinks(archive);
    // This keeps the path as the browser has it, while the line above resolves links. For a link
    // /home/a.7z to /data/b.7z, archive is /data/b.7z and openArchive is /home/a.7z.
    in.openArchive = archive;
    in.backendKey = state.BackendKey;
    in.tools.BinFolder = state.folders.BinFolder;
    in.tools.ProgramFolder = state.folders.ProgramFolder;
    in.tools.UseSystem7z = state.settings.UseSystem7z;
    in.tools.SevenZipAlias = state.settings.SevenZipAlias;
    in.editNonCanonical = state.settings.NonCanonicalEdit == 1;
    // All rows are handed over, not just the marked ones, each with its own mark. Grid row 1
    // becomes entry 0 of in.listing.
    const listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        in.listing.push_back({grid.Cell(row, col::kPath), grid.IsFolderRow(row),
                              grid.Cell(row, col::kSelection) == "1"});
    // Shifted by one to match in.listing: current row 3 becomes 2, and no current row (0) becomes
    // -1.
    in.focusedRow = int(ListingCurrentRow(form)) - 1;
    in.hooks.showWarning = [&form](const std::string& text) {
        form.windows.FormDlg->ShowWarningMessage(text);
    };

    listing::ListingOptions options;
    listing::ArchiverStdinText stdinText;
    listing::ListingRunner run(state.listing, state.listingState, options, stdinText,
                               state.processOptions);
    run.backendKey = state.BackendKey;
    // Handling events keeps the window alive during a long run. The grid may change meanwhile, but
    // in.listing is a copy and does not change with it.
    run.hooks.processEvents = [] { QApplication::processEvents(); };
    run.hooks.beginBusy = [&form] { form.browserView->BeginBusy(); };
    run.hooks.endBusy = [&form] { form.browserView->EndBusy(); };
    run.hooks.showWarning = in.hooks.showWarning;
    const int code = arc ? DeleteMarkedArcEntries(context, in, run)
                         : DeleteMarkedEntries(context, in, run, in.editNonCanonical);
    // An exit code set earlier is kept; only a 0 is replaced by 2.
    if (code != 0 && state.exitCode == 0) state.exitCode = 2;
    // A staged TAR's change goes on to its compressed archive; the list shows what that holds.
    const bool written = change.Finish();
    // After a successful deletion the list must show the new content, and after a failed Finish it
    // must show what the archive really holds. Only a failed deletion with a successful Finish
    // keeps the present list.
    if (code == 0 || !written) OpenArchiveOrFolder(state, form.browserView->Location());
}

// Removes the archive file itself, not entries in it. The question is text 906, a blank line and
// the path; any answer but Yes leaves the archive open and untouched.
void QuickDeleteOpenArchive(TFormKivch& form) {
    DeletionContext context = MakeDeletionContext(form);
    const std::string archive = OpenArchiveOnDisk(form);
    const std::string question = DeletionText(context, 906) + kCrLf + kCrLf + archive;
    if (context.dialogs.AskWarningYesNo(question) != mrYes) return;
    DeleteFileRetry(context, archive);
    GoToArchiveFolder(form, archive);
}

void RecycleOpenArchive(TFormKivch& form) {
    if (!form.isVisible()) return;
    DeletionContext context = MakeDeletionContext(form);
    const std::string archive = OpenArchiveOnDisk(form);
    // The archive is passed as one item with its path as the name, so the question for marked
    // items serves here as well.
    if (context.dialogs.AskWarningYesNo(RecycleQuestion(context, 1, archive)) != mrYes) return;
    if (platform::MoveToTrash(archive).status != platform::TrashStatus::Moved)
        context.dialogs.ShowWarningMessage(archive);
    GoToArchiveFolder(form, archive);
}

} // namespace

// Stops at the first path that AppendEnginePath refuses. The list may then already hold the paths
// before it, so a caller must drop it when the result is false.
bool MarkedEnginePaths(TFormKivch& form, DeletionContext& context, std::string& list) {
    const listing::ListingGrid& grid = form.browserView->Grid();
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, col::kSelection) == "1" &&
            !AppendEnginePath(context, grid.Cell(row, col::kPath), list))
            return false;
    return true;
}

// Made anew for each command. The callbacks hold the form by reference, so the context must not
// outlive the window.
DeletionContext MakeDeletionContext(TFormKivch& form) {
    AppState& state = form.state;
    DeletionContext context{state.folders, state.processOptions, *form.windows.FormDlg,
                            state.language};
    context.listingState = &state.listingState;
    context.wipeLevel = state.settings.EraseLevel;
    context.skipLockedFiles = state.settings.SkipLockedFiles;
    context.desktopKind = state.system.desktopKind;
    context.processEvents = [] { QApplication::processEvents(); };
    context.windowVisible = [&form] { return form.isVisible(); };
    // Closing the window ends the session: the loops stop at their next item.
    context.programClosing = [&form] { return !form.state.flags.MainWindowActive; };
    // Each call with true needs a later one with false, since the two map to BeginBusy and
    // EndBusy.
    context.setBusy = [&form](bool busy) {
        if (busy)
            form.browserView->BeginBusy();
        else
            form.browserView->EndBusy();
    };
    return context;
}

// All marked paths go into a single WIPE command. The list is built completely before the engine
// starts, so one bad path means that nothing is wiped.
void WipeSelection(TFormKivch& form, int mode) {
    int count = 0;
    std::string names;
    // The cheap tests come first; the selection is counted only for a valid mode in a visible
    // window.
    if (mode < 0 || mode > 2 || !form.isVisible() || !SelectionToWorkOn(form, count, names)) return;
    DeletionContext context = MakeDeletionContext(form);
    if (context.dialogs.AskWarningYesNo(DeleteQuestion(context, mode, count, names)) != mrYes)
        return;
    std::string list;
    if (!MarkedEnginePaths(form, context, list)) return;
    RunEngineCommand(context,
                     EngineCommand(context) + " WIPE " + WipeModeWord(mode, context.wipeLevel) +
                         " " + list,
                     true);
    RelistFolder(form);
}

// Takes its path from the caller, so no row has to be marked. The rest runs as in WipeSelection,
// with a list of one path.
void WipeItem(TFormKivch& form, int mode, const std::string& path) {
    if (mode < 0 || mode > 2 || !form.isVisible() || form.browserView->IsComputerView()) return;
    DeletionContext context = MakeDeletionContext(form);
    // The question follows the mode: 907 for 1, 442 for 2, and for 0 the same 906 that the quick
    // delete of an open archive uses.
    const int question = mode == 1 ? 907 : mode == 2 ? 442 : 906;
    if (context.dialogs.AskWarningYesNo(DeletionText(context, question) + kCrLf + kCrLf + path) !=
        mrYes)
        return;
    std::string list;
    if (!AppendEnginePath(context, path, list)) return;
    RunEngineCommand(context,
                     EngineCommand(context) + " WIPE " + WipeModeWord(mode, context.wipeLevel) +
                         " " + list,
                     true);
    RelistFolder(form);
}

void RecycleSelection(TFormKivch& form) {
    int count = 0;
    std::string names;
    if (!form.isVisible() || !SelectionToWorkOn(form, count, names)) return;
    DeletionContext context = MakeDeletionContext(form);
    std::vector<std::string> paths;
    const listing::ListingGrid& grid = form.browserView->Grid();
    // Every marked name is checked before the question, so a bad one ends the command with nothing
    // asked and nothing moved.
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        paths.push_back(grid.Cell(row, col::kPath));
        if (IsUncarriableName(paths.back()) != 0) {
            context.dialogs.ShowWarningMessage(DeletionText(context, 683) + " " +
                                               VisibleName(paths.back()));
            return;
        }
    }
    // The desktop's trash asks nothing itself: the program asks, and only Yes recycles.
    if (context.dialogs.AskWarningYesNo(RecycleQuestion(context, count, names)) != mrYes) return;
    // A failed item does not stop the others. The failures are gathered, each on its own line, and
    // shown in one message under text 530.
    std::string failed;
    for (const std::string& path : paths)
        if (platform::MoveToTrash(path).status != platform::TrashStatus::Moved)
            failed += kCrLf + path;
    if (!failed.empty())
        context.dialogs.ShowWarningMessage(DeletionText(context, 530) + ":" + failed);
    RelistFolder(form);
}

void DeleteSelectedItems(TFormKivch& form) {
    int count = 0;
    std::string names;
    if (!SelectionToWorkOn(form, count, names)) return;
    DeletionContext context = MakeDeletionContext(form);
    // The archive branch asks its own question after its own checks, so it must leave before the
    // question for files below.
    if (!InFileBrowser(form)) {
        DeleteMarkedArchiveEntries(form, context, count, names);
        return;
    }
    if (context.dialogs.AskWarningYesNo(DeleteQuestion(context, 0, count, names)) != mrYes) return;
    DeleteMarkedFiles(form, context);
}

void SanitizeFreeSpace(TFormKivch& form, int mode) {
    if (mode != 1 && mode != 2) return;
    // Normally the shown location picks the drive. The computer view lists places instead, so
    // there the path of the current row is taken.
    std::string where = form.browserView->Location();
    if (form.browserView->IsComputerView()) {
        if (NoMarkedItem(form) != 0) return;
        where = form.browserView->Grid().Cell(ListingCurrentRow(form), col::kPath);
    }
    if (!form.isVisible() || where.empty()) return;
    // Any path on the drive will do, as the command works on the mount point found for it. Without
    // a mount point it ends before the question.
    const VolumeOfPath volume = FindVolumeOfPath(where);
    if (volume.mountPoint.empty()) return;
    DeletionContext context = MakeDeletionContext(form);
    const std::string question = DriveText(volume) + kCrLf + kCrLf +
                                 DeletionText(context, mode == 1 ? 444 : 443) + kCrLf + kCrLf +
                                 DeletionText(context, 447);
    if (context.dialogs.AskInfoYesNo(question) != mrYes) return;
    std::string drive;
    if (!AppendEnginePath(context, volume.mountPoint, drive)) return;
    // AppendEnginePath leaves a blank after the quoted path to separate it from a next one. The
    // drive is the last argument, so that blank is removed.
    drive.pop_back();
    StartWatchedEngine(form, context,
                       EngineCommand(context) + " SANITIZE " +
                           WipeModeWord(mode == 1 ? 1 : 2, context.wipeLevel) + " " + drive);
}

// The handlers hold the form by reference and look at its state when triggered, not now. That lets
// one connection serve both folders and archives.
void ConnectDeletionCommands(TFormKivch& form) {
    OnAction(form, "po_delete", [&form] { DeleteSelectedItems(form); });
    OnAction(form, "pmdelfromarchive", [&form] { DeleteSelectedItems(form); });
    // With an archive open this deletes the whole archive file, whereas "pmdelfromarchive" deletes
    // the marked entries in it.
    OnAction(form, "pmquickdelete", [&form] {
        if (InFileBrowser(form))
            DeleteSelectedItems(form);
        else
            QuickDeleteOpenArchive(form);
    });
    OnAction(form, "po_recycle", [&form] { RecycleSelection(form); });
    OnAction(form, "pmrecycle", [&form] {
        if (InFileBrowser(form))
            RecycleSelection(form);
        else
            RecycleOpenArchive(form);
    });
    OnAction(form, "po_securedelete", [&form] { WipeSelection(form, 1); });
    OnAction(form, "po_zerofile", [&form] { WipeSelection(form, 2); });
    for (auto [item, mode] : {std::pair{"pmsecuredelete", 1}, std::pair{"pmzerofile", 2}}) {
        // A plain copy for the handler to capture, since lambdas cannot capture structured
        // bindings before C++20.
        const int wipeMode = mode;
        OnAction(form, item, [&form, wipeMode] {
            if (InFileBrowser(form)) {
                WipeSelection(form, wipeMode);
                return;
            }
            // The path is fetched once, before the wipe, because the same text is needed
            // afterwards to find the archive's folder.
            const std::string archive = OpenArchiveOnDisk(form);
            WipeItem(form, wipeMode, archive);
            GoToArchiveFolder(form, archive);
        });
    }
    for (const char* item : {"po_securedeletefree", "pmsecuredeletefree"})
        OnAction(form, item, [&form] { SanitizeFreeSpace(form, 1); });
    for (const char* item : {"po_zerofree", "pmzerofree"})
        OnAction(form, item, [&form] { SanitizeFreeSpace(form, 2); });
}
