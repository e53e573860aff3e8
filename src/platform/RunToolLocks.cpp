#include "platform/RunToolLocks.h"

#include "platform/RunJournal.h"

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

std::string LockPath(const std::string& folder, const std::string& run) {
    return folder + kLockPrefix + JournalMachineId() + "-" + run;
}

// The runs held, each with how often.
struct HeldRuns {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, int> counts;
};

HeldRuns& Held() {
    static HeldRuns held;
    return held;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int LockRetryingOnSignals(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The lock file at path, opened (made when missing) and locked shared: a tool holds it with
// the other tools of the run. A start that found it idle may remove it meanwhile: the file
// locked must still be the one the name gives. -1 when it cannot be had.
int OpenSharedLock(const std::string& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return -1;
        struct stat opened {
        }, named{};
        if (LockRetryingOnSignals(fd, LOCK_SH) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named))
            return fd;
        ::close(fd);
    }
    return -1;
}

// Removes the lock file at path when no tool holds it.
void RemoveIfIdle(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named) && S_ISREG(opened.st_mode) &&
        opened.st_uid == ::geteuid())
        ::unlink(path.c_str());
    ::close(fd);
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
    if (found == held.counts.end() || --found->second > 0) return;
    held.counts.erase(found);
    // Gone with the run's last tool; a tool still at work keeps it.
    RemoveIfIdle(LockPath(folder, run));
}

bool AnyRunHeldForTools() {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    return !held.counts.empty();
}

ToolLocks::ToolLocks() {
    HeldRuns& held = Held();
    std::lock_guard lock(held.mutex);
    for (const auto& [key, count] : held.counts) {
        const int fd = OpenSharedLock(LockPath(key.first, key.second));
        if (fd >= 0) fds_.push_back(fd);
    }
}

ToolLocks::~ToolLocks() {
    for (int fd : fds_)
        ::close(fd);
}

bool RunToolsAtWork(const std::string& folder, const std::string& run) {
    if (folder.empty() || run.empty()) return false;
    const int fd = ::open(LockPath(folder, run).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A lock that cannot be looked at is taken as held: what the run works on is left alone.
    if (fd < 0) return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

void RemoveIdleToolLocks(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string ours = std::string(kLockPrefix) + JournalMachineId() + "-";
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name.rfind(ours, 0) == 0 && name.size() == ours.size() + OwnRunName().size())
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names)
        RemoveIfIdle(folder + name);
}

} // namespace platform
