// Loaded into 7-Zip (LD_PRELOAD) by the tests that end the program at the last step of a rewrite:
// 7-Zip's removal of the old archive (a name ending ".7z"), made just before it gives the new one
// the name, waits there. It makes the file "held" in the folder HOLD_REMOVAL_IN names, then
// waits until the test makes "go-on" there (ten minutes at most).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool NamesArchive(const char* path) {
    const size_t length = path ? std::strlen(path) : 0;
    return length >= 3 && std::strcmp(path + length - 3, ".7z") == 0;
}

void HoldBeforeRemoving(const char* path) {
    const char* folder = std::getenv("HOLD_REMOVAL_IN");
    if (!folder || !NamesArchive(path)) return;
    char held[4096], goOn[4096];
    std::snprintf(held, sizeof held, "%s/held", folder);
    std::snprintf(goOn, sizeof goOn, "%s/go-on", folder);
    const int fd = ::open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    const timespec tick{0, 10 * 1000 * 1000};
    for (int i = 0; i < 60000 && ::access(goOn, F_OK) != 0; ++i)
        ::nanosleep(&tick, nullptr);
}

template <typename Call> Call Next(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int unlink(const char* path) {
    HoldBeforeRemoving(path);
    return Next<int (*)(const char*)>("unlink")(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags) {
    HoldBeforeRemoving(path);
    return Next<int (*)(int, const char*, int)>("unlinkat")(folder, path, flags);
}

extern "C" int remove(const char* path) {
    HoldBeforeRemoving(path);
    return Next<int (*)(const char*)>("remove")(path);
}
