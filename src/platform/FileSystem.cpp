#include "platform/FileSystem.h"

#include "platform/Environment.h"
#include "platform/RunJournal.h"
#include "platform/SecureRandom.h"
#include "platform/TemporaryBeside.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

ScopedFd& ScopedFd::operator=(ScopedFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

ScopedFd::~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

bool StatFollowing(const std::string& path, struct stat& info) {
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return StatFollowing(path, info) && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return StatFollowing(path, info) && !S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return StatFollowing(path, info) && S_ISREG(info.st_mode);
}

bool IsPipeOrDevice(const std::string& path) {
    struct stat info {};
    return StatFollowing(path, info) && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ||
                                         S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
}

bool IsSymbolicLink(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

ScopedFd OpenRegularFileForReading(const std::string& path) {
    if (path.empty()) return {};
    // O_NONBLOCK keeps open() from waiting for a writer on a named pipe.
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return {};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> ReadRegularFile(const std::string& path, uint64_t maxBytes) {
    ScopedFd fd = OpenRegularFileForReading(path);
    if (!fd.valid()) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        if (content.size() + static_cast<uint64_t>(got) > maxBytes) return std::nullopt;
        content.append(buffer, static_cast<size_t>(got));
    }
    return content;
}

std::string WhyNotReadableFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT && !IsSymbolicLink(path)) return {};
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a plain file";
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    return fd.valid() ? std::string() : std::string(std::strerror(errno));
}

