/*
 * Checks the way a command takes from RunTask to the place where it runs, and what the user is
 * told afterwards. The launcher reads settings and state through one context and either refuses
 * the command, runs it directly, or hands it to the window hook or the console hook. Most tests
 * replace both hooks with counters that return a chosen exit code, and record messages instead of
 * showing them. Job files, which run several lines in turn, are tested with real small programs,
 * and the last test puts the real task window behind the hook.
 */
#include "tasks/TaskLauncher.h"

#include "config/SettingsDefaults.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tasks/UnitGwrap.h"
#include "util/SizeFormatting.h"

#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>

namespace task_launcher_tests {

namespace {

// The message dialog as the launcher sees it: what it was asked to show.
class RecordedDialogs : public MessageDialogs {
public:
    // Answers at once with OK, so that no test waits for a user; title and message are joined to
    // let one search cover both.
    int Show(const MessageDialogRequest& request) override {
        shown.push_back(request.title + ": " + request.message);
        return mrOk;
    }
    std::vector<std::string> shown;
};

class TaskLauncherTest : public ::testing::Test {
protected:
    // The work folder has to exist, because the launcher leaves its marker files there. The two
    // hooks give their exit code back in different ways: the window writes it into the shared task
    // values, the console returns it.
    void SetUp() override {
        folders.WorkFolder = temp.path() + "work/";
        std::filesystem::create_directories(folders.WorkFolder);
        ctx.hooks.runInWindow = [this] {
            ++windowRuns;
            task.result.ExitCode = windowExitCode;
        };
        ctx.hooks.runInOwnConsole = [this](const std::string&) {
            ++consoleRuns;
            return consoleExitCode;
        };
    }

    bool Marker(const char* name) const {
        return std::filesystem::exists(folders.WorkFolder + name);
    }

