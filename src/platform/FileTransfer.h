#pragma once

#include "platform/FolderListing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Copying and moving single items the way a file manager does: links are copied as links, never
// followed; times and permissions are kept; nothing is ever replaced by accident. A call that
// does not end Done leaves the system's reason in errno.
namespace platform {

// What a copy reports while it runs; it is called from the copying thread.
using BytesCopied = std::function<void(uint64_t bytes)>;

enum class TransferResult {
    Done,
    Exists, // the target name is taken (nothing was changed)
    CrossDevice,
    Cancelled, // the cancel flag was raised; the partial target is gone
    Failed,
};

// rename(2) that refuses to replace an existing target (renameat2 with RENAME_NOREPLACE).
// Exists when the target is taken, CrossDevice when both lie on different file systems. Where
// the file system cannot refuse in a rename (NFS, 9p, some FUSE), a file gets its new name by a
// link and loses the old one, and without hard links (as a folder) the new name is first taken
// by an empty placeholder that the rename replaces.
TransferResult RenameNoReplace(const std::string& from, const std::string& to);

// rename(2) that replaces a target that is not a folder.
TransferResult RenameReplacing(const std::string& from, const std::string& to);

// Copies one item that is not a folder: a plain file with its content, permissions and times;
// a symbolic link as a link with the same target; pipes and devices are refused (Failed).
// The target is created new: Exists when it is taken. Checks cancel between blocks.
TransferResult CopyItem(const std::string& from, const std::string& to,
                        const std::atomic<bool>& cancel, const BytesCopied& progress);

// A new plain file `to` sharing the blocks of `from` (a reflink clone, FICLONE): nothing is read
// or written and no room is taken. Failed where the file system cannot (another file system,
// no shared blocks), with the system's error code in error; nothing is left at `to` then.
TransferResult CloneFile(const std::string& from, const std::string& to, int& error);

// Copies the bytes of a plain file into a new file `to` (owner access only), checking cancel
// between blocks. On failure error gets the system's error code (ENOSPC on a full disk; 0 after
// a cancel) and nothing is left at `to`.
TransferResult CopyFileBytes(const std::string& from, const std::string& to,
                             const std::atomic<bool>& cancel, int& error);

// Creates a folder for a copy (owner access only while it is filled); Exists when taken.
TransferResult MakeFolderFor(const std::string& to);
// Gives a copied folder the permissions and times of its source, once it is filled.
void CopyFolderAttributes(const std::string& from, const std::string& to);

// The kind of an item, links not followed; nothing when it does not exist.
std::optional<ItemKind> KindOf(const std::string& path);

// Same file system (device numbers of the items, links not followed; for a missing item, of its
// parent folder).
bool SameFileSystem(const std::string& a, const std::string& b);
// True when both paths name the same item (links not followed).
bool SameItem(const std::string& a, const std::string& b);

// Removes an item that is not a folder (a link is removed as a link).
bool RemoveItem(const std::string& path);

} // namespace platform
