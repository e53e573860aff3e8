/*
 * Checks how mountinfo lines become the volumes a user is shown, and how sizes and labels are
 * read. Lines go through ParseMountInfoLine; IsUserVolume and KindOfVolume then judge one mount,
 * and SelectUserVolumes a whole table. One test reads the machine it runs on, so it asserts only
 * what should hold on any of them. The last installs its own volume reader, keeps one query
 * blocked in it and expects another to answer meanwhile.
 */
#include "platform/Volumes.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace volumes_tests {

using namespace platform;

namespace {

// A line that fails to parse records a failure and gives an empty entry, so the caller continues.
// ASSERT_TRUE would not compile here, as it returns without a value.
MountEntry Parse(const std::string& line) {
    auto entry = ParseMountInfoLine(line);
    EXPECT_TRUE(entry.has_value()) << line;
    return entry.value_or(MountEntry{});
}

// Sources under /dev/sdc count as removable disks, as /sys would say for a card reader.
bool SdcIsRemovable(const std::string& source) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: /dev/sdc1 passes, /dev/sdb1 does not.
    return source.rfind("/dev/sdc", 0) == 0;
}

} // namespace

TEST(Volumes, MountInfoLinesAreClassifiedAsTheUserSeesThem) {
    // The type and source follow the lone dash, and optional fields such as shared:5 may come
    // before it. The mount point can decide the outcome: sdb1 under /media is removable although
    // SdcIsRemovable denies it, and an overlay is listed at / but not below /var/lib/docker. The
    // bind mount is left out because its fourth field, the root within the file system, is
    // /ann/sub and not /.
    struct Case {
        const char* line;
        bool listed;
        // Compared only for listed mounts, so the 0 in the other cases is never read.
        int32_t kind;
    } cases[] = {
        {"27 1 254:0 / / rw,relatime - ext4 /dev/vda rw", true, kDriveFixed},
        {"30 1 0:40 / / rw,relatime - overlay overlay rw,lowerdir=/l", true, kDriveFixed},
        {"81 27 8:17 / /media/ann/STICK rw,nosuid shared:5 - vfat /dev/sdb1 rw", true,
         kDriveRemovable},
        {"82 27 8:33 / /mnt/card rw - exfat /dev/sdc1 rw", true, kDriveRemovable},
        {"83 27 8:49 / /run/media/ann/DISK rw - ext4 /dev/sdd1 rw", true, kDriveRemovable},
        {"84 27 0:50 / /mnt/nfs rw - nfs4 server:/export rw,vers=4.2", true, kDriveRemote},
        {"85 27 0:51 / /mnt/share rw - cifs //server/share rw", true, kDriveRemote},
        {"86 27 0:52 / /home/ann/remote rw - fuse.sshfs ann@host:/srv rw", true, kDriveRemote},
        {"87 27 0:53 / /tmp/tessaro-m rw - tmpfs tmpfs rw", true, kDriveRamDisk},
        {"88 27 11:0 / /mnt/dvd ro - iso9660 /dev/sr0 ro", true, kDriveOptical},
        {"89 27 2:0 / /mnt/floppy rw - vfat /dev/fd0 rw", true, kDriveFloppy},
        {"90 27 8:2 / /data rw - ext4 /dev/sda2 rw", true, kDriveFixed},
        {"91 27 0:54 / /run/user/1000 rw - tmpfs tmpfs rw", false, 0},
        {"92 27 0:55 / /dev/shm rw - tmpfs tmpfs rw", false, 0},
        {"93 27 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro", false, 0},
        {"94 27 8:2 /ann/sub /mnt/bind rw - ext4 /dev/sda2 rw", false, 0},
        {"21 27 0:20 / /proc rw - proc proc rw", false, 0},
        {"22 27 0:21 / /sys rw - sysfs sysfs rw", false, 0},
        {"26 23 0:24 / /dev/pts rw - devpts devpts rw", false, 0},
        {"32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu", false, 0},
        {"41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw", false, 0},
        {"42 27 0:39 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw", false, 0},
        {"43 27 0:40 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw", false, 0},
    };
    for (const Case& c : cases) {
        const MountEntry mount = Parse(c.line);
        EXPECT_EQ(IsUserVolume(mount), c.listed) << c.line;
        if (c.listed) {
            EXPECT_EQ(KindOfVolume(mount, SdcIsRemovable(mount.source)), c.kind) << c.line;
        }
    }
}

