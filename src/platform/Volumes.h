#pragma once

#include "platform/MountTable.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The volumes a user works with (the drives of the program): the root, data partitions, USB
// sticks, optical discs, RAM disks and network shares, taken from the mount table.
namespace platform {

// Kinds numbered as the program's drive tables store them.
enum DriveKind : int32_t {
    kDriveUnknown = 0,
    kDriveFloppy = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveOptical = 5,
    kDriveRamDisk = 6,
};

struct UserVolume {
    std::string mountPoint; // with its trailing "/"
    std::string fileSystemType;
    std::string source; // "/dev/sdb1", "//server/share", "server:/export"
    int32_t kind = kDriveUnknown;
};

// True for a mount the user works with: "/" always; file systems on block devices (squashfs
// images left out), network file systems, tmpfs and ramfs outside /dev, /proc, /run and /sys.
// Pseudo file systems and bind mounts of sub-folders (root other than "/") are left out.
bool IsUserVolume(const MountEntry& mount);

// The kind of a user volume; removableDisk tells whether its block device is removable.
int32_t KindOfVolume(const MountEntry& mount, bool removableDisk);

// The user volumes of a mount table in its order; a later mount at the same point replaces the
// earlier one in its place. isRemovable answers for a block-device source.
std::vector<UserVolume>
SelectUserVolumes(const std::vector<MountEntry>& table,
                  const std::function<bool(const std::string&)>& isRemovable);

// The user volumes of this machine (mount table, /sys for removable disks).
std::vector<UserVolume> ReadUserVolumes();

// /sys/block/<disk>/removable of the disk that holds a device node ("/dev/sdb1").
bool IsRemovableBlockDevice(const std::string& devicePath);

// The label of a device node by /dev/disk/by-label; empty when it has none.
std::string VolumeLabelOfDevice(const std::string& devicePath);

// What a volume query found: the sizes (-1 unknown) and the label (empty: none).
struct VolumeReading {
    int64_t totalBytes = -1;
    int64_t freeBytes = -1;
    std::string label;
};

// Reads the label and the sizes of a volume; this may block on a dead network mount.
VolumeReading ReadVolume(const UserVolume& volume);

// Replaces ReadVolume for every query started from now on (empty: the real one again). Tests use
// it to stand for a mount that never answers.
void SetVolumeReaderForTests(std::function<VolumeReading(const UserVolume&)> reader);

// A volume query running on a thread of its own, so a mount that hangs holds no one but that
// thread, which ends whenever the system answers.
class PendingVolumeQuery {
public:
    explicit PendingVolumeQuery(const UserVolume& volume);
    // The reading when it arrives by the deadline; nothing otherwise.
    std::optional<VolumeReading> WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace platform
