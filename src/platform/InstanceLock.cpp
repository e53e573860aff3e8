#include "platform/InstanceLock.h"

#include "platform/Environment.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RunJournal.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kInstancesFolder = "instances/";
// Another start's look holds the lock for the moment of one flock call: tried again for up to
// this long.
constexpr auto kLookPatience = std::chrono::seconds(3);

struct OwnInstance {
    std::mutex mutex;
    int fd = -1;
    std::string path;
    std::string folder;

    void Release() {
        if (fd < 0) return;
        // Unlinked while still held: no look takes the name for an ended instance's meanwhile.
        ::unlink(path.c_str());
        ::close(fd);
        fd = -1;
        path.clear();
        folder.clear();
    }
    // Held to the process's very end, whatever it still does once its window has closed; a
    // process that is killed leaves the file to the next look (OtherInstancesMayRun).
    ~OwnInstance() { Release(); }
};

OwnInstance& Own() {
    static OwnInstance own;
    return own;
}

// Where every instance's lock lies, whatever the settings say: beside the default work folder
// (the private cache folder, on disk), which a start without the session's runtime folder (cron,
// su, ssh) shares with the session's windows; the private temporary folder only where no cache
// folder can be had, as the work folder then lies there too.
std::string InstancesFolder() {
    std::string base = PrivateCacheFolder();
    if (base.empty()) base = PrivateTempFolder();
    return base.empty() ? std::string() : WithTrailingSeparator(base) + kInstancesFolder;
}

// A run's name: the 8 hex digits OwnRunName gives.
bool IsRunName(const std::string& name) {
    return name.size() == OwnRunName().size() &&
           name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The own lock, taken again while only a look of another start holds it.
int TakeOwnLock(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kLookPatience;
    while (true) {
        // Its own, never inherited: a tool or a new window started by this one is not this one.
        const int fd = TakeLockFile(path, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

bool HoldOwnInstance() {
    OwnInstance& own = Own();
    std::lock_guard lock(own.mutex);
    const std::string folder = InstancesFolder();
    if (own.fd >= 0 && own.folder == folder) return true;
    // Another private temporary folder (a test's user after another's): held there instead.
    own.Release();
    if (folder.empty()) return false;
    if (!EnsurePrivateFolder(folder)) {
        NoteLockProblem("This window's lock cannot be kept in " + folder +
                        ": the folder cannot be made private to this user. Another window of "
                        "the program may take the files this one opens for those of a window "
                        "that has ended.");
        return false;
    }
    const std::string path = folder + OwnRunName();
    const int fd = TakeOwnLock(path);
    if (fd < 0) {
        NoteLockProblem("This window's lock cannot be kept in " + folder + " (" +
                        LockFailureText(errno) +
                        "). What windows of the program leave in the work folder is kept until "
                        "a start can tell that their window has ended.");
        return false;
    }
    own.fd = fd;
    own.path = path;
    own.folder = folder;
    return true;
}

void LetOwnInstanceGo() {
    OwnInstance& own = Own();
    std::lock_guard lock(own.mutex);
    own.Release();
}

LockState InstanceState(const std::string& run) {
    const std::string folder = InstancesFolder();
    if (folder.empty() || !IsRunName(run)) return LockState::Free;
    return LookAtLock(folder + run);
}

bool OtherInstancesMayRun() {
    const std::string folder = InstancesFolder();
    if (folder.empty()) return false;
    std::vector<std::string> runs;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            if (IsRunName(name) && name != OwnRunName()) runs.push_back(name);
        }
        ::closedir(dir);
    }
    bool others = false;
    for (const std::string& run : runs) {
        const LockState state = LookAtLock(folder + run);
        if (state == LockState::Free)
            RemoveLockIfFree(folder + run);
        else
            others = true;
    }
    return others;
}

} // namespace platform
