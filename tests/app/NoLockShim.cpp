// Loaded into a program (LD_PRELOAD) by the tests of file systems that refuse locks, as NFS does
// without its lock service: flock on a file below one of the folders NO_LOCK_UNDER names (":"
// between them; "/" for every file) fails with ENOLCK; every other lock goes through.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool Refused(int fd) {
    const char* under = std::getenv("NO_LOCK_UNDER");
    if (!under || !*under) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    for (const char* folder = under; *folder;) {
        const char* end = std::strchr(folder, ':');
        const size_t size = end ? size_t(end - folder) : std::strlen(folder);
        if (size > 0 && std::strncmp(path, folder, size) == 0) return true;
        if (!end) break;
        folder = end + 1;
    }
    return false;
}

} // namespace

extern "C" int flock(int fd, int operation) {
    if (Refused(fd)) {
        errno = ENOLCK;
        return -1;
    }
    using Call = int (*)(int, int);
    static const Call next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "flock"));
    return next(fd, operation);
}
