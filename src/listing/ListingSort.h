#pragma once

#include "listing/ListingGrid.h"
#include "listing/ListingState.h"

namespace listing {

// Writes the sort key of `column` for every row (column 17: the folder or file prefix and the
// column's sort value) and sorts the item rows by it, case-insensitively, in the grid's order.
// Does nothing while the main window is busy.
void SortListByColumn(ListingGrid& grid, int column, const ListingState& state, bool busy);
// The same without the busy test: after every listing, with the saved sort column.
void ResortList(ListingGrid& grid, int column, const ListingState& state);

} // namespace listing
