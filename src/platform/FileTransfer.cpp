/*
 * Moves, copies and clones single items through Linux system calls and turns errno into a
 * TransferResult. The plain-file copies and the clone share OpenPlainPair, which opens the source,
 * then creates the target; they unlink that target again when a later step fails or is cancelled.
 * CopyItem chooses between link and file copying by the kind KindOf finds. A rename that must not
 * replace goes from renameat2 to a hard link or a placeholder, as the file system allows. Copying
 * a folder needs an order from the caller: MakeFolderFor, then the contents, then
 * CopyFolderAttributes.
 */
#include "platform/FileTransfer.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// EEXIST comes from an exclusive create, mkdir or link, ENOTEMPTY from a rename onto a folder that
// holds something. Both mean the name is taken, so callers get one result for them.
TransferResult FromErrno(int error) {
    if (error == EEXIST || error == ENOTEMPTY) return TransferResult::Exists;
    if (error == EXDEV) return TransferResult::CrossDevice;
    return TransferResult::Failed;
}

bool LinkStat(const std::string& path, struct stat& info) {
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

// The search starts before the last character, so one final separator does not count: "/a/b/"
// gives "/a", "/a" gives "/", and a bare "name" gives ".".
std::string ParentOf(const std::string& path) {
    size_t cut = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// Large blocks keep the system calls few; the cancel flag is tested between them.
constexpr size_t kCopyBlock = 8u << 20;

// Copies the bytes of in to out, in the kernel when it can.
TransferResult CopyBytes(int in, int out, const std::atomic<bool>& cancel,
                         const BytesCopied& progress) {
    bool kernelCopy = true;
    std::vector<char> buffer;
    uint64_t done = 0;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) return TransferResult::Cancelled;
        ssize_t moved = -1;
        if (kernelCopy) {
            moved = ::copy_file_range(in, nullptr, out, nullptr, kCopyBlock, 0);
            // The read and write loop takes over only while done is 0, when both file offsets
            // still stand where they began. The same errors after a first block end the copy as
            // Failed.
            if (moved < 0 && done == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                 errno == EPERM)) {
                kernelCopy = false;
                continue;
            }
        } else {
            // The 1 MiB buffer is made on the first round of the fallback, so a copy done by the
            // kernel never allocates it.
            if (buffer.empty()) buffer.resize(1u << 20);
            moved = ::read(in, buffer.data(), buffer.size());
            if (moved > 0 && !WriteAll(out, buffer.data(), static_cast<size_t>(moved)))
                return TransferResult::Failed;
        }
        if (moved < 0) {
            // An interrupted call moved nothing, so the round is repeated, and the cancel flag is
            // tested again first.
            if (errno == EINTR) continue;
            return TransferResult::Failed;
        }
        if (moved == 0) break;
        done += static_cast<uint64_t>(moved);
        // Reports the bytes of this round, not the running total: 20 MiB moved in full kernel
        // blocks gives 8, 8 and 4 MiB.
        if (progress) progress(static_cast<uint64_t>(moved));
    }
    return TransferResult::Done;
}

