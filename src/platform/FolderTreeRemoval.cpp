#include "platform/FolderTreeRemoval.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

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
bool RemoveContents(int folder, dev_t device) {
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
            // A mount point is not entered: removing it fails and ends the work.
            if (item.st_dev == device) {
                ScopedFd sub = OpenSubfolder(folder, name.c_str(), item);
                if (!sub.valid() || !RemoveContents(sub.get(), device)) return false;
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
    bool emptied = RemoveContents(root.get(), top.st_dev);
    root = ScopedFd();
    if (!emptied) return false;
    // rmdir refuses a link that took the folder's place meanwhile.
    return ::rmdir(path.c_str()) == 0;
}

} // namespace platform
