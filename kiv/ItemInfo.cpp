/*
 * Builds the text description of one file system item. DescribeItemText takes a single statx
 * snapshot and adds a line or more for each property, with the small helpers turning mode, owner
 * and times into words. Folders are also walked to total their contents, and regular files get
 * whatever KivArchiveSummary returns.
 */
#include "ItemInfo.h"

#include "ArchiveFormat.h"
#include "KivCommon.h"
#include "TreeWalk.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv {

namespace {

const char* KindName(mode_t mode) {
    if (S_ISREG(mode)) return "file";
    if (S_ISDIR(mode)) return "folder";
    if (S_ISLNK(mode)) return "symbolic link";
    if (S_ISFIFO(mode)) return "named pipe";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISCHR(mode)) return "character device";
    if (S_ISBLK(mode)) return "block device";
    return "other";
}

// Gives the permission bits in octal and in the style of ls: 04755 becomes "4755 (rwsr-xr-x)".
std::string ModeText(mode_t mode) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
    std::string letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (!(mode & (0400 >> i))) letters[static_cast<size_t>(i)] = '-';
    // The special bits share the place of the execute letters, so they are applied after the loop.
    // Lower case means the execute bit is set as well, upper case that it is not: 01777 ends in
    // "t", 01776 in "T".
    if (mode & S_ISUID) letters[2] = (mode & S_IXUSR) ? 's' : 'S';
    if (mode & S_ISGID) letters[5] = (mode & S_IXGRP) ? 's' : 'S';
    if (mode & S_ISVTX) letters[8] = (mode & S_IXOTH) ? 't' : 'T';
    return std::string(octal) + " (" + letters + ")";
}

// An id without an account or group entry shows "?" as its name; the number is printed either way.
std::string OwnerText(uid_t uid, gid_t gid) {
    std::string text;
    struct passwd* user = ::getpwuid(uid);
    text += (user ? std::string(user->pw_name) : "?") + " (" + std::to_string(uid) + ")";
    struct group* group = ::getgrgid(gid);
    text +=
        ", group " + (group ? std::string(group->gr_name) : "?") + " (" + std::to_string(gid) + ")";
    return text;
}

// The handlers add to local counters by reference while WalkTree runs. If the walk fails, the
// partial totals are dropped in favour of a single line.
std::string FolderCounts(const std::string& path) {
    unsigned long long files = 0, folders = 0, others = 0, bytes = 0;
    TreeWalkHandlers handlers;
    handlers.item = [&](int, const std::string&, const struct stat& info, const std::string&) {
        if (S_ISREG(info.st_mode)) {
            ++files;
            bytes += static_cast<unsigned long long>(info.st_size);
        } else {
            ++others;
        }
    };
    handlers.folderDone = [&](int, const std::string&, const std::string&, bool) { ++folders; };
    if (!WalkTree(path, handlers)) return "  contents: cannot be read\n";
    return "  contents: " + std::to_string(files) + " files, " + std::to_string(folders) +
           " folders, " + std::to_string(others) + " other items, " + std::to_string(bytes) +
           " bytes in files\n";
}

} // namespace

std::string LocalTimeText(long long seconds, long nanoseconds) {
    std::time_t when = static_cast<std::time_t>(seconds);
    struct tm local {};
    ::localtime_r(&when, &local);
    // The fraction is padded to nine digits, so 5 nanoseconds reads ".000000005" and not ".5". The
    // tm structure counts years from 1900 and months from 0, hence the two additions.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  nanoseconds);
    return text;
}

std::string DescribeItemText(const std::string& given, bool& ok) {
    const std::string path = TrimSeparators(given);
    struct statx info {};
    // Links are not followed, so the times, mode and owner below are those of the link itself.
    ok = ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                 &info) == 0;
    if (!ok) return path + "\n  does not exist or cannot be read\n";
    std::string text = path + "\n";
    text += std::string("  type: ") + KindName(info.stx_mode) + "\n";
    if (S_ISLNK(info.stx_mode)) {
        char target[4096];
        // readlink does not terminate its result, so the string is built from the returned length.
        // If it fails, the line is left out.
        ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length >= 0)
            text += "  points to: " + std::string(target, static_cast<size_t>(length)) + "\n";
    }
    text += "  size: " + std::to_string(info.stx_size) + " bytes\n";
    text += "  modified: " + LocalTimeText(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec) + "\n";
    text += "  accessed: " + LocalTimeText(info.stx_atime.tv_sec, info.stx_atime.tv_nsec) + "\n";
    text += "  changed: " + LocalTimeText(info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec) + "\n";
    // Not every file system records a creation time; the mask tells whether this field was filled
    // in.
    if (info.stx_mask & STATX_BTIME)
        text += "  created: " + LocalTimeText(info.stx_btime.tv_sec, info.stx_btime.tv_nsec) + "\n";
    text += "  mode: " + ModeText(info.stx_mode) + "\n";
    text += "  owner: " + OwnerText(info.stx_uid, info.stx_gid) + "\n";
    text += "  links: " + std::to_string(info.stx_nlink) + ", inode " +
            std::to_string(info.stx_ino) + "\n";
    if (S_ISDIR(info.stx_mode)) text += FolderCounts(path);
    if (S_ISREG(info.stx_mode)) text += KivArchiveSummary(path);
    return text;
}

} // namespace kiv
