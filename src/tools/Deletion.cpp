/*
 * Removes files and folders in two ways: directly through the file system for work folders and
 * single files, and by starting the engine program with a WIPE command line for inputs, archives
 * and the preview folder. The direct way retries with short pauses, judges success by whether the
 * item is still there, and may ask the user to try again. The wipe helpers collect quoted paths
 * through AppendEnginePath, and FinishWipeCommand turns them into a line that RunEngineCommand
 * checks and runs. DeletionContext carries the shared state: dialogs, folders, window callbacks,
 * and the listing state whose preview folder name is cleared along with the work folders.
 */
#include "tools/Deletion.h"

#include "config/ProgramFolders.h"
#include "i18n/LanguageTexts.h"
#include "listing/ListingState.h"
#include "options/JobList.h"
#include "platform/ChildProcess.h"
#include "platform/Environment.h"
#include "platform/FolderListing.h"
#include "platform/InstanceLock.h"
#include "platform/MountTable.h"
#include "platform/SecureRandom.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/FolderDeletion.h"
#include "util/FolderScan.h"
#include "util/MessageDialog.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"
#include "util/WorkFolderItems.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Upper limit of one sleep or wait between two rounds of window events; a larger value makes the
// window respond more slowly while a deletion runs.
constexpr int kEventSliceMs = 20;
constexpr size_t kKeptOutputBytes = 64 * 1024;
constexpr const char* kCrLf = "\r\n";

// An unset callback counts as a hidden window, so no events are processed then.
bool WindowVisible(const DeletionContext& context) {
    return context.windowVisible && context.windowVisible();
}

void ProcessEventsIfVisible(DeletionContext& context) {
    if (context.processEvents && WindowVisible(context)) context.processEvents();
}

// True when something is at path, without following a link.
bool ItemExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Trailing slashes are cut first, because lstat on "link/" follows the link and would report the
// target folder. A lone "/" is kept.
bool IsFolderNoLink(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The work area the work folder lies in ("tessaro-tmp/").
std::string TempRoot(const DeletionContext& context) {
    std::string work = context.folders.WorkFolder;
    while (work.size() > 1 && work.back() == '/')
        work.pop_back();
    return work.empty() ? std::string() : PathBeforeDelimiter(work);
}

// The warning of a refused line or path.
void ShowRefused(DeletionContext& context, int number, const std::string& what) {
    context.dialogs.ShowWarningMessage(DeletionText(context, number) + " " + what);
}

// A folder removed here is named by its bytes, never through a command line: it is judged as
// the one quoted argument it would be, so a line break or a blank in a name is data.
bool RefusedPath(DeletionContext& context, const std::string& path) {
    // A result of 0 from IsUnsafeCommandLine means the line is accepted.
    if (IsUnsafeCommandLine(QuoteForCommandLine(path), context.processOptions.metacharacterMode) ==
        0)
        return false;
    ShowRefused(context, 684, path);
    return true;
}

} // namespace

namespace {

// DeleteWithRetry with its pause spent letting the window paint.
int DeleteTreeWithRetry(DeletionContext& context, const std::string& path) {
    // A first failure may be a passing one, so one more attempt follows after a random pause of 0
    // to 99 ms. The final check overrides the reported result: a folder that is still there is -1
    // even if the deletion returned 0.
    int result = DeleteFolderTree(path);
    if (result != 0) {
        PauseWithEvents(context, int(platform::SecureRandomBelow(100)));
        result = DeleteFolderTree(path);
    }
    return DirExistsLoose(path) ? -1 : result;
}

} // namespace

// A language without this text falls back to the built-in English, so a dialog is not left blank.
std::string DeletionText(const DeletionContext& context, int number) {
    const std::string& text = context.language.Text(number);
    return text.empty() ? std::string(DefaultEnglishText(number)) : text;
}

