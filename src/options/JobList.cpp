/*
 * Keeps a list of files and folders as plain records and produces the text of a grid cell only
 * when asked. Cell first looks for a text stored on the row, then derives one from the fields;
 * SetCell writes into the fields where it can. Beside the rows lie their path hashes and an
 * open-addressing table of row numbers, which lets Contains find a path without scanning. These
 * three must agree, so whatever changes a path or moves rows also renews the hashes or the table.
 * Grid rows count from 1 below the header, rows_ from 0.
 */
#include "options/JobList.h"

#include "platform/FolderListing.h"
#include "util/SizeFormatting.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Only a forward slash separates components; a path without one comes back whole.
std::string LastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    if (slash + 1 == path.size()) return path == "/" ? "/" : path.substr(0, slash);
    return path.substr(slash + 1);
}

// The extension with its dot as written, of the name part only.
std::string ExtensionAsWritten(const std::string& path) {
    const std::string name = LastComponent(path);
    // The last dot counts, so "x.tar.gz" gives ".gz", and a name such as ".profile" is all
    // extension.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Gives the order of the column 9 texts, prefix first and then path, without building those
// strings for every comparison.
int CompareNameKeys(const JobListDisplay& display, const JobListRow& a, const JobListRow& b) {
    const char pa = a.isFolder ? display.folderKeyPrefix : display.fileKeyPrefix;
    const char pb = b.isFolder ? display.folderKeyPrefix : display.fileKeyPrefix;
    if (pa != pb) return pa < pb ? -1 : 1;
    return a.path.compare(b.path);
}

} // namespace

// Builds a text whose alphabetical order is the numeric order, by putting the number of digits in
// front, and the length of that count before it. 1234 becomes "1" "4" "1234", and 1234567890
// becomes "2" "10" "1234567890", which sorts later. A uint64_t has at most 20 digits, so the first
// character is 1 or 2.
std::string SizeKey(uint64_t bytes) {
    const std::string digits = std::to_string(bytes);
    const std::string length = std::to_string(digits.size());
    return std::to_string(length.size()) + length + digits;
}

