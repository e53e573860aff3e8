#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A hidden table of texts: row 0 is the header, data rows start at 1, `Row` is the current row.
class StringGrid {
public:
    explicit StringGrid(size_t columns) : columns_(columns), rows_(1, Cells(columns)) {}

    size_t ColumnCount() const { return columns_; }
    size_t RowCount() const { return rows_.size(); }
    // Never below the header row; new rows are empty.
    void SetRowCount(size_t count) { rows_.resize(count < 1 ? 1 : count, Cells(columns_)); }
    std::string& Cell(size_t column, size_t row) { return rows_.at(row).at(column); }
    const std::string& Cell(size_t column, size_t row) const { return rows_.at(row).at(column); }
    bool HasDataRow() const { return rows_.size() >= 2; }

    size_t Row = 0;

private:
    using Cells = std::vector<std::string>;
    size_t columns_;
    std::vector<Cells> rows_;
};
