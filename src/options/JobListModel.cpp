/*
 * Shows a JobList in Qt views without copying it: each cell's text is fetched from the list when a
 * view asks for it. The model holds only a reference, so the list must outlive it, and code that
 * changes the list must call Reset or Repaint for the views to notice. Model rows count from 0,
 * while the list's cells have the header at row 0, so data adds one.
 */
#include "options/JobListModel.h"

#include <QFileIconProvider>
#include <QFileInfo>

JobListModel::JobListModel(JobList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

void JobListModel::Reset() {
    beginResetModel();
    endResetModel();
}

void JobListModel::Repaint() {
    // Without rows there is no valid last cell to name in the signal.
    if (list_.Empty()) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, kJobListColumns - 1));
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell of the table, and cells have no child rows.
    return parent.isValid() ? 0 : static_cast<int>(list_.DataRowCount());
}

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kJobListColumns;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const size_t row = static_cast<size_t>(index.row()) + 1;
    if (role == Qt::DisplayRole) return QString::fromStdString(list_.Cell(row, index.column()));
    if (role == Qt::DecorationRole && index.column() == 0) {
        if (iconSource_) return iconSource_(list_, row);
        // The row's file-type icon, by kind only: no file is opened to draw it.
        static const QFileIconProvider provider;
        const JobListRow& item = list_.Row(row - 1);
        return provider.icon(item.isFolder ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    return {};
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(list_.Cell(0, section));
}

Qt::ItemFlags JobListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
