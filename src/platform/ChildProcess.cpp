#include "platform/ChildProcess.h"

#include "platform/CommandWords.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/KeptArchiveMode.h"
#include "platform/RunToolLocks.h"
#include "platform/ServedRun.h"
#include "platform/StartQuestion.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The environment of a child: the program's own, with messages in English.
std::vector<std::string>
ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> entries;
    std::string characterType;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (name == "LC_ALL") {
            // LC_ALL would override LC_MESSAGES: keep only its character type.
            characterType = text.substr(name.size() + 1);
            continue;
        }
        if (name == "LC_MESSAGES") continue;
        if (name == "LC_CTYPE" && !characterType.empty()) continue;
        bool replaced = false;
        for (const auto& [extraName, value] : extra)
            replaced = replaced || extraName == name;
        if (!replaced) entries.push_back(text);
    }
    if (!characterType.empty()) {
        std::erase_if(entries, [](const std::string& e) { return e.rfind("LC_CTYPE=", 0) == 0; });
        entries.push_back("LC_CTYPE=" + characterType);
    }
    entries.push_back("LC_MESSAGES=C");
    for (const auto& [name, value] : extra)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> PointerList(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

size_t ReadReady(int& fd, std::string& out, size_t limit = SIZE_MAX) {
    if (fd < 0) return 0;
    size_t total = 0;
    char buffer[65536];
    while (total < limit) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<size_t>(got));
            total += static_cast<size_t>(got);
            continue;
        }
        if (got == 0)
            CloseFd(fd); // the program closed its end
        else if (errno == EINTR)
            continue;
        break;
    }
    return total;
}

int DecodeWaitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return kExitCannotStart;
}

// The size of the two pipes a copy of the feeder's output stands between (the system's largest
// for an ordinary user).
constexpr int kCopiedPipeBytes = 1 << 20;

