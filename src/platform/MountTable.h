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

} // namespace platform
