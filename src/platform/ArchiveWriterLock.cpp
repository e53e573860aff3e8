#include "platform/ArchiveWriterLock.h"

#include "platform/Environment.h"
#include "platform/LockFiles.h"
#include "platform/PathParts.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RunToolLocks.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kWritersFolder = "writers/";

// The archives this process writes, each with its locked file and how often it is held.
struct HeldWriter {
    int fd = -1;
    std::string path;
    int count = 0;
};

struct Writers {
    std::mutex mutex;
    std::map<std::string, HeldWriter> held;
};

Writers& Held() {
    static Writers writers;
    return writers;
}

// The archive's place as the system resolves its folder: one archive reached by two paths
// (a link to a folder, "..") is one.
std::string PlaceOf(const std::string& archive) {
    const std::string folder = PathBeforeDelimiter(archive);
    const std::string name = NameAfterDelimiter(archive);
    char resolved[PATH_MAX];
    if (!folder.empty() && ::realpath(folder.c_str(), resolved) != nullptr)
        return WithTrailingSeparator(resolved) + name;
    if (folder.empty() && ::realpath(".", resolved) != nullptr)
        return WithTrailingSeparator(resolved) + name;
    return archive;
}

std::string HexOf(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        hex[size_t(i)] = digits[value & 15];
    return hex;
}

// The lock file of an archive's place: FNV-1a of the place, as 16 hex digits.
std::string LockPathOf(const std::string& place) {
    const std::string temp = PrivateTempFolder();
    if (temp.empty()) return "";
    const std::string folder = temp + kWritersFolder;
    if (!EnsurePrivateFolder(folder)) return "";
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : place)
        hash = (hash ^ c) * 0x100000001B3ull;
    return folder + HexOf(hash);
}

} // namespace

ArchiveWriter::ArchiveWriter(const std::string& archive) : archive_(archive) {
    if (archive.empty()) return;
    const std::string place = PlaceOf(archive);
    Writers& writers = Held();
    std::lock_guard lock(writers.mutex);
    if (auto found = writers.held.find(place); found != writers.held.end()) {
        ++found->second.count;
        key_ = place;
        state_ = State::Held;
        return;
    }
    const std::string path = LockPathOf(place);
    if (path.empty()) return;
    const int fd = TakeLockFile(path, LOCK_EX | LOCK_NB);
    if (fd < 0) {
        state_ = errno == EWOULDBLOCK ? State::Busy : State::Unchecked;
        return;
    }
    // A tool started from now on holds it too (a tool that outlives this program included).
    InheritByTools(fd);
    writers.held[place] = HeldWriter{fd, path, 1};
    key_ = place;
    state_ = State::Held;
}

ArchiveWriter::~ArchiveWriter() {
    if (key_.empty()) return;
    Writers& writers = Held();
    std::lock_guard lock(writers.mutex);
    const auto found = writers.held.find(key_);
    if (found == writers.held.end() || --found->second.count > 0) return;
    const HeldWriter writer = found->second;
    writers.held.erase(found);
    StopInheritingByTools(writer.fd);
    ::close(writer.fd);
    // Gone unless a tool of this run still holds it.
    RemoveLockIfFree(writer.path);
}

std::string ArchiveWriter::BusyText() const {
    return archive_ + " is being rewritten by another run of the program; it was left as it is. "
                      "Try again once that run has ended.";
}

bool ArchiveBeingRewritten(const std::string& archive) {
    const std::string place = PlaceOf(archive);
    {
        Writers& writers = Held();
        std::lock_guard lock(writers.mutex);
        if (writers.held.count(place) != 0) return false;
    }
    const std::string path = LockPathOf(place);
    return !path.empty() && LookAtLock(path) == LockState::Held;
}

} // namespace platform
