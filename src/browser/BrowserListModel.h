#pragma once

#include "browser/BrowserColumns.h"
#include "listing/ListingGrid.h"

#include <QAbstractTableModel>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <functional>

// The browser list's model: reads the listing model cell by cell (list column k shows model
// column k + 1, the size columns through the byte-size formatter), so no row is ever copied.
// Rows are those of the last ShowListing; while a worker rewrites the grid the model is frozen
// and answers from what it last gave the view.
class BrowserListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit BrowserListModel(const listing::ListingGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows the grid's current rows (the empty row of an empty folder is no item).
    void Reset(int sizeUnitMode);
    // The cells of listing rows firstRow..lastRow (from 1) were rewritten in place.
    void RowsChanged(size_t firstRow, size_t lastRow);
    // Removes every item (before a new listing is filled).
    void Clear();
    // Removes count items from first on; the grid drops the same rows afterwards.
    void RemoveItems(int first, int count);
    // While frozen the grid is not read.
    void SetFrozen(bool frozen);
    bool Frozen() const { return frozen_; }
    void SetCaptions(const std::array<std::string, browser::kListColumnCount>& captions);
    // Where the items' pictures come from (the program's image lists), by listing row; unset, the
    // system's file and folder icons stand in.
    using IconSource = std::function<QIcon(size_t gridRow)>;
    void SetIconSource(IconSource source) { iconSource_ = std::move(source); }
    // A row's thumbnail or program icon, asked before the icon source; a null icon: none.
    void SetThumbnailSource(IconSource source) { thumbnailSource_ = std::move(source); }
    // The pictures of rows firstRow..lastRow (from 1) changed.
    void DecorationsChanged(size_t firstRow, size_t lastRow);
    // The cells of a row as the list shows them, tab-separated.
    QString RowText(int row) const;

private:
    QString CellText(int row, int column) const;
    QIcon IconFor(int row) const;

    const listing::ListingGrid& grid_;
    int rows_ = 0;
    int sizeUnitMode_ = 0;
    bool frozen_ = false;
    std::array<QString, browser::kListColumnCount> captions_;
    QFileIconProvider icons_;
    IconSource iconSource_;
    IconSource thumbnailSource_;
    QIcon folderIcon_, archiveIcon_, fileIcon_;
    // What the view was last given, answered while frozen; bounded to about a screenful or two.
    mutable QHash<quint64, QString> shown_;
};
