/*
 * Turns the many processes started for one selection into a single second-stage run.
 * RunFirstStageLaunch and RunFirstStageCollector build a FirstStageRun for RunFirstStage, which
 * registers the items, lets one process win the "getmulti" lock and has that one wait and start
 * the second stage. TakeListedItems is the receiving side: it checks the folder with
 * IsMultiListFolder and empties it under the same "register" lock the writers use. The processes
 * share nothing but the disk, that is the list folder and the lock files, and RunFirstStage takes
 * its locks in the order launching, register, getmulti.
 */
#include "app/start/MultiSelection.h"

#include "app/frame/AppState.h"
#include "config/ProgramFolders.h"
#include "i18n/LanguageTexts.h"
#include "platform/ChildProcess.h"
#include "platform/PrivateTempFolder.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

// Links a collector routine to its list folder and its second stage. Rows with the same kind share
// one list folder, as the three "neutral" rows do.
struct CollectorRow {
    const char* collector;
    const char* kind;
    const char* secondStage; // empty: the collector's argument is the switch itself
    bool carriesWord;        // the collector's argument goes before the folder
};

// The kind words are also what IsMultiListFolder accepts as folder names, and an empty kind would
// read as an unknown collector in RunFirstStage.
constexpr CollectorRow kCollectors[] = {
    {"CollectAdd2Multi", "add", "-add2archivemulti", false},
    {"CollectAdd2MultiConvert", "add", "-add2archivemulticonvert", false},
    {"CollectAdd2MultiSeparate", "addseparate", "-add2archivemultiseparate", false},
    {"CollectAdd2Multi7z", "add7z", "-add2archivemulti7z", true},
    {"CollectAdd2MultiGeneric", "addarchive", "-add2archivemultigeneric", true},
    {"CollectAdd2MultiZip", "addzip", "-add2archivemultizip", true},
    {"CollectAdd2MultiSplit", "addsplit", "-add2archivemultisplit", false},
    {"CollectAdd2MultiSfx", "addsfx", "-add2archivemultisfx", false},
    {"CollectExt2MultiTest", "neutral", "-ext2archivemultitest", false},
    {"CollectExt2Multi", "neutral", "-ext2archivemulti", false},
    {"CollectExt2MultiTo", "neutral", "", false},
};

// The pointer leads into the constant table, so it stays valid; null means an unknown name, which
// the callers turn into an empty result.
const CollectorRow* FindCollector(const std::string& name) {
    for (const CollectorRow& row : kCollectors)
        if (name == row.collector) return &row;
    return nullptr;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Gives 0 to n - 1; n must be above zero. The process identifier is mixed into the seed so that
// launches started at the same moment draw different pauses and do not retry in step.
int RandomBelow(int n) {
    static std::minstd_rand generator(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    return static_cast<int>(generator() % static_cast<unsigned>(n));
}

// lstat does not follow a link, so a link to a folder is no folder here.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Regular files of a folder, by name; everything else in it is left alone.
std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A symbolic link is judged as a link, not by its target, and so stays off the list that
        // callers read and delete from.
        struct stat info {};
        if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Entries of a folder of any kind, as the collector counts them.
int CountEntries(const std::string& folder) {
    int count = 0;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as empty, which differs from the one entry
    // WaitForStableFolder starts with.
    if (!dir) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    ::closedir(dir);
    return count;
}

bool CreateListFolder(const std::string& folder) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Item names are private: the list folder and the work area above it are 0700.
        if (platform::EnsurePrivateFolderAndParents(folder)) return true;
        // The pauses are 5 to 9 ms after the first try and 10 to 19 ms after the second; the third
        // is the last and needs none.
        if (attempt == 0) SleepMs(5 + RandomBelow(5));
        if (attempt == 1) SleepMs(10 + RandomBelow(10));
    }
    return false;
}

bool WriteListFile(const std::string& path, const std::string& item) {
    // O_EXCL makes the call fail when the name already exists, so two launches that chose the same
    // name cannot overwrite each other's item. The caller then tries another name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string line = item + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    // A partly written file is removed, or the collector would take a cut-off name for an item.
    if (!written) ::unlink(path.c_str());
    return written;
}

// "sszzz" and the process identifier.
std::string ListFileBaseName() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    char text[16];
    // At 7 seconds and 123456 microseconds the text is "07123"; process 4321 then gets
    // "071234321". The name comes round again each minute and repeats for items written within one
    // millisecond, so callers still have to make it unique.
    std::snprintf(text, sizeof text, "%02d%03d", local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    return text + std::to_string(::getpid());
}

