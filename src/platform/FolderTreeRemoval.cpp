#include "platform/FolderTreeRemoval.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

// Which mount a folder belongs to. The device number alone misses a bind mount of a
// folder of the same file system, so the mount id is used where the kernel gives it.
struct MountKey {
    dev_t device = 0;
    uint64_t mountId = 0;
    bool hasMountId = false;

    bool SameMount(const MountKey& other) const {
        if (device != other.device) return false;
        return !hasMountId || !other.hasMountId || mountId == other.mountId;
    }
};

// The mount of name in the folder dirfd (of dirfd itself for the empty name), without
// following a link.
MountKey MountKeyAt(int dirfd, const char* name, dev_t device) {
    MountKey key;
    key.device = device;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    struct statx info {};
    if (::statx(dirfd, name, flags, STATX_MNT_ID, &info) == 0 && (info.stx_mask & STATX_MNT_ID)) {
        key.mountId = info.stx_mnt_id;
        key.hasMountId = true;
    }
    return key;
}

// Opens the sub-folder name of the folder at parent, without following a link, and checks that
// it is still the folder that was looked at (device and inode). A folder the owner may not read
// is given owner permissions first, through a handle that cannot be a link.
ScopedFd OpenSubfolder(int parent, const char* name, const struct stat& seen) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    ScopedFd fd(::openat(parent, name, flags));
    if (!fd.valid() && (errno == EACCES || errno == EPERM)) {
        ScopedFd pathOnly(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!pathOnly.valid()) return {};
        std::string viaProc = "/proc/self/fd/" + std::to_string(pathOnly.get());
        ::chmod(viaProc.c_str(), (seen.st_mode & 07777) | kOwnerAll);
        fd = ScopedFd(::openat(parent, name, flags));
    }
    struct stat now {};
    if (!fd.valid() || ::fstat(fd.get(), &now) != 0 || now.st_dev != seen.st_dev ||
        now.st_ino != seen.st_ino)
        return {};
    return fd;
}

// Empties the open folder; false at the first item that cannot be removed.
bool RemoveContents(int folder, const MountKey& mount) {
    struct stat own {};
    if (::fstat(folder, &own) == 0 && (own.st_mode & kOwnerAll) != kOwnerAll)
        ::fchmod(folder, (own.st_mode & 07777) | kOwnerAll);

    int listFd = ::dup(folder);
    if (listFd < 0) return false;
    DIR* listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return false;
    }
    // A copied handle shares its reading place with the folder's own: a folder read before
    // (a held one) would list nothing from where that reading ended.
    ::rewinddir(listing);
    // The names are read first: removing while reading may skip entries.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(listing);

    for (const std::string& name : names) {
        struct stat item {};
        if (::fstatat(folder, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue; // gone meanwhile
            return false;
        }
        if (S_ISDIR(item.st_mode)) {
            // A mount point (also a bind mount) is not entered: removing it fails and ends
            // the work. It is checked before it is opened (opening may change permissions)
            // and again through the open handle.
            if (MountKeyAt(folder, name.c_str(), item.st_dev).SameMount(mount)) {
                ScopedFd sub = OpenSubfolder(folder, name.c_str(), item);
                if (!sub.valid()) return false;
                if (MountKeyAt(sub.get(), "", item.st_dev).SameMount(mount) &&
                    !RemoveContents(sub.get(), mount))
                    return false;
            }
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return false;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
            return false; // files, links (the link itself), pipes, devices
        }
    }
    return true;
}

} // namespace

bool RemoveFolderTree(const std::string& folder) {
    // A trailing separator would make the system follow a link in the last place.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path == "/") return false;
    struct stat top {};
    if (::lstat(path.c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) return false;
    ScopedFd root = OpenSubfolder(AT_FDCWD, path.c_str(), top);
    if (!root.valid()) return false;
    bool emptied = RemoveContents(root.get(), MountKeyAt(root.get(), "", top.st_dev));
    root = ScopedFd();
    if (!emptied) return false;
    // rmdir refuses a link that took the folder's place meanwhile.
    return ::rmdir(path.c_str()) == 0;
}

bool RemoveFolderContents(int folderFd) {
    struct stat own {};
    if (::fstat(folderFd, &own) != 0 || !S_ISDIR(own.st_mode)) return false;
    return RemoveContents(folderFd, MountKeyAt(folderFd, "", own.st_dev));
}

} // namespace platform
