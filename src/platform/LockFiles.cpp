#include "platform/LockFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

std::string FolderOfLock(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// What a shared lock file made in a folder is given from its first moment: open to every user
// who may write to the folder, in the folder's group. In a sticky folder (as /tmp), where any
// user could hold a file others may open, it is open to its owner alone: the owner of what it
// guards, where root makes it for that owner.
struct LockRights {
    mode_t mode = 0600;
    gid_t group = gid_t(-1);
    uid_t owner = uid_t(-1);
};

LockRights RightsIn(const std::string& folder, uid_t stickyOwner) {
    LockRights rights;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return rights;
    if ((info.st_mode & S_ISVTX) != 0) {
        if (::geteuid() == 0 && stickyOwner != kNoOwner) rights.owner = stickyOwner;
        return rights;
    }
    if ((info.st_mode & S_IWGRP) != 0) {
        rights.mode |= 0060;
        rights.group = info.st_gid;
    }
    if ((info.st_mode & S_IWOTH) != 0) rights.mode |= 0006;
    return rights;
}

// False when the file could not be given its mode.
bool GiveRights(int fd, const LockRights& rights) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    const uid_t owner =
        rights.owner != uid_t(-1) && made.st_uid != rights.owner ? rights.owner : uid_t(-1);
    const gid_t group =
        rights.group != gid_t(-1) && made.st_gid != rights.group ? rights.group : gid_t(-1);
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) != 0) {
        // Not a member of the folder's group: the file stays in this user's.
    }
    return ::fchmod(fd, rights.mode) == 0;
}

// The file made for a lock, given its rights and locked (operation, 0: not locked) before it
// takes its name.
bool MadeReady(int fd, const LockRights& rights, int operation) {
    return GiveRights(fd, rights) && (operation == 0 || LockRetryingOnSignals(fd, operation) == 0);
}

// Makes the lock file at path with its rights from its first moment: made without a name (or
// under a name of its own), given its rights and locked (operation), then linked to the lock's
// name, which it takes only while no file holds it: no other process meets it shut or free
// before its maker holds it. -1 with errno EEXIST when another process made it meanwhile.
int MakeSharedLockFile(const std::string& path, const LockRights& rights, int operation) {
    int fd = ::open(FolderOfLock(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (MadeReady(fd, rights, operation) &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if (error == EEXIST) {
            errno = EEXIST;
            return -1;
        }
    }
    // A file system without nameless files (NFS, FUSE): made under a name of its own first.
    std::string temporary = path + ".XXXXXX";
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) {
        const bool linked =
            MadeReady(fd, rights, operation) && ::link(temporary.c_str(), path.c_str()) == 0;
        const int error = errno;
        ::unlink(temporary.c_str());
        if (linked) return fd;
        ::close(fd);
        if (error == EEXIST) {
            errno = EEXIST;
            return -1;
        }
    }
    // Nor links: made under the lock's name, given its rights a moment later.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
    if (fd >= 0) GiveRights(fd, rights);
    return fd;
}

// A lock file of this user's that this user may not open (its mode taken away) is given the
// rights the program gives it: true when it was.
bool MendOwnLockFile(const std::string& path, uid_t stickyOwner) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return false;
    return ::chmod(path.c_str(), RightsIn(FolderOfLock(path), stickyOwner).mode) == 0;
}

int OpenShared(const std::string& path, bool create, bool& made, uid_t stickyOwner, int operation) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
        if (fd < 0 && errno == EACCES && create && MendOwnLockFile(path, stickyOwner))
            fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
        // A file this user may only read still takes a local lock.
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
        if (fd >= 0 || errno != ENOENT || !create) return fd;
        fd = MakeSharedLockFile(path, RightsIn(FolderOfLock(path), stickyOwner), operation);
        if (fd >= 0) {
            made = true;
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
// operation: the lock a file made here is given before it takes its name (0: none).
int OpenLock(const std::string& path, bool create, LockSharing sharing, bool& made,
             uid_t stickyOwner = kNoOwner, int operation = 0) {
    made = false;
    // A device is not even opened: opening one may act on it.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = sharing == LockSharing::Shared
                       ? OpenShared(path, create, made, stickyOwner, operation)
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

int TakeLockFile(const std::string& path, int operation, LockSharing sharing, uid_t stickyOwner) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        bool made = false;
        const int fd = OpenLock(path, true, sharing, made, stickyOwner, operation);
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
