/*
 * Feeds the grid to a Qt table view, turning cells into text, icons and alignment on request. Grid
 * row 0 is the header, so model row r reads grid row r + 1, and list column c reads grid column c
 * + 1. Reset must follow a refill of the grid, because the row count is taken only there. While
 * frozen, the view is served from texts drawn earlier and the grid is not read through data.
 */
#include "browser/BrowserListModel.h"

#include "util/SizeFormatting.h"

#include <algorithm>

namespace column = listing::column;

namespace {

constexpr int kShownCacheLimit = 8192;

// The low 8 bits hold the column, enough for the 12 list columns, and the row sits above them: row
// 2, column 3 gives 515.
quint64 CacheKey(int row, int column) {
    return (quint64(uint32_t(row)) << 8) | quint64(column);
}

} // namespace

BrowserListModel::BrowserListModel(const listing::ListingGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    folderIcon_ = icons_.icon(QFileIconProvider::Folder);
    fileIcon_ = icons_.icon(QFileIconProvider::File);
    // The plain file icon is the fallback when the theme has no archive icon, so it has to be
    // loaded first.
    archiveIcon_ = QIcon::fromTheme("package-x-generic", fileIcon_);
}

int BrowserListModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for children of valid parents too; a flat table has to answer 0.
    return parent.isValid() ? 0 : rows_;
}

int BrowserListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : browser::kListColumnCount;
}

QString BrowserListModel::CellText(int row, int listColumn) const {
    const std::string cell = grid_.Cell(size_t(row) + 1, listColumn + 1);
    if (listColumn == 2 || listColumn == 3)
        return QString::fromStdString(FormatByteSize(cell, sizeUnitMode_));
    return QString::fromStdString(cell);
}

QIcon BrowserListModel::IconFor(int row) const {
    const size_t gridRow = size_t(row) + 1;
    // A null thumbnail falls through to the next source, but an icon source, once set, decides
    // alone and the built-in icons are not reached.
    if (thumbnailSource_) {
        QIcon thumbnail = thumbnailSource_(gridRow);
        if (!thumbnail.isNull()) return thumbnail;
    }
    if (iconSource_) return iconSource_(gridRow);
    if (grid_.IsFolderRow(gridRow)) return folderIcon_;
    const std::string flag = grid_.Cell(gridRow, column::kPacked);
    return flag == "+" || flag == "." ? archiveIcon_ : fileIcon_;
}

QVariant BrowserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    const int listColumn = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const quint64 key = CacheKey(index.row(), listColumn);
        // A cell that was not drawn before freezing has no entry and shows as empty text. Outside
        // the frozen state the cache is only written, so changed cells are read anew from the
        // grid.
        if (frozen_) return shown_.value(key);
        QString text = CellText(index.row(), listColumn);
        // Emptying the whole cache when it passes the limit bounds its memory while a long list is
        // scrolled.
        if (shown_.size() > kShownCacheLimit) shown_.clear();
        shown_.insert(key, text);
        return text;
    }
    case Qt::DecorationRole:
        if (listColumn != 0 || frozen_) return {};
        return IconFor(index.row());
    case Qt::TextAlignmentRole:
        if (listColumn == 2 || listColumn == 3) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant BrowserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= browser::kListColumnCount)
        return {};
    if (role == Qt::DisplayRole) return captions_[size_t(section)];
    if (role == Qt::TextAlignmentRole && (section == 2 || section == 3))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void BrowserListModel::Reset(int sizeUnitMode) {
    beginResetModel();
    sizeUnitMode_ = sizeUnitMode;
    frozen_ = false;
    shown_.clear();
    const size_t rows = grid_.RowCount() - 1;
    // A grid whose single data row has no path stands for an empty listing and shows no rows.
    const bool onlyEmptyRow = rows == 1 && grid_.Path(1).empty();
    // Qt counts rows as int, so larger grids are cut off at that limit.
    rows_ = onlyEmptyRow ? 0 : int(std::min<size_t>(rows, size_t(INT32_MAX)));
    endResetModel();
}

void BrowserListModel::RowsChanged(size_t firstRow, size_t lastRow) {
    if (frozen_ || rows_ == 0 || firstRow < 1 || lastRow < firstRow) return;
    // Takes grid rows, both ends included: 1 to 3 become model rows 0 to 2. Ends past the list are
    // pulled to the last row, as Qt expects valid indexes.
    const int first = int(std::min<size_t>(firstRow - 1, size_t(rows_ - 1)));
    const int last = int(std::min<size_t>(lastRow - 1, size_t(rows_ - 1)));
    emit dataChanged(index(first, 0), index(last, browser::kListColumnCount - 1),
                     {Qt::DisplayRole});
}

void BrowserListModel::DecorationsChanged(size_t firstRow, size_t lastRow) {
    if (frozen_ || rows_ == 0 || firstRow < 1 || lastRow < firstRow) return;
    const int first = int(std::min<size_t>(firstRow - 1, size_t(rows_ - 1)));
    const int last = int(std::min<size_t>(lastRow - 1, size_t(rows_ - 1)));
    // The Packed column carries a picture's information text.
    emit dataChanged(index(first, 0), index(last, 3), {Qt::DecorationRole, Qt::DisplayRole});
}

void BrowserListModel::Clear() {
    beginResetModel();
    rows_ = 0;
    shown_.clear();
    endResetModel();
}

void BrowserListModel::SetFrozen(bool frozen) {
    // Sends no signal, so the view is not repainted by this; Reset also ends the frozen state.
    frozen_ = frozen;
}

void BrowserListModel::SetCaptions(
    const std::array<std::string, browser::kListColumnCount>& captions) {
    for (size_t i = 0; i < captions.size(); ++i)
        captions_[i] = QString::fromStdString(captions[i]);
    emit headerDataChanged(Qt::Horizontal, 0, browser::kListColumnCount - 1);
}

// Reads the grid directly, past the cache, so it gives current text even while frozen.
QString BrowserListModel::RowText(int row) const {
    QStringList cells;
    for (int c = 0; c < browser::kListColumnCount; ++c)
        cells << CellText(row, c);
    return cells.join('\t');
}

void BrowserListModel::RemoveItems(int first, int count) {
    // Counts model rows from 0, unlike RowsChanged. The grid must lose the same rows before the
    // view reads again, since the row mapping is fixed.
    if (count <= 0 || first < 0 || first + count > rows_) return;
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows_ -= count;
    // The keys contain row numbers, and the rows behind the gap have moved up.
    shown_.clear();
    endRemoveRows();
}
