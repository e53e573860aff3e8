#pragma once

#include "config/ProgramFolders.h"
#include "config/Settings.h"
#include "i18n/LanguageTexts.h"
#include "tasks/TaskModes.h"
#include "tasks/TaskValues.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one entry through which every built tool command runs: it checks the command, picks where
// it runs (directly, in the tool's own console, or in the task window), and returns the tool's
// exit code. The callers do their own post-processing.

// Program-wide values the launcher reads and leaves behind.
struct LauncherState {
    std::string OperationWord; // "archive", "extract", "list", "test", "bench", "repair", ...
    // What the next archiver run reads on its standard input (a password), with its once flag.
    std::string ArchiverStdinText;
    bool StdinOnce = false;
    bool ForceConsole = false;     // the next task runs in the tool's own console
    bool RunInBackground = false;  // the next task shows no task window (the comment listing)
    bool DropExtraction = false;   // this process is the drop-extraction instance
    bool FromDropInstance = false; // the task of the drop-extraction instance; single use
    // Never set on this system: writing rights are checked by the output-folder code itself.
    bool NeedsElevation = false;
    int LastTaskState = 0;       // 1 while a task runs or after it failed, 0 after success
    std::string CallerTitle;     // the archive of the current item; single use
    std::string WorkingFolder;   // the folder the next task runs in, "" the program's; single use
    bool DetailedListing = true; // cleared for the "details" listing (quiet mode 4)
    bool FromCommandLine = false;
    bool UpdatesOpenArchive = false;
    // The job-list totals the task's progress and the console summary read.
    int64_t TotalFiles = 0;
    int64_t TotalFolders = 0;
    int64_t TotalBytes = 0;
    int64_t SelectedBytes = 0;
    int ReportingLevelOverride = -1; // the batch listing forces 4 while it runs; -1 none
    // The words of the command being run, when its builder gave them; single use.
    std::vector<std::string> CommandWords;
    // The first stage of a pipe that feeds the command's standard input, and the text the
    // safety check reads of it (its program and switches); single use.
    std::vector<std::string> FeederWords;
    std::string FeederCheckText;
    // The file the command's standard output goes into, made anew by the run (the TAR of a
    // compressed TAR, staged for 7-Zip to read as a file); single use.
    std::string OutputFile;
    // With a first stage: the file that keeps a copy of what it gives the command, and the free
    // room its disk keeps (the copy is given up below it); single use.
    std::string FeederCopyFile;
    uint64_t FeederCopyRoomKept = 0;
    // A command run on that copy once it is whole, its outcome in the copy's end; single use.
    std::vector<std::string> FeederCopyCheckWords;
    // Sees what the first stage gives without a whole copy; single use.
    platform::StreamWatch FeederWatch;
    bool FeederCopyLeadTaken = false; // the command writes onto the copy's disk; single use
    // The operation the window names while this run is a step of it; single use.
    std::string ShownAs;
    // The file the tool writes while it runs, when it is not the output path (the temporary of
    // a new archive); single use.
    std::string WrittenPath;
    // The last lines the engine (kiv) wrote on its output and its errors in the last run that
    // started it directly; they are also passed on to this program's own streams.
    std::string EngineOutputTail;
    std::string EngineErrorTail;
};

// The window's parts of a run. Every hook may be empty; the defaults do what a program without
// windows would.
struct LauncherHooks {
    // The job pages' and the main window's part of a task request (rows, captions, widths).
    std::function<void(TaskLaunchInputs&)> describeJob;
    // Runs the task window on the request and returns when the run and its inspection are over.
    std::function<void()> runInWindow;
    // Lets the window handle its events for up to ms milliseconds (a wait that never freezes).
    std::function<void(int ms)> waitEvents;
    std::function<void(bool)> setMainEnabled;
    std::function<void(bool)> setMainVisible;
    std::function<void()> forgetBrowserClicks;
    std::function<void(const std::string&)> browsePath;
    // The path a user knows for a path the task names: the archive the user opened for the
    // program's own copy of it (the staged TAR of a compressed TAR); empty: the path itself.
    std::function<std::string(const std::string&)> shownPath;
    std::function<void(const std::string&)> fixZpaqTarget;
    // The command runs in the tool's own console; empty: a terminal emulator when one is
    // installed, else the task window.
    std::function<int(const std::string&)> runInOwnConsole;
    std::function<void(const std::string&)> setCaption;
    std::function<std::string()> caption;
    // The caption after a job: the one from before it, unless the window shows something else
    // now; empty: setCaption with the one from before.
    std::function<void(const std::string&)> restoreCaption;
    // A job line of the program's own that the window runs itself (a script's delivery): its
    // code, its failure said as the program says it; nothing for any other line.
    std::function<std::optional<int>(const std::vector<std::string>& words)> runOwnLine;
};

