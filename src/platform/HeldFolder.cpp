/*
 * Keeps a folder reachable through an open descriptor whatever happens to its name, and removes it
 * by identity. HoldOwnFolder yields the descriptor, HeldFolderPath turns it into a /proc path, and
 * HeldFolderOf splits such a path again. Removal empties the folder through the descriptor, then
 * needs a name in the parent whose device and inode match. For a folder lost before it was opened,
 * FolderBirthClock must be read before the folder is made, so that RemoveLostFolder can compare
 * birth times with it.
 */
#include "platform/HeldFolder.h"

#include "platform/FolderListing.h"
#include "platform/FolderTreeRemoval.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool SameItem(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The digits at the start of text as a number, and how many there were; -1 without any.
long LeadingNumber(const std::string& text, size_t& length) {
    length = 0;
    // An eleventh digit stays unread, and HeldFolderOf then refuses the path because no slash
    // follows the number.
    while (length < text.size() && length < 10 && text[length] >= '0' && text[length] <= '9')
        ++length;
    return length == 0 ? -1 : std::strtol(text.substr(0, length).c_str(), nullptr, 10);
}

} // namespace

ScopedFd HoldOwnFolder(const std::string& path) {
    std::string plain = path;
    // O_NOFOLLOW does not stop at a link that a trailing slash follows, so the slashes go first.
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    ScopedFd fd(::open(plain.c_str(), kFolderFlags));
    struct stat info {};
    // Asked of the open descriptor, so the answer is about the folder held and not about what the
    // name gives now.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return {};
    return fd;
}

std::string HeldFolderPath(int fd) {
    // The pid is written out because "self" in a started tool would mean that tool's own
    // descriptors.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
}

int HeldFolderOf(const std::string& path, std::string& rest) {
    const std::string head = "/proc/" + std::to_string(::getpid()) + "/fd/";
    if (path.compare(0, head.size(), head) != 0) return -1;
    size_t length = 0;
    const long fd = LeadingNumber(path.substr(head.size()), length);
    const size_t end = head.size() + length;
    // After the number comes the end or a slash: "7" and "7/a" pass, "7x" does not.
    if (fd < 0 || (end < path.size() && path[end] != '/')) return -1;
    rest = end < path.size() ? path.substr(end + 1) : "";
    // "././a" becomes "a" and "." becomes ""; a name such as ".a" stays.
    while (rest == "." || rest.rfind("./", 0) == 0)
        rest.erase(0, rest.size() == 1 ? 1 : 2);
    return int(fd);
}

std::string HeldFolderPlace(int fd) {
    char place[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), place, sizeof place);
    // readlink cuts a long text without an error, so a completely filled buffer counts as
    // unreadable.
    return length > 0 && size_t(length) < sizeof place ? std::string(place, size_t(length)) : "";
}

bool NameLeadsTo(int parentFd, const std::string& name, int fd) {
    struct stat named {
    }, held{};
    return ::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && S_ISDIR(named.st_mode) && SameItem(named, held);
}

bool RemoveHeldFolder(int fd, const std::string& parent, const std::string& name) {
    if (!RemoveFolderContents(fd)) return false;
    const ScopedFd parentFd(::open(parent.c_str(), kFolderFlags));
    if (!parentFd.valid()) return false;
    // While fd is open its inode cannot pass to another folder, so a match is certain to be this
    // one.
    if (NameLeadsTo(parentFd.get(), name, fd))
        return ::unlinkat(parentFd.get(), name.c_str(), AT_REMOVEDIR) == 0;
    // Renamed by another user: found among the folder's items by what it is.
    const auto items = ListFolder(parent, {.namesOnly = true});
    if (!items) return false;
    for (const ItemInfo& item : *items)
        if (NameLeadsTo(parentFd.get(), item.name, fd))
            return ::unlinkat(parentFd.get(), item.name.c_str(), AT_REMOVEDIR) == 0;
    // A folder moved out of parent ends here: emptied, but not removed.
    return false;
}

struct timespec FolderBirthClock() {
    // File times come from the coarse clock: a fine reading may lie after a birth that follows it.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

namespace {

bool BornSince(int parentFd, const std::string& name, const struct timespec& since) {
    struct statx info {};
    if (::statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_BASIC_STATS,
                &info) != 0)
        return false;
    // A file system without birth times leaves STATX_BTIME out of the returned mask.
    if (!(info.stx_mask & STATX_BTIME) || !S_ISDIR(info.stx_mode) || info.stx_uid != ::geteuid())
        return false;
    // Equal times count, as a birth in the same clock tick carries the same stamp as since.
    return info.stx_btime.tv_sec > since.tv_sec ||
           (info.stx_btime.tv_sec == since.tv_sec && info.stx_btime.tv_nsec >= since.tv_nsec);
}

} // namespace

bool RemoveLostFolder(const std::string& parent, const struct timespec& since,
                      const std::string& liveMark) {
    const ScopedFd parentFd(::open(parent.c_str(), kFolderFlags));
    if (!parentFd.valid()) return false;
    const auto items = ListFolder(parent, {.namesOnly = true});
    if (!items) return false;
    for (const ItemInfo& item : *items) {
        // An empty liveMark begins every name, so nothing would be removed.
        if (item.name.rfind(liveMark, 0) == 0 || !BornSince(parentFd.get(), item.name, since))
            continue;
        // Only an empty folder goes: rmdir refuses any other, whatever it turns out to be.
        if (::unlinkat(parentFd.get(), item.name.c_str(), AT_REMOVEDIR) == 0) return true;
    }
    return false;
}

} // namespace platform