// Returns the program part alone, already quoted; callers append " WIPE ", the mode word and the
// paths.
std::string EngineCommand(const DeletionContext& context) {
    return QuoteForCommandLine(
        GuardFileName(context.folders.ProgramFolder + "kiv", context.desktopKind));
}

std::string WipeLevelWord(int level) {
    static const char* const words[] = {"VERY_FAST", "FAST", "MEDIUM", "SLOW", "VERY_SLOW"};
    // A level outside 0..4 falls back to the first word, VERY_FAST.
    return words[level >= 0 && level <= 4 ? level : 0];
}

// The level matters for mode 1 alone: mode 1 with level 2 gives MEDIUM, while mode 2 gives ZERO at
// any level. An unknown mode gives an empty word.
std::string WipeModeWord(int mode, int level) {
    switch (mode) {
    case 0:
        return "QUICK";
    case 1:
        return WipeLevelWord(level);
    case 2:
        return "ZERO";
    case 3:
        return "RECYCLE";
    default:
        return {};
    }
}

// Translates the position in the choice list to a mode of WipeModeWord: 0 becomes RECYCLE, 1
// QUICK, 2 ZERO, and 3 the word of the wipe level. An index outside the list, such as -1 for no
// selection, gives RECYCLE, so the files are not wiped by mistake.
int DeleteChoiceToMode(int itemIndex) {
    static const int modes[] = {3, 0, 2, 1};
    return itemIndex >= 0 && itemIndex <= 3 ? modes[itemIndex] : 3;
}

// On refusal the user is warned, the list stays as it was and the caller must give up the whole
// command. Each accepted path ends with a blank that separates it from the next one.
bool AppendEnginePath(DeletionContext& context, const std::string& path, std::string& list) {
    if (IsUncarriableName(path) != 0) {
        ShowRefused(context, 683, VisibleName(path));
        return false;
    }
    list += QuoteForCommandLine(GuardFileName(path, context.desktopKind)) + " ";
    return true;
}

// Handles events at least once, even for 0 ms. The last sleep is cut to the time left: 50 ms is
// slept as about 20, 20 and 10. The steady clock keeps a change of the system time from stretching
// the pause.
void PauseWithEvents(DeletionContext& context, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        ProcessEventsIfVisible(context);
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(kEventSliceMs)));
    }
}

// Gives -1 when the line is empty, refused or cannot be started, and otherwise the engine's exit
// code. Without wait, 0 says only that the engine was started, and its output is discarded.
int RunEngineCommand(DeletionContext& context, const std::string& cmd, bool wait,
                     EngineFailureWords words) {
    if (cmd.empty()) return -1;
    if (IsUnsafeCommandLine(cmd, context.processOptions.metacharacterMode) != 0) {
        ShowRefused(context, 684, cmd);
        return -1;
    }
    platform::ChildProcess engine;
    engine.output = wait ? platform::OutputMode::CaptureSeparately : platform::OutputMode::Discard;
    if (LaunchProcess(engine, cmd, context.processOptions) != 0) {
        context.dialogs.ShowWarningMessage(cmd + kCrLf + engine.StartError());
        return -1;
    }
    if (!wait) return 0;
    if (context.setBusy) context.setBusy(true);
    // Waited to its end even while the window closes: the user is told only once it is done.
    std::string output, errors;
    // Both outputs are emptied on every round; an engine that fills a pipe nobody reads would
    // block and never end.
    while (engine.Running()) {
        ProcessEventsIfVisible(context);
        engine.WaitForOutput(kEventSliceMs);
        engine.ReadAvailable(output);
        engine.ReadAvailableErrors(errors);
        // Only the last part of what the engine says is kept for the message.
        for (std::string* text : {&output, &errors})
            if (text->size() > kKeptOutputBytes) text->erase(0, text->size() - kKeptOutputBytes);
        // With both outputs closed there is nothing left to wait for in WaitForOutput, so the loop
        // waits for the end of the process instead of spinning.
        if (!engine.OutputOpen() && engine.ErrorFd() < 0) engine.WaitForEnd(kEventSliceMs);
    }
    // Runs after the loop with the same two buffers, so the message below is built from the texts
    // collected so far and whatever this last call adds.
    const int code = engine.WaitForExit(&output, &errors);
    if (context.setBusy) context.setBusy(false);
    // With a setting other than AnyOutput, a failure that wrote nothing to the error output shows
    // no message; the caller still gets the code.
    if (code != 0 && (words == EngineFailureWords::AnyOutput || !errors.empty())) {
        // A failed wipe must not look done: say what the engine could not remove.
        std::string message = errors.empty() ? output : errors;
        // The error text is preferred over the normal output. Line ends at the tail are cut, so a
        // text of blank lines counts as empty and the message becomes "kiv: " with the exit code.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        if (message.size() > 4000) message = message.substr(0, 4000) + "...";
        context.dialogs.ShowWarningMessage(message.empty() ? "kiv: " + std::to_string(code)
                                                           : message);
    }
    return code;
}

