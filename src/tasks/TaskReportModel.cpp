/*
 * Presents a tool's output to Qt views as a one-column list: first the output lines, then extra
 * rows such as error lines. shownLines_ is the number of output lines already announced to the
 * views, and row numbers are split at it. While a run writes, Refresh announces new lines; Finish
 * closes the run.
 */
#include "tasks/TaskReportModel.h"

void TaskReportModel::Reset() {
    beginResetModel();
    output.Clear();
    shownLines_ = 0;
    extra_.clear();
    endResetModel();
}

void TaskReportModel::Refresh() {
    const int lines = static_cast<int>(output.LineCount());
    // Also keeps an empty range from reaching beginInsertRows.
    if (lines <= shownLines_) return;
    // The empty last row stays last: new rows go in before it.
    beginInsertRows(QModelIndex(), shownLines_, lines - 1);
    shownLines_ = lines;
    endInsertRows();
}

void TaskReportModel::Finish(const std::vector<std::string>& errorLines) {
    // Lines completed by this call must be announced before the extra rows, whose positions start
    // at shownLines_.
    output.Finish();
    Refresh();
    AddRows(errorLines);
}

void TaskReportModel::AddRows(const std::vector<std::string>& rows) {
    if (rows.empty()) return;
    // With 10 output lines and 2 extra rows, three new rows take 12 to 14.
    const int first = shownLines_ + static_cast<int>(extra_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    extra_.insert(extra_.end(), rows.begin(), rows.end());
    endInsertRows();
}

void TaskReportModel::SetRows(const std::vector<std::string>& rows) {
    beginResetModel();
    output.Clear();
    shownLines_ = 0;
    extra_ = rows;
    endResetModel();
}

// Row 12 with 10 shown lines is extra_[2]; rows past the end read as empty.
std::string TaskReportModel::RowText(int row) const {
    if (row < 0) return "";
    if (row < shownLines_) return std::string(output.Line(static_cast<size_t>(row)));
    const size_t index = static_cast<size_t>(row - shownLines_);
    return index < extra_.size() ? extra_[index] : "";
}

std::vector<std::string> TaskReportModel::AllRows() const {
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(RowCount()));
    for (int row = 0; row < RowCount(); ++row)
        rows.push_back(RowText(row));
    return rows;
}

// Rows have no children, so a valid parent counts none.
int TaskReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int TaskReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TaskReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return QString::fromStdString(DisplayText(RowText(index.row())));
}
