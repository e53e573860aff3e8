#pragma once

#include <string>
#include <vector>

namespace platform {

// One mounted file system, as /proc/self/mountinfo lists it.
struct MountEntry {
    std::string mountPoint; // with a trailing separator
    std::string fileSystemType;
    std::string source; // "//server/share", "server:/export", "/dev/sda1"
};

std::vector<MountEntry> ReadMountTable();

// The source of a network file system mounted exactly at path; empty otherwise.
std::string NetworkSourceOfMountPoint(const std::string& path);

} // namespace platform
