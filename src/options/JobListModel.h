#pragma once

#include "options/JobList.h"

#include <QAbstractTableModel>

// A view of one job list: the header row is the view's header, data rows are rows 0.. of the
// model. Nothing is editable, so the grid's own cut and paste never change a row.
class JobListModel : public QAbstractTableModel {
public:
    JobListModel(JobList& list, QObject* parent);

    JobList& list() { return list_; }
    // Tells the views that the rows changed (after any change of the list).
    void Reset();
    // Tells the views that cells of the rows changed, the row count staying.
    void Repaint();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    JobList& list_;
};
