/*
 * Ties the task launcher to a main window. MakeLauncherContext fills a context from the window's
 * AppState and adds hooks through which the launcher reaches the window, its browser and its
 * dialogs; RunTask and RunJobLines build such a context for the length of one call.
 * RunDropExtractionInstance turns the process arguments into launcher state first and then goes
 * through the same RunTask, so what it sets has to be in place before that call.
 */
#include "app/jobpages/TaskLaunch.h"

#include "app/frame/BrowserPage.h"
#include "app/frame/BrowserView.h"
#include "app/frame/MainWindow.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ScriptDeliveryRun.h"
#include "tasks/UnitGwrap.h"
#include "util/ByteTexts.h"
#include "util/FileNameRules.h"
#include "util/GuiThreadWork.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <iostream>

namespace {

// Zero or less handles the pending events once and returns. Otherwise a nested event loop runs
// until the timer quits it, so other handlers can run, and change state, before this returns.
void WaitWithEvents(int ms) {
    if (ms <= 0) {
        QApplication::processEvents();
        return;
    }
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// The whole text must be one decimal number: "12" gives 12, while "12x" gives 0 because only two
// of its three characters were used. Empty or overflowing text makes stoll throw, which also gives
// 0.
int64_t NumberOr0(const std::string& text) {
    try {
        size_t used = 0;
        long long value = std::stoll(text, &used, 10);
        return used == text.size() ? value : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

void SetMainWindowBodyEnabled(TFormKivch& form, bool on) {
    // The hidden window of a run from the command line takes no input: its thousands of controls
    // are not walked to disable them. Enabling always runs, so nothing stays disabled.
    if (!on && !form.isVisible() && !form.state.flags.InteractiveSession) return;
    if (QWidget* body = form.centralWidget()) body->setEnabled(on);
    if (QMenuBar* menu = form.menuBar()) menu->setEnabled(on);
}

void ShowMainWindowAfterRun(TFormKivch& form) {
    if (form.state.flags.MainWindowActive)
        form.setVisible(true);
    else
        QuitWhenNoWindowShows();
}

// The hooks hold the form by reference and read its state when they are called, so the context
// must not outlive the form. BackendKey is taken here, so it must be set before the context is
// built.
LauncherContext MakeLauncherContext(TFormKivch& form) {
    AppState& state = form.state;
    LauncherContext ctx(state.settings, state.launcher, state.tasks, state.folders, state.language,
                        state.processOptions, *form.windows.FormDlg);
    ctx.backendKey = state.BackendKey;
    if (form.browser && form.browser->EditOpenIn)
        ctx.openInText = TextBytes(form.browser->EditOpenIn);
    LauncherHooks& hooks = ctx.hooks;
    TFormGwrap* window = form.windows.FormGwrap;
    // The pointer is captured by value, since the local variable is gone once this function
    // returns.
    hooks.runInWindow = [window] { window->RunTaskInWindow(); };
    hooks.waitEvents = WaitWithEvents;
    hooks.setMainEnabled = [&form](bool on) { SetMainWindowBodyEnabled(form, on); };
    // Once MainWindowActive is off this does nothing, so a run that ends cannot bring back a
    // window closed meanwhile.
    hooks.setMainVisible = [&form](bool on) {
        if (form.state.flags.MainWindowActive) form.setVisible(on);
    };
    hooks.browsePath = [&form](const std::string& path) {
        if (form.browserView) form.browserView->BrowsePath(path);
    };
    hooks.shownPath = [&form](const std::string& path) {
        return listing::ShownLocation(form.state.listingState, path);
    };
    hooks.caption = [&form] { return form.windowTitle().toStdString(); };
    hooks.setCaption = [&form](const std::string& text) {
        form.setWindowTitle(QString::fromStdString(text));
    };
    hooks.restoreCaption = [&form](const std::string& text) { Verbs(form).RestoreCaption(text); };
    // A script's delivery runs here, as OK's run does, with OK's words in the window's dialogs.
    hooks.runOwnLine = [&form](const std::vector<std::string>& words) -> std::optional<int> {
        // The name is appended directly, so ProgramFolder has to end with its separator.
        const std::string program = form.state.folders.ProgramFolder + "tessaro";
        MessageDialogs& dialogs = *form.windows.FormDlg;
        // An archive's creation takes the archive's writer lock here, as OK's run does.
        if (IsCreationLine(words, program))
            return RunScriptCreation({words.begin() + 2, words.end()}, dialogs, WaitWithEvents);
        // An empty result tells the launcher that the line is neither a creation nor a delivery
        // and was not run here. The calls that skip the first two words rely on the check before
        // them having accepted the line.
        if (!IsDeliveryLine(words, program)) return std::nullopt;
        const DeliverySay say{
            [&dialogs](const std::string& text) { dialogs.ShowWarningMessage(text); },
            [&dialogs](const std::string& text) { dialogs.ShowErrorMessage(text); }};
        return RunScriptDelivery({words.begin() + 2, words.end()}, say, WaitWithEvents);
    };
    hooks.describeJob = [&form](TaskLaunchInputs& in) {
        const JobListState& lists = form.state.jobLists;
        in.addRowCount = int(lists.add.RowCount());
        // An extraction is one task unless a job loop runs several archives in turn.
        const extract::ExtractJobState& job = form.state.extractJob;
        // The row count is one more than the number of archives: a queue of 3 at index 2 gives 4
        // rows and current row 2. Without a queue the values are 2 and 1, the same as for a queue
        // of one.
        in.extractRowCount = job.QueueCount > 0 ? int(job.QueueCount) + 1 : 2;
        in.extractCurrentRow = job.QueueCount > 0 ? int(job.QueueIndex) : 1;
        in.mainWindowWidth = form.width();
        in.taskWindowWidth = form.windows.FormGwrap->width();
    };
    return ctx;
}

int RunTask(TFormKivch& form, const std::string& commandLine, const std::string& jobId,
            const std::string& outputPath) {
    LauncherContext ctx = MakeLauncherContext(form);
    return RunTask(ctx, commandLine, jobId, outputPath);
}

JobLinesResult RunJobLines(TFormKivch& form, const std::string& jobText) {
    LauncherContext ctx = MakeLauncherContext(form);
    return RunJobLines(ctx, jobText);
}

// Argument 1 is the switch, 2 the backend key, 3 the console flag, 4 the total bytes, 5 the
// caller's title, and the command starts at 6. For another switch it returns false before changing
// any state.
bool RunDropExtractionInstance(TFormKivch& form) {
    AppState& state = form.state;
    const std::string first = state.Argument(1);
    std::string lower = first;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "-qdrop" && lower != "-qdropp") return false;

    LauncherState& launcher = state.launcher;
    launcher.ArchiverStdinText.clear();
    if (first == "-qdropp") {
        // The starting instance writes the password as decimal codes on standard input, so it
        // never shows in the process list or the environment.
        std::string line;
        std::getline(std::cin, line);
        // getline removes only the line feed, so a carriage return left by a CRLF ending is
        // dropped before the codes are decoded.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        launcher.ArchiverStdinText = DecodeCharCodes(line);
    }
    form.setWindowState(form.windowState() | Qt::WindowMinimized);
    form.setVisible(false);

    launcher.OperationWord = "extract";
    state.BackendKey = state.Argument(2);
    // Only the number 1 forces the console; a missing or unreadable number counts as 0.
    launcher.ForceConsole = NumberOr0(state.Argument(3)) == 1;
    launcher.TotalBytes = NumberOr0(state.Argument(4));
    launcher.CallerTitle = state.Argument(5);
    launcher.FromDropInstance = true;
    std::string command;
    // The arguments arrive already split, so each is quoted again to survive as one word of the
    // command line. With 8 arguments, numbers 6 and 7 are joined, each followed by a space.
    for (size_t n = 6; n < state.arguments.size(); ++n)
        command += QuoteForCommandLine(state.arguments[n]) + " ";
    if (state.arguments.size() < 7) command.clear();
    launcher.DropExtraction = true;
    // A negative code means the command was refused and becomes exit code 2; other codes are
    // passed on unchanged.
    const int code = RunTask(form, command, "", "");
    launcher.ArchiverStdinText.clear();
    // The marker tells the starting instance; the exit code tells a script. A refused command
    // never started a task.
    state.exitCode = code < 0 ? 2 : code;
    state.flags.SaveStateOnClose = false;
    state.flags.MainWindowActive = false;
    return true;
}

// Built anew from the current folders and settings, so a caller should ask again after a settings
// change.
ToolLocations ToolLocationsOf(TFormKivch& form) {
    ToolLocations tools;
    tools.BinFolder = form.state.folders.BinFolder;
    tools.ProgramFolder = form.state.folders.ProgramFolder;
    tools.UseSystem7z = form.state.settings.UseSystem7z;
    tools.SevenZipAlias = form.state.settings.SevenZipAlias;
    return tools;
}
