/*
 * Presents a StringGrid to Qt's table views and writes their edits back into it. Row 0 of the grid
 * holds the column titles, so model row r is grid row r + 1 in both reading and writing. When the
 * grid is changed other than through setData, GridChanged has to be called for the views to
 * follow.
 */
#include "app/frame/StringGridModel.h"

#include "util/ShownBytes.h"

StringGridModel::StringGridModel(StringGrid& grid, int firstEditable, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), firstEditable_(firstEditable) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // The title row is not counted: a grid of 5 rows shows 4. Cells have no children, hence 0 for
    // a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(grid_.RowCount()) - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_.ColumnCount());
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(
        grid_.Cell(static_cast<size_t>(index.column()), static_cast<size_t>(index.row()) + 1));
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromStdString(grid_.Cell(static_cast<size_t>(section), 0));
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A negative firstEditable_ makes the whole table read-only; 1 protects column 0 alone.
    if (firstEditable_ >= 0 && index.column() >= firstEditable_) flags |= Qt::ItemIsEditable;
    return flags;
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    std::string& cell =
        grid_.Cell(static_cast<size_t>(index.column()), static_cast<size_t>(index.row()) + 1);
    // The view edits the text shown: what the edit left as it was keeps its bytes, so a program
    // path that is not UTF-8 stays that program's path.
    cell = EditedBytes(cell, value.toString().toStdString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // Called after the cell is written, so the handler reads the new text.
    if (onEdited) onEdited();
    return true;
}

void StringGridModel::GridChanged() {
    // A full reset makes the views read counts, titles and cells again, but it also drops their
    // selection and current cell.
    beginResetModel();
    endResetModel();
}
