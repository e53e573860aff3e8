/*
 * Turns the mount table into the list of volumes a user would care about, and reads the label and
 * space of one volume. SelectUserVolumes filters the entries with IsUserVolume and classes them
 * with KindOfVolume; ReadUserVolumes feeds it the live table. Reading a volume can block in the
 * kernel, so PendingVolumeQuery runs the reader on a detached thread and its caller waits up to a
 * deadline. The thread and the query share the result through a shared_ptr, and a mutex guards the
 * reader that tests may put in place.
 */
#include "platform/Volumes.h"

#include "platform/MachineReadings.h"

#include <array>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsPseudoFileSystem(const std::string& type) {
    static constexpr std::array<std::string_view, 20> kPseudo = {
        "proc",    "sysfs",       "cgroup",     "cgroup2", "devpts",   "devtmpfs",  "mqueue",
        "debugfs", "tracefs",     "securityfs", "pstore",  "bpf",      "autofs",    "configfs",
        "fusectl", "binfmt_misc", "hugetlbfs",  "nsfs",    "efivarfs", "rpc_pipefs"};
    for (std::string_view name : kPseudo)
        if (type == name) return true;
    return false;
}

// Inside the system's own trees, where tmpfs serves the system, not the user.
bool InSystemTree(const std::string& mountPoint) {
    for (std::string_view tree : {"/dev/", "/proc/", "/run/", "/sys/"})
        if (StartsWith(mountPoint, tree)) return true;
    return false;
}

std::mutex readerMutex;
std::function<VolumeReading(const UserVolume&)> readerForTests;

// Gives back a copy, so the lock is released before the reader runs and a slow volume does not
// hold up SetVolumeReaderForTests.
std::function<VolumeReading(const UserVolume&)> CurrentReader() {
    std::lock_guard lock(readerMutex);
    if (readerForTests) return readerForTests;
    return ReadVolume;
}

// "\x20" in the names of /dev/disk/by-label stands for the byte 0x20.
std::string UnescapeHex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Four characters are needed from here on. In "My\x20Disk" the digits "20" give a space, i
        // moves on by 3 and the loop's own step makes it 4, so "D" comes next. An escape whose
        // digits do not parse is copied unchanged.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const std::string digits = text.substr(i + 2, 2);
            char* end = nullptr;
            const long value = std::strtol(digits.c_str(), &end, 16);
            if (end == digits.c_str() + 2) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool IsUserVolume(const MountEntry& mount) {
    // The order of the tests matters. "/" is accepted whatever its type or source, and network
    // types are accepted before the last test, which their sources ("server:/share") would fail.
    // squashfs is turned away before it, since a mounted image has a "/dev/loop" source that would
    // pass.
    if (mount.mountPoint == "/") return true;
    if (mount.root != "/") return false;
    const std::string& type = mount.fileSystemType;
    if (IsPseudoFileSystem(type)) return false;
    if (IsNetworkFileSystem(type)) return true;
    if (type == "tmpfs" || type == "ramfs") return !InSystemTree(mount.mountPoint);
    if (type == "squashfs") return false;
    return StartsWith(mount.source, "/dev/");
}

int32_t KindOfVolume(const MountEntry& mount, bool removableDisk) {
    const std::string& type = mount.fileSystemType;
    if (IsNetworkFileSystem(type)) return kDriveRemote;
    // Tested before the removable kinds, so a disc mounted under "/media/" counts as optical.
    if (StartsWith(mount.source, "/dev/sr") || type == "iso9660" || type == "udf")
        return kDriveOptical;
    if (type == "tmpfs" || type == "ramfs") return kDriveRamDisk;
    if (StartsWith(mount.source, "/dev/fd")) return kDriveFloppy;
    if (removableDisk || StartsWith(mount.mountPoint, "/media/") ||
        StartsWith(mount.mountPoint, "/run/media/"))
        return kDriveRemovable;
    return kDriveFixed;
}

