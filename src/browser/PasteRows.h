#pragma once

#include <cstddef>

namespace browser {

// The paste button makes room first: a listing with fewer data rows than the clipboard has
// records grows to one row per record plus the header. The row count the listing grid then has.
inline size_t ListingRowsBeforePaste(size_t gridRows, size_t records) {
    const size_t dataRows = gridRows > 0 ? gridRows - 1 : 0;
    return dataRows < records ? records + 1 : gridRows;
}

} // namespace browser
