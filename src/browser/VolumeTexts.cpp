/*
 * Finds the file system that holds a folder and words its space for display. ReadVolumeFigures
 * picks the mount entry and measures it, and ComposeVolumeTexts turns those figures into three
 * texts without touching the disk. Figures of -1 and the network flag carry "not measured" from
 * the first step to the second.
 */
#include "browser/VolumeTexts.h"

#include "platform/MachineReadings.h"
#include "platform/MountTable.h"
#include "util/SizeFormatting.h"

namespace browser {

bool IsNetworkFileSystem(const std::string& type) {
    return platform::IsNetworkFileSystem(type);
}

VolumeFigures ReadVolumeFigures(const std::string& path) {
    VolumeFigures volume;
    std::string folder = path;
    // The added slash lets the folder "/data" match a mount point written "/data/", while
    // "/database/" does not match it.
    if (folder.empty() || folder.back() != '/') folder += '/';
    for (const platform::MountEntry& entry : platform::ReadMountTable()) {
        const std::string& point = entry.mountPoint;
        // Later entries mount over earlier ones at the same point.
        if (folder.compare(0, point.size(), point) == 0 &&
            point.size() >= volume.mountPoint.size()) {
            volume.mountPoint = point;
            volume.fileSystem = entry.fileSystemType;
        }
    }
    volume.network = IsNetworkFileSystem(volume.fileSystem);
    // For a network type the space is not queried, so both byte counts stay at -1.
    if (!volume.network) {
        const platform::FileSystemSpace space = platform::ReadFileSystemSpace(path);
        volume.totalBytes = space.totalBytes;
        volume.freeBytes = space.freeBytes;
    }
    return volume;
}

VolumeTexts ComposeVolumeTexts(const VolumeFigures& volume, const std::string& path, int unitMode,
                               const BrowserTexts& texts) {
    VolumeTexts out;
    std::string drive = volume.mountPoint;
    if (drive.size() > 1 && drive.back() == '/') drive.pop_back();
    // The mount point is empty when no entry of the table held the path.
    if (drive.empty()) drive = "/";

    const bool known = !volume.network && volume.totalBytes >= 0 && volume.freeBytes >= 0;
    std::string sizes, freePart;
    if (known) {
        const std::string total = FormatByteSize(std::to_string(volume.totalBytes), unitMode);
        const std::string free = FormatByteSize(std::to_string(volume.freeBytes), unitMode);
        std::string percent;
        // Multiplying before dividing keeps the whole percent, cut down and not rounded: 2 free of
        // 3 gives 200 / 3 = 66. A total of 0 skips the division.
        if (volume.totalBytes > 0)
            percent =
                " (" +
                std::to_string(uint64_t(volume.freeBytes) * 100 / uint64_t(volume.totalBytes)) +
                "%)";
        sizes = total + ", " + free + " " + texts.free;
        freePart = free + " " + texts.free + percent;
        out.volumeSummary = drive + ": " + volume.fileSystem + " " + total + ", " + freePart;
        out.locationSpace = drive + " " + sizes;
        out.freeSpace = freePart;
    } else {
        out.volumeSummary = drive + ": " + volume.fileSystem;
        out.locationSpace = volume.network ? path : drive;
    }
    return out;
}

} // namespace browser
