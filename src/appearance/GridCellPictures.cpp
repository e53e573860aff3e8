/*
 * Names the picture of one grid cell through a chain of tests in which the first match returns. A
 * job row goes straight from extension to icon class to picture name; a location row tries the
 * computer's root, view kind, known place, drive and file type in turn.
 */
#include "appearance/GridCellPictures.h"

std::string JobGridCellPicture(const std::string& name, const std::string& ext,
                               const std::string& path, const IconTexts& texts) {
    if (name.empty()) return "";
    return GetIconBitmap(GetFileTypeIconIndex(path, ext, false, texts));
}

std::string NavigationGridCellPicture(LocationGridKind kind, const StringGrid& grid, size_t row,
                                      const IconContext& context) {
    // A grid of a single row counts as having no entries.
    if (grid.RowCount() < 2 || row >= grid.RowCount()) return "";
    const size_t pathColumn = kind == LocationGridKind::Recent ? 1 : 2;
    if (pathColumn >= grid.ColumnCount()) return "";
    const std::string& path = grid.Cell(pathColumn, row);
    if (path == context.texts.computerRoot || path == "Computer's root") return "bmp16_computer";
    if (kind != LocationGridKind::Recent) {
        const int32_t view = kind == LocationGridKind::Bookmarks
                                 ? GetBookmarkViewKind(grid, row, context.texts)
                                 : GetHistoryViewKind(grid, row, context.texts);
        if (view == kViewFound) return "bmp16_search";
        if (view == kViewFlat) return "bmp16_navigation_flat";
        if (view == kViewFiltered) return "bmp16_search_here";
    }
    if (std::string known = KnownPlacePicture(path, context); !known.empty()) return known;
    if (auto drive = context.driveBitmaps.find(path); drive != context.driveBitmaps.end())
        return drive->second;
    // Stands after the places and drives, so those keep their picture even when column 1 is empty.
    // In the recent grid column 1 is the path itself, in the others the mode.
    if (grid.Cell(1, row).empty()) return "";
    return GetIconBitmap(
        GetFileTypeIconIndex(path, LocationExtension(path, context.texts), false, context.texts));
}
