#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// Reads a plain file from start to end in blocks of at most blockSize bytes, handing each block
// to consume right after it was read. False when the file cannot be opened (a pipe, device or
// folder is refused) or a read fails; the blocks consumed before stay consumed.
bool ReadFileInBlocks(const std::string& path, size_t blockSize,
                      const std::function<void(const uint8_t* data, size_t size)>& consume);

// The same with whole blocks (only the last may be shorter); reading stops, with true, as soon
// as consume returns false.
bool ReadFileInBlocksWhile(const std::string& path, size_t blockSize,
                           const std::function<bool(const uint8_t* data, size_t size)>& consume);

// Whether the file system that holds the open file fd shows a range never written as a hole
// that lseek finds (ext4, XFS, Btrfs, tmpfs, ZFS, F2FS, bcachefs). Elsewhere (FUSE, NFS, FAT
// and the rest) lseek may see no hole at all, and the blocks allocated are what tells.
bool FileSystemShowsHoles(int fd);

// The bytes of the regular file `name` in the open folder folderFd (info: its own stat) that were
// never written: the holes lseek finds, or, where the file system does not show its holes, the
// bytes its allocated blocks fall short of its size. 0 for a whole file, and for one that cannot
// be opened (a link is never followed). Where the file system shows holes the allocation is not
// counted: a file system that compresses (ZFS) or keeps small files inside their inode (F2FS)
// allocates fewer blocks than a whole file holds.
uint64_t UnwrittenBytesAt(int folderFd, const std::string& name, const struct stat& info,
                          bool showsHoles);

// When the item `name` in the open folder folderFd was made, where its file system keeps that
// time (ext4, XFS, Btrfs, tmpfs and others); none elsewhere. A link is never followed.
std::optional<timespec> BirthTimeAt(int folderFd, const std::string& name);

} // namespace platform
