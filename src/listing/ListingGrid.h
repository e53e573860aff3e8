#pragma once

#include "listing/GrowingRegion.h"
#include "listing/TextStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

// Columns of the listing model. Row 0 is the header; items start at row 1.
namespace column {
inline constexpr int kClipboardMark = 0;
inline constexpr int kName = 1; // the name after the last separator, " *" when encrypted
inline constexpr int kType = 2; // the extension with its dot, or the folder text
inline constexpr int kSize = 3;
inline constexpr int kPacked = 4;
inline constexpr int kModified = 5;
inline constexpr int kCreated = 6;
inline constexpr int kAccessed = 7;
inline constexpr int kMethod = 8;
inline constexpr int kComment = 9;
inline constexpr int kAttributes = 10;
inline constexpr int kHash = 11; // CRC or hash; content counts on indexed folder rows
inline constexpr int kPath = 12;
inline constexpr int kNameKey = 13;
inline constexpr int kSizeKey = 14;
inline constexpr int kPackedKey = 15;
inline constexpr int kSelection = 16;
inline constexpr int kSortKey = 17; // key of the current sort column
inline constexpr int kThumbnail = 18;
inline constexpr int kCount = 19;
} // namespace column

// One item of a listing in 80 bytes. Texts live in the grid's TextStore; the name, the type and
// the numeric sort keys are not stored but follow from the path, the flags and the sizes.
struct ListingRow {
    enum Flags : uint32_t {
        kFolder = 1u << 0,           // the type column holds the folder text
        kEncrypted = 1u << 1,        // the name column shows " *" after the name
        kCutNameAtColon = 1u << 2,   // the name starts after a ":" too (7z plain and unrar lists)
        kReduced = 1u << 3,          // pre-scan row: no name, no file type, no numeric keys
        kSizeShift = 4,              // 2 bits: SizeState of the size column
        kPackedShift = 6,            // 2 bits: SizeState of the packed-size column
        kSelectionShift = 8,         // 2 bits: 0 empty, 1 "0", 2 "1"
        kBackslashInName = 1u << 10, // a row of the disk: "\" is a name character there
    };
    enum SizeState : uint32_t {
        kSizeEmpty = 0,
        kSizeNumber = 1,
        kSizeText = 2
    };

    TextRef path;     // column 12
    TextRef nameKey;  // column 13
    TextRef modified; // column 5
    TextRef created;  // column 6
    TextRef accessed; // column 7
    TextRef hash;     // column 11
    uint64_t size = 0;
    uint64_t packed = 0;
    uint32_t attributes = 0; // pooled text, column 10
    uint32_t method = 0;     // pooled text, column 8
    uint32_t flags = 0;
    uint32_t extra = 0; // 1 + index of the row's rare cells, 0 when it has none

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    SizeState SizeStateOf(int shift) const { return SizeState((flags >> shift) & 3u); }
    void SetSizeState(int shift, SizeState state) {
        flags = (flags & ~(3u << shift)) | (uint32_t(state) << shift);
    }
};

// The listing model: a hidden table of 19 text columns whose rows are compact records, built for a
// million rows. Every cell reads as text (Cell); parsers write records directly (Row, AppendRow)
// and generic callers write any cell as text (SetCell).
class ListingGrid {
public:
    explicit ListingGrid(std::shared_ptr<TextStore> store = nullptr);
    ListingGrid(const ListingGrid&) = delete;
    ListingGrid& operator=(const ListingGrid&) = delete;

    // The folder text of the type column (" [folder]" in English).
    void SetFolderText(std::string text) { folderText_ = std::move(text); }
    const std::string& FolderText() const { return folderText_; }

    // Cuts the grid to its header row; texts go to a new store, or to the one given (shared with
    // another grid so that rows can be copied without copying their texts).
    void Clear(std::shared_ptr<TextStore> store = nullptr);
    size_t RowCount() const { return count_ + 1; }
    // Cuts or extends with empty rows; never below the header row.
    void SetRowCount(size_t rows);
    // A new empty row at the end; returns its number.
    size_t AppendRow();

    ListingRow& Row(size_t row) { return RecordAt(row - 1); }
    const ListingRow& Row(size_t row) const { return RecordAt(row - 1); }
    TextStore& Store() { return *store_; }
    const TextStore& Store() const { return *store_; }
    const std::shared_ptr<TextStore>& SharedStore() const { return store_; }

    std::string Cell(size_t row, int column) const;
    void SetCell(size_t row, int column, std::string_view text);

    bool IsFolderRow(size_t row) const { return row > 0 && Row(row).Has(ListingRow::kFolder); }
    std::string_view Path(size_t row) const { return store_->View(Row(row).path); }
    // The name without the encrypted mark.
    std::string_view NamePart(size_t row) const;
    // The type column's text (what Cell gives for it), without a copy.
    std::string_view TypeText(size_t row) const;
    std::string_view NameKey(size_t row) const { return store_->View(Row(row).nameKey); }

    // Writes a size column (3 or 4) as the tool printed it: a plain decimal number is kept as a
    // number, anything else as text.
    void SetSizeText(size_t row, int column, std::string_view text);
    void SetSizeNumber(size_t row, int column, uint64_t value);

    // Copies a whole row of another grid into row `row` of this one.
    void CopyRowFrom(const ListingGrid& source, size_t sourceRow, size_t row);

    // Reorders the item rows: order[i] is the old index (from 0) of the row that becomes row i + 1.
    void ApplyOrder(const std::vector<uint32_t>& order);

    // What the sort key column (17) shows: the prefixes and the column of the last sort.
    void SetSortKeyState(int sortColumn, std::string folderPrefix, std::string filePrefix);
    // The column whose key column 17 shows; -1 before the first sort.
    int SortKeyColumn() const { return sortColumn_; }

    // The order of the last sort; callers set it before sorting.
    bool descending = false;

    // Bytes taken by rows, rare cells and texts.
    size_t MemoryBytes() const;

private:
    static constexpr size_t kFirstRows = 4096; // the rows of the first reservation

    ListingRow* Records() const { return reinterpret_cast<ListingRow*>(rows_.Data()); }
    ListingRow& RecordAt(size_t index) { return Records()[index]; }
    const ListingRow& RecordAt(size_t index) const { return Records()[index]; }
    TextRef* FindExtra(size_t row, int column);
    const TextRef* FindExtra(size_t row, int column) const;
    void SetExtra(size_t row, int column, std::string_view text);
    void RemoveExtra(size_t row, int column);
    std::string SizeCell(size_t row, int column) const;

    std::shared_ptr<TextStore> store_;
    GrowingRegion rows_; // the records, one after another
    size_t count_ = 0;
    // Cells that few rows hold (clipboard mark, comment, thumbnail, non-numeric sizes, texts put
    // over the derived columns), one small list per row that has any.
    std::vector<std::vector<std::pair<uint8_t, TextRef>>> extras_;
    std::array<std::string, column::kCount> header_;
    std::string folderText_ = " [folder]";
    int sortColumn_ = -1;
    std::string folderPrefix_;
    std::string filePrefix_;
};

} // namespace listing