// --- work folders and files

int RemoveFolder(DeletionContext& context, const std::string& path) {
    // Nothing to remove counts as success, so a caller can clean up without testing first.
    if (path.empty() || !DirExistsLoose(path)) return 0;
    if (RefusedPath(context, path)) return -1;
    const int result = DeleteTreeWithRetry(context, path);
    return DirExistsLoose(path) ? -1 : result;
}

// Returns 0 when the folder is gone or was never there, and -1 when it stays or its path is
// refused. With clearPath the caller's path is emptied in both cases, so a caller that needs the
// name after a failure must keep a copy.
int DeleteWorkFolder(DeletionContext& context, std::string& path, bool clearPath,
                     bool keepPreviewName) {
    // Copied because path may be one of the context's own strings or be cleared below, while the
    // name is still compared afterwards.
    const std::string folder = path;
    int result = 0;
    const listing::ListingState* listing = context.listingState;
    const std::string previewF =
        listing && !listing->previewFolder.empty() ? listing->previewFolder + "f/" : std::string();
    if (!folder.empty() && DirExistsLoose(folder)) {
        if (RefusedPath(context, folder)) {
            result = -1;
        } else {
            const std::string root = TempRoot(context);
            // The first cycle fails silently and is repeated after a pause; from the second on the
            // user is asked. A cycle tries up to four times, as DeleteTreeWithRetry is called up
            // to twice with up to two attempts each, so up to eight attempts come before the first
            // question.
            for (int cycle = 1;; ++cycle) {
                ProcessEventsIfVisible(context);
                DeleteTreeWithRetry(context, folder);
                // The folder's presence decides, not the return value, since something else may
                // have removed it in the meantime.
                if (DirExistsLoose(folder)) {
                    PauseWithEvents(context, 250 + int(platform::SecureRandomBelow(250)));
                    DeleteTreeWithRetry(context, folder);
                }
                if (!DirExistsLoose(folder)) {
                    result = 0;
                    break;
                }
                result = -1;
                if (cycle == 1) {
                    PauseWithEvents(context, 250 + int(platform::SecureRandomBelow(250)));
                    continue;
                }
                // The program's own roots are never argued about.
                if (folder == context.folders.WorkFolder ||
                    folder == context.folders.DefaultWorkFolder || folder == root)
                    break;
                // With this setting a folder that cannot be removed is left behind without a
                // question.
                if (context.skipLockedFiles == 1) break;
                std::string message = DeletionText(context, 1130) + kCrLf + folder;
                if (listing && (folder == listing->previewFolder ||
                                folder == listing->secondTempFolder || folder == previewF))
                    message += kCrLf + DeletionText(context, 764);
                // Only OK tries again; Abort, Esc and the close box give up.
                if (context.dialogs.AskWarningOkAbort(message) != mrOk) break;
            }
        }
    }
    // Runs even when the deletion failed or there was nothing to delete. The second temporary
    // folder and the "f/" folder inside the preview folder are exempt, so removing them leaves the
    // current preview name valid.
    if (!keepPreviewName && context.listingState &&
        folder != context.listingState->secondTempFolder && folder != previewF)
        context.listingState->previewFolderName.clear();
    if (clearPath) path.clear();
    return result;
}

