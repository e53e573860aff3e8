/*
 * Reads plain files block by block, and tells how many bytes of a file were never written and when
 * it was made. Both readers reuse one buffer, so a consumer must copy what it wants to keep past
 * its call. The answer of FileSystemShowsHoles fits the showsHoles of UnwrittenBytesAt, which
 * picks between walking the holes and counting allocated blocks.
 */
#include "platform/FileBlocks.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool ReadFileInBlocks(const std::string& path, size_t blockSize,
                      const std::function<void(const uint8_t* data, size_t size)>& consume) {
    if (blockSize == 0) return false;
    ScopedFd fd = OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    std::vector<uint8_t> block(blockSize);
    for (;;) {
        ssize_t got = ::read(fd.get(), block.data(), blockSize);
        // A signal may interrupt a read before it gives anything; the same read is tried again.
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        consume(block.data(), static_cast<size_t>(got));
    }
}

bool ReadFileInBlocksWhile(const std::string& path, size_t blockSize,
                           const std::function<bool(const uint8_t* data, size_t size)>& consume) {
    if (blockSize == 0) return false;
    ScopedFd fd = OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    std::vector<uint8_t> block(blockSize);
    for (;;) {
        // One read may give less than was asked, so reads are joined until the block is full or
        // the file ends.
        size_t filled = 0;
        while (filled < blockSize) {
            ssize_t got = ::read(fd.get(), block.data() + filled, blockSize - filled);
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (got == 0) break;
            filled += static_cast<size_t>(got);
        }
        // With blocks of 4, a file of 8 bytes fills two and then none: the empty third is not
        // handed on.
        if (filled > 0 && !consume(block.data(), filled)) return true;
        if (filled < blockSize) return true;
    }
}

bool FileSystemShowsHoles(int fd) {
    struct statfs disk {};
    if (::fstatfs(fd, &disk) != 0) return false;
    switch (static_cast<unsigned long>(disk.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0x2FC12FC1UL: // ZFS
    case 0xF2F52010UL: // F2FS
    case 0xCA451A4EUL: // bcachefs
        return true;
    default:
        return false;
    }
}

uint64_t UnwrittenBytesAt(int folderFd, const std::string& name, const struct stat& info,
                          bool showsHoles) {
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) return 0;
    const uint64_t size = uint64_t(info.st_size);
    if (!showsHoles) {
        // st_blocks counts units of 512 bytes: 8 of them hold 4096, so a size of 10000 leaves 5904
        // unwritten.
        const uint64_t allocated = uint64_t(info.st_blocks) * 512;
        return allocated < size ? size - allocated : 0;
    }
    // O_NONBLOCK keeps the open from waiting if a named pipe has taken the name since the stat.
    ScopedFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return 0;
    // Hole after data after hole: the ranges lseek reports, at most a few thousand of them (a
    // file holds as many as the writes that failed; the sum so far tells enough).
    uint64_t unwritten = 0;
    off_t at = 0;
    for (int ranges = 0; ranges < 4096 && uint64_t(at) < size; ++ranges) {
        const off_t hole = ::lseek(fd.get(), at, SEEK_HOLE);
        // The end of a file counts as a hole too, so one found at size means no more real holes.
        if (hole < 0 || uint64_t(hole) >= size) break;
        const off_t data = ::lseek(fd.get(), hole, SEEK_DATA);
        // No data after the hole: it runs to the end of the file.
        const uint64_t end = data < 0 ? size : std::min<uint64_t>(uint64_t(data), size);
        unwritten += end - uint64_t(hole);
        if (data < 0) break;
        at = data;
    }
    return unwritten;
}

std::optional<timespec> BirthTimeAt(int folderFd, const std::string& name) {
    struct statx info {};
    // statx may succeed without a birth time; only the mask tells whether it was filled in.
    if (::statx(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return timespec{time_t(info.stx_btime.tv_sec), long(info.stx_btime.tv_nsec)};
}

} // namespace platform
