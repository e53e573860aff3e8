/*
 * Turns the fields a parser collected for one item into a compact grid record and sums sizes for
 * the summary line. The record is filled in a fixed order: the size states share its flag word,
 * and the sort key needs the name, which the grid derives from path and flags. The folder and file
 * counts are only read here, so they must be set before the summary is made.
 */
#include "listing/ListingRows.h"

#include "listing/SortKeys.h"
#include "util/SizeFormatting.h"

#include <limits>

namespace listing {

void MaskExtendedCharacters(std::string& name, unsigned char nameEncoding) {
    if (nameEncoding != 0) return;
    // Where char is signed, a byte such as 0xC3 is negative and would pass as below "~" without
    // the cast.
    for (char& c : name)
        if (static_cast<unsigned char>(c) > '~') c = '?';
}

void ListingTotals::AddValue(uint64_t& total, uint64_t value) {
    // Saturates instead of wrapping: a total never turns small.
    total = value > std::numeric_limits<uint64_t>::max() - total
                ? std::numeric_limits<uint64_t>::max()
                : total + value;
}

void ListingTotals::AddSize(uint64_t& total, std::string_view text) {
    if (auto value = DecimalValue(text)) AddValue(total, *value);
}

std::string MakeListingSummary(const ListingTotals& totals, const ListingOptions& options) {
    std::string summary = std::to_string(totals.dirs) + " " + options.texts.dirs + " " +
                          std::to_string(totals.files) + " " + options.texts.files + " " +
                          FormatByteSize(std::to_string(totals.size), options.byteUnit) + " > " +
                          FormatByteSize(std::to_string(totals.packed), options.byteUnit);
    // Rounded down to whole percent: 50 packed of 200 gives 25, 1999 of 1000 gives 199 and still
    // shows, 2000 of 1000 does not. A zero size total leaves 0, which hides the ratio.
    uint64_t ratio = 0;
    if (totals.size != 0) {
        // Computed in 128 bits: packed x 100 must not overflow for the largest totals.
        ratio = static_cast<uint64_t>(static_cast<unsigned __int128>(totals.packed) * 100 /
                                      totals.size);
    }
    if (ratio >= 2 && ratio <= 199) summary += " (" + std::to_string(ratio) + "%)";
    return summary;
}

void ItemFields::Reset() {
    path.clear();
    hasPath = false;
    folder = false;
    encrypted = false;
    // A text field left out of this list would carry its value into the next item.
    for (std::string* field :
         {&size, &packed, &modified, &created, &accessed, &method, &comment, &attributes, &hash})
        field->clear();
}

void WriteItemRow(ListingGrid& grid, size_t row, const ItemFields& item, RowStyle style,
                  const ListingState& state, const ListingOptions& options, ListingTotals& totals) {
    TextStore& store = grid.Store();
    ListingRow& record = grid.Row(row);
    record.path = store.Store(item.path);
    // Cleared before the size calls, which keep their states in these same bits.
    record.flags = 0;
    if (item.folder) record.flags |= ListingRow::kFolder;
    if (item.encrypted) record.flags |= ListingRow::kEncrypted;
    if (style.cutNameAtColon) record.flags |= ListingRow::kCutNameAtColon;
    if (style.reduced) record.flags |= ListingRow::kReduced;
    grid.SetSizeText(row, column::kSize, item.size);
    grid.SetSizeText(row, column::kPacked, item.packed);
    ListingTotals::AddSize(totals.size, item.size);
    ListingTotals::AddSize(totals.packed, item.packed);
    record.attributes = store.Pool(item.attributes);
    // Dates, method, hash and name key stay untouched here, so a reused row would keep its old
    // ones.
    if (style.reduced) return;
    record.modified = store.Store(item.modified);
    record.created = store.Store(item.created);
    record.accessed = store.Store(item.accessed);
    record.method = store.Pool(item.method);
    record.hash = store.Store(item.hash);
    if (!item.comment.empty()) grid.SetCell(row, column::kComment, item.comment);
    std::string key = item.folder ? state.FolderNameKeyPrefix : state.FileNameKeyPrefix;
    key += MakeNameSortKey(grid.NamePart(row), options.smartNameSorting);
    record.nameKey = store.Store(key);
    grid.SetCell(row, column::kSelection, "0");
}

void KeepOneItemRow(ListingGrid& grid) {
    // The count includes the header, so 2 means one item row.
    if (grid.RowCount() < 2) grid.SetRowCount(2);
}

} // namespace listing
