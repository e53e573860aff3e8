/*
 * Lists folders, describes single items, and moves or removes them through Linux system calls.
 * ListFolder walks the entries of an open folder and DescribeItem takes one path; both get their
 * details from FillItem. MoveItemNoReplace first tries a rename that refuses a taken name and
 * turns to CopyFileThenRemove for a regular file on another file system. Failures come back as an
 * empty optional or false, and no state is kept between calls.
 */
#include "platform/FolderListing.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

namespace {

ItemKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return ItemKind::File;
    if (S_ISDIR(mode)) return ItemKind::Folder;
    if (S_ISLNK(mode)) return ItemKind::Link;
    return ItemKind::Other;
}

// Fills info from the item name inside the open folder dirFd (AT_FDCWD for a path).
bool FillItem(int dirFd, const char* name, bool checkWritable, ItemInfo& info) {
    struct stat own {};
    if (::fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
    info.kind = KindOf(own.st_mode);
    // A folder's own st_size says nothing about its contents, so 0 is given. For a link this is
    // the length of the target text; the size of what it leads to goes to targetSize.
    info.size = info.kind == ItemKind::Folder ? 0 : static_cast<uint64_t>(own.st_size);
    info.modifiedSeconds = own.st_mtim.tv_sec;
    info.modifiedNanoseconds = static_cast<uint32_t>(own.st_mtim.tv_nsec);
    info.changedSeconds = own.st_ctim.tv_sec;
    info.changedNanoseconds = static_cast<uint32_t>(own.st_ctim.tv_nsec);
    if (info.kind == ItemKind::Link) {
        struct stat target {};
        // Flag 0 follows the link to its end. When that fails, as for a link that points nowhere,
        // the target fields keep their defaults and the item still counts as filled.
        if (::fstatat(dirFd, name, &target, 0) == 0) {
            info.targetKind = KindOf(target.st_mode);
            info.targetSize = static_cast<uint64_t>(target.st_size);
        }
    } else if (checkWritable) {
        // A link has no permissions of its own, so only real items are asked.
        info.writable = ::faccessat(dirFd, name, W_OK, 0) == 0;
    }
    return true;
}

// With a final separator the system would follow a link to its folder instead of describing the
// link. "/home/u//" becomes "/home/u", and "///" stops at "/".
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Copies a regular file to a new name on another file system, keeping its mode and time, then
// removes the source. A partial copy is removed again.
bool CopyFileThenRemove(const std::string& source, const std::string& target) {
    ScopedFd in = OpenRegularFileForReading(source);
    if (!in.valid()) return false;
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) return false;
    // O_EXCL makes a taken target fail before anything is written, so the unlink further down
    // removes only a file made here.
    ScopedFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) return false;
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file and leaves ok true; a negative result is a read error and
        // leads to the removal of the partial copy.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!WriteAll(out.get(), buffer, static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        ::fchmod(out.get(), info.st_mode & 07777);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out.get(), times);
        // The source is deleted next, so the copy must have reached the disk first. Failing to set
        // the mode or times does not stop the move, but a failed flush does.
        ok = ::fsync(out.get()) == 0;
    }
    // close stands before ok so that it runs after a failed copy too; it can also report a late
    // write error.
    ok = ::close(out.release()) == 0 && ok;
    if (!ok) {
        ::unlink(target.c_str());
        return false;
    }
    return ::unlink(source.c_str()) == 0;
}