    testing_support::TempFolder temp;
    Settings settings;
    LauncherState state;
    TaskWindowValues task;
    ProgramFolders folders;
    LanguageState language;
    ProcessOptions processOptions;
    RecordedDialogs dialogs;
    // Declared after the seven objects it is built from, since members are initialised in the
    // order of their declaration. Tests change those objects later and the launcher sees the
    // changes through the context.
    LauncherContext ctx{settings, state, task, folders, language, processOptions, dialogs};
    int windowRuns = 0;
    int consoleRuns = 0;
    int windowExitCode = 0;
    int consoleExitCode = 0;
};

// A command for /bin/true padded with one long argument to exactly length bytes.
std::string TrueCommandOfLength(size_t length) {
    std::string command = "/bin/true ";
    // The fixed part is 10 bytes long, so a length of 32768 adds 32758 characters. A length below
    // 10 would wrap around in the unsigned subtraction.
    command += std::string(length - command.size(), 'x');
    return command;
}

TEST_F(TaskLauncherTest, LengthLimitAndEmptyCommand) {
    ctx.backendKey = "RFS"; // a direct run: the real program runs and is waited for
    // Set although the first run succeeds: the marker must appear only when a drop extraction
    // fails.
    state.DropExtraction = true;
    EXPECT_EQ(RunTask(ctx, TrueCommandOfLength(32768), "", ""), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(Marker(kDropFailedMarker));
    EXPECT_EQ(state.LastTaskState, 0);

    // One byte above the limit of 32768. The command is refused with a message, the marker is left
    // for the drop and the task state turns to 1.
    EXPECT_EQ(RunTask(ctx, TrueCommandOfLength(32769), "", ""), -1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find("Arguments seem exceeding the maximum size"),
              std::string::npos);
    EXPECT_TRUE(Marker(kDropFailedMarker));
    EXPECT_EQ(state.LastTaskState, 1);

    // The old marker has to go first, or the check after the empty command would find it.
    std::filesystem::remove(folders.WorkFolder + kDropFailedMarker);
    state.DropExtraction = false;
    dialogs.shown.clear();
    // An empty command also gives -1, but silently: no message and no marker.
    EXPECT_EQ(RunTask(ctx, "", "", ""), -1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(Marker(kDropFailedMarker));
    // Covers all three runs above, including the one that succeeded: a direct run uses neither
    // hook.
    EXPECT_EQ(windowRuns + consoleRuns, 0);
}

TEST_F(TaskLauncherTest, WhereTasksRun) {
    struct Case {
        const char* backend;
        const char* operation;
        int consoleInterface;
        uint8_t consolePassword;
        bool window;
    };
    // Backend, operation, interface mode, password flag and whether the window is expected. The
    // choice needs all of them: in mode 2 UNACE lists in the window but extracts in a console, in
    // mode 0 UN7Z extracts in a console but still tests in the window, and the password flag sends
    // even a list in mode 2 to the console.
    const Case cases[] = {
        {"UNACE", "list", 2, 0, true},    {"UNACE", "extract", 2, 0, false},
        {"UN7Z", "extract", 2, 0, true},  {"UPX", "archive", 2, 0, false},
        {"UN7Z", "extract", 0, 0, false}, {"UN7Z", "test", 0, 0, true},
        {"UN7Z", "list", 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backend) + " " + c.operation);
        // The counters must start at 0 for each case, as the checks below expect exactly one run
        // in one of the two places.
        windowRuns = consoleRuns = 0;
        ctx.backendKey = c.backend;
        state.OperationWord = c.operation;
        settings.ConsoleInterfaceMode = uint8_t(c.consoleInterface);
        settings.ConsoleInterfaceModeActive = uint8_t(c.consoleInterface);
        settings.ConsolePassword = c.consolePassword;
        EXPECT_EQ(RunTask(ctx, "/bin/true a", "id", ""), 0);
        EXPECT_EQ(windowRuns, c.window ? 1 : 0);
        EXPECT_EQ(consoleRuns, c.window ? 0 : 1);
        EXPECT_FALSE(state.ForceConsole); // cleared after a console run of the first kind
    }
}

TEST_F(TaskLauncherTest, SmallJobsRunInTheBackground) {
    settings.BackgroundSmallTasks = 1;
    state.OperationWord = "extract";
    ctx.backendKey = "UN7Z";
    // The limit is 16 * 1024 * 1024 = 16777216 bytes and is itself excluded: one byte less still
    // runs in the background.
    for (int64_t bytes : {int64_t(16777215), int64_t(16777216)}) {
        state.TotalBytes = bytes;
        RunTask(ctx, "/bin/true a", "id", "");
        EXPECT_EQ(task.request.RunInBackground, bytes < 16777216) << bytes;
    }
    // Size alone is not enough: a list of 5 bytes stays in the foreground.
    state.OperationWord = "list";
    state.TotalBytes = 5;
    RunTask(ctx, "/bin/true a", "id", "");
    EXPECT_FALSE(task.request.RunInBackground);
}

TEST_F(TaskLauncherTest, ConsoleSummaryAndMaskedReports) {
    ctx.backendKey = "7Z";
    state.OperationWord = "archive";
    state.TotalFiles = 3;
    state.TotalFolders = 2;
    state.TotalBytes = 1536;
    settings.ConsoleInterfaceMode = settings.ConsoleInterfaceModeActive = 0;
    // A failing console run makes the launcher show its report, and RunTask still returns the
    // tool's own code.
    consoleExitCode = 2;
    const std::string command = "/bin/7z a -pSecret1 \"out.7z\" \"in\"";
    EXPECT_EQ(RunTask(ctx, command, "20261213_job", "out.7z"), 2);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const std::string& text = dialogs.shown[0];
    EXPECT_NE(text.find("2: Fatal error occurred"), std::string::npos) << text;
    EXPECT_NE(text.find(" - task code: 20261213_job"), std::string::npos) << text;
    // The expected size is formatted by the same function the program has for sizes, so the check
    // does not depend on how 1536 bytes are written.
    EXPECT_NE(text.find(" - Input 3 file(s), 2 dir(s), " + FormatByteSize("1536", 0)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Command line: "), std::string::npos);
    // The password is part of the command line, which the report quotes, so it has to be masked
    // there.
    EXPECT_EQ(text.find("Secret1"), std::string::npos) << text;

    // Other tools name the archive instead of the counts.
    ctx.backendKey = "UN7Z";
    ctx.openInText = "/data/t.7z";
    EXPECT_NE(ConsoleSummaryStart(ctx, "id").find(" - Input /data/t.7z, "), std::string::npos);

    // The exit-code table.
    struct Case {
        int code;
        ReportKind kind;
        const char* start;
    };
    // Codes 0 and -1 need no report; -1 is also what RunTask returns for a command it refused.
    // Code 255 means that the user halted the task and is only a warning, and a code outside the
    // table, such as 42, falls back to the unknown error.
    const Case cases[] = {{0, ReportKind::None, ""},
                          {-1, ReportKind::None, ""},
                          {1, ReportKind::Warning, "1: Warning: non fatal error(s)"},
                          {7, ReportKind::Error, "7: Error: got incorrect command line"},
                          {8, ReportKind::Error, "8: Error: not enough memory"},
                          {255, ReportKind::Warning, "255: Task halted by the user"},
                          {42, ReportKind::Error, "42: Unknown error in task "}};
    for (const Case& c : cases) {
        TaskReportMessage message = ComposeTaskReport(ctx, c.code, command, " - s");
        EXPECT_EQ(message.kind, c.kind) << c.code;
        EXPECT_EQ(message.text.rfind(c.start, 0), 0u) << message.text;
        EXPECT_EQ(message.text.find("Secret1"), std::string::npos);
    }
}

TEST_F(TaskLauncherTest, RefusedCommandIsShownMasked) {
    // In this mode the bare "|" makes the launcher refuse the command before any hook is called.
    // The message quotes the refused command, so the password must be masked on this path as well.
    processOptions.metacharacterMode = 1;
    state.DropExtraction = true;
    const std::string command = "/bin/7z x -pTopSecret \"a.7z\" | /bin/rm x";
    EXPECT_EQ(RunTask(ctx, command, "", ""), -1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find("potentially dangerous command detected"), std::string::npos);
    EXPECT_EQ(dialogs.shown[0].find("TopSecret"), std::string::npos) << dialogs.shown[0];
    EXPECT_TRUE(Marker(kDropFailedMarker));
    EXPECT_EQ(windowRuns + consoleRuns, 0);
}

TEST_F(TaskLauncherTest, JobLines) {
    const std::string dir = temp.path();
    std::string caption = "Tessaro";
    // The local string plays the window's title: the launcher reads it through one hook and
    // changes it through the other, while the list keeps every title set on the way.
    ctx.hooks.caption = [&] { return caption; };
    std::vector<std::string> captions;
    ctx.hooks.setCaption = [&](const std::string& text) {
        captions.push_back(text);
        caption = text;
    };

    // Short lines are skipped; LF and CR LF both end a line.
    JobLinesResult result = RunJobLines(ctx, "a\r\n/bin/touch \"" + dir + "ok1\"\n\n");
    EXPECT_TRUE(std::filesystem::exists(dir + "ok1"));
    EXPECT_EQ(result.linesRun, 1);
    EXPECT_EQ(result.stoppedAtLine, 0);
    EXPECT_EQ(caption, "Tessaro");
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front(), "Please wait...");

    // A failing line stops the rest and names itself.
    result = RunJobLines(ctx, "/bin/false one\n/bin/touch \"" + dir + "ok2\"\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "ok2"));
    EXPECT_EQ(result.stoppedAtLine, 1);
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].find("/bin/false one"), std::string::npos);

    // A refused line ends the run; the caption comes back.
    processOptions.metacharacterMode = 1;
    dialogs.shown.clear();
    result = RunJobLines(ctx, "/bin/touch a | b\n/bin/touch \"" + dir + "ok3\"");
    EXPECT_TRUE(result.refused);
    EXPECT_FALSE(std::filesystem::exists(dir + "ok3"));
    EXPECT_EQ(caption, "Tessaro");
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // A name holding a line break cuts its command in two: neither half runs.
    processOptions.metacharacterMode = 0;
    dialogs.shown.clear();
    result =
        RunJobLines(ctx, "/bin/touch \"" + dir + "line\nbreak\"\n/bin/touch \"" + dir + "ok4\"");
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.stoppedAtLine, 1);
    // If the first half ran after all, it would create a file named "line", a name nobody asked
    // for.
    EXPECT_FALSE(std::filesystem::exists(dir + "line"));
    EXPECT_FALSE(std::filesystem::exists(dir + "ok4"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// The task window runs the tool for real; the launcher reads its bounds and exit code back.
TEST_F(TaskLauncherTest, TaskWindowRun) {
    testing_support::EnsureQApplication();
    TFormGwrap window;
    // Window and launcher share the same task values: the launcher puts the request in, the window
    // its result. They belong to the fixture and so outlive the window, which is local to this
    // test.
    window.AttachValues(task);
    window.AttachDialogs(dialogs);
    window.AttachProcessOptions(processOptions);
    // Replaces the counting hook from SetUp, so windowRuns stays 0 in this test.
    ctx.hooks.runInWindow = [&] { window.RunTaskInWindow(); };
    state.ReportingLevelOverride = 4; // the window never waits for the user
    ctx.backendKey = "UN7Z";
    state.OperationWord = "extract";
    state.DropExtraction = true;
    task.settings.WindowWidth = 700;
    // Brings the width set above to the window before the run.
    window.ApplyTaskWindowSettings();
    EXPECT_EQ(RunTask(ctx, "/bin/false", "id", temp.path()), 1);
    EXPECT_TRUE(Marker(kDropFailedMarker));
    // Compared with the width the window really has rather than with 700, because the launcher
    // takes over the bounds read back from the window.
    EXPECT_EQ(settings.LauncherWidth, window.width());
    EXPECT_EQ(RunTask(ctx, "/bin/true", "id", temp.path()), 0);
    // The failed run before must not leave its state behind: a success sets it back to 0.
    EXPECT_EQ(state.LastTaskState, 0);
    EXPECT_TRUE(state.CallerTitle.empty());
}

} // namespace

} // namespace task_launcher_tests
