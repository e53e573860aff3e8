#pragma once

#include "listing/ListingGrid.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"

#include <cstdint>
#include <functional>
#include <string>

// Listings that run no tool: a single-stream compressed file or a Kiv archive shown as one row
// described by its name and header, and the member list a PAQ archive keeps at its start.
namespace listing {

// The texts of these listings and of the zpaq, unace and ARC readers.
struct OtherListingTexts {
    std::string browsing = "Browsing";  // 844
    std::string flatView = "Flat view"; // 967
    std::string notAvailable = "n/a";   // 1061
    std::string noMatch = "no match";   // 1073
    std::string possibleSolutions = ", possible solutions: try flat view (F6), provide password "
                                    "(F9), get a fresh copy of the archive"; // 667
    std::string cannotList = "Cannot list archive's content, please check if the archive is "
                             "password protected or corrupted."; // 850
};

// Mode label "Flat view" and the summary "D dir(s), F file(s), size[ > packed][ (r%)]": the
// packed size only when it is not 0, the ratio only when both sizes are set and it lies between
// 2 and 199.
void SetListingSummary(ListingState& state, const ListingOptions& options,
                       const OtherListingTexts& texts, uint64_t dirs, uint64_t files, uint64_t size,
                       uint64_t packed);

// Which file the listing describes: the name the user opened (shown) and the file measured.
struct SingleFileSource {
    std::string shownPath; // the open dialog's file name
    std::string openPath;  // EditOpenIn
    std::string backendKey;
};

// The uncompressed size a header holds for the backend and the lower-case extension of the
// file (quad, balz, lpaq; lzip keeps it in its trailers); 0 for the formats that keep none, and
// when the file is unreadable.
uint64_t ReadHeaderSize(const std::string& path, const std::string& backendKey);

// One row describing the file itself (the short extension removed from its name unless it is a
// custom or Kiv file), then the summary. Never reports: an unreadable file gives sizes of 0.
void ListSingleFileArchive(ListingGrid& grid, ListingState& state, const ListingOptions& options,
                           const OtherListingTexts& texts, const SingleFileSource& source);

// What a PAQ member list may hold before reading stops.
inline constexpr uint64_t kPaqMaxMembers = 1000000;
inline constexpr uint64_t kPaqMaxListBytes = 16ull * 1024 * 1024;

// The member list of a PAQ archive. A file that cannot be read or has no first line leaves only
// the header row; a list cut short (end of file, a line without TAB or with a size that is not a
// whole number, too many members or bytes) keeps the rows read. Both are reported through warn
// with the "cannot list" text. False when the list was not read to its end mark.
bool ListPaqArchive(ListingGrid& grid, ListingState& state, const ListingOptions& options,
                    const OtherListingTexts& texts, const SingleFileSource& source,
                    const std::function<void(const std::string&)>& warn);

// Bytes that are not valid UTF-8 become U+FFFD, so a name keeps its place in every later use.
std::string RepairUtf8(std::string_view text);

} // namespace listing