// Everything one launch reads and changes.
struct LauncherContext {
    LauncherContext(Settings& settings, LauncherState& state, TaskWindowValues& task,
                    const ProgramFolders& folders, const LanguageState& language,
                    ProcessOptions& processOptions, MessageDialogs& dialogs)
        : settings(settings), state(state), task(task), folders(folders), language(language),
          processOptions(processOptions), dialogs(dialogs) {}

    Settings& settings;
    LauncherState& state;
    TaskWindowValues& task;
    const ProgramFolders& folders;
    const LanguageState& language;
    ProcessOptions& processOptions;
    MessageDialogs& dialogs;
    std::string backendKey;  // BackendKey
    std::string openInText;  // EditOpenIn
    std::string archiveType; // the archive type choice (cbType)
    LauncherHooks hooks;
    // What the last native-console run reported (the summary), for callers and checks.
    std::string lastSummary;
};

// The drop-extraction instance's markers in the work folder.
inline constexpr const char* kDropFailedMarker = ".qdropqtmp";
inline constexpr const char* kKeepFilesMarker = ".qerritmp";
// Writes an empty marker (an existing one is emptied); createFolder makes the work folder first,
// so that a failure is never taken for success because the folder was missing.
void WriteWorkMarker(const ProgramFolders& folders, const std::string& name, bool createFolder);

// The job-list totals above which a small task no longer runs in the background.
inline constexpr int64_t kBackgroundTaskLimit = 16 * 1024 * 1024;

// Runs a built command; the exit code, or -1 when nothing ran (refused or empty).
int RunTask(LauncherContext& ctx, const std::string& commandLine, const std::string& jobId,
            const std::string& outputPath);
// The same for a command whose builder gave the words that run: the program, each switch and
// every path as one word, started without a shell. commandLine is what logs and messages show;
// the safety check reads switchText (the program and switch words), since paths are data.
int RunTask(LauncherContext& ctx, const std::string& commandLine,
            const std::vector<std::string>& words, const std::string& switchText,
            const std::string& jobId, const std::string& outputPath);

// The texts of a native-console run's summary.
std::string ConsoleSummaryStart(const LauncherContext& ctx, const std::string& jobId);
std::string ConsoleSummaryEnd(const LauncherContext& ctx, int64_t elapsedMs);

// The dialog after a native-console run: which one and its text. The command line is shown with
// its passwords masked.
enum class ReportKind {
    None,
    Warning,
    Error
};
struct TaskReportMessage {
    ReportKind kind = ReportKind::None;
    std::string text;
};
TaskReportMessage ComposeTaskReport(const LauncherContext& ctx, int exitCode,
                                    const std::string& commandLine, const std::string& summary);
void ReportTaskResult(LauncherContext& ctx, int exitCode, const std::string& commandLine,
                      const std::string& summary);

// The lines of a job text, one after another (LF or CR LF ends a line). Lines shorter than three
// characters are skipped. The run stops at a refused line. A line that ends with a non-zero exit
// code ends its section (util/ScriptSteps.h: a comment line begins one; a text without comments
// is one), so the later lines of it (often deleting the inputs) never follow a failure; the
// next section runs, and the run ends with the last failing code. The script's own steps (its
// stage folder, output into a file) run as the shell script runs them.
struct JobLinesResult {
    int linesRun = 0;
    int stoppedAtLine = 0; // 1-based line that first failed or was refused; 0 when none
    int exitCode = 0;      // of the last line that failed
    bool refused = false;
};
JobLinesResult RunJobLines(LauncherContext& ctx, const std::string& jobText);

// The language text of a number, its English default while the table is not loaded.
std::string LauncherText(const LanguageState& language, int number);
