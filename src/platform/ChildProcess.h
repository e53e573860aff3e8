#pragma once

#include "platform/FeederCopy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

// Where the child's standard output and standard error go.
enum class OutputMode {
    Inherit,           // the program's own streams
    Discard,           // /dev/null
    CaptureMerged,     // one pipe for both, read with ReadAvailable
    CaptureSeparately, // output with ReadAvailable, errors with ReadAvailableErrors
};

// Exit code of a program that cannot be started, and of one stopped by the user.
inline constexpr int kExitCannotStart = 127;
inline constexpr int kExitStoppedByUser = 255;

// A child process started directly, never through a shell. The program runs with LC_MESSAGES=C
// (messages in English, parsed by the program) and keeps the user's character type.
// It runs in its own process group, so Terminate ends it together with what it started.
class ChildProcess {
public:
    // What to start: the executable with its parameters, or, when executable is empty, the whole
    // command line, split into words by the double-quote rule of the command builders.
    std::string commandLine;
    std::string executable;
    std::vector<std::string> parameters;

    std::string workingFolder; // empty: the program's current folder
    OutputMode output = OutputMode::CaptureMerged;
    bool inputPipe = false; // open standard input as a pipe for WriteInput
    // The input and output pipes hold a megabyte each (a tool that streams much data).
    bool largePipes = false;
    // Without an input pipe or a feeder: standard input is this program's own (a stage of the
    // pipe this program reads, a terminal), not /dev/null.
    bool inheritInput = false;
    // A program started beside this one whose standard output is this one's standard input
    // (the first stage of a pipe); empty: none. It joins this program's process group, so pause
    // and stop reach both; its errors go where this program's output goes, and the input pipe,
    // when asked for, is its standard input.
    std::vector<std::string> feeder;
    // A file made anew (never one that exists, never through a link, mode 0600) that receives
    // the program's standard output; its errors still go where output says. Empty: none.
    std::string outputFile;
    // With a feeder: a file made anew (as outputFile) that receives a copy of all the feeder
    // gives this program, written while the program reads it; a program that stops reading
    // leaves the copy to go on alone. The copy is given up (its file removed) before the free
    // room of its disk falls below feederCopyRoomKept (0: no limit), or when a write of it
    // fails: the program still gets every byte. Empty: none.
    std::string feederCopyFile;
    uint64_t feederCopyRoomKept = 0;
    // With a copy: a program and its arguments run on the copy as soon as it is whole (the
    // feeder's output ended, all of it in the file) and the feeder exited with 0, while this
    // program may still read; its exit code and output come in FeederCopyResult. Stopped with
    // this program, and when this program has ended before it: never waited for. Empty: none.
    std::vector<std::string> feederCopyCheck;
    // With a feeder: sees every byte of its output the program reads without a whole copy (no
    // copy at all, or one given up), as FeederCopy's watch.
    FeederWatch feederWatch;
    // The program writes what it makes of its input onto the copy's disk (FeederCopy's leadTaken).
    bool feederCopyLeadTaken = false;
    // The start question (StartQuestion.h) was answered for this start already: it is not asked.
    bool startAllowed = false;
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    // A program meant to go on by itself after this one ends (an opener, a new window or
    // instance, a terminal): it keeps no run of this program's at work (see RunToolLocks.h),
    // as a tool does.
    bool outlivesProgram = false;
    // A tool that must not outlive this program (one that changes an archive): the system kills
    // it and its feeder when the thread that starts it ends, so start it from the main thread.
    bool endsWithProgram = false;

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A process still running is left running; a waiter thread collects its end.
    ~ChildProcess();

    // Starts the program. False when it cannot be started: ExitCode() is then 127 and
    // StartError() says why.
    bool Start();

    // True while the program runs; collects its exit code when it has ended. Never waits.
    bool Running();

