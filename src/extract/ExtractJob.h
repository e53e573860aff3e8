#pragma once

#include "extract/EntryNameCheck.h"
#include "extract/ExtractRequest.h"
#include "extract/ExtractStaging.h"
#include "platform/FeederCopy.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class ChildProcess;
}

// One extraction job over a list of archives: every tool writes into a private staging folder
// inside the output folder, the result is checked there (inner TAR, links, names) and brought in
// by the one mover. What the windows do (questions, progress, running a tool in the task window)
// comes in through hooks, so the same road serves the extract page, the command line and the tests.
namespace extract {

inline constexpr int kTextOriginalsKept = 328;
inline constexpr int kTextTarNameMismatch = 32;
inline constexpr int kTextInvalidEntryName = 683;
// What every road that extracts says when the tool found the password given wrong, before the
// archive's path.
inline constexpr const char* kWrongPasswordText = "Not extracted, the password is wrong: ";

struct ExtractJobOptions {
    OverwritePolicy policy = OverwritePolicy::RenameExtracted;
    bool newFolderPerArchive = false;   // each archive's items below a folder named after it
    bool removeRedundantFolder = false; // a lone item of that folder goes up into the output
    // Only what the tool wrote into its own output folder comes in, straight into the output
    // folder: the archive's entries alone, where the tool puts them below a folder named after
    // the archive (Kiv, zpaq).
    bool entriesOnly = false;
    // A tool that writes below a folder of its own named after the archive (the Kiv engine,
    // zpaq) lands as 7z does: its entries straight into the output folder, or that folder as the
    // archive's new folder. Off: the tool's folder comes in as it is (a preview, a copy to open).
    bool sameLayoutForEveryTool = false;
    // zpaq's "Restore to absolute paths" for this road (the command line's own extraction
    // always writes below the folder it is given).
    bool zpaqAbsolutePaths = false;
    bool innerTar = true;      // name.tar.gz and the like: the .tar is unpacked too
    bool withoutPaths = false; // every file straight into the output folder ("e")
    // Two-step: only the content of this entry folder ("docs/img/") reaches the output folder.
    bool twoStep = false;
    std::string twoStepSubPath;
    ToolLocations tools; // where the inner TAR stage finds 7z
    // The folder for bulk work data (a compressed TAR's stage where the output's disk has no
    // room for it, a copy of a whole archive); empty: none, the output folder alone.
    std::string workFolder;
};

// What the task of one tool run is shown as: the archive and the folder the items go to, never
// the staging folder.
struct ToolRunView {
    std::string archive;
    std::string output;
};

// What a finished tool run tells the job: its exit code (255 after a stop by the user) and the
// entries it named as failed.
struct ToolRun {
    int exitCode = -1;
    std::vector<std::string> failedEntries;
    // Why the disk failed its writes, in the system's words; empty when it did not.
    std::string diskFailure;
    // The last bytes of its output: a failure is reported in the tool's own words.
    std::string outputTail;
    // The first stage of a pipe (ExtractResult::FeederCmd): its own exit code (-1: none), and
    // how the copy of what it gave ended.
    int feederExitCode = -1;
    platform::FeederCopyEnd feederCopy;
};

// What the check of a tool's entry names found (StartEntryListing).
enum class EntryCheck {
    NotNeeded,
    Listed,
    StoppedByUser
};

// Runs work that can take long (the copy of an archive, a listing of it) away from the window's
// thread, with a busy window saying `doing` whose Stop sets stop; empty: right here.
using AwayFromWindow = std::function<void(const std::string& doing, std::atomic<bool>& stop,
                                          const std::function<void()>& work)>;

// From inside such work: runs step on the window's thread (a start that may ask a question, a
// builder that may warn) and waits for it; empty: right here.
using OnWindow = std::function<void(const std::function<void()>& step)>;

// Runs step through onWindow, or right here when it is empty.
void StepOnWindow(const OnWindow& onWindow, const std::function<void()>& step);

// Long work away from the window's thread, and the steps of it that belong on that thread.
struct WorkAwayFromWindow {
    AwayFromWindow away;
    OnWindow onWindow;
};

// What the busy window says while an archive's entries are listed to be checked.
std::string CheckingEntriesOf(const std::string& archive);

// The answer to the question before a run writes at the absolute paths an archive stores.
enum class AbsoluteAnswer {
    WriteThere, // at those paths
    KeepInside, // below the output folder, as any other entry
    Cancel,     // the archive is not extracted
};

struct ArchiveOutcome;

struct ExtractJobHooks {
    // 2 when the archive is encrypted and the user skipped it; anything else goes on.
    std::function<int(const std::string& archive)> detectEncryption;
    // Builds the command that extracts archive into folder (the staging folder); 0 when built.
    std::function<int(const std::string& archive, const std::string& folder, ExtractResult& built)>
        build;
    // Runs a built command to its end: the archive's tool (writing a compressed TAR's TAR into
    // its stage, ExtractResult::OutputFile), then the inner TAR stage's 7z.
    std::function<ToolRun(const ExtractResult& built, const ToolRunView& view)> run;
    // The inputs of the quiet listing that names the entries a tool that trusts them (zpaq) will
    // write, for archive (the private copy it runs on), built as the extraction's; asked on the
    // window's thread. Empty: no check.
    std::function<ExtractInputs(const std::string& archive)> checkInputs;
    // The copy of an archive and its check listing run there (see AwayFromWindow).
    AwayFromWindow awayFromWindow;
    // What of that work belongs on the window's thread goes there (see OnWindow).
    OnWindow onWindow;
    std::function<void(int ms)> waitEvents;
    std::function<bool()> stopRequested; // the stop-all marker: no further archive starts
    std::function<void(const std::string&)> warn;
    OverwriteQuestion ask;
    // Asked before a run writes outside the output folder, at the absolute paths the archive
    // stores, with the folders it writes into; a job asks once for the same folders. Empty:
    // nothing is written outside (KeepInside).
    std::function<AbsoluteAnswer(const std::vector<std::string>& folders)> confirmAbsolute;
    std::function<std::string(int)> text; // empty, or "" for a number: the English text
    std::function<void(size_t index, size_t count)> progress;
    // Told once an archive's outcome is known: after its tool runs, the move of what they wrote
    // and the checks of it (a window that held the end of those runs says it now, once).
    std::function<void(const ArchiveOutcome& outcome)> archiveEnded;
};

struct ArchiveOutcome {
    std::string archive;
    bool succeeded = false;
    bool skipped = false; // password prompt cancelled, or no command could be built
    int exitCode = -1;
    int untarState = 0;       // 2 the inner TAR failed, 3 it was not found under its name
    int untarExitCode = 0;    // the exit code of the inner TAR's 7z when it failed
    std::string refusedEntry; // the entry name that stopped the archive before the tool ran
    // Entries a failing tool named (damaged, unreadable): left out, the rest was brought in.
    std::vector<std::string> failedEntries;
    // Why the disk failed its writes, in the system's words; empty when it did not.
    std::string diskFailure;
    std::string destination; // where the items went (with a trailing "/")
    std::vector<std::string> removedLinks;
    MoveReport moved;
    // The code a run that did not succeed ends with: the tool's, else its inner TAR's 7z's (as a
    // plain TAR's run ends with its 7z's); 0 when neither failed with a code (nothing ran).
    int FailureCode() const {
        return exitCode > 0 ? exitCode : untarExitCode > 0 ? untarExitCode : 0;
    }
};

// The code an archive's run ends with: 0 when it came out whole, 255 when the user stopped it,
// else the failing tool's code, or 2 where no tool failed (its items could not be brought in).
int RunEndCode(const ArchiveOutcome& outcome);

// What became of what an archive's tools wrote, where it did not come in whole: the links taken
// out, then each item the mover could not bring in with its reason; one line each.
std::vector<std::string> DeliveryLines(const ArchiveOutcome& outcome);

struct ExtractJobResult {
    std::vector<ArchiveOutcome> archives;
    int TaskFailed = 0;     // last failure: 1 tool or skip, 2 inner TAR failed, 3 TAR name
    int TaskErrorCount = 0; // archives that did not succeed
    bool stopped = false;
    bool AllSucceeded() const { return TaskErrorCount == 0 && TaskFailed == 0 && !stopped; }
};

// The program-wide state of the running (or last) extraction job.
struct ExtractJobState {
    int TaskFailed = 0;
    int TaskErrorCount = 0;
    uint64_t TaskInputSize = 0;
    bool WaitForTaskEnd = false;
    bool TwoStepActive = false;
    bool ForceTwoStep = false;
    bool TwoStepDisabled = false;
    std::string TwoStepDestination;
    std::string TwoStepSubPath;
    std::string OutputRoot;   // the output folder before the per-archive folder
    std::string OutputTarget; // and after it
    std::string LoneItemBase; // the folder whose lone item went up
    // The archive being run and the archives of the running job (0: no job loop runs); the task
    // window shows "k/n" from these and waits after the last one only.
    size_t QueueIndex = 0;
    size_t QueueCount = 0;
};

// Forgets the pending move of a two-step extraction: its two flags and its two paths. The option
// was turned off, so nothing waits to be moved.
void ClearPendingTwoStepExtraction(ExtractJobState& job);

// "docs/img" from an entry folder ("docs/img/", "/docs//img", "docs\img\"): components only;
// false for "..", drive forms and anything else that could leave the base. "" and "*" give "".
bool NormalizeTwoStepSubPath(const std::string& text, std::string& normalized);

// The output folder as the mover opens it: created when missing, links in the path the user
// chose resolved, with a trailing "/"; "" when it cannot be made.
std::string PrepareOutputFolder(const std::string& folder);

// Extracts one archive through a staging folder into outputFolder. What a failing tool (or inner
// TAR stage) wrote is brought in as well, but for the entries it named as failed; a stop by the
// user brings in nothing.
ArchiveOutcome ExtractArchiveStaged(const std::string& archive, const std::string& outputFolder,
                                    const ExtractJobOptions& options, const ExtractJobHooks& hooks);

// The whole list, in order; stops before the next archive when stopRequested answers true.
ExtractJobResult RunExtractJobItems(const std::vector<std::string>& archives,
                                    const std::string& outputFolder,
                                    const ExtractJobOptions& options, const ExtractJobHooks& hooks);

// The archives to delete after the job: every volume of each, and nothing at all when one
// archive failed, was skipped or the job was stopped.
std::vector<std::string> SourcesToDelete(const ExtractJobResult& result);

// Runs a built command without a window: checked, started without a shell, its pending standard
// input written and closed, waited for with waitEvents (or on its output). Exit code -1 when the
// command was refused. stop, when given and once it answers true, ends the tool (exit code 255,
// as a stop by the user).
ToolRun RunBuiltCommand(const ExtractResult& built, const std::function<void(int)>& waitEvents,
                        const std::function<bool()>& stop = {});

// Whether the built tool writes entry names as the archive gives them (zpaq: "../x" lands beside
// its target folder), so that its archive is copied and its listing checked before it runs.
bool TrustsEntryNames(const ExtractResult& built);

// Starts the quiet listing that names the entries a tool that trusts them (zpaq) will write, on
// the calling thread (its start may ask the user a question). NotNeeded for the other tools (7zz
// neutralises such names itself, staging catches links); StoppedByUser when the user kept it
// from starting (the question about its key); else Listed, child started when it could be.
// switches, when given, go after the listing's own ("-summary -1": each entry's fragments).
EntryCheck StartEntryListing(const ExtractInputs& in, const ExtractResult& built,
                             platform::ChildProcess& child, const std::string& switches = "");
// Reads that listing to its end on any thread; stop ends it. A listing that was not started,
// failed, was stopped or cannot be read gives one unnamed entry, which the check refuses; words,
// when given, receive what the tool said of a failure (a wrong key, damage).
void FinishEntryListing(platform::ChildProcess& child, const std::atomic<bool>& stop,
                        std::vector<ListedEntry>& entries, std::string* words = nullptr);

// Hooks that build each archive's command from base (its archive and output folder replaced, the
// backend detected afresh) and run it without a window. The tool always writes into an empty
// staging folder, so the "ask" policy reaches it as "overwrite" and the mover asks instead.
// scope: "all", or "selected" for the marked entries of base.listing (an open archive).
ExtractJobHooks MakeDirectJobHooks(const ExtractInputs& base, const std::string& scope = "all");

// The archive and the existing further volumes of its set (".001" numbering, ".z01" of a zip,
// ".zx01" of a zipx, ".r00"/".s00"/".t00" and ".partN" of a rar, ".000001" of a kiv set), each
// series stopping at the first missing name; a name is listed once.
std::vector<std::string> AppendVolumeNames(const std::string& archive);

// The error box of kept originals: count, text 328, with the "[UNTAR] " forms.
std::string OriginalsKeptText(const ExtractJobResult& result,
                              const std::function<std::string(int)>& text);

} // namespace extract
