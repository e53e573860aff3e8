/*
 * Serves a location grid to a table view: the icon of column 0 is looked up here, other valid
 * requests are left to StringGridModel, and model row n stands for grid row n + 1, below the
 * header.
 */
#include "app/places/LocationGridModel.h"

#include "app/frame/MainWindowGraphics.h"

#include <QIcon>

LocationGridModel::LocationGridModel(TFormKivch& form, LocationGridKind kind, StringGrid& grid,
                                     QObject* parent)
    : StringGridModel(grid, -1, parent), form_(form), kind_(kind), grid_(grid) {}

QVariant LocationGridModel::data(const QModelIndex& index, int role) const {
    // The grid may have lost rows since the view last asked for them.
    if (!index.isValid() || size_t(index.row()) + 1 >= grid_.RowCount()) return {};
    if (role == Qt::DecorationRole && index.column() == 0)
        return NavigationGridIcon(form_, kind_, grid_, size_t(index.row()) + 1);
    return StringGridModel::data(index, role);
}