    // Appends what the program wrote and is ready to be read; never waits. Returns the count.
    // Stops once `limit` bytes are read (at most one block more), so a reader that caps a fast
    // writer gets the chance to stop it.
    size_t ReadAvailable(std::string& out, size_t limit = SIZE_MAX);
    size_t ReadAvailableErrors(std::string& out);

    // Waits until output or errors can be read, or a pipe was closed by the program, at most
    // timeoutMs milliseconds (-1: no limit). False on timeout and when no pipe is open any more.
    // For readers that handle the output while the program still writes it.
    bool WaitForOutput(int timeoutMs);
    // Waits at most timeoutMs milliseconds for the end; true once it has ended. Wakes as the
    // program ends, not at the next tick of a clock.
    bool WaitForEnd(int timeoutMs);
    // Readable once the program (not its feeder) has ended, for readers that wait in an event
    // loop; -1 before the start and where the system cannot tell.
    int ExitFd() const { return exitFd_; }
    // True while standard output (the merged pipe with CaptureMerged) may still bring bytes.
    bool OutputOpen() const { return outputFd_ >= 0; }
    // The read ends of the output and error pipes (-1 when not open), for readers that wait on
    // them in an event loop; reading still goes through ReadAvailable and ReadAvailableErrors.
    int OutputFd() const { return outputFd_; }
    int ErrorFd() const { return errorFd_; }

    // Waits for the end, appending the rest of the output to output (and errors to errors) when
    // given. Returns the exit code. Standard input stays as it is: close it first when the
    // program reads it to its end.
    int WaitForExit(std::string* output = nullptr, std::string* errors = nullptr);

    // Standard input, when inputPipe was set.
    bool WriteInput(const std::string& text);
    bool WriteInput(const char* data, size_t size);
    void CloseInput();

    // Ends the program and its process group (TERM, then KILL after a grace time); the exit
    // code becomes 255.
    void Terminate(int graceMs = 400);

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // -1 while running or before the start. With a feeder: this program's code, or the
    // feeder's when this program succeeded and the feeder failed.
    int ExitCode() const;
    // The feeder's own exit code (-1 without one or while it runs); a feeder ended by a closed
    // pipe after this program read what it needed counts as 0.
    int FeederExitCode() const { return feederExitCode_; }
    const std::string& StartError() const { return startError_; }
    // How the copy of the feeder's output ended (FeederCopyEnd::whole is false without one, and
    // before the end).
    FeederCopyEnd FeederCopyResult() const;
    // The program and its arguments as they were handed to the system.
    const std::vector<std::string>& Arguments() const { return arguments_; }

private:
    void CloseAll();
    bool CollectExit(bool wait);
    bool CollectFeeder(bool wait);
    void AwaitExitNotice(int timeoutMs);

    std::unique_ptr<FeederCopy> copy_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
    pid_t feederPid_ = -1;
    int feederExitCode_ = -1;
    bool terminated_ = false;
    int outputFd_ = -1;
    int errorFd_ = -1;
    int inputFd_ = -1;
    int exitFd_ = -1;
    std::string startError_;
    std::vector<std::string> arguments_;
};

// The full path of the program a name runs: a name with a separator is taken as it is, else it
// is looked up in PATH. Empty when there is no executable file by that name.
std::string FindExecutable(const std::string& name);

struct ProcessOutcome {
    int exitCode = kExitCannotStart;
    std::string output; // standard output and standard error, merged
};

// Runs a program with its arguments to its end and returns the exit code and the output.
// inputText, when not empty, is written to its standard input, which is then closed.
ProcessOutcome RunAndCapture(const std::vector<std::string>& programAndArguments,
                             const std::string& inputText = {},
                             const std::string& workingFolder = {});

// Runs a program to its end, at most limitMs milliseconds: a program that takes longer is
// stopped (exit code 255). inputText, when not empty, is written to its standard input, which is
// then closed. The output is what it wrote on standard output, followed by its standard error
// when the exit code is not 0.
ProcessOutcome RunWithTimeLimit(const std::vector<std::string>& programAndArguments, int limitMs,
                                const std::string& inputText = {});

} // namespace platform