TransferResult CopyLink(const std::string& from, const std::string& to) {
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    // readlink adds no terminator and cuts a long target silently. A result that fills the whole
    // buffer may have been cut, so it is refused rather than made into a link to another place.
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return TransferResult::Failed;
    const std::string text(target.data(), static_cast<size_t>(length));
    if (::symlink(text.c_str(), to.c_str()) != 0) return FromErrno(errno);
    struct stat info {};
    if (LinkStat(from, info)) {
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return TransferResult::Done;
}

// The source opened for reading (a plain file only, never through a link) and a new target.
bool OpenPlainPair(const std::string& from, const std::string& to, ScopedFd& in, ScopedFd& out,
                   struct stat& info, int& error) {
    in = ScopedFd(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The checks use the open descriptor, so they describe the very file that will be read, even
    // if the name is given to another one meanwhile.
    if (!in.valid() || ::fstat(in.get(), &info) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        return false;
    }
    // The target comes last, so a source that is refused leaves nothing behind. O_EXCL turns a
    // taken name into EEXIST, and 0600 keeps others out while the content is incomplete.
    out = ScopedFd(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) {
        error = errno;
        return false;
    }
    return true;
}

TransferResult CopyPlainFile(const std::string& from, const std::string& to,
                             const std::atomic<bool>& cancel, const BytesCopied& progress) {
    ScopedFd in, out;
    struct stat info {};
    int error = 0;
    if (!OpenPlainPair(from, to, in, out, info, error)) return FromErrno(error);
    TransferResult result = CopyBytes(in.get(), out.get(), cancel, progress);
    if (result == TransferResult::Done) {
        // The owner is kept where the user may (a group of their own); the rest always.
        if (::fchown(out.get(), static_cast<uid_t>(-1), info.st_gid) != 0) {
        }
        // These follow the copying and fchown on purpose: writing would move the modification
        // time, and a change of group can clear the set-user-ID and set-group-ID bits that fchmod
        // restores.
        const timespec times[2] = {info.st_atim, info.st_mtim};
        if (::fchmod(out.get(), info.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0)
            result = TransferResult::Failed;
    }
    // release() hands the descriptor over so that the destructor does not close it a second time.
    // The close stands first in the condition because it must run whatever the result is.
    if (::close(out.release()) != 0 && result == TransferResult::Done)
        result = TransferResult::Failed;
    // OpenPlainPair has succeeded by this point, so the name removed is the one this call created,
    // not an item that was there before.
    if (result != TransferResult::Done) ::unlink(to.c_str());
    return result;
}

} // namespace

// The ioctl is made on the target and takes the source descriptor. The new file keeps mode 0600
// and its own times, as no attributes are copied here.
TransferResult CloneFile(const std::string& from, const std::string& to, int& error) {
    error = 0;
    ScopedFd in, out;
    struct stat info {};
    if (!OpenPlainPair(from, to, in, out, info, error)) return FromErrno(error);
    if (::ioctl(out.get(), FICLONE, in.get()) == 0 && ::close(out.release()) == 0)
        return TransferResult::Done;
    // Read before the unlink, which may overwrite errno.
    error = errno;
    ::unlink(to.c_str());
    return TransferResult::Failed;
}

TransferResult CopyFileBytes(const std::string& from, const std::string& to,
                             const std::atomic<bool>& cancel, int& error) {
    error = 0;
    ScopedFd in, out;
    struct stat info {};
    if (!OpenPlainPair(from, to, in, out, info, error)) return FromErrno(error);
    // Unlike CopyPlainFile, this passes an empty progress function, which CopyBytes skips, and
    // leaves the target's permissions and times alone.
    TransferResult result = CopyBytes(in.get(), out.get(), cancel, {});
    if (result == TransferResult::Failed) error = errno;
    // A full disk may show only when the last blocks are written out.
    if (::close(out.release()) != 0 && result == TransferResult::Done) {
        error = errno;
        result = TransferResult::Failed;
    }
    if (result != TransferResult::Done) ::unlink(to.c_str());
    return result;
}

namespace {

// The file system cannot refuse to replace in a rename (NFS, 9p, some FUSE file systems).
bool CannotRefuseToReplace(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The file system has no hard links to give a file a second name.
bool HasNoHardLinks(int error) {
    // EPERM is what link reports on file systems such as FAT. With EXDEV the placeholder way is
    // still tried, and its rename then gives CrossDevice.
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK ||
           error == EXDEV;
}

// The name is taken first by an empty placeholder made only where nothing is (O_EXCL, mkdir),
// which the rename then replaces: nothing the name held before is ever replaced.
TransferResult RenameOverPlaceholder(const std::string& from, const std::string& to, bool folder) {
    // The placeholder must match the source: rename lets a folder replace only an empty folder,
    // and a file cannot replace a folder.
    if (folder) {
        if (::mkdir(to.c_str(), 0700) != 0) return FromErrno(errno);
    } else {
        const int fd =
            ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return FromErrno(errno);
        ::close(fd);
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return TransferResult::Done;
    // Kept aside because removing the placeholder may change errno, which the caller reads for the
    // reason.
    const int reason = errno;
    if (folder)
        ::rmdir(to.c_str());
    else
        ::unlink(to.c_str());
    errno = reason;
    return FromErrno(reason);
}

// A second name that refuses a taken one (link), then the first name goes.
TransferResult RenameThroughLink(const std::string& from, const std::string& to) {
    struct stat info {};
    if (!LinkStat(from, info)) return FromErrno(errno);
    // Folders cannot have hard links, so they go straight to the placeholder.
    if (S_ISDIR(info.st_mode)) return RenameOverPlaceholder(from, to, true);
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (HasNoHardLinks(errno)) return RenameOverPlaceholder(from, to, false);
        return FromErrno(errno);
    }
    // Both names hold the file now; the first one going is all that is left to do.
    ::unlink(from.c_str());
    return TransferResult::Done;
}

} // namespace

TransferResult RenameNoReplace(const std::string& from, const std::string& to) {
    // The kernel tests the target and renames in one step, so no other process can take the name
    // in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TransferResult::Done;
    if (CannotRefuseToReplace(errno)) return RenameThroughLink(from, to);
    return FromErrno(errno);
}

TransferResult RenameReplacing(const std::string& from, const std::string& to) {
    // KindOf does not follow links, so a link to a folder is replaced as a link, while a real
    // folder is refused even when empty. A missing target passes and makes this a plain rename.
    if (KindOf(to) == ItemKind::Folder) return TransferResult::Exists;
    if (::rename(from.c_str(), to.c_str()) == 0) return TransferResult::Done;
    return FromErrno(errno);
}

TransferResult CopyItem(const std::string& from, const std::string& to,
                        const std::atomic<bool>& cancel, const BytesCopied& progress) {
    const auto kind = KindOf(from);
    if (kind == ItemKind::Link) return CopyLink(from, to);
    if (kind == ItemKind::File) return CopyPlainFile(from, to, cancel, progress);
    // Pipes and devices are not copied; a missing item leaves the reason lstat gave.
    if (kind) errno = EOPNOTSUPP;
    return TransferResult::Failed;
}

TransferResult MakeFolderFor(const std::string& to) {
    if (::mkdir(to.c_str(), 0700) != 0) return FromErrno(errno);
    return TransferResult::Done;
}

// Called after filling because adding entries changes the folder's modification time, and a source
// mode without write permission would stop the filling. An unreadable source leaves the target as
// it is.
void CopyFolderAttributes(const std::string& from, const std::string& to) {
    struct stat info {};
    if (!LinkStat(from, info)) return;
    ::chmod(to.c_str(), info.st_mode & 07777);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::optional<ItemKind> KindOf(const std::string& path) {
    struct stat info {};
    if (!LinkStat(path, info)) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return ItemKind::Folder;
    if (S_ISLNK(info.st_mode)) return ItemKind::Link;
    if (S_ISREG(info.st_mode)) return ItemKind::File;
    return ItemKind::Other;
}

bool SameFileSystem(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // A target not made yet is judged by its parent, one level up: for a missing "/mnt/x/new" the
    // device of "/mnt/x" counts. If that is missing too, the answer is false.
    if (!LinkStat(a, first) && !LinkStat(ParentOf(a), first)) return false;
    if (!LinkStat(b, second) && !LinkStat(ParentOf(b), second)) return false;
    return first.st_dev == second.st_dev;
}

// Inode numbers are unique only within one device, so both numbers must agree. Two hard links to
// one file therefore count as the same item.
bool SameItem(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return LinkStat(a, first) && LinkStat(b, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool RemoveItem(const std::string& path) {
    return KindOf(path) != ItemKind::Folder && ::unlink(path.c_str()) == 0;
}

} // namespace platform
