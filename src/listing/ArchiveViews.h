#pragma once

#include "listing/FolderIndex.h"
#include "listing/ListingGrid.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"

#include <cstdint>
#include <string>

// The browse, flat and found views of an open archive: the folders an archive only implies
// merged into a view, the view's summary, the tree synchronisation limit and the automatic
// opening of a lone inner TAR.
namespace listing {

// True when text matches a file mask: "*" any run of characters ("/" included), "?" one
// character, "[...]" one of a set ("!" or "^" first negates, "a-z" ranges); case-insensitive for
// ASCII letters.
bool MatchesArchiveMask(std::string_view text, std::string_view mask);

// The filters of the view being listed.
struct ViewFilters {
    std::string include;      // EditUn7zaFilter: "<level>*", "*", or the search mask
    std::string exclude;      // EditUn7zaFilterExclude: "<level>*/*" or empty
    bool search = false;      // the found view's relist
    bool listedWhole = false; // the tool listed every entry: the filters apply to all rows
};

// Appends the omitted folders to the listed rows (or puts them in place of an empty listing),
// keeps those the view's filters keep (every row when listedWhole), drops rows without a name,
// counts and totals the rows into the summary, gives folder rows their content totals when they are
// ready, and sorts.
void MergeOmittedFolders(ListingTables& tables, ListingState& state, const ListingOptions& options,
                         const ViewFilters& filters);

// The rows of the folder index above which the tree does not follow the browse view: none at
// speed 0, 4096 at 1, 3072 at 2, 2048 from 3 on.
size_t TreeSyncRowLimit(uint8_t speedOptimization);

// The row (from 1) of the folder index whose path is the level ("a/b/" compared as "a/b"), or 0.
size_t TreeRowOfLevel(const ListingGrid& allFolders, const std::string& level);

// Whether the lone item of the listing is a TAR to open by itself: exactly one item row whose
// type is ".tar", or whatever its name in an archive named as a compressed TAR ("x.tb2", whose
// stream 7-Zip names "x"), and its packed size (else the archive set's size) below the limit of
// the setting: 0 100 MiB, 1 1 GiB, 2 10 GiB, any other value no limit.
bool ShouldOpenInnerTar(const ListingGrid& grid, const std::string& archive,
                        int32_t sizeLimitSetting, uint64_t archiveSetSize);

} // namespace listing