void RegisterItem(const std::string& folder, const std::string& item, const FirstStageRun& run) {
    if (item.empty()) return;
    // A line-oriented list file cannot hold a line break: such a name is left out, and said so.
    if (IsUnlistableName(item) != 0) {
        if (run.warn) run.warn(std::string(DefaultEnglishText(683)) + " " + VisibleName(item));
        return;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The name is built anew on each try: another process may create the file between the
        // check for a free name and the exclusive open, and the next round then finds a different
        // one.
        std::string path = folder + "/" + ListFileBaseName();
        MakeUniqueFileName(path);
        if (WriteListFile(path, item)) return;
        SleepMs(attempt == 0 ? 5 + RandomBelow(5) : 10 + RandomBelow(10));
    }
}

// Whether a launch has started but not yet registered its items.
bool LaunchInProgress(const std::string& launchingLock) {
    // Launches hold this lock shared, so an exclusive try fails while even one of them is
    // registering. The probe gives the lock back on return and blocks new launches only for a
    // moment.
    FileLock probe;
    return !probe.TryTake(launchingLock);
}

// The collector waits until three polls in a row saw the same count and the folder has been
// quiet for quietMs. A poll while another launch is still on its way to register counts as a
// change. On a busy machine the launches of one selection reach their list files slowly, and a
// selection split into several jobs is wrong: the wait goes on while items keep arriving, up to
// two minutes in all.
void WaitForStableFolder(const std::string& folder, const std::string& launchingLock, int quietMs) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastChange = start;
    // Starting from 1 makes a single item look unchanged at the first poll. A selection of one
    // file is therefore done after three polls, about 150 ms, when quietMs is 150.
    int previous = 1, stable = 0;
    for (;;) {
        SleepMs(50);
        const int count = CountEntries(folder);
        const bool changed = count != previous || LaunchInProgress(launchingLock);
        stable = changed ? 0 : stable + 1;
        if (changed) lastChange = Clock::now();
        previous = count;
        const auto now = Clock::now();
        // Both conditions count: with quietMs at 600, three equal polls are reached after about
        // 150 ms, but the wait goes on to roughly the twelfth.
        if (stable >= 3 && now - lastChange >= std::chrono::milliseconds(quietMs)) return;
        if (now - start > std::chrono::minutes(2)) return;
    }
}

// How long this process took from its start until now, in ms: the time a launch of the same
// selection needs to reach its list file on this machine at this moment.
int MsSinceProcessStart() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat) return 0;
    // The zeroed buffer is filled to one byte less than its size, so the text is terminated for
    // strrchr and sscanf.
    char text[1024] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    // The fields after the command name, which is closed by the last ")".
    const char* rest = std::strrchr(text, ')');
    if (!rest || got == 0) return 0;
    // Reading starts two characters on, past the parenthesis and the blank. The nineteen skipped
    // words are fields 3 to 21.
    unsigned long long startTicks = 0;
    // Field 22 is the start time; the text after ")" begins with field 3.
    if (std::sscanf(rest + 2,
                    "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s "
                    "%*s %*s %*s %llu",
                    &startTicks) != 1)
        return 0;
    // The kernel counts a process's start time from boot with suspended time included, as
    // CLOCK_BOOTTIME does; CLOCK_MONOTONIC leaves suspended time out and would give a wrong
    // difference after a sleep.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return 0;
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    // With 100 ticks a second, a start at tick 12345 is 123450 ms; at 123530 ms the process is 80
    // ms old.
    const double startMs = static_cast<double>(startTicks) * 1000.0 / static_cast<double>(ticks);
    return nowMs > startMs ? static_cast<int>(nowMs - startMs) : 0;
}

// Resolves every link in the path; empty when the path does not exist or cannot be resolved.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return {};
    return resolved;
}

std::string WithoutTrailingSlash(std::string path) {
    // The size check keeps the root: "/a//" becomes "/a", but "//" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FirstLine(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    std::string text;
    char block[4096];
    ssize_t got = 0;
    // Reads on in blocks until a line end has been seen, so a name longer than one block still
    // comes back whole. Without a line end the whole text is the line.
    while (text.find('\n') == std::string::npos && (got = ::read(fd, block, sizeof block)) > 0)
        text.append(block, static_cast<size_t>(got));
    ::close(fd);
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// The second stage runs in another process, whose current folder need not be that of the launch,
// so a relative name has to be resolved here. Links are not followed, and the item stays as given
// if this fails.
std::string FullPath(const std::string& item) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(item, ignored);
    return full.empty() ? item : full.string();
}

// The items of a launch (arguments 2 to n) as full paths; warnings go to standard error, since
// a first stage has no window.
FirstStageRun LaunchRun(const std::vector<std::string>& arguments, const std::string& programPath) {
    // The environment and launchMs keep their defaults; RunFirstStageLaunch fills them in
    // afterwards.
    FirstStageRun run;
    run.programPath = programPath;
    run.warn = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    for (size_t i = 2; i < arguments.size(); ++i)
        run.items.push_back(FullPath(arguments[i]));
    return run;
}

} // namespace

