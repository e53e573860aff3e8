#pragma once

#include "listing/ListingGrid.h"
#include "listing/ListingState.h"

#include <memory>

namespace listing {

// What sorting needs of each row, gathered while a parser fills the model for the column the
// listing is then sorted by (the name key or the path), so that the sort after the listing only
// orders what is ready. Other columns, or rows not added in order, leave the sort to make its
// keys itself.
class SortPreparation {
public:
    SortPreparation(int column, const ListingState& state);
    ~SortPreparation();
    SortPreparation(const SortPreparation&) = delete;
    SortPreparation& operator=(const SortPreparation&) = delete;
    // The next row of the model, from row 1 on, once its path, type and name key are written.
    void AddRow(const ListingGrid& grid, size_t row);

    struct Data;

private:
    friend void ResortList(ListingGrid&, int, const ListingState&, SortPreparation*);
    std::unique_ptr<Data> data_;
};

// Writes the sort key of `column` for every row (column 17: the folder or file prefix and the
// column's sort value) and sorts the item rows by it, case-insensitively, in the grid's order.
// Does nothing while the main window is busy.
void SortListByColumn(ListingGrid& grid, int column, const ListingState& state, bool busy);
// The same without the busy test: after every listing, with the saved sort column.
void ResortList(ListingGrid& grid, int column, const ListingState& state,
                SortPreparation* prepared = nullptr);

} // namespace listing
