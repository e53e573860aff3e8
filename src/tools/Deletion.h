#pragma once

#include <functional>
#include <string>
#include <vector>

class JobList;
class MessageDialogs;
struct LanguageState;
struct ProcessOptions;
struct ProgramFolders;
namespace listing {
struct ListingState;
}

// Every removal the program makes of its own: work and preview folders with retries and a
// question, the inputs of a task after it ran, and the browser's delete, wipe, recycle and
// free-space commands. Overwriting is left to the kiv program; plain removal never follows a link
// and never leaves the tree it was given.

// What the routines need of the program around them.
namespace create {
struct TarWriteThrough;
}

struct DeletionContext {
    DeletionContext(const ProgramFolders& folders, ProcessOptions& processOptions,
                    MessageDialogs& dialogs, const LanguageState& language)
        : folders(folders), processOptions(processOptions), dialogs(dialogs), language(language) {}

    const ProgramFolders& folders;
    ProcessOptions& processOptions;
    MessageDialogs& dialogs;
    const LanguageState& language;
    listing::ListingState* listingState = nullptr; // the open archive's preview folders
    // Where a change of the open staged TAR goes straight to (nullptr: none).
    create::TarWriteThrough* stageWriteThrough = nullptr;
    int wipeLevel = 0;       // "[erase file options: security level]"
    int skipLockedFiles = 0; // "[skip deletion of locked files without interactive confirmation]"
    unsigned char desktopKind = 0;
    // Lets the window paint and handle input; empty while no window is shown.
    std::function<void()> processEvents;
    std::function<bool()> windowVisible;  // empty: not visible
    std::function<bool()> programClosing; // empty: never
    // Marks the window busy around a waited engine run; empty: nothing.
    std::function<void(bool)> setBusy;
};

// The text of a number, the built-in English one while no language is loaded.
std::string DeletionText(const DeletionContext& context, int number);

// The quoted path of the kiv program beside this one.
std::string EngineCommand(const DeletionContext& context);
// "VERY_FAST", "FAST", "MEDIUM", "SLOW", "VERY_SLOW" for 0..4; any other level counts as 0.
std::string WipeLevelWord(int level);
// 0 "QUICK", 1 the level word, 2 "ZERO", 3 "RECYCLE"; empty for another mode.
std::string WipeModeWord(int mode, int level);
// Item index of a "delete originals" choice box to mode: 0 -> 3, 1 -> 0, 2 -> 2, 3 -> 1.
int DeleteChoiceToMode(int itemIndex);

// The path quoted for an engine line, with a blank after it. False (and text 683 shown) when the
// path is a bad or wildcard name.
bool AppendEnginePath(DeletionContext& context, const std::string& path, std::string& list);

// Runs an engine command line: refused by the safety check (text 684 shown) it starts nothing and
// gives -1. wait: the window keeps painting until the engine ends (never blocked for more than
// 50 ms), then a non-zero exit code shows the engine's message in a warning. Returns the exit
// code when waited, 0 when started without waiting, -1 when nothing was started.
// ErrorsOnly: only what the engine wrote on its errors is shown, for commands whose non-zero end
// may be a result the report already gives (two files that differ).
enum class EngineFailureWords {
    AnyOutput,
    ErrorsOnly
};
int RunEngineCommand(DeletionContext& context, const std::string& cmd, bool wait,
                     EngineFailureWords words = EngineFailureWords::AnyOutput);

// Sleeps ms milliseconds in short slices, letting the window paint between them.
void PauseWithEvents(DeletionContext& context, int ms);

// Removes a folder tree. 0 also for an empty path or a missing folder; -1 when the folder is still
// there afterwards, or the path was refused.
int RemoveFolder(DeletionContext& context, const std::string& path);
// Removes a temporary folder with retries, asking from the second cycle on unless it is one of the
// program's roots or the skip setting is 1. 0 removed or nothing to do; -1 still there or refused.
int DeleteWorkFolder(DeletionContext& context, std::string& path, bool clearPath,
                     bool keepPreviewName);
// Deletes one file (never a folder; a link as the link) with retries and a question. 0 deleted or
// absent, -1 given up.
int DeleteFileRetry(DeletionContext& context, const std::string& path);
// Removes the work folders and, when report is 1 or it is empty, the temporary root; with report 1
// leftovers are reported (text 186) and the temporary folder shown with openFolder.
void CleanTempFolders(DeletionContext& context, int report,
                      const std::function<void(const std::string&)>& openFolder = {});
// Starts "WIPE NONE" on a preview folder without waiting: 0 started, -1 not.
int WipePreviewFolder(DeletionContext& context, const std::string& path);

// The after-task wipe commands; run 1 also runs them and waits. cmd keeps what it held when a
// name is bad.
void WipeInputsOfAddList(DeletionContext& context, const JobList& addList, bool convert, int mode,
                         int run, std::string& cmd);
void WipeUntarInput(DeletionContext& context, const std::string& file, int mode, int run,
                    std::string& cmd);
void WipeExtractListArchives(DeletionContext& context, const JobList& extractList, int mode,
                             int run, std::string& cmd);
void WipeOpenArchive(DeletionContext& context, const std::string& archive, int mode, int run,
                     std::string& cmd);
// Asks (text 425, the choice text, files) and on Yes runs "WIPE word files" and waits. enabled is
// the after-task setting of the kind, choiceIndex and choiceText its choice box. True when run.
bool DeleteInputsAfterTask(DeletionContext& context, const std::string& files, bool enabled,
                           int choiceIndex, const std::string& choiceText);

// The existing volumes of a split set beginning with path, path first (path alone otherwise).
std::vector<std::string> VolumeNamesOf(const std::string& path);

// The question of a browser delete by mode: 0 text 906, 1 text 907, 2 text 442; then two line
// breaks, the count, " ", text 1082, ":", two line breaks and the names.
std::string DeleteQuestion(const DeletionContext& context, int mode, int count,
                           const std::string& names);
// The recycle question: text 530, two line breaks, the count, " ", text 1082, ":", two line
// breaks and the names.
std::string RecycleQuestion(const DeletionContext& context, int count, const std::string& names);

// The mount point of the file system holding path (with its trailing "/"), and its label (empty
// when it has none).
struct VolumeOfPath {
    std::string mountPoint;
    std::string label;
};
VolumeOfPath FindVolumeOfPath(const std::string& path);
// The drive text of the free-space question: "mount (label)" or the mount point alone.
std::string DriveText(const VolumeOfPath& volume);
