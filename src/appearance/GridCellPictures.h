#pragma once

#include "appearance/IconClasses.h"

#include <string>

// The picture column 0 of the job lists and of the location grids shows, as a member name of
// IconBitmaps; empty: the cell stays without picture.

// A job-list row: its name (column 1), extension (column 2) and full path (column 8).
std::string JobGridCellPicture(const std::string& name, const std::string& ext,
                               const std::string& path, const IconTexts& texts);

enum class LocationGridKind {
    Bookmarks,
    SessionHistory,
    Recent
};

// A row of a location grid: the path is column 1 of the recent grid, column 2 of the others.
// The bookmarks and the history show their view kind's picture before anything else but the
// computer's root; the recent grid shows the picture of the path.
std::string NavigationGridCellPicture(LocationGridKind kind, const StringGrid& grid, size_t row,
                                      const IconContext& context);