std::optional<std::string> ReadFileHead(const std::string& path, size_t count) {
    ScopedFd fd = OpenRegularFileForReading(path);
    if (!fd.valid()) return std::nullopt;
    std::string head(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        ssize_t got = ::read(fd.get(), head.data() + filled, count - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    head.resize(filled);
    return head;
}

std::optional<std::string> ReadFileTail(const std::string& path, size_t count, uint64_t& size) {
    ScopedFd fd = OpenRegularFileForReading(path);
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return std::nullopt;
    size = static_cast<uint64_t>(info.st_size);
    const uint64_t start = size > count ? size - count : 0;
    std::string tail(static_cast<size_t>(size - start), '\0');
    size_t filled = 0;
    while (filled < tail.size()) {
        const ssize_t got = ::pread(fd.get(), tail.data() + filled, tail.size() - filled,
                                    static_cast<off_t>(start + filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    tail.resize(filled);
    return tail;
}

// A link, however many, is followed to the file it names, so a file kept as a link (a dotfiles
// folder, an archive reached from ~/Downloads) keeps its link and its target gets the change.
std::string FileBehindLinks(const std::string& path) {
    return IsSymbolicLink(path) ? ResolvedFullPath(path) : path;
}

namespace {

constexpr int kTemporaryNameTries = 100;
// Links a save follows from the name it was given, as the system allows.
constexpr int kMaxSavedLinkHops = 40;

// Creates a temporary beside path (TemporaryNameBeside) that did not exist, with the given
// permissions before the umask. Invalid when no name could be taken; errno holds the reason.
ScopedFd CreateTemporaryBeside(const std::string& path, mode_t permissions, std::string& name) {
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        name = TemporaryNameBeside(path);
        ScopedFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           permissions));
        if (fd.valid() || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return {};
}

std::string LinkTarget(const std::string& link);

std::string FolderOfItem(const std::string& path) {
    const size_t slash = path.rfind(kSeparator);
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string(1, kSeparator)
                                      : path.substr(0, slash);
}

// The rule the kernel keeps for links in sticky folders, kept here in every folder, whatever the
// system's setting and for root too: a save follows a link only when the saving user or the
// owner of the link's folder owns it, so nobody else's link can steer a save into another file.
bool SaveMayFollowLink(const std::string& link) {
    struct stat own {};
    struct stat folder {};
    if (::lstat(link.c_str(), &own) != 0) return false;
    if (own.st_uid == ::geteuid()) return true;
    return ::stat(FolderOfItem(link).c_str(), &folder) == 0 && folder.st_uid == own.st_uid;
}

// 0 when every link from path to the file it names may be followed by a save, else the reason.
int LinksOfSaveRefusal(const std::string& path) {
    std::string current = path;
    for (int hops = 0; IsSymbolicLink(current); ++hops) {
        if (hops >= kMaxSavedLinkHops) return ELOOP;
        if (!SaveMayFollowLink(current)) return kErrorForeignLink;
        errno = 0;
        std::string target = LinkTarget(current);
        if (target.empty()) return errno != 0 ? errno : EINVAL;
        if (target.front() != kSeparator) target = FolderOfItem(current) + kSeparator + target;
        current = std::move(target);
    }
    return 0;
}

// Gives the new file the owner and group of the file it replaces where this user may (the owner
// only for root), then its permissions: after the owner, which may clear set-id bits.
int TakeOverOwnerAndMode(int fd, const struct stat& old, mode_t mode) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// Flushes the folder's entry of a renamed file. Some file systems refuse to sync a folder; the
// file itself is already flushed then, so nothing is reported.
void SyncFolderOf(const std::string& path) {
    ScopedFd fd(::open(FolderOfItem(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

// 0 when written, else the errno of the first step that failed (the clean-up after it does not
// count). A replaced file keeps its permissions, owner and group; a new one gets 0666 less the
// umask; fixedMode, when not negative, is the permissions either way.
int WriteThroughTemporaryFile(const std::string& requested, const std::string& content,
                              bool replace, int fixedMode) {
    if (requested.empty()) return ENOENT;
    if (replace) {
        if (const int refused = LinksOfSaveRefusal(requested); refused != 0) return refused;
    }
    // A new file never takes a name held by a link: the link is what holds it.
    const std::string path = replace ? FileBehindLinks(requested) : requested;
    struct stat old {};
    const bool replacing = replace && ::stat(path.c_str(), &old) == 0;
    // A new file's permissions come from the umask, which only the kernel reads safely; the
    // others start private and are set before anything is written.
    const bool fromUmask = !replacing && fixedMode < 0;
    std::string tempPath;
    ScopedFd fd = CreateTemporaryBeside(path, fromUmask ? 0666 : 0600, tempPath);
    if (!fd.valid()) return errno;
    // Written down while it exists: the next start removes what a killed run left.
    JournalEntry record(kTemporaryFileRecord, {tempPath});
    int reason = 0;
    if (replacing)
        reason = TakeOverOwnerAndMode(fd.get(), old,
                                      fixedMode >= 0 ? mode_t(fixedMode) : (old.st_mode & 07777));
    else if (fixedMode >= 0 && ::fchmod(fd.get(), mode_t(fixedMode)) != 0)
        reason = errno;
    if (reason == 0 &&
        (!WriteAll(fd.get(), content.data(), content.size()) || ::fsync(fd.get()) != 0))
        reason = errno;
    if (::close(fd.release()) != 0 && reason == 0) reason = errno;
    if (reason == 0 && replace && ::rename(tempPath.c_str(), path.c_str()) != 0) reason = errno;
    if (reason == 0 && !replace && RenameNoReplace(tempPath, path) != TransferResult::Done)
        reason = errno;
    if (reason != 0) {
        ::unlink(tempPath.c_str());
        return reason;
    }
    // The temporary is gone with the rename: nothing is left for a later start to remove.
    record.Done();
    SyncFolderOf(path);
    return 0;
}

// errno keeps the reason of a failure for the caller's message.
bool WriteThroughTemporary(const std::string& path, const std::string& content, bool replace,
                           int fixedMode = -1) {
    const int reason = WriteThroughTemporaryFile(path, content, replace, fixedMode);
    if (reason == 0) return true;
    errno = reason;
    return false;
}

} // namespace

std::string ReasonText(int reason) {
    if (reason == kErrorForeignLink)
        return "it is a link of another user, and a save follows only the links of its own user "
               "or of the folder's owner";
    return std::strerror(reason);
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    return WriteThroughTemporary(path, content, true);
}

bool WriteFileAtomicallyWithMode(const std::string& path, const std::string& content, int mode) {
    return WriteThroughTemporary(path, content, true, mode);
}

bool WriteNewFileAtomically(const std::string& path, const std::string& content) {
    return WriteThroughTemporary(path, content, false);
}

std::string LexicalFullPath(const std::string& path) {
    std::string full = path;
    if (full.empty() || full.front() != kSeparator) full = CurrentFolder() + full;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find(kSeparator, start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += kSeparator + part;
    if (result.empty()) result = std::string(1, kSeparator);
    bool endsInFolder = full.back() == kSeparator ||
                        (full.size() >= 2 && full.compare(full.size() - 2, 2, "/.") == 0) ||
                        (full.size() >= 3 && full.compare(full.size() - 3, 3, "/..") == 0);
    if (endsInFolder) result = WithTrailingSeparator(result);
    return result;
}

namespace {

// Links followed in one resolution, as the system allows.
constexpr int kMaxLinkHops = 40;

// Where a link points, read from the link itself; empty when it is no link.
std::string LinkTarget(const std::string& link) {
    std::vector<char> buffer(PATH_MAX);
    ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// Walks the path from the root, one component at a time: while what is walked exists, links are
// replaced by their targets; from the first missing component on, the rest is kept as text.
// Every component is looked at once (plus the components of followed links), so the cost grows
// with the length of the path, never with its square.
std::string ResolveFullPath(const std::string& path) {
    const std::string full = LexicalFullPath(path);
    const bool trailing = full.size() > 1 && full.back() == kSeparator;
    // Components still to walk, the next one last.
    std::vector<std::string> pending;
    auto pushComponents = [&pending](const std::string& text) {
        size_t end = text.size();
        while (end > 0) {
            size_t start = text.rfind(kSeparator, end - 1);
            size_t first = start == std::string::npos ? 0 : start + 1;
            if (end > first) pending.push_back(text.substr(first, end - first));
            if (start == std::string::npos) break;
            end = start;
        }
    };
    pushComponents(full);

    std::string resolved; // without a trailing separator; empty for the root
    bool existing = true;
    int hops = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            size_t cut = resolved.rfind(kSeparator);
            resolved.erase(cut == std::string::npos ? 0 : cut);
            continue;
        }
        if (!existing) {
            // Past what exists the rest is text: appended in place, never copied again.
            resolved += kSeparator;
            resolved += part;
            continue;
        }
        std::string candidate = resolved + kSeparator + part;
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) existing = false;
        if (existing && S_ISLNK(info.st_mode)) {
            // A link that points nowhere still decides where a file written through it lands.
            std::string target = hops < kMaxLinkHops ? LinkTarget(candidate) : std::string();
            if (!target.empty()) {
                ++hops;
                if (target.front() == kSeparator) resolved.clear();
                pushComponents(target);
                continue;
            }
            existing = false; // a loop: the rest stays text
        }
        resolved = std::move(candidate);
    }
    if (resolved.empty()) resolved = std::string(1, kSeparator);
    return trailing ? WithTrailingSeparator(resolved) : resolved;
}

} // namespace

std::string ResolvedFullPath(const std::string& path) {
    return ResolveFullPath(path);
}

int CheckLinksOfSave(const std::string& path) {
    return LinksOfSaveRefusal(path);
}

bool IsWritableByUser(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

int MakeOwnFolderPrivate(const std::string& path) {
    ScopedFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid())
        return -1;
    const mode_t before = info.st_mode & 07777;
    const mode_t wanted = (before & S_ISGID) | S_IRWXU;
    if (before == wanted || ::fchmod(folder.get(), wanted) != 0) return -1;
    return (before & 077) != 0 ? int(before) : -1;
}

bool GiveBackFileRoom(const std::string& path, uint64_t offset, uint64_t length) {
    const ScopedFd file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    return file.valid() && ::fallocate(file.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                       off_t(offset), off_t(length)) == 0;
}

bool MakePrivateFile(const std::string& path) {
    return ScopedFd(
               ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
        .valid();
}

} // namespace platform
