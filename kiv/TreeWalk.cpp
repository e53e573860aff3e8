/*
 * Visits a folder tree depth first through open descriptors, so that later steps act on the folder
 * that was checked and not on whatever its path leads to by then. WalkTree opens the top folder
 * and records its mount; WalkOpenFolder lists a folder, hands non-folders to the item handler and
 * recurses into sub-folders. Before a recursion the child's device, inode and mount must match
 * what was seen before it was opened. A stop request ends the loops early, but folderDone still
 * runs for the folders being left.
 */
#include "TreeWalk.h"

#include "KivCommon.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kiv {

namespace {

// The mount id of an item (0 when the kernel does not give one: the device then decides).
uint64_t MountIdAt(int dirfd, const char* name) {
    // An empty name asks for dirfd itself, which is how a folder is checked again once it is open.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    struct statx info {};
    if (::statx(dirfd, name, flags, STATX_MNT_ID, &info) == 0 && (info.stx_mask & STATX_MNT_ID))
        return info.stx_mnt_id;
    return 0;
}

// The device alone cannot tell a bind mount of the same file system, so the ids are compared when
// both are known: on one device 30 and 41 differ, while 30 and 0 match.
struct Mount {
    dev_t device;
    uint64_t id;
    bool Holds(dev_t otherDevice, uint64_t otherId) const {
        return device == otherDevice && (id == 0 || otherId == 0 || id == otherId);
    }
};

// Opens the sub-folder name without following a link; for a walk that removes, a folder the
// owner may not read is given owner permissions first, through a handle that cannot be a link.
platform::ScopedFd OpenSubfolder(int folder, const std::string& name, const struct stat& seen,
                                 bool makeWritable) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    platform::ScopedFd sub(::openat(folder, name.c_str(), flags));
    if (!sub.valid() && makeWritable && (errno == EACCES || errno == EPERM)) {
        // O_PATH needs no read permission on the folder. The mode is changed through /proc because
        // fchmod refuses such a handle.
        platform::ScopedFd pathOnly(
            ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!pathOnly.valid()) return {};
        std::string viaProc = "/proc/self/fd/" + std::to_string(pathOnly.get());
        ::chmod(viaProc.c_str(), (seen.st_mode & 07777) | S_IRWXU);
        sub = platform::ScopedFd(::openat(folder, name.c_str(), flags));
    }
    return sub;
}

void WalkOpenFolder(int folder, const std::string& path, const Mount& mount,
                    const TreeWalkHandlers& handlers) {
    struct stat own {};
    // A folder may open for reading and still lack write or search permission: mode 0555 becomes
    // 0755.
    if (handlers.makeWritable && ::fstat(folder, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(folder, (own.st_mode & 07777) | S_IRWXU);
    // closedir closes the descriptor it was given, so the listing gets a duplicate and folder
    // stays open for the calls below.
    int listFd = ::dup(folder);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0) ::close(listFd);
        if (handlers.failed) handlers.failed(path, errno);
        return;
    }
    // The names are collected before any handler runs, since a handler may remove entries and so
    // disturb a listing in progress.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);

    for (const std::string& name : names) {
        if (StopRequested()) return;
        const std::string itemPath = path + name;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // ENOENT means the item vanished after the listing, which is no failure.
            if (errno != ENOENT && handlers.failed) handlers.failed(itemPath, errno);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            if (handlers.item) handlers.item(folder, name, info, itemPath);
            continue;
        }
        bool entered = false;
        // A folder on another mount is not opened; it goes to folderDone with entered false and
        // without a call to failed.
        if (mount.Holds(info.st_dev, MountIdAt(folder, name.c_str()))) {
            platform::ScopedFd sub = OpenSubfolder(folder, name, info, handlers.makeWritable);
            struct stat now {};
            if (sub.valid() && ::fstat(sub.get(), &now) == 0 && now.st_dev == info.st_dev &&
                now.st_ino == info.st_ino && mount.Holds(now.st_dev, MountIdAt(sub.get(), ""))) {
                WalkOpenFolder(sub.get(), itemPath + "/", mount, handlers);
                entered = true;
            } else if (handlers.failed) {
                handlers.failed(itemPath, sub.valid() ? EXDEV : errno);
            }
        }
        if (handlers.folderDone) handlers.folderDone(folder, name, itemPath, entered);
    }
}

} // namespace

bool WalkTree(const std::string& folder, const TreeWalkHandlers& handlers) {
    std::string path = TrimSeparators(folder);
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) return false;
    platform::ScopedFd root = OpenSubfolder(AT_FDCWD, path, seen, handlers.makeWritable);
    struct stat info {};
    // Device and inode must equal those lstat saw, which catches a swap between the two calls.
    if (!root.valid() || ::fstat(root.get(), &info) != 0 || info.st_ino != seen.st_ino ||
        info.st_dev != seen.st_dev)
        return false;
    Mount mount{info.st_dev, MountIdAt(root.get(), "")};
    WalkOpenFolder(root.get(), path == "/" ? path : path + "/", mount, handlers);
    return true;
}

} // namespace kiv