std::string JobListTimeText(int64_t secondsSinceEpoch) {
    const platform::LocalTimeParts t = platform::LocalTimeOf(secondsSinceEpoch);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

JobList::JobList(JobListKind kind) : kind_(kind) {}

namespace {

// Rows and lookups must hash through this same function. Taking a view lets Contains search
// without making a string.
uint64_t PathHashOf(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

} // namespace

// Probes from the hash's slot onward until the path or an empty slot turns up. The table is kept
// at most half full, so an empty slot exists and the loop ends.
bool JobList::Contains(std::string_view path) const {
    if (slots_.empty()) return false;
    const uint64_t hash = PathHashOf(path);
    // Works as a remainder only because the table size is a power of two.
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t row = slots_[slot];
        if (row == kEmptySlot) return false;
        // Comparing hashes first avoids most path comparisons; the path still decides, since
        // different paths can share a hash.
        if (hashes_[row] == hash && rows_[row].path == path) return true;
    }
}

// Needs the row's hash in place and a free slot. Equal paths aren't merged: each row takes a slot
// of its own.
void JobList::IndexRow(uint32_t row) {
    const size_t mask = slots_.size() - 1;
    size_t slot = hashes_[row] & mask;
    while (slots_[slot] != kEmptySlot)
        slot = (slot + 1) & mask;
    slots_[slot] = row;
}

void JobList::Append(JobListRow row) {
    // The hash is taken before the move, which may leave row.path empty.
    hashes_.push_back(PathHashOf(row.path));
    rows_.push_back(std::move(row));
    // The new row is already counted: with 16 slots the ninth row makes 18 > 16, and the table
    // grows to 32. The rebuild enters the new row too, so IndexRow must not run again.
    if (rows_.size() * 2 > slots_.size()) {
        RebuildIndex();
        return;
    }
    IndexRow(static_cast<uint32_t>(rows_.size() - 1));
}

void JobList::Reserve(size_t rows) {
    rows_.reserve(rows);
    hashes_.reserve(rows);
    // Sizes the table once for the expected rows: 1000 rows need 2002 slots and get 2048, so
    // appending them causes no rebuild.
    if (rows * 2 > slots_.size()) RebuildSlots(rows);
}

void JobList::Clear() {
    rows_.clear();
    hashes_.clear();
    // Without slots, Contains answers false at once and the next Append builds a new table.
    slots_.clear();
    currentRow = 0;
}

void JobList::SetRows(std::vector<JobListRow> rows) {
    rows_ = std::move(rows);
    RebuildIndex();
    // A current row past the new end goes to the first row, or to 0 when the list is empty.
    if (currentRow > static_cast<int>(rows_.size())) currentRow = rows_.empty() ? 0 : 1;
}

void JobList::RebuildIndex() {
    hashes_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        hashes_[i] = PathHashOf(rows_[i].path);
    RebuildSlots();
}

void JobList::RebuildSlots(size_t expectedRows) {
    size_t size = 16;
    // The spare 2 keeps slots free even in a tiny table: 7 rows fit in 16 slots, 8 rows need 18
    // and get 32.
    while (size < std::max(rows_.size(), expectedRows) * 2 + 2)
        size *= 2;
    slots_.assign(size, kEmptySlot);
    for (size_t i = 0; i < rows_.size(); ++i)
        IndexRow(static_cast<uint32_t>(i));
}

// dataIndex counts from 0, unlike a grid row, and must be in range. Setting counted is what makes
// the folder's size key take its bytes into account.
void JobList::SetFolderTotals(size_t dataIndex, int32_t folders, int32_t files, uint64_t bytes,
                              uint64_t estimate) {
    JobListRow& row = rows_[dataIndex];
    row.folders = folders;
    row.files = files;
    row.bytes = bytes;
    row.estimate = estimate;
    row.counted = true;
}

// Derives a cell from the fields alone and ignores texts stored on the row. Columns 4 to 7 depend
// on the list kind and on whether the row is a folder, so a change there needs checking for both
// kinds.
std::string JobList::FieldCell(const JobListRow& row, int column) const {
    const bool add = kind_ == JobListKind::Add;
    switch (column) {
    case 1:
        return LastComponent(row.path);
    case 2:
        return row.isFolder ? display.folderTypeText : ExtensionAsWritten(row.path);
    case 3:
        return FormatByteSize(std::to_string(row.bytes), display.sizeUnitMode);
    case 4:
        if (row.isFolder || add) return std::to_string(row.folders);
        return row.archiveMark ? std::string(1, row.archiveMark) : std::string();
    case 5:
        if (row.isFolder || add) return std::to_string(row.files);
        return row.hasDetails ? JobListTimeText(row.modified) : std::string();
    case 6:
        if (!row.hasDetails) return {};
        return row.isFolder || add ? JobListTimeText(row.modified)
                                   : AttributesToLetters(row.attributes);
    case 7:
        return row.hasDetails && (row.isFolder || add) ? AttributesToLetters(row.attributes)
                                                       : std::string();
    case 8:
        return row.path;
    case 9:
        return (row.isFolder ? display.folderKeyPrefix : display.fileKeyPrefix) + row.path;
    case 10:
        // "0" sorts ahead of every SizeKey, as those start with 1 or 2.
        return row.isFolder && !row.counted ? "0" : SizeKey(row.bytes);
    case 11:
        return row.marked ? "1" : "0";
    case 12:
        return std::to_string(row.bytes);
    case 15:
        if (row.isFolder && !add) return "0";
        return add ? std::to_string(row.estimate) : std::string();
    default:
        return {};
    }
}

std::string JobList::Cell(size_t gridRow, int column) const {
    if (column < 0 || column >= kJobListColumns) return {};
    if (gridRow == 0) return display.headers[static_cast<size_t>(column)];
    if (gridRow > rows_.size()) return {};
    const JobListRow& row = rows_[gridRow - 1];
    // A text stored on the row wins over the one derived from its fields.
    for (const auto& [textColumn, text] : row.texts)
        if (textColumn == column) return text;
    return FieldCell(row, column);
}

void JobList::SetCell(size_t gridRow, int column, const std::string& text) {
    if (column < 0 || column >= kJobListColumns) return;
    if (gridRow == 0) {
        display.headers[static_cast<size_t>(column)] = text;
        return;
    }
    if (gridRow > rows_.size()) return;
    JobListRow& row = rows_[gridRow - 1];
    auto& texts = row.texts;
    // The old stored text goes first; otherwise Cell would keep returning it in place of a field
    // set below.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [column](const auto& cell) { return cell.first == column; }),
                texts.end());
    if (column == kJobColPath) {
        row.path = text;
        // The hash depends on the path, so the whole index is renewed. Each path written costs
        // time in proportion to the list.
        RebuildIndex();
        return;
    }
    if (column == kJobColMark) {
        row.marked = text == "1";
        return;
    }
    if (column == kJobColBytes) {
        // Text that isn't a number falls through and is kept as a stored text, leaving the byte
        // count as it was.
        if (auto bytes = ParseUnsigned64(text)) {
            row.bytes = *bytes;
            return;
        }
    }
    // Stored only when it differs from what the fields give, so rows without special texts stay
    // small and can take the quick comparisons when sorting.
    if (FieldCell(row, column) != text) texts.emplace_back(static_cast<uint8_t>(column), text);
}