int DeleteFileRetry(DeletionContext& context, const std::string& path) {
    // Folders are left alone and reported as 0, like an empty path or a missing item. A link to a
    // folder is not a folder here, so the link itself is removed.
    if (path.empty() || !ItemExists(path) || IsFolderNoLink(path)) return 0;
    for (;;) {
        ProcessEventsIfVisible(context);
        // A read-only file, or one in a read-only folder, is the user's to delete: give write
        // permission to both (never through a link).
        ClearFileAttributes(PathBeforeDelimiter(path));
        // An item that has vanished by other means counts as deleted, so the presence test follows
        // each attempt.
        if (ForceDeleteFile(path) || !ItemExists(path)) return 0;
        // A second way to remove the item before the user is bothered; the error code keeps a
        // failure from throwing.
        std::error_code error;
        std::filesystem::remove(path, error);
        if (!ItemExists(path)) return 0;
        if (context.dialogs.AskWarningOkAbort(DeletionText(context, 1129) + kCrLf + path) != mrOk)
            return -1;
    }
}

namespace {

// Removes from a work folder what is this instance's to remove (util/WorkFolderItems.h); the
// folder itself goes when it keeps nothing of another's. False when something that was to go
// is still there.
bool CleanWorkFolder(DeletionContext& context, const std::string& folder) {
    if (folder.empty() || !DirExistsLoose(folder)) return true;
    const WorkFolderSweep sweep = SweepWorkFolder(folder);
    if (!sweep.keepsAny) {
        // Works on a copy, as DeleteWorkFolder clears the path it is given and folder is const.
        std::string path = folder;
        return DeleteWorkFolder(context, path, true, false) == 0;
    }
    bool removed = true;
    for (const std::string& item : sweep.remove) {
        // The removal stands before "&& removed" on purpose: in the other order the first failure
        // would short-circuit and later folders would not be tried.
        if (IsFolderNoLink(item))
            removed = RemoveFolder(context, item) == 0 && removed;
        else if (::unlink(item.c_str()) != 0 && ItemExists(item))
            removed = false;
    }
    // DeleteWorkFolder clears this name on the other branch; here the items go one by one, so it
    // is done by hand.
    if (context.listingState) context.listingState->previewFolderName.clear();
    return removed;
}

// The instance locks lie in the root beside the work folders: this instance's own lock stays
// while it runs, and with it the folder that holds it.
bool IsInstancesFolder(const DeletionContext& context, const std::string& path) {
    // The separator is added so that a listed item, which has none, compares equal.
    return platform::WithTrailingSeparator(path) ==
           platform::InstancesFolderOf(context.folders.WorkFolder);
}

bool HoldsOnlyInstanceLocks(const DeletionContext& context, const std::string& root) {
    const auto items = platform::ListFolder(root, {.namesOnly = true});
    // A root that cannot be listed passes only when it no longer exists; one that is there but
    // unreadable counts as holding something else. An empty root passes too.
    if (!items) return !DirExistsLoose(root);
    return std::all_of(items->begin(), items->end(), [&](const platform::ItemInfo& item) {
        return IsInstancesFolder(context, platform::WithTrailingSeparator(root) + item.name);
    });
}

// Removes everything of the root but the instance locks.
void ClearTempRoot(DeletionContext& context, const std::string& root) {
    const auto items = platform::ListFolder(root, {.namesOnly = true});
    if (!items) return;
    for (const platform::ItemInfo& item : *items) {
        std::string path = platform::WithTrailingSeparator(root) + item.name;
        if (IsInstancesFolder(context, path)) continue;
        // Links to folders take the unlink branch, so their targets are not touched. The final
        // rmdir removes an empty folder only, so the root stays as long as the locks or a leftover
        // item lie in it.
        if (IsFolderNoLink(path))
            DeleteWorkFolder(context, path, false, false);
        else
            ::unlink(path.c_str());
    }
    ::rmdir(root.c_str());
}

} // namespace

