#include "platform/ArchiveWriterLock.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/LockFiles.h"
#include "platform/PathParts.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RunToolLocks.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kWritersFolder = "writers/";
// The mark of a writer lock's name beside an archive.
constexpr const char* kBesideMark = ".tessaro-lock-";

// The archives this process writes, each with its locked files and how often it is held.
struct HeldWriter {
    int besideFd = -1;
    std::string besidePath;
    int ownFd = -1;
    std::string ownPath;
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

std::string FolderOf(const std::string& archive) {
    const std::string folder = PathBeforeDelimiter(archive);
    return folder.empty() ? std::string("./") : folder;
}

// The archive as the system knows its place: its folder's device and inode, and its name. One
// archive reached by two paths (a link to a folder, "..", a bind mount) is one.
std::string KeyOf(const std::string& archive) {
    struct stat info {};
    if (::stat(FolderOf(archive).c_str(), &info) != 0) return archive;
    return std::to_string(uint64_t(info.st_dev)) + ":" + std::to_string(uint64_t(info.st_ino)) +
           "/" + NameAfterDelimiter(archive);
}

std::string HexOf(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        hex[size_t(i)] = digits[value & 15];
    return hex;
}

// FNV-1a of text, as 16 hex digits.
std::string HashOf(const std::string& text) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001B3ull;
    return HexOf(hash);
}

// The lock of this user's runs in the private temporary folder; empty when there is none.
std::string PrivateLockOf(const std::string& key, std::string& folder) {
    const std::string temp = PrivateTempFolder();
    if (temp.empty()) return "";
    folder = temp + kWritersFolder;
    if (!EnsurePrivateFolder(folder)) return "";
    return folder + HashOf(key);
}

std::string WhyNoLock(int error) {
    if (error == EINVAL) return "a file that is no regular file holds the lock's name";
    if (error == EPERM) return "another user's file holds the lock's name";
    return LockFailureText(error);
}

// The target a link at archive points to, as the system resolves it; the link's own text when
// it leads nowhere. Empty for an archive that is no link.
std::string LinkTargetOf(const std::string& archive) {
    struct stat info {};
    if (::lstat(archive.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return "";
    char resolved[PATH_MAX];
    if (::realpath(archive.c_str(), resolved) != nullptr) return resolved;
    char text[PATH_MAX];
    const ssize_t length = ::readlink(archive.c_str(), text, sizeof text - 1);
    return length > 0 ? std::string(text, size_t(length)) : std::string("?");
}

void Release(const HeldWriter& writer) {
    for (const int fd : {writer.besideFd, writer.ownFd}) {
        if (fd < 0) continue;
        StopInheritingByTools(fd);
        ::close(fd);
    }
    // Gone unless a tool of this run still holds them.
    if (writer.besideFd >= 0) RemoveLockIfFree(writer.besidePath, LockSharing::Shared);
    if (writer.ownFd >= 0) RemoveLockIfFree(writer.ownPath);
}

} // namespace

std::string WriterLockBeside(const std::string& archive) {
    return FolderOf(archive) + kBesideMark + HashOf(NameAfterDelimiter(archive));
}

bool IsWriterLockName(const std::string& name) {
    const std::string mark = kBesideMark;
    return name.size() == mark.size() + 16 && name.rfind(mark, 0) == 0 &&
           name.find_first_not_of("0123456789abcdef", mark.size()) == std::string::npos;
}

void RemoveIdleWriterLocks(const std::string& folder) {
    const std::string base = WithTrailingSeparator(folder);
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(base.c_str())) {
        while (const dirent* item = ::readdir(dir))
            if (IsWriterLockName(item->d_name)) names.push_back(item->d_name);
        ::closedir(dir);
    }
    for (const std::string& name : names)
        RemoveLockIfFree(base + name, LockSharing::Shared);
}

ArchiveWriter::ArchiveWriter(const std::string& archive) : archive_(archive) {
    if (archive.empty()) return;
    // An archive reached through a link is written at its target, and locked there.
    linkTarget_ = LinkTargetOf(archive);
    if (!linkTarget_.empty() && CheckLinksOfSave(archive) != 0) {
        state_ = State::Refused;
        return;
    }
    const std::string written = linkTarget_.empty() ? archive : linkTarget_;
    const std::string key = KeyOf(written);
    Writers& writers = Held();
    std::lock_guard lock(writers.mutex);
    if (auto found = writers.held.find(key); found != writers.held.end()) {
        ++found->second.count;
        key_ = key;
        state_ = State::Held;
        outermost_ = false;
        return;
    }
    HeldWriter writer;
    writer.besidePath = WriterLockBeside(written);
    writer.besideFd = TakeLockFile(writer.besidePath, LOCK_EX | LOCK_NB, LockSharing::Shared);
    const int besideError = errno;
    if (writer.besideFd < 0 && besideError == EWOULDBLOCK) {
        state_ = State::Busy;
        return;
    }
    std::string privateFolder;
    writer.ownPath = PrivateLockOf(key, privateFolder);
    writer.ownFd = writer.ownPath.empty() ? -1 : TakeLockFile(writer.ownPath, LOCK_EX | LOCK_NB);
    const int ownError = writer.ownPath.empty() ? ENOENT : errno;
    if (writer.ownFd < 0 && ownError == EWOULDBLOCK) {
        Release(writer);
        state_ = State::Busy;
        return;
    }
    // A folder no one can write, or none at all, holds no other writer to keep out.
    if (writer.besideFd < 0 && besideError != EROFS && besideError != ENOENT)
        NoteLockProblem("The locks that keep two runs of the program from writing one archive at "
                        "the same time cannot be kept in " +
                        FolderOf(written) + " (" + WhyNoLock(besideError) +
                        "): a run by another user, or in another session, may write an archive "
                        "there while this one does.");
    if (writer.ownFd < 0 && writer.besideFd < 0)
        NoteLockProblem(
            "The locks that keep two runs of the program from writing one archive at "
            "the same time cannot be kept in " +
            (privateFolder.empty() ? std::string("the private temporary folder") : privateFolder) +
            (writer.ownPath.empty() ? std::string() : " (" + WhyNoLock(ownError) + ")") +
            " either: another run of the program may write " + archive + " while this one does.");
    if (writer.besideFd < 0 && writer.ownFd < 0) return;
    // A tool started from now on holds them too (a tool that outlives this program included).
    for (const int fd : {writer.besideFd, writer.ownFd})
        if (fd >= 0) InheritByTools(fd);
    writer.count = 1;
    writers.held[key] = writer;
    key_ = key;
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
    Release(writer);
}

std::string ArchiveWriter::BusyText() const {
    if (state_ == State::Refused)
        return archive_ + " is a symbolic link to " + linkTarget_ + ": " +
               ReasonText(CheckLinksOfSave(archive_)) + ". It was left as it is; open " +
               linkTarget_ + " itself to change the archive.";
    return archive_ + " is being rewritten by another run of the program; it was left as it is. "
                      "Try again once that run has ended.";
}

bool ArchiveBeingRewritten(const std::string& archive) {
    const std::string key = KeyOf(FileBehindLinks(archive));
    {
        Writers& writers = Held();
        std::lock_guard lock(writers.mutex);
        if (writers.held.count(key) != 0) return false;
    }
    if (LookAtLock(WriterLockBeside(FileBehindLinks(archive)), nullptr, LockSharing::Shared) ==
        LockState::Held)
        return true;
    std::string folder;
    const std::string own = PrivateLockOf(key, folder);
    return !own.empty() && LookAtLock(own) == LockState::Held;
}

} // namespace platform
