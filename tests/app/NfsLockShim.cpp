// Loaded into a program (LD_PRELOAD) by the tests of locks on NFS: as an NFS mount does, flock
// refuses an exclusive lock through a descriptor opened read-only (EBADF); every other lock
// goes through.
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

extern "C" int flock(int fd, int operation) {
    const int flags = ::fcntl(fd, F_GETFL);
    if ((operation & LOCK_EX) != 0 && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    using Call = int (*)(int, int);
    static const Call next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "flock"));
    return next(fd, operation);
}