// Cleans this instance's work folders first and then the shared root, which is touched only when
// no other instance may run. With report 1 the root is emptied except for the locks, and leftovers
// are reported; with another value the root goes as a whole, but only if nothing except locks is
// left in it.
void CleanTempFolders(DeletionContext& context, int report,
                      const std::function<void(const std::string&)>& openFolder) {
    bool removed = CleanWorkFolder(context, context.folders.WorkFolder);
    // When both settings name the same folder it is cleaned once. The call again stands before "&&
    // removed", so it runs even after the first one failed.
    if (context.folders.DefaultWorkFolder != context.folders.WorkFolder)
        removed = CleanWorkFolder(context, context.folders.DefaultWorkFolder) && removed;
    std::string root = TempRoot(context);
    if (root.empty()) return;
    // Another instance's work folder lies below the root too.
    const bool alone = !platform::OtherInstancesMayRun(context.folders.WorkFolder);
    if (report == 1 && alone)
        ClearTempRoot(context, root);
    else if (alone && HoldsOnlyInstanceLocks(context, root))
        // At this instance's end its own lock goes with the root.
        DeleteWorkFolder(context, root, false, false);
    // Leftovers in the root count only when this instance is alone, since otherwise they may
    // belong to another one. A root that is gone altogether passes HoldsOnlyInstanceLocks and
    // gives no warning.
    if (report == 1 && (!removed || (alone && !HoldsOnlyInstanceLocks(context, root)))) {
        context.dialogs.ShowWarningMessage(DeletionText(context, 186));
        if (openFolder) openFolder(root);
    }
}

// Does not wait: 0 means the engine was started, not that the folder is gone. A missing folder is
// -1 here, unlike in RemoveFolder.
int WipePreviewFolder(DeletionContext& context, const std::string& path) {
    if (path.empty() || !DirExistsLoose(path)) return -1;
    std::string list;
    if (!AppendEnginePath(context, path, list)) return -1;
    // Drops the separating blank that AppendEnginePath leaves at the end.
    list.pop_back();
    const std::string cmd = EngineCommand(context) + " WIPE NONE " + list;
    return RunEngineCommand(context, cmd, false) == 0 ? 0 : -1;
}

// --- after a task

namespace {

// The caller gets the command text in either case; it is run, and waited for, only when run is 1.
// The exit code is not passed on, so a failure reaches the user only through the messages of
// RunEngineCommand.
void FinishWipeCommand(DeletionContext& context, const std::string& list, int mode, int run,
                       std::string& cmd) {
    cmd = EngineCommand(context) + " WIPE " + WipeModeWord(mode, context.wipeLevel) + " " + list;
    if (run == 1) RunEngineCommand(context, cmd, true);
}

bool AppendVolumes(DeletionContext& context, const std::string& path, std::string& list) {
    // Checked before the volumes are looked up on disk. If a later volume is refused, the list
    // already holds the earlier ones, so the callers drop it and run nothing.
    if (IsUncarriableName(path) != 0) {
        ShowRefused(context, 683, VisibleName(path));
        return false;
    }
    for (const std::string& volume : VolumeNamesOf(path))
        if (!AppendEnginePath(context, volume, list)) return false;
    return true;
}

} // namespace

void WipeInputsOfAddList(DeletionContext& context, const JobList& addList, bool convert, int mode,
                         int run, std::string& cmd) {
    // An empty first name marks a list without jobs; cmd is then left as the caller had it.
    if (addList.currentRow == 0 || addList.Cell(1, kJobColName).empty()) return;
    std::string list, path;
    for (size_t row = 1; row < addList.RowCount(); ++row) {
        path = addList.Cell(row, kJobColPath);
        if (convert) {
            if (!path.empty() && path.back() == '*') path.pop_back();
            if (!path.empty() && path.back() == '/') path.pop_back();
            path = PathBeforeDelimiter(path) + addList.Cell(row, kJobColName);
        }
        // One refused path ends the whole wipe, so no part of the inputs is removed without the
        // rest.
        if (!AppendEnginePath(context, path, list)) return;
    }
    if (!path.empty() && path.back() == '/') return;
    FinishWipeCommand(context, list, mode, run, cmd);
}

