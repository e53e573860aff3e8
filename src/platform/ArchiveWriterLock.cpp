#include "platform/ArchiveWriterLock.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/LockFiles.h"
#include "platform/PathParts.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RunJournal.h"
#include "platform/RunToolLocks.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kWritersFolder = "writers/";
// The mark of a writer lock's name beside an archive.
constexpr const char* kBesideMark = ".tessaro-lock-";
// A look of another run (or its removal of a lock no one holds) holds a lock for the moment of
// one flock call; a lock file another user is just making is shut for no longer: tried again for
// up to this long.
constexpr auto kLookPatience = std::chrono::seconds(2);
// statfs's f_type of a FUSE file system.
constexpr long kFuseMagic = 0x65735546;

// The archives this process writes, each with its locked files and how often it is held.
struct HeldWriter {
    int besideFd = -1;
    std::string besidePath;
    int ownFd = -1;
    std::string ownPath;
    int count = 0;
    // The lock file beside the archive, written down while held: a run killed while its tool
    // still writes leaves it to the start after that tool has ended.
    std::shared_ptr<JournalEntry> record;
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

// The user's name, else the number.
std::string UserName(uid_t uid) {
    if (const passwd* user = ::getpwuid(uid)) return user->pw_name;
    return "user " + std::to_string(uid);
}

// Who may replace the archive in its folder: in a sticky folder (as /tmp) the archive's owner,
// the folder's owner and root only; anyone elsewhere, or where the archive is missing.
struct Replacers {
    bool sticky = false;
    uid_t archiveOwner = kNoOwner;
    uid_t folderOwner = kNoOwner;
    bool May(uid_t user) const {
        return !sticky || archiveOwner == kNoOwner || user == 0 || user == archiveOwner ||
               user == folderOwner;
    }
};

Replacers ReplacersOf(const std::string& archive) {
    Replacers replacers;
    struct stat folder {
    }, file{};
    if (::stat(FolderOf(archive).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
        return replacers;
    replacers.sticky = true;
    replacers.folderOwner = folder.st_uid;
    if (::stat(archive.c_str(), &file) == 0) replacers.archiveOwner = file.st_uid;
    return replacers;
}

// The owner of the file at path; kNoOwner when there is none.
uid_t OwnerOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : kNoOwner;
}

uid_t OwnerOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_uid : kNoOwner;
}

// The lock beside the archive, and what became of it.
struct BesideLock {
    int fd = -1;
    int error = 0;
    // The file under the lock's name is a user's who may not replace the archive (a sticky
    // folder): it guards nothing and was passed over.
    uid_t passedOver = kNoOwner;
};

// Takes the lock file at path, again while only a look of another run holds it or while
// another user's process is making it.
int TakeWithPatience(const std::string& path, LockSharing sharing, uid_t stickyOwner = kNoOwner) {
    const auto deadline = std::chrono::steady_clock::now() + kLookPatience;
    while (true) {
        const int fd = TakeLockFile(path, LOCK_EX | LOCK_NB, sharing, stickyOwner);
        if (fd >= 0 || (errno != EWOULDBLOCK && errno != EACCES) ||
            std::chrono::steady_clock::now() >= deadline)
            return fd;
        const int error = errno;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        errno = error;
    }
}

BesideLock TakeBesideLock(const std::string& archive, const std::string& path) {
    BesideLock lock;
    const Replacers replacers = ReplacersOf(archive);
    const auto guardsNothing = [&](uid_t owner) {
        if (owner == kNoOwner || replacers.May(owner)) return false;
        lock.passedOver = owner;
        return true;
    };
    if (guardsNothing(OwnerOf(path))) return lock;
    lock.fd = TakeWithPatience(path, LockSharing::Shared, replacers.archiveOwner);
    lock.error = lock.fd < 0 ? errno : 0;
    // Made meanwhile by such a user: let go.
    if (lock.fd >= 0 && guardsNothing(OwnerOf(lock.fd))) {
        ::close(lock.fd);
        lock.fd = -1;
    }
    return lock;
}

// The path as an absolute one (a record's field names its file wherever a start runs).
std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) != nullptr ? WithTrailingSeparator(here) + path : path;
}

// Where the folder's file system cannot carry the lock to every way into the folder, said once.
void NoteFuseFolder(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0 || long(info.f_type) != kFuseMagic) return;
    NoteLockProblem(
        "The folder " + folder +
        " lies on a FUSE file system (a mirror such as bindfs, or a network folder): the lock "
        "that keeps two runs of the program from writing one archive at the same time reaches "
        "only the runs that use this same mount. A run that reaches these files another way "
        "(the folder the mount mirrors, another mount of it) may write an archive there while "
        "this one does.");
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
    const BesideLock beside = TakeBesideLock(written, writer.besidePath);
    writer.besideFd = beside.fd;
    const int besideError = beside.error;
    if (writer.besideFd < 0 && besideError == EWOULDBLOCK) {
        state_ = State::Busy;
        return;
    }
    // A lock file no process of this user's can open may be held by one of its owner's: the
    // archive is not written past it.
    if (writer.besideFd < 0 && besideError == EACCES) {
        shutLock_ = writer.besidePath;
        shutLockOwner_ = UserName(OwnerOf(writer.besidePath));
        state_ = State::Shut;
        return;
    }
    if (beside.passedOver != kNoOwner)
        NoteLockProblem(writer.besidePath + " is " + UserName(beside.passedOver) +
                        "'s, who cannot replace the archives of " + FolderOf(written) +
                        " (a folder where only a file's owner may replace it): it keeps no "
                        "writer out and was passed over. A run of the program by another user "
                        "who may replace the archive may write it while this one does.");
    NoteFuseFolder(FolderOf(written));
    std::string privateFolder;
    writer.ownPath = PrivateLockOf(key, privateFolder);
    writer.ownFd = writer.ownPath.empty() ? -1 : TakeWithPatience(writer.ownPath, LockSharing::Own);
    const int ownError = writer.ownPath.empty() ? ENOENT : errno;
    if (writer.ownFd < 0 && ownError == EWOULDBLOCK) {
        Release(writer);
        state_ = State::Busy;
        return;
    }
    // A folder no one can write, or none at all, holds no other writer to keep out.
    if (writer.besideFd < 0 && beside.passedOver == kNoOwner && besideError != EROFS &&
        besideError != ENOENT)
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
    if (writer.besideFd >= 0)
        writer.record = std::make_shared<JournalEntry>(kWriterLockRecord,
                                                       std::vector{Absolute(writer.besidePath)});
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
    HeldWriter writer = found->second;
    writers.held.erase(found);
    Release(writer);
    // Its file gone (or another run's now), the record goes.
    writer.record.reset();
}

std::string ArchiveWriter::BusyText() const {
    if (state_ == State::Shut)
        return archive_ + " was left as it is: the lock file " + shutLock_ +
               ", which keeps two runs of the program from writing the archive at the same "
               "time, is " +
               shutLockOwner_ +
               "'s and cannot be opened by this user (Permission denied), so a run of theirs "
               "may be writing the archive. Once none does, " +
               shutLockOwner_ + " or an administrator can remove that file.";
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
    const std::string behind = FileBehindLinks(archive);
    const std::string beside = WriterLockBeside(behind);
    if (ReplacersOf(behind).May(OwnerOf(beside)) &&
        LookAtLock(beside, nullptr, LockSharing::Shared) == LockState::Held)
        return true;
    std::string folder;
    const std::string own = PrivateLockOf(key, folder);
    return !own.empty() && LookAtLock(own) == LockState::Held;
}

} // namespace platform
