#include "tasks/TaskLauncher.h"

#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/FileSystem.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ProcessControl.h"
#include "platform/RunJournal.h"
#include "tasks/TaskOutput.h"
#include "tasks/TaskReport.h"
#include "tasks/TaskScripts.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/FolderDeletion.h"
#include "util/ScriptSteps.h"
#include "util/SizeFormatting.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kTextDangerous = 684;
constexpr int kTextTooLong = 826;
constexpr int kTextTaskCode = 1021;
constexpr int kTextInput = 1009;
constexpr int kTextFiles = 961;
constexpr int kTextDirs = 897;
constexpr int kTextElapsed = 910;
constexpr int kTextSpeed = 1205;
constexpr int kTextCommandLine = 859;
constexpr int kTextError = 327;
constexpr int kTextCannotCompress = 187;
constexpr int kTextWarningCode1 = 773;
constexpr int kTextFatalCode2 = 775;
constexpr int kTextHaltedCode255 = 776;
constexpr int kTextBadCommandCode7 = 781;
constexpr int kTextMemoryCode8 = 785;
constexpr int kTextUnknownError = 769;
constexpr int kTextPleaseWait = 1134;
constexpr int kPollMs = 10;
constexpr size_t kEngineTailBytes = 4096;

const char* const kCrLf = "\r\n";

