#pragma once

#include "browser/ComputerView.h"
#include "browser/StatusTexts.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace browser {

// The program-wide values of the browser view: where the last folder listing was, the texts the
// status line and caption read, and the guards that keep a listing from starting inside another.
struct BrowserViewState {
    // The address bar's shape of the style presets: 0 arrows, 1 and 2 sized to the levels.
    int32_t AddressBarShape = 0;
    // The side splitter was last fitted to the place buttons (or to nothing).
    bool SidebarNarrowed = false;

    // Locations.
    std::string LastListedPath;   // the listed folder with its trailing "/"; empty for none
    std::string PreviousFolder;   // the location text of the previous folder listing
    std::string PendingModeLabel; // "Found" while a search result is being listed
    // 1 after a filtered listing, 2 after a recursive search; 0 once a listing is shown.
    int32_t SearchMode = 0;

    // Texts of the last listing, shown by the status line.
    std::string VolumeFileSystem;
    std::string VolumeSummaryText;
    std::string LocationSpaceText;
    std::string FreeSpaceText;
    // Machine figures, measured in the computer view.
    std::string CpuText;
    std::string RamText;
    std::string MemoryText;

    // Identity of the folder shown, to tell an unchanged folder shown again.
    std::string ListingIdentity;
    std::string PreviousListingIdentity;
    uint32_t ListingGeneration = 0;

    // Icon sizes of the report and list views and of the icon view, from the size preset.
    int32_t SmallIconSize = 16;
    int32_t LargeIconSize = 48;
    // "View thumbnails" made every picture of the listing; the next reload ends it.
    bool ForcedThumbnailsRunning = false;

    // Guards against a listing or a fill started from events handled during another.
    bool ListingInProgress = false;
    bool ShowingListing = false;
    bool ListingDisplayEnabled = true;
    // Busy state: BusyState 1 while busy, 0 idle (2: the long-busy animation).
    bool InBusyState = false;
    int32_t BusyState = 0;
    int32_t BusyTicks = 0;

    // The list item to scroll into view once the list is filled; -1 none.
    int32_t FocusItemIndex = -1;
    // The list is in owner-data mode (the large-list mode other commands switch on).
    bool OwnerDataMode = false;

    // Columns.
    int32_t SortMarkColumn = 0; // the model column clicked last
    std::string SortColumnCaption;
    bool ComputerColumnsShown = false;

    // The drives of the drive menus (at most 26, in mount-table order) and their kinds; the
    // handlers of the menus take the mount point from here, never from a caption.
    std::vector<DriveEntry> DriveTable;
    std::array<int32_t, kDriveMenuCount> DriveKinds{};
    bool DriveWatchRunning = false;

    // Free-space figures of the destination and of the work path (-1: not measured), the size of
    // the job about to start (0: unknown) and the status information last composed.
    std::string WorkPathFreeText;
    int64_t DestinationFreeBytes = -1;
    int64_t WorkPathFreeBytes = -1;
    int64_t RequiredBytes = 0;
    std::string StatusInfoText;
    // The internal file clipboard's records (the grid StringGridClipboard), oldest first.
    std::vector<ClipboardRecord> ClipboardRecords;
    // Set while a paste carries records out; the folder the last paste went to.
    bool PasteRunning = false;
    std::string PasteDestination;

    // Raised to stop a folder scan between items.
    std::atomic<bool> CancelScan{false};
};

} // namespace browser
