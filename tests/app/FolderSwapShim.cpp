// Loaded into the started program (LD_PRELOAD) to play a local user who swaps a folder of the
// output for a link while the program moves its items in: the first time the program opens the
// folder SWAP_SHIM_NAME of the folder SWAP_SHIM_IN as a folder without following links, that
// folder is moved aside (to NAME.moved) and a link to SWAP_SHIM_TO takes its name, right before
// the open. Nothing else is changed.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool swapped = false;

void SwapIfAsked(int folderFd, const char* path, int flags) {
    const char* in = getenv("SWAP_SHIM_IN");
    const char* name = getenv("SWAP_SHIM_NAME");
    const char* to = getenv("SWAP_SHIM_TO");
    if (swapped || !in || !name || !to || !path || strcmp(path, name) != 0) return;
    if ((flags & (O_DIRECTORY | O_NOFOLLOW)) != (O_DIRECTORY | O_NOFOLLOW)) return;
    char link[64], folder[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd);
    const ssize_t length = readlink(link, folder, sizeof folder - 1);
    if (length <= 0) return;
    folder[length] = '\0';
    if (strcmp(folder, in) != 0) return;
    char aside[NAME_MAX + 1];
    snprintf(aside, sizeof aside, "%s.moved", name);
    if (renameat(folderFd, name, folderFd, aside) == 0 && symlinkat(to, folderFd, name) == 0)
        swapped = true;
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

using OpenAt = int (*)(int, const char*, int, ...);

} // namespace

extern "C" {

int openat(int folderFd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    SwapIfAsked(folderFd, path, flags);
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
    return real(folderFd, path, flags, mode);
}

int openat64(int folderFd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    SwapIfAsked(folderFd, path, flags);
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat64"));
    return real(folderFd, path, flags, mode);
}

} // extern "C"
