#pragma once

#include "browser/BrowserTexts.h"
#include "listing/ListingGrid.h"
#include "platform/MachineReadings.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace browser {

// What the window caption is made of.
struct CaptionInputs {
    std::string location;  // the text of the address field
    std::string modeLabel; // "Browsing", "Flat view", ...
    std::string listingNotice;
    bool archiveEncrypted = false;
    std::string backendKey = "FILEBROWSER";
    std::string archiveTypeTag; // ".zip/ZIP" for an archive; read by the caller
};

// The location's last name (a folder's trailing "/" ignored; "/" for the root), " | Flat (show
// all)" in the flat view, then " " and the archive and notice details; no blank at the end.
std::string LocationCaption(const CaptionInputs& in, const BrowserTexts& texts);

// "Selected D dir(s), F file(s), SIZE" with " > PACKED (R%)" when packed sizes are marked;
// empty when nothing is marked or in the computer view.
std::string SelectionSummary(const listing::ListingGrid& grid, bool computerView, int unitMode,
                             const BrowserTexts& texts);

// "D dir(s), F file(s), SIZE".
std::string FolderSummary(uint64_t dirs, uint64_t files, uint64_t size, int unitMode,
                          const BrowserTexts& texts);

// The machine figures of the computer view.
struct MachineTexts {
    std::string cpu;    // "8 CPU"
    std::string ram;    // "15.5 GB RAM, 9.1 GB free (58%)"
    std::string memory; // "2.0 GB total memory, 2.0 GB free (100%)"
};
// A total of 0 (no swap) gives no percentage.
MachineTexts ComposeMachineTexts(const platform::MemoryStatus& memory, long processors,
                                 int unitMode, const BrowserTexts& texts);

// The colour each control of the address and search bars takes. The search bar follows the list
// bar when the address bar shape is 1; the first four archive-level panels keep the idle
// breadcrumb colour with shape 0.
std::vector<std::pair<std::string, uint32_t>> AddressBarColoring(uint32_t barColor,
                                                                 uint32_t listBarColor,
                                                                 uint32_t idleColor,
                                                                 int addressBarShape);

} // namespace browser
