#pragma once

#include "util/StringGrid.h"

#include <QAbstractTableModel>
#include <functional>

// Shows a StringGrid in a table view: grid row 0 gives the column captions, data rows 1.. are the
// view's rows. Columns from firstEditable on may be edited in the view; an edit goes into the grid
// and then to onEdited.
class StringGridModel : public QAbstractTableModel {
public:
    StringGridModel(StringGrid& grid, int firstEditable, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Code changed the grid (rows or cells): the view shows it again.
    void GridChanged();

    std::function<void()> onEdited;

private:
    StringGrid& grid_;
    int firstEditable_;
};
