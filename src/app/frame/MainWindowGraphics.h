#pragma once

#include "appearance/IconClasses.h"
#include "appearance/ThemeGraphics.h"

#include <QIcon>
#include <vector>

class TFormKivch;

// The main window's pictures: the theme graphics with their image lists, and what the icon rules
// read (texts, known folders, drive pictures).
struct MainWindowGraphics {
    ThemeGraphics graphics;
    IconPlaces places;
    bool placesResolved = false;
    // The browser list's pictures by image index, made from the current browser image list.
    std::vector<QIcon> browserIcons;
};

// The window's graphics, made on first use.
MainWindowGraphics& GraphicsOf(TFormKivch& form);

// Loads the theme graphics once (until ThemeGraphicsLoaded is cleared) and hands them to the
// main window's controls, the message dialog and the browser list; writes the theme page's state.
void LoadThemeGraphics(TFormKivch& form);

// The browser image list rebuilt for a view style (report and list at smallSize, icons at
// largeSize) and handed to the browser list again.
void RebuildBrowserIcons(TFormKivch& form, int viewStyle, int smallSize, int largeSize);

// The rules' context now: the running language's texts, the known folders and the drive
// pictures of the drive list.
IconContext IconContextOf(TFormKivch& form);

// The picture of a session history row for the history menus; none for row 0 or an empty path.
QIcon SessionHistoryRowIcon(TFormKivch& form, size_t row);
// The same for a row of another grid of locations (the tabs).
QIcon LocationRowIcon(TFormKivch& form, const StringGrid& grid, size_t row);
// The picture column 0 of a bookmark, session-history or recent-items grid shows for a row.
QIcon NavigationGridIcon(TFormKivch& form, LocationGridKind kind, const StringGrid& grid,
                         size_t row);
// The picture of a path in the navigation menus (kind as the bookmarks' view kinds), and of a
// recent archive.
QIcon PathIcon(TFormKivch& form, const std::string& path, int32_t kind);
QIcon MenuPathIcon(TFormKivch& form, const std::string& path);
// The theme's picture of an icon class (GetIconBitmap); none while the theme has none.
QIcon IconOfClass(TFormKivch& form, int32_t iconClass);