bool FileLock::Take(const std::string& path) {
    return TakeWaiting(path, LOCK_EX);
}

bool FileLock::TakeShared(const std::string& path) {
    return TakeWaiting(path, LOCK_SH);
}

// Any lock this object held is given up first. A signal may interrupt the wait, which then begins
// again; another error closes the descriptor, so Held() is true only with the lock in hand.
bool FileLock::TakeWaiting(const std::string& path, int operation) {
    Release();
    // O_CLOEXEC matters for the collector: a second stage that inherited the descriptor would keep
    // "getmulti" locked after the collector had closed its own.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    while (::flock(fd_, operation) != 0)
        if (errno != EINTR) {
            Release();
            return false;
        }
    return true;
}

bool FileLock::TryTake(const std::string& path) {
    Release();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    // LOCK_NB returns at once instead of waiting. The false below means the lock is taken
    // elsewhere or flock failed, and the descriptor is closed in both cases.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    Release();
    return false;
}

void FileLock::Release() {
    // Closing the descriptor drops the lock. The lock file stays on disk, because processes must
    // lock the same file to exclude each other. A second call does nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string MultiLockPath(const ProgramFolders& folders, const std::string& name) {
    return MarkerFolder(folders) + ".multi-" + name + ".lock";
}

std::string MultiListFolderPath(const std::string& workFolder, const std::string& kind,
                                const std::tm& date) {
    char digits[40];
    // tm_year counts from 1900 and tm_mon from 0: the values 131, 2 and 5 give "310305".
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", date.tm_year % 100, date.tm_mon + 1,
                  date.tm_mday);
    return workFolder + kind + digits;
}

std::string MultiKindOfCollector(const std::string& collectorName) {
    const CollectorRow* row = FindCollector(collectorName);
    return row ? row->kind : "";
}

std::vector<std::string> SecondStageArguments(const FirstStageCollector& collector,
                                              const std::string& listFolder) {
    const CollectorRow* row = FindCollector(collector.collector);
    if (!row) return {};
    // The list folder comes last in all three forms, and RunFirstStage relies on that when it
    // quotes the last argument. An empty secondStage makes the collector's argument the switch;
    // carriesWord puts that argument between switch and folder.
    if (row->secondStage[0] == '\0') return {collector.argument, listFolder};
    if (row->carriesWord) return {row->secondStage, collector.argument, listFolder};
    return {row->secondStage, listFolder};
}

void MakeUniqueFileName(std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    // The number goes straight onto the end: when "07123" exists, "071231" is tried, then
    // "071232". The name is only found free, not reserved, so the caller must still create the
    // file exclusively.
    for (int n = 1;; ++n) {
        const std::string candidate = path + std::to_string(n);
        if (::lstat(candidate.c_str(), &info) != 0) {
            path = candidate;
            return;
        }
    }
}

int RunFirstStage(const ProgramFolders& folders, const FirstStageCollector& collector,
                  const FirstStageRun& run) {
    const std::string kind = MultiKindOfCollector(collector.collector);
    // An unknown collector or a missing temporary folder ends the launch before a lock or folder
    // is made.
    if (kind.empty() || folders.TempFolder.empty()) return 0;
    std::tm today{};
    const time_t now = std::time(nullptr);
    ::localtime_r(&now, &today);
    const std::string listFolder = MultiListFolderPath(folders.WorkFolder, kind, today);

    // Declared outside the block so that the collector keeps it after registration; the other two
    // locks end with the block.
    FileLock getmulti;
    {
        // The collector must drop its own shared hold before it waits, or LaunchInProgress would
        // find a launch under way at each poll and the wait would run to its two-minute limit.
        FileLock launching;
        launching.TakeShared(MultiLockPath(folders, "launching"));
        // Election and clean-up happen inside one registration, so no item written after the
        // collector was elected can be taken for a leftover.
        FileLock registering;
        registering.Take(MultiLockPath(folders, "register"));
        // Tried, not waited for: a launch that loses the election still registers its items and
        // then ends.
        const bool elected = getmulti.TryTake(MultiLockPath(folders, "getmulti"));
        // Each launch does this, since it may be the first of its kind today or come after the
        // folder was removed.
        CreateListFolder(listFolder);
        if (elected)
            for (const std::string& name : ListFiles(listFolder))
                ::unlink((listFolder + "/" + name).c_str());
        for (const std::string& item : run.items)
            RegisterItem(listFolder, item, run);
    }
    if (!getmulti.Held()) return 0;

    // The quiet time follows the launch time within limits: 40 ms gives 150, 700 gives 700 and
    // 5000 gives 2000.
    WaitForStableFolder(listFolder, MultiLockPath(folders, "launching"),
                        std::max(150, std::min(run.launchMs, 2000)));
    const std::vector<std::string> arguments = SecondStageArguments(collector, listFolder);
    // This text serves the check and the warning only; the process is started from the argument
    // list. The program path and the list folder are quoted, while the words between them go in as
    // they are.
    std::string command = QuoteForCommandLine(run.programPath);
    for (size_t i = 0; i < arguments.size(); ++i)
        command +=
            " " + (i + 1 == arguments.size() ? QuoteForCommandLine(arguments[i]) : arguments[i]);
    if (run.programPath.empty()) return 0;
    if (IsUnsafeCommandLine(command, 0) != 0) {
        if (run.warn) run.warn(std::string(DefaultEnglishText(684)) + " " + command);
        return 0;
    }
    platform::ChildProcess second;
    second.executable = run.programPath;
    second.parameters = arguments;
    second.output = platform::OutputMode::Inherit;
    second.outlivesProgram = true;
    second.extraEnvironment = run.environment;
    if (!second.Start()) return 0;
    // The collector lives as long as its second stage. It holds "getmulti" while the list folder
    // exists, because a newly elected collector deletes the files it finds there and would take
    // items the second stage has not read yet.
    while (second.Running()) {
        SleepMs(100);
        // Once the second stage has taken the list, the next selection may elect a collector.
        if (getmulti.Held() && !IsFolder(listFolder)) getmulti.Release();
    }
    return 0;
}

