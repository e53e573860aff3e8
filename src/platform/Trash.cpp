/*
 * Moves an item into a trash folder by a single rename, with an info file that records where it
 * came from. MoveToTrash tries the home trash when it shares the item's device and otherwise, or
 * when that rename crosses mounts, the trash at the top of the item's own mount; MoveToTrashAt
 * takes the location from its caller. Both split the path first, check that the item exists, and
 * hand over to MoveItemTo, which makes the folders, reserves a name in info/, writes the record
 * and then renames. Failures come back as a status with an errno value.
 */
#include "platform/Trash.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/MountTable.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kNameMax = 255;
constexpr const char* kInfoSuffix = ".trashinfo";
// The highest number takes seven digits, so with its dot (".1000000") it fills the eight bytes
// MoveItemTo reserves for it. A larger limit needs a larger reserve there.
constexpr int kMaxNumber = 1000000;

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates the folder (and its missing parents) with the given mode; true when it is a real folder
// afterwards. A link in the last place is refused.
bool MakeFolders(const std::string& folder, mode_t mode) {
    std::string path = WithoutTrailingSeparators(folder);
    if (path.empty()) return false;
    struct stat info {};
    // What already stands there decides at once: a folder is accepted as it is, with its mode
    // unchanged, and a file or a link ends the attempt.
    if (::lstat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), mode))
        return false;
    // EEXIST is no failure here, since another process may have made the folder after the lstat
    // above. The second lstat then tells whether it really is a folder.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that is the user's own, no link, created 0700 when missing.
