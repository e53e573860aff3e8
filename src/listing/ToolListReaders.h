#pragma once

#include "listing/ListingGrid.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"
#include "listing/SingleFileListings.h"

#include <cstdint>
#include <string>
#include <vector>

// Readers of the zpaq (and zpaqfranz), unace and ARC listings: the tool's output, one line a
// line, read by character positions and marker texts into the listing model, sorted, with the
// first row selected and the summary set.
namespace listing {

struct ReaderCounts {
    uint64_t items = 0;
    uint64_t folders = 0;
    uint64_t files = 0;
    uint64_t size = 0;
    uint64_t packed = 0;
};

// Characters a to b of a line, counted from 1, cut at the end of the line.
std::string_view Characters(std::string_view line, size_t first, size_t last = std::string::npos);

// zpaq's "l" listing, or zpaqfranz's when line 1 starts with "zpaqfranz". A folder is a line
// whose attributes are "D" and five blanks, begin with "d", or whose path ends with "/"; its size
// stays empty and it adds nothing to the totals.
ReaderCounts ReadZpaqListing(const std::vector<std::string>& lines, ListingGrid& grid,
                             ListingState& state, const ListingOptions& options,
                             const OtherListingTexts& texts);

// unace's "l" listing: three header and two trailer lines around one item a line.
ReaderCounts ReadUnaceListing(const std::vector<std::string>& lines, ListingGrid& grid,
                              ListingState& state, const ListingOptions& options,
                              const OtherListingTexts& texts);

// arc's "v" listing. Fewer than five lines mean an encrypted archive. archiveSize takes the place
// of a packed total of 0.
ReaderCounts ReadUnarcListing(const std::vector<std::string>& lines, ListingGrid& grid,
                              ListingState& state, const ListingOptions& options,
                              const OtherListingTexts& texts, uint64_t archiveSize);

} // namespace listing
