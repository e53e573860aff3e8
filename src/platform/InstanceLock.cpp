#include "platform/InstanceLock.h"

#include "platform/Environment.h"
#include "platform/PathParts.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RunJournal.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <map>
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

// The locks this instance holds, one in the instances folder of each work folder it uses.
struct OwnInstance {
    std::mutex mutex;
    std::map<std::string, int> held; // instances folder -> its lock's descriptor

    void Release() {
        for (const auto& [folder, fd] : held) {
            // Unlinked while still held: no look takes the name for an ended instance's
            // meanwhile.
            ::unlink((folder + OwnRunName()).c_str());
            ::close(fd);
        }
        held.clear();
    }
    // Held to the process's very end, whatever it still does once its window has closed; a
    // process that is killed leaves the file to the next look (OtherInstancesMayRun).
    ~OwnInstance() { Release(); }
};

OwnInstance& Own() {
    static OwnInstance own;
    return own;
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

std::string InstancesFolderOf(const std::string& workFolder) {
    std::string work = workFolder;
    while (work.size() > 1 && work.back() == '/')
        work.pop_back();
    if (work.empty() || work == "/") return "";
    return WithTrailingSeparator(PathBeforeDelimiter(work)) + kInstancesFolder;
}

bool HoldOwnInstance(const std::string& workFolder) {
    OwnInstance& own = Own();
    std::lock_guard lock(own.mutex);
    const std::string folder = InstancesFolderOf(workFolder);
    if (folder.empty()) return false;
    if (own.held.count(folder) != 0) return true;
    if (!EnsurePrivateFolderAndParents(folder)) {
        NoteLockProblem("This window's lock cannot be kept in " + folder +
                        ": the folder cannot be made private to this user. Another window of "
                        "the program may take the files this one opens for those of a window "
                        "that has ended.");
        return false;
    }
    const int fd = TakeOwnLock(folder + OwnRunName());
    if (fd < 0) {
        NoteLockProblem("This window's lock cannot be kept in " + folder + " (" +
                        LockFailureText(errno) +
                        "). What windows of the program leave in the work folder is kept until "
                        "a start can tell that their window has ended.");
        return false;
    }
    own.held[folder] = fd;
    return true;
}

void LetOwnInstanceGo() {
    OwnInstance& own = Own();
    std::lock_guard lock(own.mutex);
    own.Release();
}

LockState InstanceState(const std::string& run, const std::string& workFolder) {
    const std::string folder = InstancesFolderOf(workFolder);
    if (folder.empty() || !IsRunName(run)) return LockState::Free;
    return LookAtLock(folder + run);
}

bool OtherInstancesMayRun(const std::string& workFolder) {
    const std::string folder = InstancesFolderOf(workFolder);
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