// Sorts row numbers first and moves the rows only at the end. currentRow keeps its number, so it
// may stand on a different row afterwards.
void JobList::SortByColumn(int column, const std::function<void()>& between) {
    std::vector<uint32_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    // Other columns are compared on their texts, made once per row.
    const bool special =
        column == kJobColNameKey || column == kJobColPath || column == kJobColSizeKey;
    std::vector<std::string> texts;
    if (!special) {
        texts.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            texts.push_back(Cell(i + 1, column));
    }
    auto compare = [&](uint32_t a, uint32_t b) -> int {
        if (!special) return texts[a].compare(texts[b]);
        const JobListRow& ra = rows_[a];
        const JobListRow& rb = rows_[b];
        // A stored text may replace the cell being sorted on, so the field comparisons serve only
        // when neither row has one.
        const bool plain = ra.texts.empty() && rb.texts.empty();
        if (plain && column == kJobColNameKey) return CompareNameKeys(display, ra, rb);
        if (plain && column == kJobColPath) return ra.path.compare(rb.path);
        if (plain && column == kJobColSizeKey) {
            const uint64_t ka = ra.isFolder && !ra.counted ? 0 : ra.bytes;
            const uint64_t kb = rb.isFolder && !rb.counted ? 0 : rb.bytes;
            // "0" (an uncounted folder) sorts before every key, and keys sort as numbers.
            const bool za = ra.isFolder && !ra.counted;
            const bool zb = rb.isFolder && !rb.counted;
            if (za != zb) return za ? -1 : 1;
            return ka < kb ? -1 : (ka > kb ? 1 : 0);
        }
        return Cell(a + 1, column).compare(Cell(b + 1, column));
    };
    auto before = [&](uint32_t a, uint32_t b) {
        // Descending order swaps the test instead of reversing the result, so equal rows keep
        // their earlier order both ways.
        return ascending ? compare(a, b) < 0 : compare(a, b) > 0;
    };
    // Runs sorted one by one, then merged pairwise: stable, and a long list can let window
    // events through between the pieces.
    constexpr size_t kRun = 4096;
    const size_t n = order.size();
    for (size_t from = 0; from < n; from += kRun) {
        std::stable_sort(order.begin() + static_cast<ptrdiff_t>(from),
                         order.begin() + static_cast<ptrdiff_t>(std::min(n, from + kRun)), before);
        if (between) between();
    }
    std::vector<uint32_t> merged(n);
    // With 10000 rows there are three runs. Width 4096 merges the first two and copies the third,
    // then width 8192 merges the rest.
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t from = 0; from < n; from += 2 * width) {
            const auto first = order.begin() + static_cast<ptrdiff_t>(from);
            const auto middle = order.begin() + static_cast<ptrdiff_t>(std::min(n, from + width));
            const auto last = order.begin() + static_cast<ptrdiff_t>(std::min(n, from + 2 * width));
            auto out = merged.begin() + static_cast<ptrdiff_t>(from);
            auto left = first;
            auto right = middle;
            size_t sinceCall = 0;
            while (left != middle && right != last) {
                // Equal keys take the left run first, which keeps the sort stable.
                *out++ = before(*right, *left) ? *right++ : *left++;
                if (between && ++sinceCall == kRun) {
                    between();
                    sinceCall = 0;
                }
            }
            out = std::copy(left, middle, out);
            std::copy(right, last, out);
            if (between) between();
        }
        order.swap(merged);
    }
    // Rows move into their places along the cycles of the order, without a second copy of
    // the list; hashes move with them.
    size_t moved = 0;
    // Place i takes the row that order[i] names. For order 2, 0, 1 row 0 is held, row 2 moves to
    // place 0, row 1 to place 2, and the held row to place 1.
    for (size_t start = 0; start < n; ++start) {
        if (order[start] == start) continue;
        JobListRow held = std::move(rows_[start]);
        const uint64_t heldHash = hashes_[start];
        size_t at = start;
        while (order[at] != start) {
            const size_t from = order[at];
            rows_[at] = std::move(rows_[from]);
            hashes_[at] = hashes_[from];
            // Marks the place as filled, so the outer loop doesn't go round the same cycle again.
            order[at] = static_cast<uint32_t>(at);
            at = from;
            // At this point one row is held aside and the slots still carry old row numbers, so
            // the callback must not read or change the list.
            if (between && ++moved % kRun == 0) between();
        }
        rows_[at] = std::move(held);
        hashes_[at] = heldHash;
        order[at] = static_cast<uint32_t>(at);
    }
    if (between) between();
    // The hashes moved with their rows and remain right; only the row numbers in the slots have to
    // be entered anew.
    RebuildSlots();
}