// The entry's type from the enumeration; links and unknown types are followed once.
bool IsFolderEntry(int dirFd, const dirent& entry) {
    // The type in the entry saves a system call per item. Some file systems report DT_UNKNOWN, so
    // those entries need the fstatat below.
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat target {};
    return ::fstatat(dirFd, entry.d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

} // namespace

std::optional<std::vector<ItemInfo>> ListFolder(const std::string& folder,
                                                const ListFolderOptions& options) {
    if (folder.empty()) return std::nullopt;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<ItemInfo> items;
    // The descriptor belongs to dir and ends with closedir, so it must not be closed separately.
    // Names are looked up against it, which keeps them right even if the folder is renamed during
    // the listing.
    int dirFd = ::dirfd(dir);
    // The limit counts items kept, not entries read: skipped ones use up nothing, and a limit of 0
    // gives an empty list.
    while (items.size() < options.limit) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        // Compares whole names, so hidden items such as ".x" or "..x" are still listed.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (options.foldersOnly && !IsFolderEntry(dirFd, *entry)) continue;
        ItemInfo info;
        // An item removed while the folder is read is simply not listed.
        if (!options.namesOnly && !FillItem(dirFd, name, options.checkWritable, info)) continue;
        // Copied into a string, as the next readdir may overwrite the entry.
        info.name = name;
        items.push_back(std::move(info));
    }
    ::closedir(dir);
    return items;
}

std::optional<ItemInfo> DescribeItem(const std::string& path, bool checkWritable) {
    if (path.empty()) return std::nullopt;
    std::string bare = WithoutTrailingSeparators(path);
    ItemInfo info;
    if (!FillItem(AT_FDCWD, bare.c_str(), checkWritable, info)) return std::nullopt;
    // "/a/b/" has become "/a/b" here and gives "b"; a path without a separator is its own name,
    // and "/" gives an empty one.
    size_t cut = bare.rfind('/');
    info.name = cut == std::string::npos ? bare : bare.substr(cut + 1);
    return info;
}

// Compares the device of the folder with that of its "..". The root is its own parent, so "/"
// gives false, as does a bind mount from the same file system.
bool IsMountPoint(const std::string& path) {
    std::string bare = WithoutTrailingSeparators(path);
    struct stat own {
    }, parent{};
    if (bare.empty() || ::stat(bare.c_str(), &own) != 0 || !S_ISDIR(own.st_mode)) return false;
    if (::stat((bare + "/..").c_str(), &parent) != 0) return false;
    return own.st_dev != parent.st_dev;
}

bool MoveItemNoReplace(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty()) return false;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace flag: test, then rename.
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0) return false;
        if (::rename(source.c_str(), target.c_str()) == 0) return true;
    }
    // errno comes from whichever rename failed last, so a move across file systems reaches the
    // copy from both ways.
    if (errno != EXDEV) return false;
    struct stat info {};
    // lstat keeps a link from being taken for the file behind it; links and folders are not moved
    // across file systems.
    if (::lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return CopyFileThenRemove(source, target);
}

bool RemoveEmptyFolder(const std::string& path) {
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

LocalTimeParts LocalTimeOf(int64_t secondsSinceEpoch) {
    time_t seconds = static_cast<time_t>(secondsSinceEpoch);
    tm local{};
    LocalTimeParts parts;
    // A moment that cannot be converted gives the default parts, 1970-01-01 00:00:00.
    if (!::localtime_r(&seconds, &local)) return parts;
    // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024 and 1.
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    return parts;
}

bool MayFoldCase(int folderFd) {
    struct statfs system {};
    if (::fstatfs(folderFd, &system) != 0) return false;
    // FAT, exFAT, NTFS (two drivers), HFS+, FUSE, SMB (three), VirtualBox and 9P shares.
    static constexpr unsigned long kFolding[] = {0x4d44, 0x2011bab0, 0x5346544e, 0x7366746e,
                                                 0x482b, 0x65735546, 0xff534d42, 0xfe534d42,
                                                 0x517b, 0x786f4256, 0x01021997};
    // f_type can be a signed type; the cast lets values with the top bit set, such as 0xff534d42,
    // match where it has 32 bits.
    for (unsigned long type : kFolding)
        if (static_cast<unsigned long>(system.f_type) == type) return true;
    // ext4, f2fs and tmpfs fold case in the folders marked so.
    int flags = 0;
    // A file system that does not know this request makes ioctl fail, which counts as not folding.
    return ::ioctl(folderFd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
}

} // namespace platform
