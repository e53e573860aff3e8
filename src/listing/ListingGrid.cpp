/*
 * Keeps a listing as a table of cells while storing a fixed-size record per row, with texts held
 * as references into a TextStore that several grids may share. Row 0 is the header and data rows
 * run from 1 to count_. SetCell sorts incoming text into record fields, flags or a side list of
 * rare cells in extras_, and Cell rebuilds text from these, deriving name, type and sort keys on
 * request. A record's extra is a one-based index into this grid's extras_, with 0 for none, so
 * copying or sorting rows has to keep that link right.
 */
#include "listing/ListingGrid.h"

#include "listing/SortKeys.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

namespace listing {

static_assert(sizeof(ListingRow) == 80, "a listing row stays small: a million of them are 80 MB");
// Also what lets ApplyOrder and CopyRowFrom assign whole records. A field that owns memory, such
// as a std::string, would break this, so texts belong in the store and are kept here as
// references.
static_assert(std::is_trivially_copyable_v<ListingRow> &&
                  std::is_trivially_destructible_v<ListingRow>,
              "rows move with their region's pages and are never destroyed one by one");

namespace {

// Expects kSize or kPacked; any other column is taken as packed.
int SizeShiftOf(int column) {
    return column == column::kSize ? ListingRow::kSizeShift : ListingRow::kPackedShift;
}

// A plain decimal number that prints back the same: no sign, no leading zero, fits 64 bits.
bool IsCanonicalNumber(std::string_view text, uint64_t& value) {
    // Nineteen digits at most: 9999999999999999999 still fits below 2^64, so the loop cannot
    // overflow. Twenty-digit numbers are refused even where they would fit, and "007" is refused
    // because it would print back as "7". On false, value may hold a partial result: "12a" leaves
    // 12.
    if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return true;
}

} // namespace

// A null store is replaced by a new one, so the other methods use store_ without checking it.
ListingGrid::ListingGrid(std::shared_ptr<TextStore> store)
    : store_(store ? std::move(store) : std::make_shared<TextStore>()) {}

// Rows and rare cells hold references into the old store, so they go together with it. Header
// texts, the folder text and the sort prefixes stay; only the sort column is reset.
void ListingGrid::Clear(std::shared_ptr<TextStore> store) {
    rows_.Release();
    count_ = 0;
    extras_.clear();
    sortColumn_ = -1;
    store_ = store ? std::move(store) : std::make_shared<TextStore>();
}

// The count includes the header: 11 gives ten data rows, while 1 and 0 both give none.
void ListingGrid::SetRowCount(size_t rows) {
    size_t wanted = rows > 0 ? rows - 1 : 0;
    if (wanted < count_) {
        // Rows cut away give their rare cells back.
        for (size_t i = wanted; i < count_; ++i) {
            ListingRow& record = RecordAt(i);
            if (record.extra) extras_[record.extra - 1].clear();
        }
        // The cut records stay in the region untouched; AppendRow constructs a fresh record over
        // such a slot, so old flags and extra links do not come back.
        count_ = wanted;
        return;
    }
    while (count_ < wanted)
        AppendRow();
}

// Capacity is in bytes. When the next record does not fit, room is reserved for twice the present
// rows, or kFirstRows if that is more, so 1000 full rows grow to room for 2000. The region may
// move then: do not hold a ListingRow reference across this call. Returns the new row's number,
// which is also the new count.
size_t ListingGrid::AppendRow() {
    if ((count_ + 1) * sizeof(ListingRow) > rows_.Capacity())
        rows_.Reserve(std::max(kFirstRows, 2 * count_) * sizeof(ListingRow));
    ::new (static_cast<void*>(Records() + count_)) ListingRow();
    ++count_;
    return count_;
}

// Cut from the path at each call, so setting the path cell changes name and type with it. The row
// must be a data row; unlike TypeText, nothing is checked here.
std::string_view ListingGrid::NamePart(size_t row) const {
    const ListingRow& record = Row(row);
    return NamePartOf(store_->View(record.path), record.Has(ListingRow::kCutNameAtColon),
                      !record.Has(ListingRow::kBackslashInName));
}

std::string_view ListingGrid::TypeText(size_t row) const {
    if (row == 0) return header_[column::kType];
    if (row > count_) return {};
    // A stored text wins over the folder flag and the extension, even when it is empty: a type set
    // to "" shows as blank.
    if (const TextRef* text = FindExtra(row, column::kType)) return store_->View(*text);
    const ListingRow& record = Row(row);
    if (record.Has(ListingRow::kFolder)) return folderText_;
    return record.Has(ListingRow::kReduced) ? std::string_view() : ExtensionOf(NamePart(row));
}

// A linear search, as a row has few rare cells. The pointer goes stale once a cell is added to or
// removed from the same row's list.
const TextRef* ListingGrid::FindExtra(size_t row, int column) const {
    uint32_t extra = Row(row).extra;
    if (extra == 0) return nullptr;
    for (const auto& [cellColumn, ref] : extras_[extra - 1])
        if (cellColumn == column) return &ref;
    return nullptr;
}

TextRef* ListingGrid::FindExtra(size_t row, int column) {
    return const_cast<TextRef*>(std::as_const(*this).FindExtra(row, column));
}

void ListingGrid::SetExtra(size_t row, int column, std::string_view text) {
    if (TextRef* existing = FindExtra(row, column)) {
        *existing = store_->Store(text);
        return;
    }
    ListingRow& record = Row(row);
    if (record.extra == 0) {
        extras_.emplace_back();
        // Taken after the append, so the size is the one-based index: with three lists present,
        // the new one sits at index 3 and extra becomes 4.
        record.extra = static_cast<uint32_t>(extras_.size());
    }
    extras_[record.extra - 1].emplace_back(static_cast<uint8_t>(column), store_->Store(text));
}

// The row keeps its list even when it becomes empty, and a later SetExtra fills it again.
void ListingGrid::RemoveExtra(size_t row, int column) {
    uint32_t extra = Row(row).extra;
    if (extra == 0) return;
    std::erase_if(extras_[extra - 1], [&](const auto& cell) { return cell.first == column; });
}

// The size state alone decides what is shown, so a number left in the record from before does not
// appear once the state is empty or text.
std::string ListingGrid::SizeCell(size_t row, int column) const {
    const ListingRow& record = Row(row);
    switch (record.SizeStateOf(SizeShiftOf(column))) {
    case ListingRow::kSizeNumber:
        return std::to_string(column == column::kSize ? record.size : record.packed);
    case ListingRow::kSizeText: {
        const TextRef* text = FindExtra(row, column);
        return text ? std::string(store_->View(*text)) : std::string();
    }
    default:
        return {};
    }
}

std::string ListingGrid::Cell(size_t row, int column) const {
    if (column < 0 || column >= column::kCount) return {};
    if (row == 0) return header_[column];
    if (row > count_) return {};
    const ListingRow& record = Row(row);
    // Stored texts override the derived columns too, such as name or sort key. The two size
    // columns are left to SizeCell, where the state decides whether a stored text counts.
    if (const TextRef* text = FindExtra(row, column);
        text && column != column::kSize && column != column::kPacked)
        return std::string(store_->View(*text));
    bool reduced = record.Has(ListingRow::kReduced);
    switch (column) {
    case column::kName: {
        if (reduced) return {};
        std::string name(NamePart(row));
        if (!name.empty() && record.Has(ListingRow::kEncrypted)) name += " *";
        return name;
    }
    case column::kType:
        return std::string(TypeText(row));
    case column::kSize:
    case column::kPacked:
        return SizeCell(row, column);
    case column::kModified:
        return std::string(store_->View(record.modified));
    case column::kCreated:
        return std::string(store_->View(record.created));
    case column::kAccessed:
        return std::string(store_->View(record.accessed));
    case column::kMethod:
        return std::string(store_->Pooled(record.method));
    case column::kAttributes:
        return std::string(store_->Pooled(record.attributes));
    case column::kHash:
        return std::string(store_->View(record.hash));
    case column::kPath:
        return std::string(store_->View(record.path));
    case column::kNameKey:
        return std::string(store_->View(record.nameKey));
    case column::kSizeKey:
    case column::kPackedKey:
        if (reduced) return {};
        return NumericSortKey(
            SizeCell(row, column == column::kSizeKey ? column::kSize : column::kPacked));
    case column::kSelection: {
        // Two bits hold three values: 0 is an empty cell, 1 is "0" and 2 is "1", so an unset mark
        // differs from one set to "0".
        uint32_t mark = (record.flags >> ListingRow::kSelectionShift) & 3u;
        return mark == 0 ? std::string() : mark == 1 ? "0" : "1";
    }
    case column::kSortKey:
        // Built at each read from the current sort state, so a change of column or prefix needs no
        // update of the rows.
        if (sortColumn_ < 0) return {};
        if (sortColumn_ == column::kSortKey) // no column behind the key: the prefix alone
            return record.Has(ListingRow::kFolder) ? folderPrefix_ : filePrefix_;
        return (record.Has(ListingRow::kFolder) ? folderPrefix_ : filePrefix_) +
               ColumnSortValue(*this, sortColumn_, row);
    default:
        return {};
    }
}

// The counterpart of Cell. Columns or rows out of range are ignored, and rows are not added here:
// call AppendRow or SetRowCount first.
void ListingGrid::SetCell(size_t row, int column, std::string_view text) {
    if (column < 0 || column >= column::kCount) return;
    if (row == 0) {
        header_[column] = text;
        return;
    }
    if (row > count_) return;
    ListingRow& record = Row(row);
    switch (column) {
    case column::kType:
        // The folder type is kept as a flag alone, so the old override must go or it would hide
        // the flag. Any other text clears the flag and is stored, even if it equals the extension.
        if (text == folderText_) {
            record.flags |= ListingRow::kFolder;
            RemoveExtra(row, column);
        } else {
            record.flags &= ~uint32_t(ListingRow::kFolder);
            SetExtra(row, column, text);
        }
        return;
    case column::kSize:
    case column::kPacked:
        SetSizeText(row, column, text);
        return;
    case column::kModified:
        record.modified = store_->Store(text);
        return;
    case column::kCreated:
        record.created = store_->Store(text);
        return;
    case column::kAccessed:
        record.accessed = store_->Store(text);
        return;
    case column::kMethod:
        record.method = store_->Pool(text);
        return;
    case column::kAttributes:
        record.attributes = store_->Pool(text);
        return;
    case column::kHash:
        record.hash = store_->Store(text);
        return;
    case column::kPath:
        record.path = store_->Store(text);
        return;
    case column::kNameKey:
        record.nameKey = store_->Store(text);
        return;
    case column::kSelection:
        if (text == "0" || text == "1" || text.empty()) {
            uint32_t mark = text.empty() ? 0 : text == "0" ? 1 : 2;
            record.flags = (record.flags & ~(3u << ListingRow::kSelectionShift)) |
                           (mark << ListingRow::kSelectionShift);
            // Cell looks at stored texts first, so one left from an earlier unusual value would
            // hide the new mark.
            RemoveExtra(row, column);
        } else {
            SetExtra(row, column, text);
        }
        return;
    default:
        // Clipboard mark, comment, thumbnail, and texts put over the derived columns.
        SetExtra(row, column, text);
        return;
    }
}

// Keeps the text exact: "1234" becomes a number, while "007" or "12 KB" stays text in the rare
// cells, since the number would print differently or not at all.
void ListingGrid::SetSizeText(size_t row, int column, std::string_view text) {
    ListingRow& record = Row(row);
    int shift = SizeShiftOf(column);
    uint64_t value = 0;
    if (text.empty()) {
        record.SetSizeState(shift, ListingRow::kSizeEmpty);
        RemoveExtra(row, column);
    } else if (IsCanonicalNumber(text, value)) {
        SetSizeNumber(row, column, value);
    } else {
        record.SetSizeState(shift, ListingRow::kSizeText);
        SetExtra(row, column, text);
    }
}

void ListingGrid::SetSizeNumber(size_t row, int column, uint64_t value) {
    ListingRow& record = Row(row);
    (column == column::kSize ? record.size : record.packed) = value;
    // Must come before the new state is set, as the old state tells whether a text is there to
    // remove. Checking it spares a list search for rows that were already numeric or empty.
    if (record.SizeStateOf(SizeShiftOf(column)) == ListingRow::kSizeText) RemoveExtra(row, column);
    record.SetSizeState(SizeShiftOf(column), ListingRow::kSizeNumber);
}

void ListingGrid::CopyRowFrom(const ListingGrid& source, size_t sourceRow, size_t row) {
    // With one store the text references mean the same in both grids, so the record is copied
    // whole. Its extra does not: it indexes the source grid's own lists, so this row's link is
    // saved and put back.
    if (source.store_ == store_) {
        ListingRow& record = Row(row);
        uint32_t ownExtra = record.extra;
        record = source.Row(sourceRow);
        record.extra = ownExtra;
        if (ownExtra) extras_[ownExtra - 1].clear();
        if (uint32_t extra = source.Row(sourceRow).extra) {
            if (&source == this) {
                // A copy, since the source row keeps its list. Sharing one index would make an
                // edit in either row show in both.
                auto cells = extras_[extra - 1];
                if (!ownExtra) {
                    extras_.push_back(std::move(cells));
                    record.extra = static_cast<uint32_t>(extras_.size());
                } else {
                    extras_[ownExtra - 1] = std::move(cells);
                }
            } else if (!source.extras_[extra - 1].empty()) {
                if (!ownExtra) {
                    extras_.emplace_back();
                    record.extra = static_cast<uint32_t>(extras_.size());
                }
                extras_[record.extra - 1] = source.extras_[extra - 1];
            }
        }
        return;
    }
    // Different stores: text by text. The record's own texts first, then what only text shows.
    ListingRow& record = Row(row);
    const ListingRow& from = source.Row(sourceRow);
    const TextStore& other = *source.store_;
    record.path = store_->Store(other.View(from.path));
    record.nameKey = store_->Store(other.View(from.nameKey));
    record.modified = store_->Store(other.View(from.modified));
    record.created = store_->Store(other.View(from.created));
    record.accessed = store_->Store(other.View(from.accessed));
    record.hash = store_->Store(other.View(from.hash));
    record.attributes = store_->Pool(other.Pooled(from.attributes));
    record.method = store_->Pool(other.Pooled(from.method));
    record.size = from.size;
    record.packed = from.packed;
    // Emptied first, or a rare cell that the source row lacks would keep its old text here. The
    // list itself stays linked and is refilled below.
    if (record.extra) extras_[record.extra - 1].clear();
    record.flags = from.flags;
    if (from.extra)
        for (const auto& [cellColumn, ref] : source.extras_[from.extra - 1])
            SetExtra(row, cellColumn, other.View(ref));
}

// order[i] is the zero-based old position of the record that ends at i, so {2, 0, 1} turns A B C
// into C A B. Each position must occur exactly once; only the length is checked, and a wrong
// length leaves the rows as they are.
void ListingGrid::ApplyOrder(const std::vector<uint32_t>& order) {
    if (order.size() != count_) return;
    // Follows each cycle of the permutation: every record moves once, with one spare record.
    std::vector<bool> placed(count_, false);
    for (size_t start = 0; start < count_; ++start) {
        if (placed[start]) continue;
        // Saved because the first move overwrites it. For {2, 0, 1}, A is set aside, C goes to 0,
        // B to 2, and then position 1 asks for the start and gets A. The rare cells need no move,
        // as each record carries its index along.
        ListingRow spare = RecordAt(start);
        size_t target = start;
        for (;;) {
            placed[target] = true;
            size_t from = order[target];
            if (from == start) {
                RecordAt(target) = spare;
                break;
            }
            RecordAt(target) = RecordAt(from);
            target = from;
        }
    }
}

void ListingGrid::SetSortKeyState(int sortColumn, std::string folderPrefix,
                                  std::string filePrefix) {
    sortColumn_ = sortColumn;
    folderPrefix_ = std::move(folderPrefix);
    filePrefix_ = std::move(filePrefix);
}

// Rare-cell lists count by capacity, so lists emptied by a cut or a removal still weigh in.
size_t ListingGrid::MemoryBytes() const {
    // Pages of the region beyond the rows written are not taken until written.
    size_t bytes = count_ * sizeof(ListingRow);
    bytes += extras_.capacity() * sizeof(extras_[0]);
    for (const auto& cells : extras_)
        bytes += cells.capacity() * sizeof(cells[0]);
    // A store shared with other grids is counted by each of them.
    return bytes + store_->MemoryBytes();
}

} // namespace listing
