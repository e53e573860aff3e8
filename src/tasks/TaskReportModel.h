#pragma once

#include "tasks/TaskOutput.h"

#include <QAbstractTableModel>
#include <string>
#include <vector>

// The report grid's rows, one column: the tool's output lines as they arrive, then the lines
// kept of its error output, then one empty row. Rows are made displayable when shown; the
// bytes live once, in the TaskOutput.
class TaskReportModel : public QAbstractTableModel {
public:
    explicit TaskReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    TaskOutput output;

    // Empties the report (one empty row).
    void Reset();
    // Shows the lines that arrived since the last call.
    void Refresh();
    // The run has ended: the last line counts, the error lines follow, then the empty row.
    void Finish(const std::vector<std::string>& errorLines);
    // Rows after the lines of the ended run, before the empty row.
    void AddRows(const std::vector<std::string>& rows);
    // Fixed rows in place of the output (the own-console mode).
    void SetRows(const std::vector<std::string>& rows);

    // The raw text of a row, as the tool wrote it.
    std::string RowText(int row) const;
    int RowCount() const { return shownLines_ + static_cast<int>(extra_.size()) + 1; }
    std::vector<std::string> AllRows() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int shownLines_ = 0;
    std::vector<std::string> extra_;
};