// A descriptor that becomes readable when the process ends; -1 on systems without one.
int OpenExitNotice(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

std::string FindExecutable(const std::string& name) {
    if (name.empty()) return {};
    if (name.find(kSeparator) != std::string::npos) return IsExecutableFile(name) ? name : "";
    std::string searchPath = GetEnvironmentValue("PATH");
    if (searchPath.empty()) searchPath = "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::string candidate = WithTrailingSeparator(folder) + name;
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

ChildProcess::~ChildProcess() {
    CloseAll();
    CloseFd(exitFd_);
    std::vector<pid_t> running;
    if (pid_ > 0 && exitCode_ < 0 && !CollectExit(false)) running.push_back(pid_);
    if (feederPid_ > 0 && feederExitCode_ < 0 && !CollectFeeder(false))
        running.push_back(feederPid_);
    if (!running.empty()) {
        std::thread([running] {
            for (pid_t pid : running) {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }).detach();
    }
}

void ChildProcess::CloseAll() {
    CloseFd(outputFd_);
    CloseFd(errorFd_);
    CloseFd(inputFd_);
}

namespace {

// The attributes every child gets: no blocked signals, SIGPIPE back to its default (a writer
// into a closed pipe ends), and the process group given (0: a group of its own).
struct SpawnAttributes {
    posix_spawnattr_t value;
    pid_t group;
    explicit SpawnAttributes(pid_t group) : group(group) {
        posix_spawnattr_init(&value);
        sigset_t noSignals, defaultSignals;
        sigemptyset(&noSignals);
        sigemptyset(&defaultSignals);
        sigaddset(&defaultSignals, SIGPIPE);
        posix_spawnattr_setsigmask(&value, &noSignals);
        posix_spawnattr_setsigdefault(&value, &defaultSignals);
        posix_spawnattr_setpgroup(&value, group);
        posix_spawnattr_setflags(&value, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                             POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
};

// What is done to the child's descriptors and folder before its program runs, for posix_spawn
// and, step by step, for a start that ends with the program.
struct SpawnActions {
    struct Step {
        enum class Kind {
            Dup2,
            Open,
            Chdir
        } kind;
        int fd = -1;
        int target = -1;
        std::string path;
        int flags = 0;
        mode_t mode = 0;
    };
    posix_spawn_file_actions_t value;
    std::vector<Step> steps;
    SpawnActions() { posix_spawn_file_actions_init(&value); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
    void Dup2(int fd, int target) {
        posix_spawn_file_actions_adddup2(&value, fd, target);
        steps.push_back({Step::Kind::Dup2, fd, target, {}, 0, 0});
    }
    void Open(int target, const char* path, int flags, mode_t mode) {
        posix_spawn_file_actions_addopen(&value, target, path, flags, mode);
        steps.push_back({Step::Kind::Open, -1, target, path, flags, mode});
    }
    void Chdir(const char* path) {
        posix_spawn_file_actions_addchdir_np(&value, path);
        steps.push_back({Step::Kind::Chdir, -1, -1, path, 0, 0});
    }
};

// In the child of a fork, before its program runs: the steps of actions, as posix_spawn takes
// them. Only calls a forked child of a threaded program may make. 0 or the error number.
int ApplyInChild(const SpawnActions& actions) {
    for (const SpawnActions::Step& step : actions.steps) {
        switch (step.kind) {
        case SpawnActions::Step::Kind::Dup2:
            // The same number: kept open across the program's start.
            if (step.fd == step.target ? ::fcntl(step.fd, F_SETFD, 0) != 0
                                       : ::dup2(step.fd, step.target) < 0)
                return errno;
            break;
        case SpawnActions::Step::Kind::Open: {
            const int fd = ::open(step.path.c_str(), step.flags, step.mode);
            if (fd < 0) return errno;
            if (fd != step.target) {
                if (::dup2(fd, step.target) < 0) return errno;
                ::close(fd);
            }
            break;
        }
        case SpawnActions::Step::Kind::Chdir:
            if (::chdir(step.path.c_str()) != 0) return errno;
            break;
        }
    }
    return 0;
}

// Starts program as posix_spawn does, the system asked to kill it once the thread that starts
// it (the program's main thread) ends: killed or not, the program leaves no such tool behind.
int SpawnEndingWithParent(pid_t& pid, const std::string& program, const SpawnActions& actions,
                          pid_t group, char* const* argv, char* const* envp, int mask) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        int error = 0;
        sigset_t none;
        sigemptyset(&none);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        if (::setpgid(0, group) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            error = errno;
        else if (::getppid() != parent) // the program ended before the request was made
            error = ECHILD;
        else if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0 ||
                 ::sigaction(SIGPIPE, &standard, nullptr) != 0)
            error = errno;
        if (error == 0 && mask >= 0) ::umask(mode_t(mask));
        if (error == 0) error = ApplyInChild(actions);
        if (error == 0) {
            ::execve(program.c_str(), argv, envp);
            error = errno;
        }
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(kExitCannotStart);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == ssize_t(sizeof error)) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return error;
    }
    pid = child;
    return 0;
}

int Spawn(pid_t& pid, const std::string& program, const SpawnActions& actions,
          const SpawnAttributes& attributes, std::vector<std::string> arguments,
          std::vector<std::string> environment, bool endsWithParent, int mask) {
    std::vector<char*> argv = PointerList(arguments);
    std::vector<char*> envp = PointerList(environment);
    if (endsWithParent)
        return SpawnEndingWithParent(pid, program, actions, attributes.group, argv.data(),
                                     envp.data(), mask);
    return ::posix_spawn(&pid, program.c_str(), &actions.value, &attributes.value, argv.data(),
                         envp.data());
}

// Spawns with the umask given (-1: the program's own). The umask is one of a thread's file-system
// attributes: a thread of its own that stops sharing them with the program takes it, so no other
// thread's new file is touched, and the child inherits it from that thread. A child that ends
// with the thread starting it cannot start from such a thread: its forked child sets the umask
// itself (spawn's argument), from the program's main thread.
int SpawnMasked(int mask, bool endsWithParent, const std::function<int(int)>& spawn) {
    if (mask < 0 || endsWithParent) return spawn(mask);
    int error = 0;
    std::thread([&] {
        if (::unshare(CLONE_FS) != 0) {
            error = errno;
            return;
        }
        ::umask(mode_t(mask));
        error = spawn(-1);
    }).join();
    return error;
}

int WaitStatusOf(pid_t pid, bool wait, bool& done) {
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    done = got != 0;
    return got < 0 ? kExitCannotStart : DecodeWaitStatus(status);
}

} // namespace

bool ChildProcess::Start() {
    if (pid_ > 0) return false;
    arguments_ = executable.empty() ? SplitCommandWords(commandLine, false) : parameters;
    if (!executable.empty()) arguments_.insert(arguments_.begin(), executable);
    if (!arguments_.empty() && !startAllowed && !StartAllowed(arguments_)) {
        startError_ = "not started: the user said no";
        exitCode_ = kExitStoppedByUser;
        CloseAll();
        return false;
    }

    auto fail = [this](const std::string& why) {
        startError_ = why;
        exitCode_ = kExitCannotStart;
        CloseAll();
        return false;
    };
    if (arguments_.empty() || arguments_.front().empty()) return fail("no program given");
    std::string program = FindExecutable(arguments_.front());
    if (program.empty()) return fail("program not found: " + arguments_.front());
    const bool piped = !feeder.empty();
    std::string feederProgram;
    if (piped) {
        feederProgram = FindExecutable(feeder.front());
        if (feederProgram.empty()) return fail("program not found: " + feeder.front());
    }

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1}, stagePipe[2] = {-1, -1};
    // With a copy: the feeder writes into a pipe of its own, read by the copy.
    int feedPipe[2] = {-1, -1};
    const bool copied = piped && (!feederCopyFile.empty() || feederWatch);
    auto closePipes = [&] {
        for (int* p : {outPipe, errPipe, inPipe, stagePipe, feedPipe}) {
            CloseFd(p[0]);
            CloseFd(p[1]);
        }
    };
    bool capture = output == OutputMode::CaptureMerged || output == OutputMode::CaptureSeparately;
    if ((capture && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (output == OutputMode::CaptureSeparately && ::pipe2(errPipe, O_CLOEXEC) != 0) ||
        (inputPipe && ::pipe2(inPipe, O_CLOEXEC) != 0) ||
        (piped && ::pipe2(stagePipe, O_CLOEXEC) != 0) ||
        (copied && ::pipe2(feedPipe, O_CLOEXEC) != 0)) {
        closePipes();
        return fail(std::strerror(errno));
    }
    int outputFileFd = -1, copyFd = -1;
    for (auto [path, fd] : {std::pair{&outputFile, &outputFileFd}, {&feederCopyFile, &copyFd}}) {
        if (path->empty() || (fd == &copyFd && !copied)) continue;
        *fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (*fd < 0) {
            const std::string why = *path + ": " + std::strerror(errno);
            CloseFd(outputFileFd);
            closePipes();
            return fail(why);
        }
    }

    // Standard input of a stage: the given pipe end, else /dev/null.
    auto addInput = [this](SpawnActions& actions, int fd) {
        if (fd >= 0)
            actions.Dup2(fd, STDIN_FILENO);
        else if (!inheritInput)
            actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    };
    // A tool holds the locks of the runs under way from its first moment, so that it is known
    // to be at work even when this program ends before the tool has done.
    std::optional<ToolLocks> locks;
    if (!outlivesProgram) locks.emplace();
    const auto inheritLocks = [&locks](SpawnActions& actions) {
        if (!locks) return;
        for (int fd : locks->Fds())
            actions.Dup2(fd, fd); // the same number: kept
    };
    SpawnActions actions;
    inheritLocks(actions);
    addInput(actions, piped ? stagePipe[0] : inPipe[0]);
    switch (output) {
    case OutputMode::Inherit:
        break;
    case OutputMode::Discard:
        actions.Open(STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        actions.Dup2(STDOUT_FILENO, STDERR_FILENO);
        break;
    case OutputMode::CaptureMerged:
        actions.Dup2(outPipe[1], STDOUT_FILENO);
        actions.Dup2(outPipe[1], STDERR_FILENO);
        break;
    case OutputMode::CaptureSeparately:
        actions.Dup2(outPipe[1], STDOUT_FILENO);
        actions.Dup2(errPipe[1], STDERR_FILENO);
        break;
    }
    if (outputFileFd >= 0) actions.Dup2(outputFileFd, STDOUT_FILENO);
    if (!workingFolder.empty()) actions.Chdir(workingFolder.c_str());

    const std::vector<std::string> environment = ChildEnvironment(extraEnvironment);
    pid_t pid = -1;
    int error = SpawnMasked(ToolMaskOf(arguments_), endsWithProgram, [&](int childMask) {
        return Spawn(pid, program, actions, SpawnAttributes(0), arguments_, environment,
                     endsWithProgram, childMask);
    });

    pid_t feederPid = -1;
    if (error == 0 && piped) {
        // The feeder writes into the pipe; its messages go where the program's output goes.
        SpawnActions feederActions;
        inheritLocks(feederActions);
        addInput(feederActions, inPipe[0]);
        feederActions.Dup2(copied ? feedPipe[1] : stagePipe[1], STDOUT_FILENO);
        if (output == OutputMode::Discard)
            feederActions.Open(STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        else if (capture)
            feederActions.Dup2(outPipe[1], STDERR_FILENO);
        if (!workingFolder.empty()) feederActions.Chdir(workingFolder.c_str());
        error = SpawnMasked(ToolMaskOf(feeder), endsWithProgram, [&](int childMask) {
            return Spawn(feederPid, feederProgram, feederActions, SpawnAttributes(pid), feeder,
                         environment, endsWithProgram, childMask);
        });
        if (error != 0) {
            // A pipe without its first stage is no run: the second one goes too.
            ::kill(-pid, SIGKILL);
            bool done = false;
            WaitStatusOf(pid, true, done);
            pid = -1;
        }
    }

    // A stream of much data wakes its reader and its writer far less often through large pipes.
    if (largePipes)
        for (int fd : {inPipe[1], outPipe[0]})
            if (fd >= 0) ::fcntl(fd, F_SETPIPE_SZ, kCopiedPipeBytes);
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    CloseFd(inPipe[0]);
    CloseFd(stagePipe[0]);
    CloseFd(feedPipe[1]);
    CloseFd(outputFileFd);
    if (copied && error == 0) {
        // Larger pipes: each of the two stages waits on the copy far less often.
        for (int fd : {feedPipe[0], stagePipe[1]})
            ::fcntl(fd, F_SETPIPE_SZ, kCopiedPipeBytes);
        // The copy owns the feeder's pipe, the program's input and the file from here.
        // The check starts on the copy's thread: its question is asked here, with the run's.
        std::vector<std::string> check = feederCopyCheck;
        if (!check.empty() && !StartAllowed(check)) check.clear();
        copy_ = std::make_unique<FeederCopy>(feedPipe[0], stagePipe[1], copyFd, feederCopyFile,
                                             feederCopyRoomKept, std::move(check), feederPid,
                                             feederWatch, feederCopyLeadTaken);
        feedPipe[0] = stagePipe[1] = copyFd = -1;
    }
    CloseFd(feedPipe[0]);
    CloseFd(stagePipe[1]);
    if (copyFd >= 0) {
        ::close(copyFd);
        ::unlink(feederCopyFile.c_str());
    }
    outputFd_ = outPipe[0];
    errorFd_ = errPipe[0];
    inputFd_ = inPipe[1];
    outPipe[0] = errPipe[0] = inPipe[1] = -1;
    if (error != 0) return fail(std::strerror(error));

    for (int fd : {outputFd_, errorFd_})
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    exitCode_ = -1;
    exitFd_ = OpenExitNotice(pid);
    feederPid_ = feederPid;
    feederExitCode_ = -1;
    return true;
}

bool ChildProcess::CollectFeeder(bool wait) {
    if (feederPid_ <= 0 || feederExitCode_ >= 0) return true;
    bool done = false;
    int code = WaitStatusOf(feederPid_, wait, done);
    if (!done) return false;
    // SIGPIPE: the reader had all it needed and ended first (a TAR ends before its padding).
    if (code == 128 + SIGPIPE && exitCode_ == 0) code = 0;
    feederExitCode_ = terminated_ ? kExitStoppedByUser : code;
    return true;
}

int ChildProcess::ExitCode() const {
    if (exitCode_ == 0 && feederPid_ > 0 && feederExitCode_ != 0) return feederExitCode_;
    return exitCode_;
}

bool ChildProcess::CollectExit(bool wait) {
    if (pid_ <= 0) return true;
    if (exitCode_ >= 0) return true;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    exitCode_ =
        terminated_ ? kExitStoppedByUser : (done < 0 ? kExitCannotStart : DecodeWaitStatus(status));
    return true;
}

// Returns when the program's end is noticed or the time is up; without a notice (no such
// descriptor, or only the feeder still runs) a short sleep stands in for it.
void ChildProcess::AwaitExitNotice(int timeoutMs) {
    if (exitFd_ >= 0 && exitCode_ < 0) {
        pollfd notice{exitFd_, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&notice, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        return;
    }
    const int slice = timeoutMs < 0 ? 5 : std::min(timeoutMs, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(slice));
}

bool ChildProcess::WaitForEnd(int timeoutMs) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(timeoutMs, 0));
    while (Running()) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (timeoutMs >= 0 && left <= 0) return false;
        AwaitExitNotice(timeoutMs < 0 ? -1 : static_cast<int>(left));
    }
    return true;
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    const bool ended = CollectExit(false);
    // The feeder is looked at once the program ended, so that its closed pipe is judged
    // knowing how the program ended; a copy of its output ends after it.
    if (!ended || !CollectFeeder(false)) return true;
    // A check of the copy still at work when the run has ended is not waited for: its caller
    // reads the file itself, under its own stop.
    if (copy_ && !copy_->Done()) copy_->StopCheck();
    return copy_ && !copy_->Done();
}

size_t ChildProcess::ReadAvailable(std::string& out, size_t limit) {
    return ReadReady(outputFd_, out, limit);
}

size_t ChildProcess::ReadAvailableErrors(std::string& out) {
    return ReadReady(errorFd_, out);
}

bool ChildProcess::WaitForOutput(int timeoutMs) {
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {outputFd_, errorFd_})
        if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    if (count == 0) return false;
    int ready;
    do {
        ready = ::poll(fds, count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

int ChildProcess::WaitForExit(std::string* outputText, std::string* errors) {
    if (pid_ <= 0) return exitCode_;
    std::string discardOutput, discardErrors;
    std::string& outText = outputText ? *outputText : discardOutput;
    std::string& errText = errors ? *errors : discardErrors;
    while (outputFd_ >= 0 || errorFd_ >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (int fd : {outputFd_, errorFd_})
            if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
        if (::poll(fds, count, -1) < 0 && errno != EINTR) break;
        ReadReady(outputFd_, outText);
        ReadReady(errorFd_, errText);
        discardOutput.clear();
        discardErrors.clear();
    }
    CollectExit(true);
    CollectFeeder(true);
    if (copy_) {
        copy_->StopCheck();
        copy_->Wait();
    }
    return ExitCode();
}

FeederCopyEnd ChildProcess::FeederCopyResult() const {
    return copy_ && copy_->Done() ? copy_->End() : FeederCopyEnd{};
}

bool ChildProcess::WriteInput(const std::string& text) {
    return WriteInput(text.data(), text.size());
}

bool ChildProcess::WriteInput(const char* data, size_t size) {
    if (inputFd_ < 0) return false;
    // A child that ends without reading its input must not end this program. SIGPIPE is blocked
    // for this thread only (other threads keep their handling), and one raised by the write is
    // taken off the pending set before the mask is restored.
    sigset_t pipeSignal, previousMask;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    bool ok = WriteAll(inputFd_, data, size);
    if (!ok && errno == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return ok;
}

void ChildProcess::CloseInput() {
    CloseFd(inputFd_);
}

void ChildProcess::Terminate(int graceMs) {
    if (!Running()) return;
    terminated_ = true;
    // A stream cut by the stop is no whole copy to check.
    if (copy_) copy_->StopCheck();
    ::kill(-pid_, SIGTERM);
    ::kill(-pid_, SIGCONT); // a paused group must run to act on the TERM
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(graceMs);
    while (!CollectExit(false)) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) break;
        AwaitExitNotice(static_cast<int>(left));
    }
    ::kill(-pid_, SIGKILL);
    CollectExit(true);
    CollectFeeder(true);
    if (copy_) copy_->Wait();
    exitCode_ = kExitStoppedByUser;
}

ProcessOutcome RunAndCapture(const std::vector<std::string>& programAndArguments,
                             const std::string& inputText, const std::string& workingFolder) {
    return RunAndCaptureServing(programAndArguments, inputText, workingFolder, {});
}

ProcessOutcome RunWithTimeLimit(const std::vector<std::string>& programAndArguments, int limitMs,
                                const std::string& inputText) {
    ProcessOutcome result;
    if (programAndArguments.empty()) return result;
    ChildProcess process;
    process.executable = programAndArguments.front();
    process.parameters.assign(programAndArguments.begin() + 1, programAndArguments.end());
    process.output = OutputMode::CaptureSeparately;
    process.inputPipe = true;
    if (!process.Start()) return result;
    if (!inputText.empty()) process.WriteInput(inputText);
    process.CloseInput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::string errors;
    while (process.Running()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            process.Terminate();
            result.exitCode = process.ExitCode();
            return result;
        }
        process.WaitForOutput(int(std::min<long long>(left.count(), 50)));
        process.ReadAvailable(result.output);
        process.ReadAvailableErrors(errors);
    }
    result.exitCode = process.WaitForExit(&result.output, &errors);
    if (result.exitCode != 0) result.output += errors;
    return result;
}

} // namespace platform
