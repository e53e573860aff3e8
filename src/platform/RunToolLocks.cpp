/*
 * Counts, under one mutex, how often this process holds each run, and turns those counts into
 * shared file locks at the moment a tool is about to start. Constructing a ToolLocks opens and
 * locks a file for each held run and adds the descriptors set to be inherited. Whether a run still
 * has tools at work is read from its lock file and not from the counts. The last release of a run
 * and the sweep of a folder both remove lock files through RemoveLockIfFree.
 */
#include "platform/RunToolLocks.h"

#include "platform/LockFiles.h"
#include "platform/RunJournal.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr const char* kLockPrefix = "tools-";

// The folder is joined as it stands, so it must end in "/": "/j/" and run "r1" on machine "m" give
// "/j/tools-m-r1".
std::string LockPath(const std::string& folder, const std::string& run) {
    return folder + kLockPrefix + JournalMachineId() + "-" + run;
}

// The runs held, each with how often.
struct HeldRuns {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, int> counts;
    // Locks of this process's own that every tool holds with it while they are set.
    std::vector<int> inherited;
};

HeldRuns& Held() {
    static HeldRuns held;
    return held;
}

} // namespace

void HoldRunForTools(const std::string& folder, const std::string& run) {
    if (folder.empty() || run.empty()) return;
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    ++held.counts[{folder, run}];
}

void ReleaseRunForTools(const std::string& folder, const std::string& run) {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    const auto found = held.counts.find({folder, run});
    // A count of 2 falls to 1 and returns here; a count of 1 falls to 0 and goes on. A run that is
    // not held returns before the decrement, since || stops at the first true test.
    if (found == held.counts.end() || --found->second > 0) return;
    held.counts.erase(found);
    // Gone with the run's last tool; a tool still at work keeps it.
    RemoveLockIfFree(LockPath(folder, run));
}

bool AnyRunHeldForTools() {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    return !held.counts.empty();
}

ToolLocks::ToolLocks() {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    // The mutex stays held while the locks are taken, so a release on another thread cannot remove
    // a run's file in between.
    for (const auto& [key, count] : held.counts) {
        // Shared with the run's other tools.
        const int fd = TakeLockFile(LockPath(key.first, key.second), LOCK_SH);
        if (fd >= 0) owned_.push_back(fd);
    }
    // owned_ is kept apart because the destructor may close just what was opened here.
    fds_ = owned_;
    fds_.insert(fds_.end(), held.inherited.begin(), held.inherited.end());
}

ToolLocks::~ToolLocks() {
    for (int fd : owned_)
        ::close(fd);
}

void InheritByTools(int fd) {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    held.inherited.push_back(fd);
}

void StopInheritingByTools(int fd) {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    // Drops each entry equal to fd: unlike the runs, a descriptor added twice is gone after one
    // call.
    held.inherited.erase(std::remove(held.inherited.begin(), held.inherited.end(), fd),
                         held.inherited.end());
}

LockState RunToolsState(const std::string& folder, const std::string& run, std::string* reason) {
    if (folder.empty() || run.empty()) return LockState::Free;
    return LookAtLock(LockPath(folder, run), reason);
}

bool RunToolsAtWork(const std::string& folder, const std::string& run) {
    return RunToolsState(folder, run) == LockState::Held;
}

std::vector<std::string> RemoveIdleToolLocks(const std::string& folder) {
    std::vector<std::string> strangers;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return strangers;
    const std::string ours = std::string(kLockPrefix) + JournalMachineId() + "-";
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // The prefix alone would also match a machine whose id goes on after ours with a "-"; the
        // length test drops names whose run part is not as long as this process's own.
        if (name.rfind(ours, 0) == 0 && name.size() == ours.size() + OwnRunName().size())
            names.push_back(name);
    }
    ::closedir(dir);
    // Removal waits until the listing is done, so the folder does not change under readdir.
    for (const std::string& name : names) {
        struct stat info {};
        // lstat does not follow links, so a symbolic link counts as a stranger.
        if (::lstat((folder + name).c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            strangers.push_back(folder + name);
        else
            RemoveLockIfFree(folder + name);
    }
    return strangers;
}

} // namespace platform
