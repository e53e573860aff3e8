#include "listing/ListingSort.h"

#include "listing/SortKeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace listing {

namespace {

unsigned char FoldCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// A sort key in two parts, the folder or file prefix and the column's value, compared as if
// joined and in lower case, so that no joined copy of a million keys is made.
struct SortKey {
    std::string_view prefix;
    std::string_view value;
    size_t Size() const { return prefix.size() + value.size(); }
    unsigned char At(size_t i) const {
        return FoldCase(
            static_cast<unsigned char>(i < prefix.size() ? prefix[i] : value[i - prefix.size()]));
    }
};

// The keys of all rows: the name key and the path are read where the model stores them, other
// columns' values are made once into one buffer.
class SortKeys {
public:
    SortKeys(const ListingGrid& grid, int column, const ListingState& state)
        : grid_(grid), column_(column), state_(state) {
        if (column_ == column::kNameKey || column_ == column::kPath) return;
        size_t count = grid.RowCount() - 1;
        ends_.resize(count);
        if (column_ < 0 || column_ == column::kSortKey) return; // the prefixes alone
        for (size_t i = 0; i < count; ++i) {
            made_ += ColumnSortValue(grid, column, i + 1);
            ends_[i] = made_.size();
        }
    }

    SortKey Key(size_t index) const {
        size_t row = index + 1;
        SortKey key;
        key.prefix =
            grid_.IsFolderRow(row) ? state_.FolderColumnKeyPrefix : state_.FileColumnKeyPrefix;
        if (column_ == column::kNameKey) {
            key.value = grid_.NameKey(row);
        } else if (column_ == column::kPath) {
            key.value = grid_.Path(row);
        } else {
            size_t start = index ? ends_[index - 1] : 0;
            key.value = std::string_view(made_).substr(start, ends_[index] - start);
        }
        return key;
    }

private:
    const ListingGrid& grid_;
    int column_;
    const ListingState& state_;
    std::string made_;
    std::vector<size_t> ends_;
};

// Sixteen key bytes from `from` on as two numbers, and the key's size: most comparisons are
// integer tests that do not touch the key.
struct SortItem {
    uint64_t high;
    uint64_t low;
    uint32_t index;
    uint32_t size;
};

SortItem MakeItem(const SortKey& key, size_t from, uint32_t index) {
    unsigned char bytes[16] = {};
    size_t size = key.Size();
    for (size_t i = 0; i < 16 && from + i < size; ++i)
        bytes[i] = key.At(from + i);
    uint64_t part[2] = {0, 0};
    for (size_t i = 0; i < 16; ++i)
        part[i / 8] = (part[i / 8] << 8) | bytes[i];
    return {part[0], part[1], index, size > UINT32_MAX ? UINT32_MAX : uint32_t(size)};
}

bool HeadLess(const SortItem& a, const SortItem& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.size < b.size;
}

bool SameHead(const SortItem& a, const SortItem& b) {
    return a.high == b.high && a.low == b.low;
}

// What follows the heads: the rest of every key, folded, side by side in row order, written in
// the same pass as the heads. Runs of equal heads are ordered from here without going back to
// the scattered rows.
struct KeyRests {
    std::string bytes;
    std::vector<size_t> starts; // by row index, one more than the rows
    std::string_view Of(uint32_t index) const {
        return std::string_view(bytes).substr(starts[index], starts[index + 1] - starts[index]);
    }
};

// Adds a key: its head from `from` on and its rest after the head.
void AppendKey(std::vector<SortItem>& items, KeyRests& rests, const SortKey& key, size_t from) {
    items.push_back(MakeItem(key, from, uint32_t(items.size())));
    rests.starts.push_back(rests.bytes.size());
    for (size_t at = from + 16; at < key.Size(); ++at)
        rests.bytes += char(key.At(at));
}

// The key of a row for the name key or the path column, read where the model stores it.
SortKey StoredKey(const ListingGrid& grid, int column, size_t row, std::string_view folderPrefix,
                  std::string_view filePrefix) {
    SortKey key;
    key.prefix = grid.IsFolderRow(row) ? folderPrefix : filePrefix;
    key.value = column == column::kNameKey ? grid.NameKey(row) : grid.Path(row);
    return key;
}

} // namespace

