#include "platform/LockFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

int OpenLockFile(const std::string& path, bool create) {
    // A device is not even opened: opening one may act on it.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int flags =
        O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | (create ? O_CREAT : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    const int problem = ::fstat(fd, &info) != 0      ? errno
                        : !S_ISREG(info.st_mode)     ? EINVAL
                        : info.st_uid != ::geteuid() ? EPERM
                                                     : 0;
    if (problem != 0) {
        ::close(fd);
        errno = problem;
        return -1;
    }
    return fd;
}

LockState LookAtLock(const std::string& path, std::string* reason) {
    const int fd = OpenLockFile(path, false);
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

int TakeLockFile(const std::string& path, int operation) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = OpenLockFile(path, true);
        if (fd < 0) return -1;
        if (LockRetryingOnSignals(fd, operation) != 0) {
            const int error = errno;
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

bool RemoveLockIfFree(const std::string& path) {
    const int fd = OpenLockFile(path, false);
    if (fd < 0) return false;
    const bool removed = LockRetryingOnSignals(fd, LOCK_EX | LOCK_NB) == 0 &&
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

} // namespace platform
