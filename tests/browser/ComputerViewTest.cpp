/*
 * Checks how volumes become drive entries and grid rows, without opening a window.
 * ReadDriveEntries gets fixed volume lists while InjectedVolumes answers the size queries;
 * FillComputerRows, ComputerLocationSpaceText and MarkPreviousDriveRow then work on hand-made
 * DriveEntry values. The setting and now switches travel by reference through the reading: both
 * must be 1 before a network volume is asked, and a query past its time sets now to 0 for the
 * readings that follow. The injected reader stays in force until its InjectedVolumes goes out of
 * scope, so that object must outlive each reading of the test.
 */
#include "browser/ComputerView.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace computer_view_tests {

using namespace browser;
namespace column = listing::column;
using platform::UserVolume;

namespace {

// Stands for the volume queries of a test; "hangs" volumes answer only when released.
struct InjectedVolumes {
    // Shared pointers, because the reader keeps its own copies: a query thread still waiting when
    // the test ends reads the flag after this struct is gone.
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    InjectedVolumes() {
        platform::SetVolumeReaderForTests([release = release, calls = calls](const UserVolume& v) {
            // Counted before the waiting starts, so a query that hangs still counts as asked. The
            // count is atomic since queries may run beside the test's own thread.
            ++*calls;
            platform::VolumeReading reading;
            // Matches both /mnt/hangs/ and /mnt/hangs-too/ of the timeout test.
            if (v.mountPoint.find("hangs") != std::string::npos)
                while (!*release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The other volumes keep an empty label, which makes their captions fall back to the
            // kind or the share.
            if (v.mountPoint == "/data/") reading.label = "DATA";
            reading.totalBytes = 1000;
            reading.freeBytes = 250;
            return reading;
        });
    }
    // The waiting queries are let go before the reader is withdrawn, so no thread goes on sleeping
    // in the 5 ms loop after the test.
    ~InjectedVolumes() {
        *release = true;
        platform::SetVolumeReaderForTests(nullptr);
    }
};

} // namespace

// Drives that are not network drives pass whatever the switches and the time say, even with both
// at 0 and 999999 elapsed. A network drive needs both switches at 1 and at most 2500 elapsed: 2500
// passes, 2501 fails and also clears now. A refusal due to a switch alone changes neither switch.
TEST(ComputerView, NetworkGuardNeedsBothSwitchesAndTheTimeLimit) {
    const BrowserTexts texts;
    struct Case {
        const char* type;
        int32_t setting, now;
        int64_t elapsed;
        bool within;
        int32_t nowAfter;
    } cases[] = {
        {"Local disk", 0, 0, 999999, true, 0},  {"Removable unit", 1, 1, 3000, true, 1},
        {"Network drive", 0, 1, 0, false, 1},   {"Network drive", 1, 0, 0, false, 0},
        {"Network drive", 1, 1, 2500, true, 1}, {"Network drive", 1, 1, 2501, false, 0},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case, because the guard takes the switches by reference and may
        // write to now.
        int32_t setting = c.setting, now = c.now;
        EXPECT_EQ(IsDriveScanWithinTime(c.type, c.elapsed, {setting, now}, texts), c.within)
            << c.type << " " << c.elapsed;
        EXPECT_EQ(now, c.nowAfter) << c.type << " " << c.elapsed;
    }
}

// A caption is the mount point in brackets without its closing slash, then the label if there is
// one, else the kind. A network volume shows its share before the kind, also without a closing
// slash: server:/export/ becomes server:/export. The root keeps its only slash.
TEST(ComputerView, DrivesAreCaptionedByLabelKindOrShare) {
    InjectedVolumes injected;
    const BrowserTexts texts;
    int32_t setting = 1, now = 1;
    // The third mount point has a space and brackets of its own, which go into the caption
    // unchanged.
    const std::vector<UserVolume> volumes = {
        {"/", "ext4", "/dev/sda1", platform::kDriveFixed},
        {"/data/", "ext4", "/dev/sda2", platform::kDriveFixed},
        {"/media/a (b)/", "vfat", "/dev/sdb1", platform::kDriveRemovable},
        {"/mnt/share/", "cifs", "//server/share", platform::kDriveRemote},
        {"/mnt/nfs/", "nfs4", "server:/export/", platform::kDriveRemote},
    };
    const auto drives = ReadDriveEntries(volumes, {setting, now}, texts, kVolumeQueryTimeout);
    ASSERT_EQ(drives.size(), 5u);
    EXPECT_EQ(drives[0].caption, "(/) Local disk");
    EXPECT_EQ(drives[1].caption, "(/data) DATA");
    EXPECT_EQ(drives[2].caption, "(/media/a (b)) Removable unit");
    EXPECT_EQ(drives[3].caption, "(/mnt/share) //server/share on Network drive");
    EXPECT_EQ(drives[4].caption, "(/mnt/nfs) server:/export on Network drive");
    for (const DriveEntry& drive : drives) {
        EXPECT_TRUE(drive.read) << drive.caption;
        EXPECT_EQ(drive.freeBytes, 250);
    }
    // Each query answered in time, so the network switch is left on.
    EXPECT_EQ(now, 1);
}

// The hanging volumes come back unread but keep their place, so the entries still match the volume
// list by index.
TEST(ComputerView, ADeadNetworkMountCostsOneTimeoutAndIsSkippedAfterwards) {
    InjectedVolumes injected;
    const BrowserTexts texts;
    int32_t setting = 1, now = 1;
    const std::vector<UserVolume> volumes = {
        {"/", "ext4", "/dev/sda1", platform::kDriveFixed},
        {"/mnt/hangs/", "nfs", "server:/a", platform::kDriveRemote},
        {"/mnt/hangs-too/", "cifs", "//server/b", platform::kDriveRemote},
    };
    const auto timeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    const auto drives = ReadDriveEntries(volumes, {setting, now}, texts, timeout);
    const auto took = std::chrono::steady_clock::now() - start;
    // The 20 seconds are slack for a busy machine. A reading that waited for the answers would not
    // return at all, since release is set only in the destructor.
    EXPECT_LT(took, timeout + std::chrono::seconds(20)); // the queries themselves never end
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_TRUE(drives[0].read);
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(drives[i].read);
        // The last 13 characters are the length of the words compared.
        EXPECT_EQ(drives[i].caption.substr(drives[i].caption.size() - 13), "Network drive");
    }
    EXPECT_EQ(now, 0) << "a network query past its time switches network volumes off";

