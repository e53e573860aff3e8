#include "listing/ListingSort.h"

#include "listing/SortKeys.h"

#include <algorithm>
#include <cstring>

namespace listing {

namespace {

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

void AppendFolded(std::string& out, std::string_view text) {
    size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i)
        out[i] = FoldCase(out[i]);
}

// The first eight bytes of a key as one number, so that most comparisons are one integer test.
uint64_t HeadOf(const char* key, size_t length) {
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

struct SortItem {
    uint64_t head;
    uint32_t row; // index from 0
};

} // namespace

void ResortList(ListingGrid& grid, int column, const ListingState& state) {
    grid.SetSortKeyState(column, state.FolderColumnKeyPrefix, state.FileColumnKeyPrefix);
    size_t count = grid.RowCount() - 1;
    if (count < 2) return;

    // Every key once, folded to lower case, in one buffer; comparisons then only compare bytes.
    std::string keys;
    std::vector<size_t> starts(count + 1);
    keys.reserve(count * 24);
    for (size_t i = 0; i < count; ++i) {
        size_t row = i + 1;
        starts[i] = keys.size();
        AppendFolded(keys, grid.IsFolderRow(row) ? state.FolderColumnKeyPrefix
                                                 : state.FileColumnKeyPrefix);
        if (column == column::kNameKey)
            AppendFolded(keys, grid.NameKey(row));
        else if (column == column::kPath)
            AppendFolded(keys, grid.Path(row));
        else
            AppendFolded(keys, ColumnSortValue(grid, column, row));
    }
    starts[count] = keys.size();

    std::vector<SortItem> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = {HeadOf(keys.data() + starts[i], starts[i + 1] - starts[i]), uint32_t(i)};
    auto less = [&](const SortItem& a, const SortItem& b) {
        if (a.head != b.head) return a.head < b.head;
        size_t aLength = starts[a.row + 1] - starts[a.row];
        size_t bLength = starts[b.row + 1] - starts[b.row];
        if (aLength <= 8 || bLength <= 8) return aLength < bLength;
        size_t common = std::min(aLength, bLength) - 8;
        int order =
            std::memcmp(keys.data() + starts[a.row] + 8, keys.data() + starts[b.row] + 8, common);
        return order != 0 ? order < 0 : aLength < bLength;
    };
    if (grid.descending)
        std::sort(items.begin(), items.end(),
                  [&](const SortItem& a, const SortItem& b) { return less(b, a); });
    else
        std::sort(items.begin(), items.end(), less);

    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = items[i].row;
    grid.ApplyOrder(order);
}

void SortListByColumn(ListingGrid& grid, int column, const ListingState& state, bool busy) {
    if (busy) return;
    ResortList(grid, column, state);
}

} // namespace listing
