#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Folder enumeration and item details. Paths are UTF-8 byte strings.
namespace platform {

enum class ItemKind {
    File,   // a regular file
    Folder, // a real folder, not a link to one
    Link,   // a symbolic link, whatever it points to
    Other,  // pipe, socket, device
};

// One item as the file system describes it; links are not followed.
struct ItemInfo {
    std::string name;
    ItemKind kind = ItemKind::Other;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0; // since the epoch
    uint32_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0; // the last change of content or details, since the epoch
    uint32_t changedNanoseconds = 0;
    bool writable = true; // the user may write to it (only filled when asked for)
    // What a link points to, followed to its end: Other when it points nowhere.
    ItemKind targetKind = ItemKind::Other;
    uint64_t targetSize = 0;
};

struct ListFolderOptions {
    bool checkWritable = false; // one access check per item: ask only when it is shown
    size_t limit = SIZE_MAX;    // stop after this many items
    bool namesOnly = false;     // no details: only name is filled (much faster on large folders)
    bool foldersOnly = false;   // folders and links to folders only
};

// The items of a folder other than "." and "..", in the order of the system's enumeration;
// nothing when the folder cannot be read.
std::optional<std::vector<ItemInfo>> ListFolder(const std::string& folder,
                                                const ListFolderOptions& options = {});

// The item at path itself (a trailing separator is ignored, links are not followed); nothing when
// it does not exist. name is the last component.
std::optional<ItemInfo> DescribeItem(const std::string& path, bool checkWritable = false);

// True when path is a folder on another file system than the folder that holds it.
bool IsMountPoint(const std::string& path);

// Whether the open folder may match names without regard to case: a FAT, exFAT or NTFS disk, a
// folder of a case-folding ext4 or f2fs, a network or FUSE file system that may do so. A name
// that is not among those the folder lists may then still reach a file by the system's lookup.
bool MayFoldCase(int folderFd);

// Moves a file or folder to a target name that must not exist yet. Within one file system the item
// is renamed; a regular file may also be copied to another file system and then removed.
bool MoveItemNoReplace(const std::string& source, const std::string& target);

// Removes a folder that holds nothing.
bool RemoveEmptyFolder(const std::string& path);

// A moment in the local time zone.
struct LocalTimeParts {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTimeParts LocalTimeOf(int64_t secondsSinceEpoch);

} // namespace platform