bool EnsureOwnFolder(const std::string& folder) {
    std::string path = WithoutTrailingSeparators(folder);
    // The parent must exist already, as mkdir makes one level. A folder found in place keeps its
    // mode; its type and owner are checked below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// Shortens a name so that it and its longest suffix fit the file system's name limit, without
// cutting a UTF-8 sequence in two.
std::string FittingName(const std::string& name, size_t reserved) {
    if (name.size() + reserved <= kNameMax) return name;
    size_t keep = kNameMax - reserved;
    // name[keep] is the first byte cut off. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back to the lead byte. With keep at 237 and a
    // three-byte character at 236 to 238, the cut ends at 236 and the whole character goes.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep);
}

// The mount point holding folder (which exists and has its links resolved).
std::string MountPointOf(const std::string& folder) {
    std::string wanted = WithTrailingSeparator(folder);
    std::string best = "/";
    for (const MountEntry& entry : ReadMountTable()) {
        // Of the mount points that begin the path the longest wins, so a mount inside another one
        // is preferred to the outer one. "/" stands when nothing longer matches.
        if (wanted.compare(0, entry.mountPoint.size(), entry.mountPoint) == 0 &&
            entry.mountPoint.size() > best.size())
            best = entry.mountPoint;
    }
    return best;
}

struct ItemPath {
    std::string parent; // resolved, with trailing separator
    std::string name;
    std::string full() const { return parent + name; }
};

bool SplitItemPath(const std::string& path, ItemPath& item) {
    // Separators at the end have to go first: "folder/" would leave an empty name after the last
    // slash, and a link written as "link/" would be followed to its target.
    std::string trimmed = WithoutTrailingSeparators(path);
    if (trimmed.empty() || trimmed == "/") return false;
    std::string full = LexicalFullPath(trimmed);
    // LexicalFullPath resolves "." and "..", so only a real name is left at the end.
    size_t slash = full.rfind('/');
    if (slash == std::string::npos) return false;
    item.name = full.substr(slash + 1);
    if (item.name.empty() || item.name == "." || item.name == "..") return false;
    // The parent's links are resolved; the item itself is never followed.
    item.parent = WithTrailingSeparator(ResolvedFullPath(full.substr(0, slash + 1)));
    return true;
}

TrashResult Failure(TrashStatus status, int error = 0) {
    TrashResult result;
    result.status = status;
    result.error = error;
    return result;
}

TrashResult MoveItemTo(const ItemPath& item, const TrashLocation& location) {
    std::string folder = WithTrailingSeparator(location.folder);
    if (!MakeFolders(folder, 0700) || !EnsureOwnFolder(folder + "files") ||
        !EnsureOwnFolder(folder + "info"))
        return Failure(TrashStatus::NoTrash, errno);
    // The names below are created and looked up relative to these two descriptors, so all steps
    // work in the same two folders even if a path is renamed meanwhile. O_NOFOLLOW makes the open
    // fail if a link has taken the place since the check.
    ScopedFd filesFd(
        ::open((folder + "files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ScopedFd infoFd(
        ::open((folder + "info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!filesFd.valid() || !infoFd.valid()) return Failure(TrashStatus::NoTrash, errno);

    std::string full = item.full();
    std::string recorded = full;
    // In a top folder's trash the path is recorded relative to that folder: with "/mnt/usb/" on
    // top, "/mnt/usb/a/b.txt" becomes "a/b.txt". The home trash has no topFolder and keeps the
    // absolute path.
    if (!location.topFolder.empty()) {
        std::string top = WithTrailingSeparator(location.topFolder);
        if (full.compare(0, top.size(), top) == 0) recorded = full.substr(top.size());
    }
    const std::string info = TrashInfoText(PercentEncodeTrashPath(recorded), std::time(nullptr));

    // The info file is made first (O_EXCL reserves the name), so a trash reader never sees an
    // item without its info; it goes again when the move fails.
    const std::string base = FittingName(item.name, std::string(kInfoSuffix).size() + 8);
    for (int number = 1; number <= kMaxNumber; ++number) {
        std::string trashName = number == 1 ? base : base + "." + std::to_string(number);
        std::string infoName = trashName + kInfoSuffix;
        ScopedFd infoFile(::openat(infoFd.get(), infoName.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.valid()) {
            if (errno == EEXIST) continue;
            return Failure(TrashStatus::NoTrash, errno);
        }
        struct stat taken {};
        // An entry can lie in files/ without an info file. Its number is passed over and the info
        // file just made is taken back, or it would describe that other item.
        if (::fstatat(filesFd.get(), trashName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(infoFd.get(), infoName.c_str(), 0);
            continue;
        }
        // The record is flushed before the rename, so a full disk or a write error shows while the
        // item is still in its place.
        if (!WriteAll(infoFile.get(), info.data(), info.size()) || ::fsync(infoFile.get()) != 0) {
            // Kept before the cleanup, because unlinkat may change errno.
            int error = errno;
            ::unlinkat(infoFd.get(), infoName.c_str(), 0);
            return Failure(TrashStatus::NoTrash, error);
        }
        infoFile = ScopedFd();
        // RENAME_NOREPLACE covers an entry that appeared in files/ after the look above: the
        // rename fails with EEXIST and the next number is tried. A move across mounts fails with
        // EXDEV, which MoveToTrash looks for.
        if (::renameat2(AT_FDCWD, full.c_str(), filesFd.get(), trashName.c_str(),
                        RENAME_NOREPLACE) != 0) {
            int error = errno;
            ::unlinkat(infoFd.get(), infoName.c_str(), 0);
            if (error == EEXIST) continue;
            return Failure(error == ENOENT ? TrashStatus::NotFound : TrashStatus::MoveFailed,
                           error);
        }
        TrashResult result;
        result.status = TrashStatus::Moved;
        result.trashedPath = folder + "files/" + trashName;
        result.infoPath = folder + "info/" + infoName;
        return result;
    }
    return Failure(TrashStatus::MoveFailed, EEXIST);
}

} // namespace

std::string HomeTrashFolder() {
    std::string dataHome = GetEnvironmentValue("XDG_DATA_HOME");
    // The base directory rules ignore a relative value.
    if (dataHome.empty() || dataHome[0] != '/') dataHome = HomeFolder() + ".local/share";
    return WithTrailingSeparator(dataHome) + "Trash/";
}

TrashLocation TopFolderTrash(const std::string& topFolder) {
    const std::string top = WithTrailingSeparator(topFolder);
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared .Trash counts only when it is a real sticky folder.
    struct stat shared {};
    // lstat does not follow a link, so a .Trash that is one fails the S_ISDIR test.
    if (::lstat((top + ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        std::string own = top + ".Trash/" + uid;
        // When the user's folder inside .Trash cannot be had, the code falls through to .Trash-UID
        // instead of giving up.
        if (EnsureOwnFolder(own)) return {own + "/", top};
    }
    std::string own = top + ".Trash-" + uid;
    if (EnsureOwnFolder(own)) return {own + "/", top};
    return {};
}

TrashResult MoveToTrashAt(const std::string& path, const TrashLocation& location) {
    ItemPath item;
    if (!SplitItemPath(path, item)) return Failure(TrashStatus::InvalidPath, EINVAL);
    struct stat info {};
    // lstat looks at the item itself, so a link whose target is gone still counts as present and
    // can be trashed.
    if (::lstat(item.full().c_str(), &info) != 0) return Failure(TrashStatus::NotFound, errno);
    if (location.folder.empty()) return Failure(TrashStatus::NoTrash, ENOENT);
    return MoveItemTo(item, location);
}

TrashResult MoveToTrash(const std::string& path) {
    ItemPath item;
    if (!SplitItemPath(path, item)) return Failure(TrashStatus::InvalidPath, EINVAL);
    struct stat info {};
    if (::lstat(item.full().c_str(), &info) != 0) return Failure(TrashStatus::NotFound, errno);

    const std::string home = HomeTrashFolder();
    struct stat homeInfo {};
    // rename cannot cross file systems, so the home trash is tried only when its device number
    // equals the item's. The folder has to be made before stat can tell its device.
    if (MakeFolders(home, 0700) && ::stat(home.c_str(), &homeInfo) == 0 &&
        homeInfo.st_dev == info.st_dev) {
        TrashResult result = MoveItemTo(item, {home, ""});
        // A bind mount on the same device still refuses the rename: try the mount's own trash.
        if (result.status != TrashStatus::MoveFailed || result.error != EXDEV) return result;
    }
    TrashLocation location = TopFolderTrash(MountPointOf(item.parent));
    if (location.folder.empty()) return Failure(TrashStatus::NoTrash, errno);
    return MoveItemTo(item, location);
}

std::string PercentEncodeTrashPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    // The bytes are taken as unsigned: a negative char would give a negative index into hex. A
    // space (0x20) becomes "%20", and the two bytes of "é" become "%C3%A9".
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

std::string TrashInfoText(const std::string& encodedPath, std::time_t deletionTime) {
    struct tm local {};
    ::localtime_r(&deletionTime, &local);
    char date[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: January, month 0, is
    // written "01".
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return "[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=" + date + "\n";
}

} // namespace platform
