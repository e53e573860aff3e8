#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The job lists of the archive and extract pages: 16 columns read as text (row 0 the header, one
// data row per input), stored compactly so that hundreds of thousands of rows stay small: the path
// once, sizes and times as numbers, the other cells made when read. Column 8, the full path, is
// indexed by a hash set so a duplicate test never scans the list.

enum class JobListKind {
    Add,
    Extract
};

inline constexpr int kJobListColumns = 16;
inline constexpr int kJobColName = 1;
inline constexpr int kJobColType = 2;
inline constexpr int kJobColSize = 3;
inline constexpr int kJobColPath = 8;
inline constexpr int kJobColNameKey = 9;
inline constexpr int kJobColSizeKey = 10;
inline constexpr int kJobColMark = 11;
inline constexpr int kJobColBytes = 12;
inline constexpr int kJobColEstimate = 15;

struct JobListRow {
    std::string path;      // column 8, exactly as added
    uint64_t bytes = 0;    // column 12
    uint64_t estimate = 0; // column 15 of the add list: size times expected percentage
    int64_t modified = 0;  // seconds since the epoch
    int32_t folders = 0;   // column 4 of the add list, and of folder rows
    int32_t files = 0;     // column 5 of the add list, and of folder rows
    uint32_t attributes = 0;
    bool isFolder = false;
    bool hasDetails = false; // time and attributes were read
    bool counted = false;    // a folder row's content was counted
    bool marked = false;     // column 11
    char archiveMark = 0;    // column 4 of an extract file row: '+', '.' or none
    // Cells that were written as text and differ from what the fields give (rare).
    std::vector<std::pair<uint8_t, std::string>> texts;
};

// What the cells need from outside the row.
struct JobListDisplay {
    int sizeUnitMode = 0;
    std::string folderTypeText = " [folder]";
    char folderKeyPrefix = '1';
    char fileKeyPrefix = '2';
    std::array<std::string, kJobListColumns> headers;
};

// Size key of column 10: the digit count of the length, the length, then the digits, so plain
// text order is numeric order ("119" for 9 bytes, "1210" for 10).
std::string SizeKey(uint64_t bytes);
// "yyyy-mm-dd hh:mm:ss" in local time.
std::string JobListTimeText(int64_t secondsSinceEpoch);

class JobList {
public:
    explicit JobList(JobListKind kind);
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    JobListKind kind() const { return kind_; }
    JobListDisplay display;
    bool ascending = true; // the grid's sort order
    int currentRow = 0;    // the grid's current row, 0 none

    size_t DataRowCount() const { return rows_.size(); }
    size_t RowCount() const { return rows_.size() + 1; } // with the header row
    bool Empty() const { return rows_.empty(); }

    // The text of a cell; gridRow 0 is the header. Out of range: empty.
    std::string Cell(size_t gridRow, int column) const;
    // Writes a cell as text; columns 8, 11 and 12 change the row's own fields.
    void SetCell(size_t gridRow, int column, const std::string& text);

    const JobListRow& Row(size_t dataIndex) const { return rows_[dataIndex]; }
    const std::vector<JobListRow>& Rows() const { return rows_; }
    void SetMark(size_t dataIndex, bool marked) { rows_[dataIndex].marked = marked; }
    // Replaces the folder totals of a row.
    void SetFolderTotals(size_t dataIndex, int32_t folders, int32_t files, uint64_t bytes,
                         uint64_t estimate);

    bool Contains(std::string_view path) const;
    void Append(JobListRow row);
    void Reserve(size_t rows);
    void Clear();
    // Replaces every row (a copy of rows taken earlier, or rows rebuilt elsewhere).
    void SetRows(std::vector<JobListRow> rows);
    // Removes the rows for which remove(row) is true, keeping the order of the others.
    template <class Predicate> size_t RemoveIf(Predicate remove) {
        const size_t before = rows_.size();
        std::vector<JobListRow> kept;
        kept.reserve(before);
        for (JobListRow& row : rows_)
            if (!remove(static_cast<const JobListRow&>(row))) kept.push_back(std::move(row));
        SetRows(std::move(kept));
        return before - rows_.size();
    }
    // Stable sort of the data rows by the text of column, in the order of ascending. between,
    // when given, is called often while a long list is sorted (to let window events through).
    void SortByColumn(int column, const std::function<void()>& between = {});

private:
    // Open addressing over row numbers: one flat array, no node per row, so rebuilding it after
    // a sort or a removal costs a few milliseconds for hundreds of thousands of rows.
    static constexpr uint32_t kEmptySlot = UINT32_MAX;
    void RebuildIndex();                        // hashes and slots
    void RebuildSlots(size_t expectedRows = 0); // slots from the hashes
    void IndexRow(uint32_t row);
    std::string FieldCell(const JobListRow& row, int column) const;

    JobListKind kind_;
    std::vector<JobListRow> rows_;
    std::vector<uint64_t> hashes_; // of each row's path
    std::vector<uint32_t> slots_;  // row numbers; the size a power of two, at most half full
};