void WipeUntarInput(DeletionContext& context, const std::string& file, int mode, int run,
                    std::string& cmd) {
    std::string list;
    if (!AppendEnginePath(context, file, list)) return;
    FinishWipeCommand(context, list, mode, run, cmd);
}

void WipeExtractListArchives(DeletionContext& context, const JobList& extractList, int mode,
                             int run, std::string& cmd) {
    if (extractList.currentRow == 0 || extractList.Cell(1, kJobColName).empty()) return;
    std::string list;
    // Each archive brings its further volumes along, as wiping the first alone would leave the
    // others behind.
    for (size_t row = 1; row < extractList.RowCount(); ++row)
        if (!AppendVolumes(context, extractList.Cell(row, kJobColPath), list)) return;
    FinishWipeCommand(context, list, mode, run, cmd);
}

void WipeOpenArchive(DeletionContext& context, const std::string& archive, int mode, int run,
                     std::string& cmd) {
    std::string list;
    if (!AppendVolumes(context, archive, list)) return;
    FinishWipeCommand(context, list, mode, run, cmd);
}

// The files argument must already be a list of quoted paths, since it goes into the command as it
// stands and is also shown in the question. True means the user agreed and the engine was called,
// whatever came of it; false means nothing was done.
bool DeleteInputsAfterTask(DeletionContext& context, const std::string& files, bool enabled,
                           int choiceIndex, const std::string& choiceText) {
    if (files.empty() || !enabled) return false;
    const std::string word = WipeModeWord(DeleteChoiceToMode(choiceIndex), context.wipeLevel);
    const std::string question =
        DeletionText(context, 425) + kCrLf + kCrLf + choiceText + kCrLf + kCrLf + files;
    if (context.dialogs.AskWarningYesNo(question) != mrYes) return false;
    RunEngineCommand(context, EngineCommand(context) + " WIPE " + word + " " + files, true);
    return true;
}

// The path itself is always the first entry, whether it exists or not. Further volumes are added
// only when path is the first one, and the search stops at the first missing number: with volumes
// 1, 2 and 4 on disk, 4 is not listed.
std::vector<std::string> VolumeNamesOf(const std::string& path) {
    std::vector<std::string> names{path};
    auto exists = [](const std::string& name) { return ItemExists(name); };
    auto numbered = [](const std::string& stem, int n, int width, const std::string& tail) {
        std::string digits = std::to_string(n);
        // The width is a minimum: 2 at width 3 becomes "002", and 1000 stays "1000", so the count
        // can run past 999.
        if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
        return stem + digits + tail;
    };
    const std::string name = NameAfterDelimiter(path);
    // The lower-case copy serves only to recognise the ending; the names are built from the
    // original, so "A.PART1.RAR" leads to "A.PART2.RAR".
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".001") == 0) {
        // Cuts the three digits and keeps the dot: "a.7z.001" gives the stem "a.7z." and then
        // "a.7z.002".
        const std::string stem = path.substr(0, path.size() - 3);
        for (int n = 2; n < 100000 && exists(numbered(stem, n, 3, "")); ++n)
            names.push_back(numbered(stem, n, 3, ""));
        return names;
    }
    // "name.part1.rar", "name.part01.rar" ...: the same width for every volume.
    const size_t part = lower.rfind(".part");
    if (part != std::string::npos && lower.size() > 4 &&
        lower.compare(lower.size() - 4, 4, ".rar") == 0) {
        // Takes what lies between ".part" and ".rar". For "x.part01.rar" part is 1, so two
        // characters from position 6 give "01"; the next name is then "x.part02.rar", with the
        // width of 2 kept.
        const std::string digits = name.substr(part + 5, name.size() - 4 - part - 5);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit) &&
            std::stoi(digits) == 1) {
            const std::string stem = path.substr(0, path.size() - name.size() + part + 5);
            const std::string tail = name.substr(name.size() - 4);
            for (int n = 2; n < 100000 && exists(numbered(stem, n, int(digits.size()), tail)); ++n)
                names.push_back(numbered(stem, n, int(digits.size()), tail));
        }
    }
    return names;
}

