#pragma once

#include "browser/BrowserTexts.h"
#include "listing/ListingGrid.h"
#include "platform/Volumes.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The computer view and the drive list: one entry per user volume with its caption, kind and
// sizes, read under a time guard so that a dead network mount never holds the window.
namespace browser {

// How long the volumes of one view may take before network volumes are skipped, and how long a
// single volume query may take.
inline constexpr int64_t kNetworkScanLimitMs = 2500;
inline constexpr std::chrono::milliseconds kVolumeQueryTimeout{1500};

// The drive menus and the drive table hold at most this many entries.
inline constexpr size_t kDriveMenuCount = 26;

struct DriveEntry {
    std::string mountPoint; // with its trailing "/"
    std::string caption;    // "(" + mount point + ") " + label
    int32_t kind = platform::kDriveUnknown;
    std::string fileSystem;
    std::string source;
    bool read = false; // the sizes below were measured
    int64_t totalBytes = -1;
    int64_t freeBytes = -1;
};

// The two network-volume switches: the setting and its run-time copy that the guard turns off.
struct NetworkVolumeSwitches {
    int32_t& setting;
    int32_t& now;
};

// "Local disk", "Network drive", ... by kind.
std::string DriveKindText(int32_t kind, const BrowserTexts& texts);

// The mount point as a caption shows it: without its trailing "/", except "/" itself.
std::string DriveName(const std::string& mountPoint);

// True for every drive that is not a network drive. A network drive needs both switches on and
// at most kNetworkScanLimitMs since the scan began; past that the run-time switch goes off.
bool IsDriveScanWithinTime(const std::string& typeText, int64_t elapsedMs,
                           NetworkVolumeSwitches switches, const BrowserTexts& texts);

// The caption of a drive: its label, or for a network drive its source, "on" and the label.
std::string DriveCaption(const platform::UserVolume& volume, const std::string& label,
                         const BrowserTexts& texts);

// Reads the drives: every permitted query starts at once on its own thread, and each is waited
// for at most queryTimeout. A network query that does not answer in time turns the run-time
// switch off, so later views and drive menus skip network volumes at once.
std::vector<DriveEntry> ReadDriveEntries(const std::vector<platform::UserVolume>& volumes,
                                         NetworkVolumeSwitches switches, const BrowserTexts& texts,
                                         std::chrono::milliseconds queryTimeout);

// Writes one model row per drive (caption, kind text, size, free, "fs, NN% free", the mount
// point, the name key, mark "0").
void FillComputerRows(listing::ListingGrid& grid, const std::vector<DriveEntry>& drives,
                      const BrowserTexts& texts);

// Marks the row of the drive that holds previousFolder (the longest mount point) and clears the
// other marks; row 1 when no drive holds it. Returns the row, 0 for an empty view.
size_t MarkPreviousDriveRow(listing::ListingGrid& grid, const std::string& previousFolder);

// "N units; total, free free (NN%)": the totals of the drives that were read; no percentage when
// no drive reported a size.
std::string ComputerLocationSpaceText(const std::vector<DriveEntry>& drives, int unitMode,
                                      const BrowserTexts& texts);

} // namespace browser
