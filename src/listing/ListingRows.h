#pragma once

#include "listing/ListingGrid.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace listing {

// With name encoding 0, every byte above "~" becomes "?" (one per byte of a UTF-8 letter).
void MaskExtendedCharacters(std::string& name, unsigned char nameEncoding);

// Folder and file counts and the two 64-bit size totals of a listing.
struct ListingTotals {
    uint64_t dirs = 0;
    uint64_t files = 0;
    uint64_t size = 0;
    uint64_t packed = 0;
    // Adds a size cell; text that is not a decimal integer adds nothing.
    static void AddSize(uint64_t& total, std::string_view text);
    static void AddValue(uint64_t& total, uint64_t value);
};

// "D dir(s), F file(s), size > packed" and the ratio in percent when it is between 2 and 199.
std::string MakeListingSummary(const ListingTotals& totals, const ListingOptions& options);

// The fields of one item as a parser collects them before it becomes a row. Strings keep their
// capacity between items, so a million items cost no allocation each.
struct ItemFields {
    std::string path; // masked
    bool hasPath = false;
    bool folder = false;
    bool encrypted = false;
    std::string size, packed, modified, created, accessed, method, comment, attributes, hash;
    void Reset();
};

// How a parser writes rows: which separators end the name, and whether the row is a reduced
// pre-scan row (type only for folders, sizes, attributes and path).
struct RowStyle {
    bool cutNameAtColon = false;
    bool reduced = false;
};

// Writes the item into row `row` of the grid and adds its sizes to the totals (not its count).
void WriteItemRow(ListingGrid& grid, size_t row, const ItemFields& item, RowStyle style,
                  const ListingState& state, const ListingOptions& options, ListingTotals& totals);

// After the rows are filled: at least one item row, even an empty one.
void KeepOneItemRow(ListingGrid& grid);

} // namespace listing
