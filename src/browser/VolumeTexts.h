#pragma once

#include "browser/BrowserTexts.h"

#include <cstdint>
#include <string>

namespace browser {

// The file system that holds a folder, as the status line describes it.
struct VolumeFigures {
    std::string mountPoint;  // "/", "/data/"
    std::string fileSystem;  // "ext4"
    bool network = false;    // network file systems are not measured
    int64_t totalBytes = -1; // -1: unknown
    int64_t freeBytes = -1;
};

// True for the file-system types that reach another machine (nfs, cifs, sshfs, 9p, ...).
bool IsNetworkFileSystem(const std::string& fileSystemType);

// Mount point and type by the mount table (the longest mount point that holds path), and the
// space of the file system unless it is a network one.
VolumeFigures ReadVolumeFigures(const std::string& path);

struct VolumeTexts {
    std::string volumeSummary; // "/data: ext4 1.8 TB, 1.2 TB free (66%)"
    std::string locationSpace; // "/data 1.8 TB, 1.2 TB free"; the path itself on a network
    std::string freeSpace;     // "1.2 TB free (66%)"
};

// Unknown figures leave their part out; a total of 0 gives no percentage.
VolumeTexts ComposeVolumeTexts(const VolumeFigures& volume, const std::string& path, int unitMode,
                               const BrowserTexts& texts);

} // namespace browser