TEST(Volumes, SelectionKeepsTableOrderEscapedNamesAndTheLastMountAtAPoint) {
    std::vector<MountEntry> table;
    for (const char* line : {
             "27 1 254:0 / / rw - ext4 /dev/vda rw",
             "21 27 0:20 / /proc rw - proc proc rw",
             "50 27 8:33 / /mnt/My\\040Disk\\040(2) rw - ext4 /dev/sdc1 rw",
             "51 27 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw",
             // Mounted over /mnt/x: the earlier volume is hidden.
             "52 51 0:60 / /mnt/x rw - tmpfs tmpfs rw",
         })
        table.push_back(Parse(line));
    // Five lines give three volumes: proc is dropped, and the tmpfs replaces the ext4 mount at
    // /mnt/x. The octal escape \040 is a space, and mount points other than the root gain a
    // trailing slash.
    const std::vector<UserVolume> volumes = SelectUserVolumes(table, SdcIsRemovable);
    // Stops the test on a wrong count, as the checks below index the vector.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].mountPoint, "/");
    EXPECT_EQ(volumes[1].mountPoint, "/mnt/My Disk (2)/");
    EXPECT_EQ(volumes[1].kind, kDriveRemovable);
    EXPECT_EQ(volumes[2].mountPoint, "/mnt/x/");
    EXPECT_EQ(volumes[2].kind, kDriveRamDisk);

    EXPECT_FALSE(ParseMountInfoLine("garbage").has_value());
    EXPECT_FALSE(ParseMountInfoLine("1 2 3:4 / / rw no-separator ext4").has_value());
}

TEST(Volumes, ThisMachineListsTheRootAndNoPseudoFileSystems) {
    const std::vector<UserVolume> volumes = ReadUserVolumes();
    bool root = false;
    for (const UserVolume& volume : volumes) {
        root = root || volume.mountPoint == "/";
        for (const char* pseudo : {"proc", "sysfs", "devpts", "cgroup", "cgroup2", "devtmpfs"})
            EXPECT_NE(volume.fileSystemType, pseudo) << volume.mountPoint;
        EXPECT_EQ(volume.mountPoint.back(), '/');
    }
    EXPECT_TRUE(root);
    EXPECT_FALSE(IsRemovableBlockDevice("/dev/no-such-device"));
    EXPECT_EQ(VolumeLabelOfDevice("/dev/no-such-device"), "");

    // The device does not exist, so the sizes have to come from the mount point. Free space may be
    // 0 on a full disk, hence the weaker check.
    const VolumeReading reading = ReadVolume({"/", "ext4", "/dev/none", kDriveFixed});
    EXPECT_GT(reading.totalBytes, 0);
    EXPECT_GE(reading.freeBytes, 0);
}

TEST(Volumes, AQueryThatHangsHoldsOnlyItsOwnThread) {
    // The reader holds this by reference from another thread, so it must outlive the blocked
    // query.
    std::atomic<bool> release{false};
    SetVolumeReaderForTests([&](const UserVolume& volume) {
        if (volume.mountPoint == "/hangs/")
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        VolumeReading reading;
        reading.totalBytes = 100;
        reading.freeBytes = 40;
        reading.label = "L";
        return reading;
    });
    PendingVolumeQuery hanging({"/hangs/", "nfs", "server:/x", kDriveRemote});
    PendingVolumeQuery quick({"/quick/", "ext4", "/dev/sda1", kDriveFixed});
    // The checks below still expect 40 and "L", so a query has to keep the reader that was set
    // when it was created.
    SetVolumeReaderForTests(nullptr);

    const auto start = std::chrono::steady_clock::now();
    // Nothing sets release before this deadline, so the wait must give up empty after about 200
    // ms.
    EXPECT_FALSE(hanging.WaitUntil(start + std::chrono::milliseconds(200)).has_value());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(20)); // the query itself never ends
    const auto reading = quick.WaitUntil(start + std::chrono::seconds(5));
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->freeBytes, 40);
    EXPECT_EQ(reading->label, "L");

    // Released, the late answer arrives and its thread ends.
    release = true;
    // A query that timed out can be waited on again. Its answer also shows that the reader has
    // finished with release before the test returns.
    EXPECT_TRUE(
        hanging.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5)).has_value());
}

} // namespace volumes_tests