struct SortPreparation::Data {
    int column;
    std::string folderPrefix;
    std::string filePrefix;
    std::vector<SortItem> items;
    KeyRests rests;
};

SortPreparation::SortPreparation(int column, const ListingState& state) {
    if (column != column::kNameKey && column != column::kPath) return;
    data_ = std::make_unique<Data>();
    data_->column = column;
    data_->folderPrefix = state.FolderColumnKeyPrefix;
    data_->filePrefix = state.FileColumnKeyPrefix;
}

SortPreparation::~SortPreparation() = default;

void SortPreparation::AddRow(const ListingGrid& grid, size_t row) {
    if (!data_) return;
    if (row != data_->items.size() + 1) {
        data_.reset(); // rows out of order: the sort makes its keys itself
        return;
    }
    AppendKey(data_->items, data_->rests,
              StoredKey(grid, data_->column, row, data_->folderPrefix, data_->filePrefix), 0);
}

void ResortList(ListingGrid& grid, int column, const ListingState& state,
                SortPreparation* prepared) {
    // Sorting by the key column itself orders by the key it holds: that of the column sorted
    // last (or the folder and file prefixes alone when there was none).
    if (column == column::kSortKey)
        column = grid.SortKeyColumn() < 0 ? column : grid.SortKeyColumn();
    grid.SetSortKeyState(column, state.FolderColumnKeyPrefix, state.FileColumnKeyPrefix);
    size_t count = grid.RowCount() - 1;
    if (count < 2) return;

    std::vector<SortItem> items;
    KeyRests rests;
    size_t headEnd = 16;
    SortPreparation::Data* ready = prepared ? prepared->data_.get() : nullptr;
    if (ready && ready->column == column && ready->items.size() == count &&
        ready->folderPrefix == state.FolderColumnKeyPrefix &&
        ready->filePrefix == state.FileColumnKeyPrefix) {
        // Gathered while the rows came in.
        items = std::move(ready->items);
        rests = std::move(ready->rests);
    } else {
        SortKeys keys(grid, column, state);
        // Bytes that every key shares say nothing about the order: the heads start after them.
        SortKey first = keys.Key(0);
        size_t common = first.Size();
        for (size_t i = 1; i < count && common > 0; ++i) {
            SortKey key = keys.Key(i);
            size_t limit = std::min(common, key.Size());
            size_t same = 0;
            while (same < limit && key.At(same) == first.At(same))
                ++same;
            common = same;
        }
        headEnd = common + 16;
        items.reserve(count);
        rests.starts.reserve(count + 1);
        for (size_t i = 0; i < count; ++i)
            AppendKey(items, rests, keys.Key(i), common);
    }
    if (prepared) prepared->data_.reset();
    rests.starts.push_back(rests.bytes.size());

    // First by the heads alone (integer comparisons), then each run of equal heads whose keys go
    // on beyond the head by the rest of the keys.
    std::sort(items.begin(), items.end(), HeadLess);
    for (size_t start = 0; start < count;) {
        size_t stop = start + 1;
        bool longer = items[start].size > headEnd;
        while (stop < count && SameHead(items[stop], items[start])) {
            longer = longer || items[stop].size > headEnd;
            ++stop;
        }
        if (stop - start > 1 && longer)
            std::sort(items.begin() + long(start), items.begin() + long(stop),
                      [&](const SortItem& a, const SortItem& b) {
                          return rests.Of(a.index) < rests.Of(b.index);
                      });
        start = stop;
    }
    // Descending order reverses the whole order: file rows then come before folder rows.
    if (grid.descending) std::reverse(items.begin(), items.end());

    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = items[i].index;
    items = {};
    rests = {};
    grid.ApplyOrder(order);
}

void SortListByColumn(ListingGrid& grid, int column, const ListingState& state, bool busy) {
    if (busy) return;
    ResortList(grid, column, state);
}

} // namespace listing
