// Loaded into a program (LD_PRELOAD) by the tests that end the program at one exact step. It
// makes the file "held" in the folder HOLD_IN names, then waits there until the test makes
// "go-on" (ten minutes at most). The step is one of:
// - HOLD_ARCHIVE_REMOVAL set: the removal of a path ending ".7z" (7-Zip removes the old archive
//   just before it gives the new one the name); set to "after", just after that removal;
// - HOLD_RENAME_TO=NAME: a rename to NAME from a folder of the same file system (the last step
//   of a copy across file systems, once the copy is whole), in a process of the built program;
// - HOLD_FILE_COPY set: the first bytes a process of the built program copies from one file to
//   another (the private copy of an archive a tool runs on);
// - HOLD_LOCK_NAMED set: the moment just after a writer lock file beside an archive first
//   carries its name, in a process of the built program (made under it, or linked to it).
// Its own open and open64 replace the library's: no inline checking wrapper of them.
#undef _FORTIFY_SOURCE
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char* program_invocation_short_name;

namespace {

bool NamesArchive(const char* path) {
    const size_t length = path ? std::strlen(path) : 0;
    return length >= 3 && std::strcmp(path + length - 3, ".7z") == 0;
}

void Hold() {
    const char* folder = std::getenv("HOLD_IN");
    if (!folder) return;
    const int saved = errno;
    char held[4096], goOn[4096];
    std::snprintf(held, sizeof held, "%s/held", folder);
    std::snprintf(goOn, sizeof goOn, "%s/go-on", folder);
    const int fd = ::open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    const timespec tick{0, 10 * 1000 * 1000};
    for (int i = 0; i < 60000 && ::access(goOn, F_OK) != 0; ++i)
        ::nanosleep(&tick, nullptr);
    errno = saved;
}

bool HoldsAfterRemoval() {
    const char* when = std::getenv("HOLD_ARCHIVE_REMOVAL");
    return when && std::strcmp(when, "after") == 0;
}

void HoldBeforeRemoving(const char* path) {
    if (std::getenv("HOLD_ARCHIVE_REMOVAL") && !HoldsAfterRemoval() && NamesArchive(path)) Hold();
}

int HoldAfterRemoving(const char* path, int result) {
    if (result == 0 && HoldsAfterRemoval() && NamesArchive(path)) Hold();
    return result;
}

bool InBuiltProgram() {
    return std::strncmp(program_invocation_short_name, "tessaro", 7) == 0;
}

bool SameFileSystem(int fromFolder, int toFolder) {
    struct stat from {
    }, to{};
    return ::fstatat(fromFolder, ".", &from, 0) == 0 && ::fstatat(toFolder, ".", &to, 0) == 0 &&
           from.st_dev == to.st_dev;
}

void HoldBeforeRenaming(int fromFolder, int toFolder, const char* to) {
    const char* name = std::getenv("HOLD_RENAME_TO");
    if (name && to && std::strcmp(to, name) == 0 && InBuiltProgram() &&
        SameFileSystem(fromFolder, toFolder))
        Hold();
}

void HoldBeforeCopying() {
    if (std::getenv("HOLD_FILE_COPY") && InBuiltProgram()) Hold();
}

void HoldOnceLockNamed(const char* path) {
    if (std::getenv("HOLD_LOCK_NAMED") && path && std::strstr(path, ".tessaro-lock-") &&
        InBuiltProgram())
        Hold();
}

template <typename Call> Call Next(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int unlink(const char* path) {
    HoldBeforeRemoving(path);
    return HoldAfterRemoving(path, Next<int (*)(const char*)>("unlink")(path));
}

extern "C" int unlinkat(int folder, const char* path, int flags) {
    HoldBeforeRemoving(path);
    return HoldAfterRemoving(path,
                             Next<int (*)(int, const char*, int)>("unlinkat")(folder, path, flags));
}

extern "C" int remove(const char* path) {
    HoldBeforeRemoving(path);
    return HoldAfterRemoving(path, Next<int (*)(const char*)>("remove")(path));
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    HoldBeforeRenaming(fromFolder, toFolder, to);
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                         to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) {
    HoldBeforeRenaming(fromFolder, toFolder, to);
    return Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
}

extern "C" ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset,
                                   size_t length, unsigned int flags) {
    HoldBeforeCopying();
    return Next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range")(
        in, inOffset, out, outOffset, length, flags);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    const int result = Next<int (*)(int, const char*, int, const char*, int)>("linkat")(
        fromFolder, from, toFolder, to, flags);
    if (result == 0) HoldOnceLockNamed(to);
    return result;
}

extern "C" int link(const char* from, const char* to) {
    const int result = Next<int (*)(const char*, const char*)>("link")(from, to);
    if (result == 0) HoldOnceLockNamed(to);
    return result;
}

namespace {

// An open that makes a file under its name.
int OpenAndHold(const char* name, const char* path, int flags, mode_t mode) {
    const int fd = Next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) HoldOnceLockNamed(path);
    return fd;
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? mode_t(va_arg(arguments, int))
               : 0;
}

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAndHold("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAndHold("open64", path, flags, mode);
}
