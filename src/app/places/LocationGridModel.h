#pragma once

#include "app/frame/StringGridModel.h"
#include "appearance/GridCellPictures.h"

class TFormKivch;

// A grid of locations (bookmarks, session history, recent items) in a table view: column 0 shows
// the picture of the row's location, the other cells their text.
class LocationGridModel : public StringGridModel {
public:
    LocationGridModel(TFormKivch& form, LocationGridKind kind, StringGrid& grid, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    TFormKivch& form_;
    LocationGridKind kind_;
    const StringGrid& grid_;
};
