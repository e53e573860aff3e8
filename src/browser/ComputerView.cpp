/*
 * Turns the user's volumes into drive entries, then into grid rows and a summary line.
 * ReadDriveEntries starts the volume queries together, collects them in volume order and builds
 * captions, leaving a drive without figures when its query is skipped or fails. FillComputerRows
 * appends those entries to the grid, after which MarkPreviousDriveRow can select the drive the
 * user came from. The network switches are shared with the caller through references, so a slow
 * network volume noticed here also affects later scans.
 */
#include "browser/ComputerView.h"

#include "util/SizeFormatting.h"

#include <memory>
#include <optional>

namespace browser {

namespace column = listing::column;

std::string DriveKindText(int32_t kind, const BrowserTexts& texts) {
    switch (kind) {
    case platform::kDriveFloppy:
        return texts.floppyDisk;
    case platform::kDriveRemovable:
        return texts.removableUnit;
    case platform::kDriveFixed:
        return texts.localDisk;
    case platform::kDriveRemote:
        return texts.networkDrive;
    case platform::kDriveOptical:
        return texts.opticalDrive;
    case platform::kDriveRamDisk:
        return texts.ramDisk;
    default:
        return texts.unknownDriveType;
    }
}

// "/mnt/usb/" becomes "/mnt/usb". The size test keeps the root's own slash, and an empty mount
// point is also shown as "/".
std::string DriveName(const std::string& mountPoint) {
    std::string name = mountPoint;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name.empty() ? "/" : name;
}

bool IsDriveScanWithinTime(const std::string& typeText, int64_t elapsedMs,
                           NetworkVolumeSwitches switches, const BrowserTexts& texts) {
    if (typeText != texts.networkDrive) return true;
    if (switches.setting == 0 || switches.now == 0) return false;
    if (elapsedMs <= kNetworkScanLimitMs) return true;
    // The struct is passed by value but its members are references, so this clears the caller's
    // run-time switch; the saved setting is untouched.
    switches.now = 0;
    return false;
}

std::string DriveCaption(const platform::UserVolume& volume, const std::string& label,
                         const BrowserTexts& texts) {
    std::string caption = "(" + DriveName(volume.mountPoint) + ") ";
    // A remote volume with source "//host/share/" mounted at "/mnt/s/" and labelled "Data" gives
    // "(/mnt/s) //host/share on Data". Without a source it gets the plain form used for other
    // kinds.
    if (volume.kind == platform::kDriveRemote && !volume.source.empty()) {
        std::string unc = volume.source;
        if (unc.size() > 1 && unc.back() == '/') unc.pop_back();
        return caption + unc + " " + texts.on + " " + label;
    }
    return caption + label;
}

std::vector<DriveEntry> ReadDriveEntries(const std::vector<platform::UserVolume>& volumes,
                                         NetworkVolumeSwitches switches, const BrowserTexts& texts,
                                         std::chrono::milliseconds queryTimeout) {
    using Clock = std::chrono::steady_clock;
    // A monotonic clock: the time of day jumps and wraps at midnight.
    const Clock::time_point start = Clock::now();
    // Queries start in a loop of their own so that they run side by side while the second loop
    // waits. A slot stays null for a network volume when either switch is off, and such a drive is
    // still listed, just without figures.
    std::vector<std::unique_ptr<platform::PendingVolumeQuery>> pending(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i) {
        const bool network = volumes[i].kind == platform::kDriveRemote;
        if (!network || (switches.setting != 0 && switches.now != 0))
            pending[i] = std::make_unique<platform::PendingVolumeQuery>(volumes[i]);
    }

    std::vector<DriveEntry> drives;
    for (size_t i = 0; i < volumes.size(); ++i) {
        const platform::UserVolume& volume = volumes[i];
        const std::string typeText = DriveKindText(volume.kind, texts);
        const int64_t elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::optional<platform::VolumeReading> reading;
        if (pending[i] && IsDriveScanWithinTime(typeText, elapsedMs, switches, texts)) {
            // The deadline counts from the common start and not from this iteration, so several
            // silent volumes together cost about one queryTimeout instead of one each.
            reading = pending[i]->WaitUntil(start + queryTimeout);
            // Takes effect within this loop too: the remaining network drives then fail
            // IsDriveScanWithinTime and are not waited for.
            if (!reading && volume.kind == platform::kDriveRemote) switches.now = 0;
        }

        DriveEntry drive;
        drive.mountPoint = volume.mountPoint;
        drive.kind = volume.kind;
        drive.fileSystem = volume.fileSystemType;
        drive.source = volume.source;
        // An unread or unlabelled volume shows its kind text, such as "Local disk", in place of a
        // label.
        const std::string label = reading && !reading->label.empty() ? reading->label : typeText;
        drive.caption = DriveCaption(volume, label, texts);
        // Both figures must be non-negative because they are later cast to unsigned. Otherwise
        // read stays false, and the size cells and the totals leave this drive out.
        if (reading && reading->totalBytes >= 0 && reading->freeBytes >= 0) {
            drive.read = true;
            drive.totalBytes = reading->totalBytes;
            drive.freeBytes = reading->freeBytes;
        }
        drives.push_back(std::move(drive));
    }
    return drives;
}

void FillComputerRows(listing::ListingGrid& grid, const std::vector<DriveEntry>& drives,
                      const BrowserTexts& texts) {
    for (const DriveEntry& drive : drives) {
        const size_t row = grid.AppendRow();
        grid.SetCell(row, column::kPath, drive.mountPoint);
        grid.SetCell(row, column::kName, drive.caption);
        grid.SetCell(row, column::kType, DriveKindText(drive.kind, texts));
        if (drive.read) {
            grid.SetSizeNumber(row, column::kSize, uint64_t(drive.totalBytes));
            grid.SetSizeNumber(row, column::kPacked, uint64_t(drive.freeBytes));
            // Guards the division: a volume reporting a total of 0 gets its size cells but no
            // percentage. With 50 free of 200 the cell ends in "25% free"; the division rounds
            // down.
            if (drive.totalBytes > 0)
                grid.SetCell(row, column::kModified,
                             drive.fileSystem + ", " +
                                 std::to_string(uint64_t(drive.freeBytes) * 100 /
                                                uint64_t(drive.totalBytes)) +
                                 "% " + texts.free);
        }
        grid.SetCell(row, column::kNameKey, drive.caption);
        grid.SetCell(row, column::kSelection, "0");
    }
}

size_t MarkPreviousDriveRow(listing::ListingGrid& grid, const std::string& previousFolder) {
    // The closing slash makes the prefix test stop at a whole folder name, so "/mnt/usb2/" is not
    // taken to lie on "/mnt/usb/".
    const std::string folder = previousFolder.empty() || previousFolder.back() == '/'
                                   ? previousFolder
                                   : previousFolder + "/";
    // Drive rows are counted from 1, which leaves 0 free to mean that no row was found.
    size_t best = 0, bestLength = 0;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        grid.SetCell(row, column::kSelection, "0");
        const std::string_view point = grid.Path(row);
        // For "/mnt/usb/a/" both "/" (length 1) and "/mnt/usb/" (length 9) match, and the longer
        // one wins. The strict comparison keeps the first of two equal mount points.
        if (!point.empty() && folder.compare(0, point.size(), point) == 0 &&
            point.size() > bestLength) {
            best = row;
            bestLength = point.size();
        }
    }
    if (best == 0 && grid.RowCount() > 1) best = 1;
    if (best != 0) grid.SetCell(best, column::kSelection, "1");
    return best;
}

std::string ComputerLocationSpaceText(const std::vector<DriveEntry>& drives, int unitMode,
                                      const BrowserTexts& texts) {
    // Sums only the drives that were read, while the unit count below includes unread ones: three
    // drives with one unread give "3 units" and the totals of two.
    uint64_t total = 0, free = 0;
    for (const DriveEntry& drive : drives)
        if (drive.read) {
            total += uint64_t(drive.totalBytes);
            free += uint64_t(drive.freeBytes);
        }
    std::string text = std::to_string(drives.size()) + " " + texts.units + "; " +
                       FormatByteSize(std::to_string(total), unitMode) + ", " +
                       FormatByteSize(std::to_string(free), unitMode) + " " + texts.free;
    if (total > 0) text += " (" + std::to_string(free * 100 / total) + "%)";
    return text;
}

} // namespace browser
