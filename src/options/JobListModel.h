#pragma once

#include "options/JobList.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>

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
    // Where the rows' pictures come from (the program's icon set), by list row; unset, the
    // system's file and folder icons stand in.
    using IconSource = std::function<QIcon(const JobList& list, size_t row)>;
    void SetIconSource(IconSource source) { iconSource_ = std::move(source); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    JobList& list_;
    IconSource iconSource_;
};
