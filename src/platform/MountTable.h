#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One mounted file system, as /proc/self/mountinfo lists it.
struct MountEntry {
    std::string mountPoint; // with a trailing separator
    std::string fileSystemType;
    std::string source; // "//server/share", "server:/export", "/dev/sda1"
    std::string root;   // the folder of the file system mounted there: "/" unless a bind mount
};

// True for the file-system types that reach another machine (nfs, cifs, sshfs, 9p, ...).
bool IsNetworkFileSystem(const std::string& fileSystemType);

// One line of /proc/self/mountinfo; nothing for a line that is not one.
std::optional<MountEntry> ParseMountInfoLine(const std::string& line);

std::vector<MountEntry> ReadMountTable();

// The source of a network file system mounted exactly at path; empty otherwise.
std::string NetworkSourceOfMountPoint(const std::string& path);

// The mount that holds path (a full path): the entry of table with the longest mount point that
// is a folder prefix of it; a later mount over the same point hides the earlier. nullptr when
// none is.
const MountEntry* MountHolding(const std::string& path, const std::vector<MountEntry>& table);

} // namespace platform