    // Switched off, network volumes are not even asked.
    const int before = *injected.calls;
    // Here now is still 0 from the first reading, so of the three volumes only the root is asked
    // and the count rises by one.
    const auto again = ReadDriveEntries(volumes, {setting, now}, texts, timeout);
    EXPECT_EQ(injected.calls->load(), before + 1);
    EXPECT_FALSE(again[1].read);
}

// The computer view reuses the file listing's columns: size holds the total, packed the free
// space, and modified the file system with the free percentage. Of 1000 bytes 413 are free, which
// gives 41%.
TEST(ComputerView, RowsCarryCaptionKindSizesFileSystemAndMountPoint) {
    const BrowserTexts texts;
    std::vector<DriveEntry> drives(3);
    drives[0] = {"/", "(/) Local disk", platform::kDriveFixed, "ext4", "/dev/sda1", true, 1000,
                 413};
    // An unread drive has -1 for both sizes; the rows must show empty cells for it, not the
    // number.
    drives[1] = {"/mnt/nfs/",
                 "(/mnt/nfs) s:/e on Network drive",
                 platform::kDriveRemote,
                 "nfs4",
                 "s:/e",
                 false,
                 -1,
                 -1};
    drives[2] = {"/mnt/empty/",
                 "(/mnt/empty) RAM disk",
                 platform::kDriveRamDisk,
                 "tmpfs",
                 "tmpfs",
                 true,
                 0,
                 0};
    listing::ListingGrid grid;
    // Row 0 is the header, so three drives end in a grid of four rows.
    grid.SetRowCount(1);
    FillComputerRows(grid, drives, texts);
    ASSERT_EQ(grid.RowCount(), 4u);
    EXPECT_EQ(grid.Cell(1, column::kName), "(/) Local disk");
    EXPECT_EQ(grid.Cell(1, column::kType), "Local disk");
    EXPECT_EQ(grid.Cell(1, column::kSize), "1000");
    EXPECT_EQ(grid.Cell(1, column::kPacked), "413");
    EXPECT_EQ(grid.Cell(1, column::kModified), "ext4, 41% free");
    EXPECT_EQ(grid.Cell(1, column::kPath), "/");
    EXPECT_EQ(grid.Cell(1, column::kNameKey), "(/) Local disk");
    EXPECT_EQ(grid.Cell(1, column::kSelection), "0");
    EXPECT_EQ(grid.Cell(2, column::kType), "Network drive");
    EXPECT_EQ(grid.Cell(2, column::kSize), "");
    EXPECT_EQ(grid.Cell(2, column::kPacked), "");
    EXPECT_EQ(grid.Cell(2, column::kModified), "");
    EXPECT_EQ(grid.Cell(2, column::kSizeKey), "10");
    EXPECT_EQ(grid.Cell(2, column::kPath), "/mnt/nfs/");
    // A size of 0 gives no percentage rather than a division by zero.
    EXPECT_EQ(grid.Cell(3, column::kSize), "0");
    EXPECT_EQ(grid.Cell(3, column::kModified), "");

    // Unread drives count as units but not in the sums: 1000 + 0 and 413 + 0. Were the -1 values
    // added, the text would say 999 and 412.
    EXPECT_EQ(ComputerLocationSpaceText(drives, 2, texts), "3 units; 1000, 413 free (41%)");
    std::vector<DriveEntry> unread = {drives[1]};
    // With nothing read the total is 0, so the percentage is left out. The middle argument sets
    // how sizes are written: 2 gives a plain 0, 0 gives 0 B.
    EXPECT_EQ(ComputerLocationSpaceText(unread, 2, texts), "1 units; 0, 0 free");
    EXPECT_EQ(ComputerLocationSpaceText({}, 0, texts), "0 units; 0 B, 0 B free");
}