// --- questions

std::string DeleteQuestion(const DeletionContext& context, int mode, int count,
                           const std::string& names) {
    // Uses the mode numbers of WipeModeWord, with a question of their own for modes 1 and 2 and a
    // common one for the rest.
    const int question = mode == 1 ? 907 : mode == 2 ? 442 : 906;
    return DeletionText(context, question) + kCrLf + kCrLf + std::to_string(count) + " " +
           DeletionText(context, 1082) + ":" + kCrLf + kCrLf + names;
}

std::string RecycleQuestion(const DeletionContext& context, int count, const std::string& names) {
    return DeletionText(context, 530) + kCrLf + kCrLf + std::to_string(count) + " " +
           DeletionText(context, 1082) + ":" + kCrLf + kCrLf + names;
}

// --- volumes

namespace {

std::string ResolvedPath(const std::string& path) {
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist; on an error the path is
    // used unresolved.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// The label of a block device from /dev/disk/by-label, whose names escape blanks as "\x20".
std::string LabelOfDevice(const std::string& device) {
    std::error_code error;
    // The entries of the folder are links to devices, and the device may itself be named by a
    // link, so both sides are resolved before they are compared.
    const std::string target = ResolvedPath(device);
    for (auto it = std::filesystem::directory_iterator("/dev/disk/by-label", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (ResolvedPath(it->path().string()) != target) continue;
        std::string raw = it->path().filename().string(), label;
        for (size_t i = 0; i < raw.size(); ++i) {
            unsigned value = 0;
            // Needs the backslash, the x and two more characters. "My\x20Disk" becomes "My Disk":
            // i moves on by 3 here and by 1 in the loop, past all four. An incomplete escape is
            // copied as it stands.
            if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x' &&
                std::sscanf(raw.substr(i + 2, 2).c_str(), "%2x", &value) == 1) {
                label += char(value);
                i += 3;
            } else {
                label += raw[i];
            }
        }
        return label;
    }
    return {};
}

} // namespace

VolumeOfPath FindVolumeOfPath(const std::string& path) {
    VolumeOfPath volume;
    // The added slash lets the mount folder itself match, whether or not its entry ends with a
    // slash.
    const std::string resolved = platform::WithTrailingSeparator(ResolvedPath(path));
    const platform::MountEntry* best = nullptr;
    const std::vector<platform::MountEntry> mounts = platform::ReadMountTable();
    for (const platform::MountEntry& entry : mounts) {
        if (resolved.compare(0, entry.mountPoint.size(), entry.mountPoint) != 0) continue;
        // The longest matching mount point is the innermost one: for "/media/usb/a" an entry for
        // "/media/usb" beats "/". On equal length the later entry wins, as a later mount on the
        // same folder covers the earlier one.
        if (!best || entry.mountPoint.size() >= best->mountPoint.size()) best = &entry;
    }
    if (!best) return volume;
    volume.mountPoint = best->mountPoint;
    // Sources outside /dev, such as network shares, have no entry to look up and keep an empty
    // label.
    if (best->source.rfind("/dev/", 0) == 0) volume.label = LabelOfDevice(best->source);
    return volume;
}

std::string DriveText(const VolumeOfPath& volume) {
    return volume.label.empty() ? volume.mountPoint : volume.mountPoint + " (" + volume.label + ")";
}