std::vector<UserVolume>
SelectUserVolumes(const std::vector<MountEntry>& table,
                  const std::function<bool(const std::string&)>& isRemovable) {
    std::vector<UserVolume> volumes;
    for (const MountEntry& mount : table) {
        // A mount over a point hides whatever was mounted there before, user volume or not.
        std::erase_if(volumes,
                      [&](const UserVolume& v) { return v.mountPoint == mount.mountPoint; });
        if (!IsUserVolume(mount)) continue;
        // isRemovable is asked about device paths alone; a source such as "tmpfs" or a network
        // share names no block device.
        const bool removable = StartsWith(mount.source, "/dev/") && isRemovable(mount.source);
        volumes.push_back(
            {mount.mountPoint, mount.fileSystemType, mount.source, KindOfVolume(mount, removable)});
    }
    return volumes;
}

std::vector<UserVolume> ReadUserVolumes() {
    return SelectUserVolumes(ReadMountTable(), IsRemovableBlockDevice);
}

bool IsRemovableBlockDevice(const std::string& devicePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path device = fs::canonical(devicePath, error);
    if (error) return false;
    // The entry in /sys/class/block is a link into the device tree, where "sdb1" resolves to a
    // folder inside that of "sdb". The "removable" flag is the disk's, so for a partition the
    // parent folder is read.
    fs::path block = fs::canonical(fs::path("/sys/class/block") / device.filename(), error);
    if (error) return false;
    // A partition's folder lies inside its disk's folder.
    if (fs::exists(block / "partition", error)) block = block.parent_path();
    std::ifstream flag(block / "removable");
    char value = '0';
    // Without a readable flag file, get fails and the answer is false.
    return flag.get(value) && value == '1';
}

std::string VolumeLabelOfDevice(const std::string& devicePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path device = fs::canonical(devicePath, error);
    if (error) return {};
    // Each entry is a link named after a label and pointing to its device, so the label is found
    // by comparing resolved targets. When the folder is missing or the walk fails, the result is
    // an empty label.
    for (fs::directory_iterator it("/dev/disk/by-label", error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from error, so that one link that cannot be resolved is skipped and does not
        // end the walk.
        std::error_code linkError;
        if (fs::canonical(it->path(), linkError) == device && !linkError)
            return UnescapeHex(it->path().filename().string());
    }
    return {};
}

VolumeReading ReadVolume(const UserVolume& volume) {
    VolumeReading reading;
    if (StartsWith(volume.source, "/dev/")) reading.label = VolumeLabelOfDevice(volume.source);
    const FileSystemSpace space = ReadFileSystemSpace(volume.mountPoint);
    reading.totalBytes = space.totalBytes;
    reading.freeBytes = space.freeBytes;
    return reading;
}

void SetVolumeReaderForTests(std::function<VolumeReading(const UserVolume&)> reader) {
    // An empty function brings ReadVolume back. Queries already started keep the reader they
    // copied.
    std::lock_guard lock(readerMutex);
    readerForTests = std::move(reader);
}

// Owned by the query and its thread together, so a thread that finishes after the query is gone
// still has a valid place to write.
struct PendingVolumeQuery::Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<VolumeReading> reading;
};

PendingVolumeQuery::PendingVolumeQuery(const UserVolume& volume)
    : shared_(std::make_shared<Shared>()) {
    // Detached: nobody waits for a thread stuck in the kernel; it keeps only the shared result.
    std::thread([shared = shared_, volume, reader = CurrentReader()] {
        VolumeReading reading = reader(volume);
        std::lock_guard lock(shared->mutex);
        shared->reading = std::move(reading);
        shared->done.notify_all();
    }).detach();
}

std::optional<VolumeReading>
PendingVolumeQuery::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    // The predicate returns at once when the reading came before the wait, and ignores wakeups
    // without a result. After a missed deadline the answer is empty, but the thread goes on and a
    // later call can still get the reading.
    shared_->done.wait_until(lock, deadline, [&] { return shared_->reading.has_value(); });
    return shared_->reading;
}

} // namespace platform
