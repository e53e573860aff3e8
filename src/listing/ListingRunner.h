#pragma once

#include "listing/FolderIndex.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"
#include "util/ProcessLaunch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs an archiver whose text output fills the listing model: the command is checked, the tool
// started without a shell, a pending password written to its standard input, and its output
// parsed while the tool writes it, on a worker thread, so the window stays usable.
namespace listing {

// The text the next archiver run reads on its standard input (a password, or the placeholder),
// with its send-once flag. The run that uses pipes sends it and empties both.
struct ArchiverStdinText {
    std::string text;
    bool sendOnce = false;
};

// What the tool reads on its standard input: each write ends with LF only (7z on this system
// rejects the password with a CR), the text once or twice.
std::string StdinPayload(const ArchiverStdinText& pending);

// The placeholder password a list command sends when no password is set.
inline constexpr const char* kNoPasswordPlaceholder = kNoPasswordWord;

struct OpeningListing;

// The output of a listing already read by another run, standing in for the run of the same
// command line: the next run only, and only when its command line is this one.
struct RecordedListing {
    std::string commandLine;
    std::string output; // what the tool printed (at most the cap and one byte)
    int exitStatus = 0; // the tool's own
    bool capExceeded = false;
    std::string errorTail;
};

// The window's parts of a run, filled by the main window. Every hook may be empty. They are all
// called on the thread that called RunListing, never on the worker. Between beginBusy and the
// end of the run the listing tables belong to the worker: a window must not read them until
// showListing or endBusy is called.
struct RunnerHooks {
    std::function<void()> processEvents; // pending window events
    std::function<void()> beginBusy;
    std::function<void()> endBusy;
    std::function<void(const std::string&)> showWarning;
    std::function<void(const std::string&)> showInfo;
    std::function<void()> showListing;
    // Before a parser empties the listing grid to fill it again on the worker: whatever shows
    // the grid stops reading it until the listing is shown again.
    std::function<void()> gridTaken;
    std::function<void()> selectPreviousItem;
    std::function<void()> clearPreviousFocus;
    std::function<void()> markProgressFailed; // the progress panel turns red
    std::function<void()> restartProgram;
    std::function<void()> restoreConsoleInterface;
    // The busy state's stop button or Esc: polled during the run; true stops the tool's whole
    // process group, and the run ends as an aborted quiet run (no message, no restart).
    std::function<bool()> stopRequested;
};

// The settings a run reads.
struct RunnerSettings {
    uint8_t speedOptimization = 3;    // "[archive browser speed optimization]": the output cap
    uint8_t forceConsolePassword = 0; // "[force typing password in backend console ...]"
    int32_t openDamagedArchives = 1;  // "[try to open archives containing errors]"
    int32_t browseNonCanonical = 1;   // "[try to browse non-canonical archive formats]"
};

struct RunnerTexts {
    std::string dangerousCommand = "Operation stopped, potentially dangerous command detected "
                                   "(i.e. command concatenation not allowed within the "
                                   "program):"; // 684
    std::string browsingStopped =
        "Browsing archive stopped, it would take too much time. You can narrow the selection "
        "using search (F3) or exiting Flat view mode (F6); extract/list/test operations are not "
        "affected by this issue."; // 843
    std::string optimizationHint =
        "Browser optimization options can be set from Options > Settings, General tab"; // 200
    std::string operationAborted = "Operation aborted";                                 // 1097
    std::string noMatch = "no match";                                                   // 1073
    std::string possibleSolutions = ", possible solutions: try flat view (F6), provide password "
                                    "(F9), get a fresh copy of the archive"; // 667
    std::string browsing = "Browsing";
    std::string flatView = "Flat view";
};

// Everything one run reads and fills: the listing model and state, the pending input, the
// command log, the window's hooks and the values the callers set before a run.
struct ListingRunner {
    ListingRunner(ListingTables& tables, ListingState& state, ListingOptions& options,
                  ArchiverStdinText& stdinText, ProcessOptions& processOptions)
        : tables(tables), state(state), options(options), stdinText(stdinText),
          processOptions(processOptions) {}

    ListingTables& tables;
    ListingState& state;
    ListingOptions& options;
    ArchiverStdinText& stdinText;
    ProcessOptions& processOptions;
    RunnerHooks hooks;
    RunnerSettings settings;
    RunnerTexts texts;
    std::string backendKey;    // "UN7Z", "UNARC" ...
    std::string includeFilter; // the browser's include filter (EditUn7zaFilter)
    // The tool's output, one line a line, after a run of the empty listing style (the backends
    // that parse their own output); left empty by the other styles.
    std::vector<std::string> MemoList;
    // The last bytes the tool wrote on its error output.
    std::string errorTail;
    // Arguments of the last child started, for tests and the command log.
    std::vector<std::string> lastArguments;
    // Taken by the next run (see RecordedListing) and dropped by any other.
    std::optional<RecordedListing> recorded;
    // The command whose output is the next run's tool's standard input (a TAR read as a stream);
    // taken by that run, empty: none.
    std::string feederCommand;
    // Set for the opening's one technical listing: the run in mode "silent" gives the pre-scan
    // the plain listing it stands for and fills this (see SharedListing.h).
    OpeningListing* opening = nullptr;
    // The user kept the last tool from starting (the question about a key on its command line).
    bool startRefused = false;
    // Why the last run's tool could not be started (its program and the system's reason); both
    // empty when it started or no run was tried.
    std::string notStartedProgram;
    std::string notStartedReason;
    bool aborted = false;     // the last run was stopped (output cap or stop request)
    uint64_t outputBytes = 0; // what the last run read of the tool's standard output
    int lastProcessId = -1;   // the process (and group) of the last child started
    // A run that changes an archive: the folder its tool writes in. The tool is watched and
    // ended when it stalls there (its disk full, or doing nothing); stalled then says why.
    std::string writesInto;
    std::string stalled;
};

// Runs a list command in a mode ("browse", "flat", "silent", "list", or the run-only modes
// "extandrun", "delete", "add", "preview") and fills the model by the listing style of the
// state ("slt", "l", "rar5", or empty for MemoList). Returns the exit code: 127 when the tool
// cannot be started, 255 when it was stopped, -1 when the command was refused (an empty one
// silently).
int RunListing(ListingRunner& run, const std::string& commandLine, const std::string& mode);

// Runs a command the same way and keeps nothing of its output: the child's exit status, or -1
// when refused.
int RunAndCapture(ListingRunner& run, const std::string& commandLine);

// The output cap of the speed setting: 0 none, 1 and 2 192 MiB, from 3 on 64 MiB.
uint64_t ListingOutputCap(uint8_t speedOptimization);

} // namespace listing
