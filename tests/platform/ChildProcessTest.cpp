/*
 * Runs real programs, most of them short /bin/sh commands, and checks exit codes, captured output,
 * and how waiting, polling and stopping behave. The longer tests fill in the fields of a
 * ChildProcess, call Start, and then collect the output with WaitForExit or with the reading
 * calls, which add to the caller's string. RunAndCapture and RunWithTimeLimit do that whole cycle
 * in one call and return an exit code with the output. Time bounds are wide, so that a busy
 * machine passes while a call that waits out a long sleep still fails.
 */
#include "platform/ChildProcess.h"

#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace child_process_tests {

using platform::ChildProcess;
using platform::RunAndCapture;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The body gets its interpreter line here and the file its execute bits, so the returned path can
// be started directly as a program.
std::string WriteScript(const testing_support::TempFolder& folder, const std::string& name,
                        const std::string& body) {
    std::string path = folder.Write(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace

TEST(ChildProcess, CommandLineKeepsQuotedArgumentsWhole) {
    testing_support::TempFolder folder;
    // The folder name holds a blank, so the program's own path needs quotes in the command line.
    // The script puts each argument in brackets, which makes the borders visible and shows an
    // empty argument as [].
    std::string script = WriteScript(folder, "with blank/args.sh",
                                     "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    ChildProcess process;
    // Three arguments follow the program: a, "b c" and an empty one. The empty one must be passed
    // on, not dropped.
    process.commandLine = "\"" + script + "\" a \"b c\" \"\"";
    ASSERT_TRUE(process.Start());
    std::string output;
    EXPECT_EQ(process.WaitForExit(&output), 0);
    EXPECT_EQ(output, "[a][b c][]");
}

TEST(ChildProcess, MissingProgramCannotStart) {
    ChildProcess process;
    process.executable = "/nonexistent/tessaro-no-such-program";
    EXPECT_FALSE(process.Start());
    // After a failed start the exit code and the error text are both set, so a caller can report
    // the failure from the object alone.
    EXPECT_EQ(process.ExitCode(), platform::kExitCannotStart);
    EXPECT_FALSE(process.StartError().empty());
    // A bare name is looked up on PATH. 127 is also what a shell returns for a command it cannot
    // find.
    EXPECT_EQ(RunAndCapture({"tessaro-no-such-program-on-path"}).exitCode, 127);
}

TEST(ChildProcess, ExitCodeOutputAndInput) {
    // The second argument becomes standard input. No shell parses it, so & and | come back
    // unchanged, and read takes the line without its newline. By default errors land in the same
    // string as the output, here after it because they were written later.
    auto outcome = RunAndCapture(
        {"/bin/sh", "-c", "read line; echo \"got $line\"; echo err >&2; exit 7"}, "secret&|\n");
    EXPECT_EQ(outcome.exitCode, 7);
    EXPECT_EQ(outcome.output, "got secret&|\nerr\n");
}

// A run with a time limit: the output, the errors only after a failure, and a program past the
// limit stopped at once, however long it meant to take.
TEST(ChildProcess, TimeLimitedRunStopsALateProgram) {
    auto failed = platform::RunWithTimeLimit(
        {"/bin/sh", "-c", "read line; echo \"got $line\"; echo err >&2; exit 7"}, 30000, "in\n");
    EXPECT_EQ(failed.exitCode, 7);
    EXPECT_EQ(failed.output, "got in\nerr\n");
    // The same two streams with exit code 0: the error line is dropped, while the failed run above
    // kept it.
    auto done = platform::RunWithTimeLimit({"/bin/sh", "-c", "echo out; echo err >&2"}, 30000);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.output, "out\n");

    const auto start = std::chrono::steady_clock::now();
    // exec turns the shell itself into the sleep, so there is one process to stop. The limit is
    // 300 ms and the sleep 600 s; the bound of 60 s between them tells a stopped run from one
    // waited out.
    auto late = platform::RunWithTimeLimit({"/bin/sh", "-c", "echo early; exec sleep 600"}, 300);
    EXPECT_EQ(late.exitCode, platform::kExitStoppedByUser);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(platform::RunWithTimeLimit({"tessaro-no-such-program-on-path"}, 1000).exitCode,
              platform::kExitCannotStart);
}

TEST(ChildProcess, SeparateErrorStreamAndWorkingFolder) {
    testing_support::TempFolder folder;
    ChildProcess process;
    process.executable = "/bin/sh";
    process.parameters = {"-c", "pwd; echo oops >&2"};
    process.workingFolder = folder.path();
    // With this mode the error stream has its own pipe, and WaitForExit fills its second string
    // from it.
    process.output = platform::OutputMode::CaptureSeparately;
    ASSERT_TRUE(process.Start());
    std::string output, errors;
    EXPECT_EQ(process.WaitForExit(&output, &errors), 0);
    // The path of the temporary folder ends with a separator and pwd prints none, so the last
    // character is cut before comparing.
    EXPECT_EQ(output, folder.path().substr(0, folder.path().size() - 1) + "\n");
    EXPECT_EQ(errors, "oops\n");
}

TEST(ChildProcess, MessagesInEnglishCharacterTypeKept) {
    // LC_ALL overrides the other LC_ variables, so English messages with the user's character type
    // need it gone from the child and its value moved to LC_CTYPE. In the script ${LC_ALL-unset}
    // prints "unset" only for a variable that is absent, not for an empty one.
    setenv("LC_ALL", "C.UTF-8", 1);
    auto outcome =
        RunAndCapture({"/bin/sh", "-c", "echo \"$LC_MESSAGES|$LC_CTYPE|${LC_ALL-unset}\""});
    unsetenv("LC_ALL");
    EXPECT_EQ(outcome.output, "C|C.UTF-8|unset\n");
}

TEST(ChildProcess, TerminateEndsTheWholeGroupWith255) {
    ChildProcess process;
    process.executable = "/bin/sh";
    // One sleep runs in the background and one in the foreground. Ending the shell alone would
    // leave them running with the pipe open.
    process.parameters = {"-c", "sleep 30 & sleep 30; wait"};
    ASSERT_TRUE(process.Start());
    auto started = std::chrono::steady_clock::now();
    process.Terminate();
    // The group ends at the grace time at the latest; its sleeps would run 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitCode(), platform::kExitStoppedByUser);
    // The background sleep belonged to the group: the pipe closes, so waiting ends at once.
    std::string output;
    process.WaitForExit(&output);
}

TEST(ChildProcess, PollingReadsWithoutWaiting) {
    ChildProcess process;
    process.executable = "/bin/sh";
    // The pause separates the two lines, so the loop below can see the first one alone while the
    // program still runs.
    process.parameters = {"-c", "echo first; sleep 0.3; echo second"};
    ASSERT_TRUE(process.Start());
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // ReadAvailable returns even when nothing has come, so this loop spins; the deadline keeps it
    // from running forever if the line never arrives.
    while (output.find("first") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        process.ReadAvailable(output);
    EXPECT_EQ(output, "first\n");
    EXPECT_TRUE(process.Running());
    // WaitForExit appends: "first\n" is already in the string and "second\n" follows it.
    EXPECT_EQ(process.WaitForExit(&output), 0);
    EXPECT_EQ(output, "first\nsecond\n");
}

TEST(ChildProcess, WaitForOutputWakesOnDataAndOnTheEnd) {
    ChildProcess process;
    process.executable = "/bin/sh";
    // The exec line closes both streams while the shell lives on for 0.2 s, so the pipes end
    // before the program does.
    process.parameters = {"-c", "sleep 0.2; echo line; exec >&- 2>&-; sleep 0.2"};
    ASSERT_TRUE(process.Start());
    EXPECT_FALSE(process.WaitForOutput(20)); // nothing yet: a timeout
    std::string output;
    // WaitForOutput is true for data and for the end of the output alike, so a round may add
    // nothing. The loop therefore asks OutputOpen whether to go on, not whether bytes came.
    while (process.OutputOpen()) {
        ASSERT_TRUE(process.WaitForOutput(5000));
        process.ReadAvailable(output);
        process.ReadAvailableErrors(output);
    }
    EXPECT_EQ(output, "line\n");
    EXPECT_EQ(process.WaitForExit(), 0);
    EXPECT_FALSE(process.WaitForOutput(0)); // both pipes closed
}

// The end is the program's own: a program it left running in the background keeps the pipes
// open, and a reader waiting on them alone would wait for that one.
TEST(ChildProcess, WaitForEndSeesTheEndWhileAProgramItStartedHoldsThePipes) {
    ChildProcess process;
    process.executable = "/bin/sh";
    process.parameters = {"-c", "sleep 30 & exit 3"};
    process.output = platform::OutputMode::CaptureSeparately;
    ASSERT_TRUE(process.Start());
    // 20 s is less than the background sleep's 30 s, so a wait that depended on the pipes closing
    // would time out and fail here.
    EXPECT_TRUE(process.WaitForEnd(20000));
    EXPECT_EQ(process.ExitCode(), 3);
    EXPECT_TRUE(process.OutputOpen());
    ::kill(-process.Pid(), SIGKILL); // the background sleep shares the group
    std::string rest;
    process.WaitForExit(&rest);
}

TEST(ChildProcess, WaitForEndTimesOutWhileTheProgramRuns) {
    ChildProcess process;
    process.executable = "/bin/sh";
    process.parameters = {"-c", "sleep 30"};
    process.output = platform::OutputMode::Discard;
    ASSERT_TRUE(process.Start());
    EXPECT_FALSE(process.WaitForEnd(10));
    EXPECT_TRUE(process.Running());
    process.Terminate();
    // No time is needed: Terminate returns only after the program has ended.
    EXPECT_TRUE(process.WaitForEnd(0));
    EXPECT_EQ(process.ExitCode(), platform::kExitStoppedByUser);
}

TEST(FindExecutable, SearchesPathAndChecksTheFile) {
    EXPECT_EQ(platform::FindExecutable("sh").empty(), false);
    // The file exists but is not executable, so a full path is checked too and gives the same
    // empty result as a name not found.
    EXPECT_EQ(platform::FindExecutable("/etc/passwd"), "");
    EXPECT_EQ(platform::FindExecutable(""), "");
}

TEST(ChildProcess, InputToAProgramThatEndedFailsWithoutEndingUs) {
    ChildProcess process;
    process.executable = "/bin/true";
    process.inputPipe = true;
    ASSERT_TRUE(process.Start());
    // Once the program is gone nobody holds the reading end, so the write below is sure to meet a
    // broken pipe.
    while (process.Running()) {
    }
    // Such a write raises SIGPIPE, whose default action would end this test program; the failure
    // has to arrive as a return value instead.
    EXPECT_FALSE(process.WriteInput(std::string(1 << 20, 'x')));
    process.CloseInput();
    EXPECT_EQ(process.WaitForExit(), 0);
    // The signal the failed write raised was consumed, not left pending for later.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

} // namespace child_process_tests

namespace child_process_tests {

// Standard output bound for a file: the file is made anew with the output whole, the errors
// still come through the pipe; a file that exists (or a link in its place) is never written.
TEST(ChildProcess, OutputIntoANewFileOnly) {
    testing_support::TempFolder folder;
    // The format '%.0s' prints nothing for each number of seq, so "out" is repeated 30000 times.
    // These 90000 bytes are more than the 64 KiB a Linux pipe holds by default.
    const std::string script =
        WriteScript(folder, "both.sh", "printf 'out%.0s' $(seq 1 30000); echo oops >&2\n");
    ChildProcess process;
    process.executable = script;
    process.outputFile = folder.path() + "out.bin";
    ASSERT_TRUE(process.Start());
    std::string output;
    EXPECT_EQ(process.WaitForExit(&output), 0);
    EXPECT_EQ(output, "oops\n");
    std::string expected;
    for (int i = 0; i < 30000; ++i)
        expected += "out";
    EXPECT_EQ(ReadFile(folder / "out.bin"), expected);
    struct stat info {};
    ASSERT_EQ(::stat(process.outputFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string target = folder.Write("target.txt", "keep");
    // Two taken names: the file the first run made, and a link to target.txt that is created in
    // its own round. A start that followed the link would overwrite "keep".
    for (const std::string& taken : {process.outputFile, folder.path() + "link"}) {
        if (taken != process.outputFile) {
            ASSERT_EQ(::symlink(target.c_str(), taken.c_str()), 0);
        }
        ChildProcess again;
        again.executable = script;
        again.outputFile = taken;
        EXPECT_FALSE(again.Start()) << taken;
        EXPECT_EQ(again.ExitCode(), platform::kExitCannotStart);
        // The message has to name the path that was taken.
        EXPECT_NE(again.StartError().find(taken), std::string::npos) << again.StartError();
    }
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(ReadFile(folder / "out.bin"), expected);
}

} // namespace child_process_tests