std::optional<int>
RunFirstStageLaunch(const std::vector<std::string>& arguments, const std::string& programPath,
                    const std::vector<std::pair<std::string, std::string>>& environment) {
    // Nothing tells the caller to go on with another kind of start; 0 means the launch was dealt
    // with here.
    if (arguments.size() < 2) return std::nullopt;
    const std::optional<FirstStageCollector> collector = FindFirstStageSwitch(arguments[1]);
    if (!collector) return std::nullopt;
    ProgramFolders folders;
    InitTempFolders(folders);
    FirstStageRun run = LaunchRun(arguments, programPath);
    run.environment = environment;
    // Measured before RunFirstStage, so time spent waiting for locks does not lengthen the quiet
    // time.
    run.launchMs = MsSinceProcessStart();
    return RunFirstStage(folders, *collector, run);
}

bool IsMultiListFolder(const ProgramFolders& folders, const std::string& folder) {
    // The slash has to go before the lstat check: with a trailing slash, a link to a folder would
    // be followed and pass as a folder.
    const std::string given = WithoutTrailingSlash(folder);
    if (given.empty() || !IsFolder(given)) return false;
    const std::string real = RealPath(given);
    const size_t slash = real.rfind('/');
    if (real.empty() || slash == std::string::npos) return false;
    const std::string parent = real.substr(0, slash);
    const std::string name = real.substr(slash + 1);
    bool inWorkFolder = false;
    // Both sides are compared as resolved paths, so a work folder reached through a link still
    // matches.
    for (const std::string* work : {&folders.WorkFolder, &folders.DefaultWorkFolder})
        if (!work->empty() && RealPath(*work) == parent) inWorkFolder = true;
    if (!inWorkFolder || name.size() <= 6) return false;
    // "add7z310305" splits into "add7z" and "310305". The last six characters need only be digits,
    // not a valid date, and the rest must equal a kind word exactly.
    const std::string kind = name.substr(0, name.size() - 6);
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    for (const CollectorRow& row : kCollectors)
        if (kind == row.kind) return true;
    return false;
}

std::vector<std::string> TakeListedItems(const ProgramFolders& folders, const std::string& folder) {
    std::vector<std::string> items;
    if (!IsMultiListFolder(folders, folder)) return items;
    const std::string base = WithoutTrailingSlash(folder);
    // A registration in progress finishes its file first.
    FileLock registering;
    registering.Take(MultiLockPath(folders, "register"));
    // Items come in the order the folder is read, not sorted. Only the files are deleted; the
    // folder stays, and the collector keeps its lock until that is gone too.
    for (const std::string& name : ListFiles(base)) {
        const std::string path = base + "/" + name;
        items.push_back(FirstLine(path));
        ::unlink(path.c_str());
    }
    return items;
}

void WaitForOtherInstances(const ProgramFolders& folders) {
    SleepMs(50);
    // A failed try does not reset the count, and there is no time limit. Each round's lock is
    // released at the end of the loop body, so another second stage can take it in between.
    for (int successes = 0; successes < 3;) {
        FileLock wait;
        if (wait.TryTake(MultiLockPath(folders, "wait")))
            ++successes;
        else
            SleepMs(50);
    }
}

void RunFirstStageCollector(AppState& state, const FirstStageCollector& collector) {
    // No launch time is set here, so the collector uses the shortest quiet time, 150 ms.
    RunFirstStage(state.folders, collector, LaunchRun(state.arguments, state.programPath));
}