// The path /data/x/y/ lies under both / and /data/, and the longer one wins. A path without its
// closing slash still finds its own drive, so /data2 marks row 3 and is not taken for something
// under /data/. What matches nothing longer falls to the root's row.
TEST(ComputerView, TheDriveLeftIsMarkedByItsLongestMountPoint) {
    const BrowserTexts texts;
    std::vector<DriveEntry> drives(3);
    drives[0] = {"/", "(/) Local disk", platform::kDriveFixed, "ext4", "", true, 10, 5};
    drives[1] = {"/data/", "(/data) DATA", platform::kDriveFixed, "ext4", "", true, 10, 5};
    drives[2] = {"/data2/", "(/data2) D2", platform::kDriveFixed, "ext4", "", true, 10, 5};
    listing::ListingGrid grid;
    grid.SetRowCount(1);
    FillComputerRows(grid, drives, texts);
    struct Case {
        const char* previous;
        size_t row;
    } cases[] = {{"/data/x/y/", 2}, {"/data2", 3}, {"/home/ann/", 1}, {"/data", 2}, {"", 1}};
    for (const Case& c : cases) {
        // The same grid serves all the cases, so each call must also clear the mark of the one
        // before; the loop below checks every row for that.
        EXPECT_EQ(MarkPreviousDriveRow(grid, c.previous), c.row) << c.previous;
        for (size_t row = 1; row < grid.RowCount(); ++row)
            EXPECT_EQ(grid.Cell(row, column::kSelection), row == c.row ? "1" : "0");
    }
}

} // namespace computer_view_tests
