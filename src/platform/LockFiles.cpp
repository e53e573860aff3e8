#include "platform/LockFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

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

// The descriptor's file is still the one the name gives.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           SameFile(opened, named);
}

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;

// A shared lock file just made: open to every user who may write to its folder (and so may
// write what it guards there), in the folder's group, whatever the umask.
void OpenToTheFoldersWriters(int fd, const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return;
    mode_t mode = 0600;
    if ((info.st_mode & S_IWGRP) != 0) mode |= 0060;
    if ((info.st_mode & S_IWOTH) != 0) mode |= 0006;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && made.st_gid != info.st_gid && (mode & 0060) != 0 &&
        ::fchown(fd, uid_t(-1), info.st_gid) != 0) {
        // Not a member of the folder's group: the file stays in this user's.
    }
    if (::fchmod(fd, mode) != 0) {
        // The lock works for this user still.
    }
}

int OpenShared(const std::string& path, bool create, bool& made) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
        // A file this user may only read still takes a local lock.
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
        if (fd >= 0 || errno != ENOENT || !create) return fd;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
        if (fd >= 0) {
            made = true;
            OpenToTheFoldersWriters(fd, path);
            return fd;
        }
        // Made by another process meanwhile: opened as it is.
        if (errno != EEXIST) return -1;
    }
    errno = EAGAIN;
    return -1;
}

struct Problems {
    std::mutex mutex;
    std::vector<std::string> noted;
    std::vector<std::string> untold;
};

Problems& NotedProblems() {
    static Problems problems;
    return problems;
}

// OpenLockFile, telling whether this call made the file (a shared one only).
int OpenLock(const std::string& path, bool create, LockSharing sharing, bool& made) {
    made = false;
    // A device is not even opened: opening one may act on it.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = sharing == LockSharing::Shared
                       ? OpenShared(path, create, made)
                       : ::open(path.c_str(), O_RDWR | kOpenFlags | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    struct stat info {};
    const int problem = ::fstat(fd, &info) != 0                                     ? errno
                        : !S_ISREG(info.st_mode)                                    ? EINVAL
                        : sharing == LockSharing::Own && info.st_uid != ::geteuid() ? EPERM
                                                                                    : 0;
    if (problem != 0) {
        ::close(fd);
        errno = problem;
        return -1;
    }
    return fd;
}

} // namespace

int OpenLockFile(const std::string& path, bool create, LockSharing sharing) {
    bool made = false;
    return OpenLock(path, create, sharing, made);
}

LockState LookAtLock(const std::string& path, std::string* reason, LockSharing sharing) {
    const int fd = OpenLockFile(path, false, sharing);
    if (fd < 0) {
        if (errno == ENOENT) return LockState::Free;
        if (reason)
            *reason = errno == EINVAL  ? "not a regular file"
                      : errno == EPERM ? "another user's file"
                                       : LockFailureText(errno);
        return LockState::Unknown;
    }
    LockState state = LockState::Free;
    if (LockRetryingOnSignals(fd, LOCK_EX | LOCK_NB) != 0) {
        state = errno == EWOULDBLOCK ? LockState::Held : LockState::Unknown;
        if (state == LockState::Unknown && reason) *reason = LockFailureText(errno);
    }
    ::close(fd);
    return state;
}

int TakeLockFile(const std::string& path, int operation, LockSharing sharing) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        bool made = false;
        const int fd = OpenLock(path, true, sharing, made);
        if (fd < 0) return -1;
        if (LockRetryingOnSignals(fd, operation) != 0) {
            const int error = errno;
            // A shared folder keeps no file of this call's where its file system refuses locks.
            if (made && error != EWOULDBLOCK) ::unlink(path.c_str());
            ::close(fd);
            errno = error;
            return -1;
        }
        if (StillNamed(fd, path)) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

bool RemoveLockIfFree(const std::string& path, LockSharing sharing) {
    const int fd = OpenLockFile(path, false, sharing);
    if (fd < 0) return false;
    struct stat info {};
    // A shared folder's file under a lock's name that holds anything is no lock of the program's.
    const bool empty =
        sharing == LockSharing::Own || (::fstat(fd, &info) == 0 && info.st_size == 0);
    const bool removed = empty && LockRetryingOnSignals(fd, LOCK_EX | LOCK_NB) == 0 &&
                         StillNamed(fd, path) && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

std::string LockFailureText(int error) {
    if (error == EWOULDBLOCK) return "held by another process";
    if (error == ENOLCK || error == EBADF || error == EOPNOTSUPP)
        return std::string("the file system refuses the lock (") + std::strerror(error) + ")";
    return std::strerror(error);
}

void NoteLockProblem(const std::string& words) {
    if (words.empty()) return;
    Problems& problems = NotedProblems();
    std::lock_guard lock(problems.mutex);
    if (std::find(problems.noted.begin(), problems.noted.end(), words) != problems.noted.end())
        return;
    problems.noted.push_back(words);
    problems.untold.push_back(words);
}

std::vector<std::string> TakeLockProblems() {
    Problems& problems = NotedProblems();
    std::lock_guard lock(problems.mutex);
    std::vector<std::string> untold;
    untold.swap(problems.untold);
    return untold;
}

} // namespace platform