void Wait(const LauncherContext& ctx, int ms) {
    if (ctx.hooks.waitEvents)
        ctx.hooks.waitEvents(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Starts the command (refused commands never get here) and waits for its end while the window
// keeps handling events. standardOutput Inherit: the tool shows what it shows itself.
int RunAndWait(LauncherContext& ctx, platform::ChildProcess& child) {
    if (!child.Started()) return child.ExitCode();
    while (child.Running())
        Wait(ctx, kPollMs);
    return child.ExitCode();
}

// Starts the pending words when a builder gave them, else the command line.
int LaunchCommand(LauncherContext& ctx, platform::ChildProcess& child,
                  const std::string& commandLine) {
    const std::vector<std::string>& words = ctx.state.CommandWords;
    if (words.empty()) return LaunchProcess(child, commandLine, ctx.processOptions);
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    return LaunchPreparedProcess(child, ctx.processOptions);
}

std::vector<std::string> CommandWordsOf(const LauncherContext& ctx,
                                        const std::string& commandLine) {
    return ctx.state.CommandWords.empty() ? platform::SplitCommandWords(commandLine, false)
                                          : ctx.state.CommandWords;
}

// The last line of a tool's words that says anything.
std::string LastLineOf(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\b') c = '\n';
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Passes what a tool wrote on to this program's own stream and keeps its last bytes.
void PassOn(std::string& chunk, std::string& tail, std::FILE* stream) {
    if (chunk.empty()) return;
    std::fwrite(chunk.data(), 1, chunk.size(), stream);
    std::fflush(stream);
    tail += chunk;
    if (tail.size() > kEngineTailBytes) tail.erase(0, tail.size() - kEngineTailBytes);
    chunk.clear();
}

// Waits for a tool while passing what it writes on to this program's own streams, and
// keeps the last bytes of each, where a failure is said in the tool's own words.
int RunPassingOn(LauncherContext& ctx, platform::ChildProcess& child, std::string& outputTail,
                 std::string& errorTail) {
    if (!child.Started()) return child.ExitCode();
    std::string output, errors;
    while (child.Running()) {
        Wait(ctx, kPollMs);
        child.ReadAvailable(output);
        child.ReadAvailableErrors(errors);
        PassOn(output, outputTail, stdout);
        PassOn(errors, errorTail, stderr);
    }
    child.WaitForExit(&output, &errors);
    PassOn(output, outputTail, stdout);
    PassOn(errors, errorTail, stderr);
    return child.ExitCode();
}

// The engine's own words when it refuses or fails: shown in the window, not only on a terminal.
void ShowEngineRefusal(LauncherContext& ctx, int code) {
    std::string text = ctx.state.EngineErrorTail;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (code == 0 || code == platform::kExitStoppedByUser || text.empty()) return;
    ctx.dialogs.ShowErrorMessage(text);
}

int RunDirect(LauncherContext& ctx, const std::string& commandLine) {
    platform::ChildProcess child;
    child.output = platform::OutputMode::CaptureSeparately;
    ctx.state.EngineOutputTail.clear();
    ctx.state.EngineErrorTail.clear();
    // The password travels on standard input, one line ended by LF, then the pipe closes.
    std::string stdinText;
    stdinText.swap(ctx.state.ArchiverStdinText);
    child.inputPipe = !stdinText.empty();
    child.workingFolder = ctx.state.WorkingFolder;
    const int launched = LaunchCommand(ctx, child, commandLine);
    if (child.inputPipe && launched == 0) {
        child.WriteInput(stdinText + "\n");
        child.CloseInput();
    }
    std::fill(stdinText.begin(), stdinText.end(), '\0');
    if (launched != 0) return child.ExitCode();
    if (ctx.hooks.setMainEnabled) ctx.hooks.setMainEnabled(false);
    const int code =
        RunPassingOn(ctx, child, ctx.state.EngineOutputTail, ctx.state.EngineErrorTail);
    if (ctx.hooks.setMainEnabled) ctx.hooks.setMainEnabled(true);
    ShowEngineRefusal(ctx, code);
    return code;
}

// Fills the request for a window run from the state, the settings and the job pages.
void FillRequest(LauncherContext& ctx, const std::string& commandLine,
                 const std::string& outputPath, bool ownConsoleMode) {
    TaskLaunchInputs in;
    in.operation = ctx.state.OperationWord;
    in.backend = ctx.backendKey;
    in.detailedListing = ctx.state.DetailedListing;
    in.consoleInterface =
        ownConsoleMode ? kConsoleGraphicPlusConsole : ctx.settings.ConsoleInterfaceModeActive;
    in.fromCommandLine = ctx.state.FromCommandLine;
    // The window names the archive the user opened, never the program's copy of it.
    const auto shown = [&ctx](const std::string& path) {
        return ctx.hooks.shownPath ? ctx.hooks.shownPath(path) : path;
    };
    in.callerTitle = shown(ctx.state.CallerTitle);
    in.commandLine = commandLine;
    in.outputPath = shown(outputPath);
    in.stdinText = ctx.state.ArchiverStdinText;
    in.workingFolder = ctx.state.WorkingFolder;
    in.stdinOnce = ctx.state.StdinOnce;
    in.totalInputSize = ctx.state.TotalBytes;
    in.selectedItemsSize = ctx.state.SelectedBytes;
    in.openInText = shown(ctx.openInText);
    in.priority = ctx.settings.TaskPriority;
    in.openOutputWhenDone = ctx.settings.OpenOutputWhenDone;
    in.updatesOpenArchive = ctx.state.UpdatesOpenArchive;
    in.reportingLevel = ctx.state.ReportingLevelOverride >= 0 ? ctx.state.ReportingLevelOverride
                                                              : ctx.settings.TaskWindowKeepOpenMode;
    in.wipeLevel = ctx.settings.EraseLevel;
    in.fromDropInstance = ctx.state.FromDropInstance;
    in.noneText = LauncherText(ctx.language, 771);
    if (ctx.hooks.describeJob) ctx.hooks.describeJob(in);
    // The password is handed over once and then forgotten here.
    ctx.state.ArchiverStdinText.clear();
    ctx.state.StdinOnce = false;
    // A small job runs without showing the window.
    const std::string& op = ctx.state.OperationWord;
    in.runInBackground =
        ctx.state.RunInBackground ||
        (ctx.settings.BackgroundSmallTasks == 1 && ctx.state.TotalBytes < kBackgroundTaskLimit &&
         (op == "archive" || op == "convert" || op == "extract"));
    if (in.runInBackground && ctx.hooks.setMainVisible) ctx.hooks.setMainVisible(true);
    FillTaskRequest(in, ctx.task.request);
    ctx.task.request.CommandWords = ctx.state.CommandWords;
    ctx.task.request.FeederWords = ctx.state.FeederWords;
    ctx.task.request.OutputFile = ctx.state.OutputFile;
    ctx.task.request.FeederCopyFile = ctx.state.FeederCopyFile;
    ctx.task.request.FeederCopyRoomKept = ctx.state.FeederCopyRoomKept;
    ctx.task.request.FeederCopyCheckWords = ctx.state.FeederCopyCheckWords;
    ctx.task.request.FeederWatch = ctx.state.FeederWatch;
    ctx.task.request.FeederCopyLeadTaken = ctx.state.FeederCopyLeadTaken;
    ctx.task.request.ShownAs = ctx.state.ShownAs;
    ctx.task.request.WrittenPath = ctx.state.WrittenPath;
    // The copy is what the tool reads and writes meanwhile.
    ctx.task.request.InputCopy.clear();
    if (!ctx.state.CallerTitle.empty() && ctx.task.request.InputPath == in.callerTitle &&
        in.callerTitle != ctx.state.CallerTitle)
        ctx.task.request.InputCopy = ctx.state.CallerTitle;
    else if (ctx.task.request.InputPath == in.openInText && in.openInText != ctx.openInText)
        ctx.task.request.InputCopy = ctx.openInText;
    if (in.outputPath != outputPath && ctx.task.request.WrittenPath.empty())
        ctx.task.request.WrittenPath = outputPath;
    if (ownConsoleMode) {
        ParsedTaskMode parsed = ParseTaskMode(ctx.task.request.ModeText);
        ctx.task.request.ModeText =
            std::to_string(kModeOwnConsole + (parsed.fromCommandLine ? kCommandLineModeOffset : 0));
    }
}

int RunInWindow(LauncherContext& ctx, const std::string& commandLine, const std::string& outputPath,
                bool ownConsoleMode) {
    FillRequest(ctx, commandLine, outputPath, ownConsoleMode);
    if (ctx.hooks.forgetBrowserClicks) ctx.hooks.forgetBrowserClicks();
    if (ctx.hooks.setMainEnabled) ctx.hooks.setMainEnabled(false);
    ctx.task.result.ExitCode = platform::kExitCannotStart;
    ctx.task.result.FeederExitCode = -1;
    ctx.task.result.KeepFilesRequested = false;
    ctx.task.result.DiskFailure.clear();
    if (ctx.hooks.runInWindow) ctx.hooks.runInWindow();
    const TaskResult& result = ctx.task.result;
    ctx.settings.LauncherLeft = result.WindowLeft;
    ctx.settings.LauncherTop = result.WindowTop;
    ctx.settings.LauncherWidth = result.WindowWidth;
    ctx.settings.LauncherHeight = result.WindowHeight;
    if (ctx.hooks.setMainEnabled) ctx.hooks.setMainEnabled(true);
    ctx.settings.ConsoleInterfaceModeActive = ctx.settings.ConsoleInterfaceMode;
    return result.ExitCode;
}

// The tool in a console of its own: a terminal emulator when one is installed; without one the
// task window runs it (its own-console mode falls back to captured output).
int RunInOwnConsole(LauncherContext& ctx, const std::string& commandLine,
                    const std::string& jobId) {
    std::string summary = ConsoleSummaryStart(ctx, jobId);
    const auto start = std::chrono::steady_clock::now();
    int code = -1;
    if (ctx.hooks.runInOwnConsole) {
        code = ctx.hooks.runInOwnConsole(commandLine);
    } else if (std::vector<std::string> terminal = platform::TerminalCommandPrefix();
               !terminal.empty()) {
        platform::ChildProcess child;
        child.output = platform::OutputMode::Inherit;
        child.executable = terminal.front();
        child.parameters.assign(terminal.begin() + 1, terminal.end());
        child.workingFolder = ctx.state.WorkingFolder;
        for (std::string& word : CommandWordsOf(ctx, commandLine))
            child.parameters.push_back(std::move(word));
        if (LaunchPreparedProcess(child, ctx.processOptions) == 0) {
            if (ctx.hooks.setMainEnabled) ctx.hooks.setMainEnabled(false);
            code = RunAndWait(ctx, child);
            if (ctx.hooks.setMainEnabled) ctx.hooks.setMainEnabled(true);
        } else {
            code = child.ExitCode();
        }
    } else {
        code = RunInWindow(ctx, commandLine, {}, true);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    summary += ConsoleSummaryEnd(ctx, std::max<int64_t>(elapsed, 1));
    ctx.lastSummary = summary;
    ReportTaskResult(ctx, code, commandLine, summary);
    return code;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* candidate : words)
        if (word == candidate) return true;
    return false;
}

std::string RefusalText(const LauncherContext& ctx, const std::string& commandLine) {
    return LauncherText(ctx.language, kTextDangerous) + " " + MaskPasswordArgs(commandLine);
}

} // namespace

std::string LauncherText(const LanguageState& language, int number) {
    const std::string& text = language.Text(number);
    return text.empty() ? std::string(DefaultEnglishText(number)) : text;
}

void WriteWorkMarker(const ProgramFolders& folders, const std::string& name, bool createFolder) {
    if (folders.WorkFolder.empty()) return;
    if (createFolder) platform::EnsurePrivateFolderAndParents(folders.WorkFolder);
    const std::string path = folders.WorkFolder + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd); // a marker that cannot be written is skipped
}

std::string ConsoleSummaryStart(const LauncherContext& ctx, const std::string& jobId) {
    const LanguageState& l = ctx.language;
    std::string summary =
        std::string(kCrLf) + " - " + LauncherText(l, kTextTaskCode) + " " + jobId + " " + kCrLf;
    const std::string size =
        FormatByteSize(std::to_string(ctx.state.TotalBytes), ctx.settings.SizeUnitMode);
    if (IsOneOf(ctx.backendKey, {"7Z", "PAQ", "UPX"}))
        summary += " - " + LauncherText(l, kTextInput) + " " +
                   std::to_string(ctx.state.TotalFiles) + " " + LauncherText(l, kTextFiles) + " " +
                   std::to_string(ctx.state.TotalFolders) + " " + LauncherText(l, kTextDirs) + " " +
                   size;
    else
        summary += " - " + LauncherText(l, kTextInput) + " " +
                   (ctx.hooks.shownPath ? ctx.hooks.shownPath(ctx.openInText) : ctx.openInText) +
                   ", " + size;
    return summary;
}

std::string ConsoleSummaryEnd(const LauncherContext& ctx, int64_t elapsedMs) {
    const LanguageState& l = ctx.language;
    if (elapsedMs < 1) elapsedMs = 1;
    const uint64_t bytes = ctx.state.TotalBytes > 0 ? uint64_t(ctx.state.TotalBytes) : 0;
    const uint64_t speed = bytes / uint64_t(elapsedMs) * 1000 +
                           bytes % uint64_t(elapsedMs) * 1000 / uint64_t(elapsedMs);
    std::string text = std::string(kCrLf) + " - " + LauncherText(l, kTextElapsed) + " " +
                       std::to_string(elapsedMs) + " ms";
    if (speed > 0)
        text += ", " + LauncherText(l, kTextSpeed) + " " + std::to_string(speed) + " B/s";
    return text;
}

TaskReportMessage ComposeTaskReport(const LauncherContext& ctx, int exitCode,
                                    const std::string& commandLine, const std::string& summary) {
    const LanguageState& l = ctx.language;
    const std::string cl = std::string(kCrLf) + " - " + LauncherText(l, kTextCommandLine) + ": " +
                           MaskPasswordArgs(commandLine);
    if (ctx.archiveType == "UPX") {
        if (exitCode == 1)
            return {ReportKind::Error, "1: " + LauncherText(l, kTextError) + summary + cl};
        if (exitCode == 2)
            return {ReportKind::Warning, "2: " + LauncherText(l, kTextCannotCompress)};
        return {};
    }
    switch (exitCode) {
    case 1:
        return {ReportKind::Warning, LauncherText(l, kTextWarningCode1) + summary};
    case 2:
        return {ReportKind::Error, LauncherText(l, kTextFatalCode2) + summary + cl};
    case 7:
        return {ReportKind::Error, LauncherText(l, kTextBadCommandCode7) + summary + cl};
    case 8:
        return {ReportKind::Error, LauncherText(l, kTextMemoryCode8) + summary + cl};
    case 255:
        return {ReportKind::Warning, LauncherText(l, kTextHaltedCode255) + summary};
    default:
        break;
    }
    if (exitCode <= 0) return {};
    return {ReportKind::Error,
            std::to_string(exitCode) + LauncherText(l, kTextUnknownError) + " " + summary + cl};
}

void ReportTaskResult(LauncherContext& ctx, int exitCode, const std::string& commandLine,
                      const std::string& summary) {
    TaskReportMessage message = ComposeTaskReport(ctx, exitCode, commandLine, summary);
    if (message.kind == ReportKind::Error)
        ctx.dialogs.ShowErrorMessage(message.text);
    else if (message.kind == ReportKind::Warning)
        ctx.dialogs.ShowWarningMessage(message.text);
}

int RunTask(LauncherContext& ctx, const std::string& commandLine,
            const std::vector<std::string>& words, const std::string& switchText,
            const std::string& jobId, const std::string& outputPath) {
    LauncherState& state = ctx.state;
    state.LastTaskState = 1;
    if (words.empty()) return RunTask(ctx, commandLine, jobId, outputPath);
    size_t length = 0;
    for (const std::string& word : words)
        length += word.size() + 1;
    const size_t limit = ctx.processOptions.commandLengthLimit > 0
                             ? size_t(ctx.processOptions.commandLengthLimit)
                             : size_t(32768);
    if (length > limit) {
        ctx.dialogs.ShowErrorMessage(LauncherText(ctx.language, kTextTooLong));
        return -1;
    }
    if (IsUnsafeCommandLine(switchText, ctx.processOptions.metacharacterMode) != 0) {
        ctx.dialogs.ShowWarningMessage(RefusalText(ctx, commandLine));
        return -1;
    }
    state.CommandWords = words;
    const int code = RunTask(ctx, commandLine, jobId, outputPath);
    state.CommandWords.clear();
    return code;
}

int RunTask(LauncherContext& ctx, const std::string& commandLine, const std::string& jobId,
            const std::string& outputPath) {
    LauncherState& state = ctx.state;
    int exitCode = -1;
    state.LastTaskState = 1;
    // The pipe's first stage is for this run only.
    std::vector<std::string> feederWords;
    feederWords.swap(state.FeederWords);
    std::string feederCheck;
    feederCheck.swap(state.FeederCheckText);
    std::string outputFile;
    outputFile.swap(state.OutputFile);
    std::string copyFile;
    copyFile.swap(state.FeederCopyFile);
    std::vector<std::string> copyCheck;
    copyCheck.swap(state.FeederCopyCheckWords);
    platform::StreamWatch watch = std::move(state.FeederWatch);
    state.FeederWatch = {};
    const auto finish = [&](int code) {
        state.CallerTitle.clear();
        state.WorkingFolder.clear();
        state.FromDropInstance = false;
        ctx.task.request.FromDropInstance = false;
        state.FeederWords.clear();
        ctx.task.request.FeederWords.clear();
        state.OutputFile.clear();
        ctx.task.request.OutputFile.clear();
        state.FeederCopyFile.clear();
        state.FeederCopyRoomKept = 0;
        state.FeederCopyCheckWords.clear();
        ctx.task.request.FeederCopyFile.clear();
        ctx.task.request.FeederCopyCheckWords.clear();
        state.FeederWatch = {};
        ctx.task.request.FeederWatch = {};
        state.FeederCopyLeadTaken = false;
        state.WrittenPath.clear();
        state.ShownAs.clear();
        return code;
    };
    const auto refuse = [&] {
        if (state.DropExtraction) WriteWorkMarker(ctx.folders, kDropFailedMarker, true);
        return finish(-1);
    };

    const size_t limit = ctx.processOptions.commandLengthLimit > 0
                             ? size_t(ctx.processOptions.commandLengthLimit)
                             : size_t(32768);
    // Words were checked by the caller: their paths are data, not text of a line.
    const bool checkedWords = !state.CommandWords.empty();
    if (!checkedWords && commandLine.size() > limit) {
        ctx.dialogs.ShowErrorMessage(LauncherText(ctx.language, kTextTooLong));
        return refuse();
    }
    if (ctx.settings.ConsolePassword == 1) state.ForceConsole = true;
    if (!checkedWords &&
        IsUnsafeCommandLine(commandLine, ctx.processOptions.metacharacterMode) != 0) {
        if (!commandLine.empty()) ctx.dialogs.ShowWarningMessage(RefusalText(ctx, commandLine));
        return refuse();
    }
    if (!feederWords.empty() &&
        IsUnsafeCommandLine(feederCheck, ctx.processOptions.metacharacterMode) != 0) {
        ctx.dialogs.ShowWarningMessage(RefusalText(ctx, feederCheck));
        return refuse();
    }
    state.FeederWords = std::move(feederWords);
    state.OutputFile = std::move(outputFile);
    state.FeederCopyFile = std::move(copyFile);
    state.FeederCopyCheckWords = std::move(copyCheck);
    state.FeederWatch = std::move(watch);
    // A pipe runs where its two stages are started together, and output bound for a file where
    // it is captured: the task window.
    const bool piped = !state.FeederWords.empty() || !state.OutputFile.empty();

    const std::string& backend = ctx.backendKey;
    const std::string& op = state.OperationWord;
    bool browseAfter = true;
    // The engine's archive reads (extract, list, test) show in the task window as every other
    // archive's do: each is reported, and a job's queue reaches its last item.
    if (IsOneOf(backend, {"KIV", "RFJ", "RFS"}) && !piped) {
        exitCode = RunDirect(ctx, commandLine);
    } else if (!piped &&
               (state.ForceConsole || backend == "UPX" || (backend == "UNACE" && op != "list"))) {
        exitCode = RunInOwnConsole(ctx, commandLine, jobId);
        state.CallerTitle.clear();
        state.FromDropInstance = false;
        ctx.task.request.FromDropInstance = false;
        state.ForceConsole = false;
        browseAfter = false;
    } else if (!piped && ctx.settings.ConsoleInterfaceModeActive == kConsoleNative &&
               !IsOneOf(op, {"list", "test", "bench"})) {
        exitCode = RunInOwnConsole(ctx, commandLine, jobId);
        ctx.settings.ConsoleInterfaceModeActive = ctx.settings.ConsoleInterfaceMode;
    } else {
        exitCode = RunInWindow(ctx, commandLine, outputPath, false);
        if (piped) state.ForceConsole = false;
        if (exitCode != 0 && ctx.task.result.KeepFilesRequested)
            WriteWorkMarker(ctx.folders, kKeepFilesMarker, true);
    }

    if (exitCode == 0)
        state.LastTaskState = 0;
    else if (state.DropExtraction)
        WriteWorkMarker(ctx.folders, kDropFailedMarker, true);

    if (browseAfter) {
        const TaskRequest& request = ctx.task.request;
        const int mode = ctx.task.result.Mode;
        if (ctx.settings.BrowseOutputWhenDone == 1 && !request.OutputPath.empty() && mode != 1 &&
            mode != 2 && mode != 4 && mode != 5 && request.Operation != "extract" &&
            request.Operation != "convert" && ctx.hooks.browsePath)
            ctx.hooks.browsePath(request.OutputPath);
        if (ctx.hooks.fixZpaqTarget) ctx.hooks.fixZpaqTarget(commandLine);
    }
    return finish(exitCode);
}

namespace {

// The backend whose words a job line's program speaks, where they can say damage it met although
// it ended with 0 (ExitCodeAfterDamageWords); "" for any other program.
std::string BackendOfJobLine(const std::string& line) {
    const std::vector<std::string> words = platform::SplitCommandWords(line, false);
    if (words.empty()) return {};
    const std::string program = words.front().substr(words.front().rfind('/') + 1);
    if (program == "zpaq") return "UNZPAQ";
    return IsOneOf(program, {"7z", "7zz", "7za", "7zr"}) ? "UN7Z" : "";
}

// A line of two commands joined by a bare "|" word runs as the shell runs it: the first feeds
// the second, and the line fails when either fails. A bare ">" before the last word sends the
// output into that file. Only a bare word is an operator: builders write every name quoted.
int LaunchJobLine(platform::ChildProcess& child, std::vector<platform::CommandWord> typed,
                  ProcessOptions& options) {
    const auto isOperator = [&typed](size_t at, const char* text) {
        return at < typed.size() && script_steps::IsOwnOperator(typed[at]) &&
               typed[at].text == text;
    };
    if (typed.size() >= 2 && isOperator(typed.size() - 2, script_steps::kOutputInto)) {
        child.outputFile = typed.back().text;
        typed.resize(typed.size() - 2);
    }
    for (size_t bar = 1; bar + 1 < typed.size(); ++bar) {
        if (!isOperator(bar, "|")) continue;
        child.feeder = script_steps::TextsOf({typed.begin(), typed.begin() + long(bar)});
        typed.erase(typed.begin(), typed.begin() + long(bar) + 1);
        break;
    }
    const std::vector<std::string> words = script_steps::TextsOf(typed);
    if (words.empty()) return -1;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    return LaunchPreparedProcess(child, options);
}

// The program of a line that failed: the first of a pipe when it failed and the second did not.
std::string FailedProgramOf(const platform::ChildProcess& child) {
    const bool feederFailed = !child.feeder.empty() && child.FeederExitCode() != 0 &&
                              child.FeederExitCode() == child.ExitCode();
    std::vector<std::string> words = feederFailed ? child.feeder : child.parameters;
    if (!feederFailed) words.insert(words.begin(), child.executable);
    // An own step is named by the tool it runs.
    const std::string program = script_steps::ProgramOfLine(words);
    return program.substr(program.rfind('/') == std::string::npos ? 0 : program.rfind('/') + 1);
}

bool IsSevenZipProgram(const std::string& program) {
    return program == "7z" || program == "7zz" || program == "7za" || program == "7zr";
}

// The stage folders the lines made: each goes when the run ends, however it ends, as the
// shell script's trap removes its own. Each is written down while it exists, so that the next
// start removes what a killed program left.
struct JobStages {
    std::string current;
    std::vector<std::string> made;
    std::vector<platform::JournalEntry> records;
    ~JobStages() {
        for (const std::string& folder : made)
            DeleteFolderTree(folder);
        for (platform::JournalEntry& record : records)
            record.Done();
    }
};

} // namespace

namespace {

constexpr int kLineRefused = -1;

// The failure of a job line, said: 7-Zip's codes have its table's words; any other tool says
// what went wrong itself.
void ReportFailedLine(LauncherContext& ctx, const std::string& failed, int code,
                      const std::string& line, const std::string& said, const std::string& reason) {
    TaskReportMessage message =
        !reason.empty() ? TaskReportMessage{ReportKind::Error, reason}
        : IsSevenZipProgram(failed) || said.empty()
            ? ComposeTaskReport(ctx, code, line, "")
            : TaskReportMessage{ReportKind::Error,
                                std::to_string(code) + ": " + failed + ": " + said};
    if (message.kind == ReportKind::None)
        message = {ReportKind::Error, std::to_string(code) +
                                          LauncherText(ctx.language, kTextUnknownError) + kCrLf +
                                          " - " + LauncherText(ctx.language, kTextCommandLine) +
                                          ": " + MaskPasswordArgs(line)};
    if (message.text.find(MaskPasswordArgs(line)) == std::string::npos)
        message.text += std::string(kCrLf) + " - " + LauncherText(ctx.language, kTextCommandLine) +
                        ": " + MaskPasswordArgs(line);
    ctx.dialogs.ShowErrorMessage(message.text);
}

// One line of a job: 0 when it ran well, its failing code (said), or kLineRefused (said).
int RunOneJobLine(LauncherContext& ctx, const std::string& line, JobStages& stages) {
    // A line left with an open quote is half of a command that a name holding a line break
    // cut in two: refused, and said so.
    const bool splitName = HasOpenQuote(line);
    if (splitName || IsUnsafeCommandLine(line, ctx.processOptions.metacharacterMode) != 0) {
        ctx.dialogs.ShowWarningMessage(splitName ? SplitNameMessage(VisibleName(line))
                                                 : RefusalText(ctx, line));
        return kLineRefused;
    }
    std::string pattern, why;
    if (script_steps::ParseMakeStageLine(line, pattern)) {
        stages.current = script_steps::MakeStageFolder(pattern, why);
        if (!stages.current.empty()) {
            stages.made.push_back(stages.current);
            stages.records.emplace_back(platform::kTemporaryFolderRecord,
                                        std::vector<std::string>{stages.current});
            return 0;
        }
        ctx.dialogs.ShowErrorMessage(why + kCrLf + " - " +
                                     LauncherText(ctx.language, kTextCommandLine) + ": " + line);
        return 1;
    }
    std::vector<platform::CommandWord> typed;
    if (!script_steps::WordsWithStage(line, stages.current, typed)) {
        ctx.dialogs.ShowWarningMessage(
            "This line names the stage folder, which no line before it made: " + line);
        return kLineRefused;
    }
    const std::vector<std::string> words = script_steps::TextsOf(typed);
    if (ctx.hooks.runOwnLine)
        if (const std::optional<int> code = ctx.hooks.runOwnLine(words)) return *code;
    platform::ChildProcess child;
    child.output = platform::OutputMode::CaptureSeparately;
    std::string outputTail, errorTail;
    int code = LaunchJobLine(child, typed, ctx.processOptions) == 0
                   ? RunPassingOn(ctx, child, outputTail, errorTail)
                   : child.ExitCode();
    TaskOutput output;
    output.Append(outputTail);
    output.Finish();
    // A tool that names damage it met has failed, whatever its code (zpaq ends with 0).
    code = ExitCodeAfterDamageWords(code, BackendOfJobLine(line), output, errorTail);
    if (code == 0) return 0;
    // A tool whose output an own step kept fails the line with its code and its words.
    script_steps::KeptFailure kept;
    if (script_steps::KeptFailureOf(words, kept) && kept.code == code) {
        // Damage is said in the tool's words, as the task window says it.
        TaskOutput keptOutput;
        keptOutput.Append(kept.words);
        keptOutput.Finish();
        ReportFailedLine(ctx, kept.program, code, script_steps::CommandOfLine(line), kept.said,
                         ToolFailureStatus(keptOutput, "", code, ""));
        return code;
    }
    // The tool's own reason (a wrong password, damage) in place of the code's words.
    const std::string reason = code == platform::kExitStoppedByUser
                                   ? std::string()
                                   : ToolFailureStatus(output, errorTail, code, "");
    ReportFailedLine(ctx, FailedProgramOf(child), code, script_steps::CommandOfLine(line),
                     LastLineOf(errorTail.empty() ? outputTail : errorTail), reason);
    return code;
}

} // namespace

JobLinesResult RunJobLines(LauncherContext& ctx, const std::string& jobText) {
    JobLinesResult result;
    const std::string remembered = ctx.hooks.caption ? ctx.hooks.caption() : std::string();
    if (ctx.hooks.setCaption)
        ctx.hooks.setCaption(LauncherText(ctx.language, kTextPleaseWait) + "...");
    if (ctx.hooks.waitEvents) ctx.hooks.waitEvents(0);

    JobStages stages;
    bool sectionFailed = false;
    size_t at = 0;
    int lineNumber = 0;
    while (at < jobText.size()) {
        size_t end = jobText.find('\n', at);
        if (end == std::string::npos) end = jobText.size();
        std::string line = jobText.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 3) continue;
        // A comment begins a section: the lines of the next archive run whatever happened to
        // the last one's; what follows the "every archive" comment only when none failed.
        if (script_steps::IsCommentLine(line)) {
            if (line == script_steps::kEveryArchiveLine && result.stoppedAtLine != 0) break;
            sectionFailed = false;
            continue;
        }
        // The later lines of a section often delete what its failed one should have made.
        if (sectionFailed) continue;
        const int code = RunOneJobLine(ctx, line, stages);
        if (code == kLineRefused) {
            result.refused = true;
            result.stoppedAtLine = lineNumber;
            break;
        }
        ++result.linesRun;
        if (code != 0) {
            if (result.stoppedAtLine == 0) result.stoppedAtLine = lineNumber;
            result.exitCode = code;
            sectionFailed = true;
        }
    }
    if (ctx.hooks.restoreCaption)
        ctx.hooks.restoreCaption(remembered);
    else if (ctx.hooks.setCaption)
        ctx.hooks.setCaption(remembered);
    return result;
}
