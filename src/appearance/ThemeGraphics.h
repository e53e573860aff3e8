#pragma once

#include "appearance/GridCellPictures.h"
#include "appearance/IconClasses.h"
#include "appearance/IconTables.h"

#include <QPixmap>
#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The program's pictures: the named members of IconBitmaps, made from the built-in light or dark
// sets and replaced one by one by the PNG files of the selected theme, scaled once per load to
// their final sizes; and the image lists of the browser and the navigation controls.

struct IconBitmaps {
#define ICON_MEMBER(name, set, index, file, block, size, controls) QPixmap name;
#include "appearance/IconMembers.def"
#undef ICON_MEMBER
    QPixmap bmpThemePreview; // "fm-theme.bmp" of the theme folder, as stored

    // A member by name; nullptr for an unknown name.
    QPixmap* Find(std::string_view name);
    const QPixmap* Find(std::string_view name) const;
    // The member, or an empty picture for an unknown or empty name.
    const QPixmap& Get(std::string_view name) const;
};

// An image list: pictures of one cell size, appended in order. A picture larger than the cell is
// reduced to it whole (margins included).
class IconImageList {
public:
    void Clear() { images_.clear(); }
    int Count() const { return static_cast<int>(images_.size()); }
    void SetCellSize(int side) { cell_ = side; }
    int CellSize() const { return cell_; }
    void Add(const QPixmap& picture);
    // An empty picture for an index that is not in the list.
    const QPixmap& Image(int index) const;

private:
    int cell_ = 16;
    std::vector<QPixmap> images_;
};

enum class BrowserImageRole {
    None,
    Small,
    Large
};

struct ThemeGraphics {
    IconBitmaps bitmaps;
    IconSizes sizes;
    bool ThemeGraphicsLoaded = false;
    bool ThemeGraphicsBusy = false;
    // DriveBitmaps: member name by mount point; a load sets every known slot to the generic file.
    std::map<std::string, std::string> driveBitmaps;

    IconImageList BrowserSmallImages;
    IconImageList BrowserLargeImages;
    IconImageList NavigationImages;
    ImageListState imageListState;
    // Which list the browser list shows as its small and as its large images.
    BrowserImageRole browserSmallList = BrowserImageRole::None;
    BrowserImageRole browserLargeList = BrowserImageRole::None;

    // The outcome of the last load: loaded, or loaded with some theme files missing.
    bool lastLoadComplete = false;
    // Theme files that could not be read in the last load.
    std::vector<std::string> unreadThemeFiles;
};

// What a load reads besides the graphics.
struct ThemeGraphicsInputs {
    std::string iconsFolder;     // the built-in pictures (res/share/icons/), ends with "/"
    std::string themeBaseFolder; // where the theme lies, ends with "/"
    std::string themeFolder;     // below the base folder, ends with "/"
    std::string themeName;       // "main-embedded": no theme file is read
    int windowLuminance = 255;   // of the system window colour; 128 or less takes the dark set
    int uiSizeBase = 100;
    int smallIconSizeIndex = 0;
    int largeToolbarIconSize = 0;
    int smallCellSize = 22;
};

enum class ThemeGraphicsOutcome {
    NotRun,
    Loaded,
    LoadedWithErrors
};

// Makes, loads and scales every member and refills NavigationImages; nothing while loaded or
// busy. A theme file of block A that cannot be read ends block A (the rest keep their built-in
// pictures); one of block B keeps its built-in picture and the load goes on, reported as
// LoadedWithErrors. Theme files are read as ReadThemePictureFile allows, at most
// kMaxThemePictureSide pixels a side.
ThemeGraphicsOutcome LoadThemeGraphics(ThemeGraphics& graphics, const ThemeGraphicsInputs& inputs);

// Only the message boxes' pictures and the task window's own (bmpDlg_*, bmp16_nonthemed5), as
// LoadThemeGraphics makes them; the graphics stay unloaded, so a later LoadThemeGraphics makes
// everything. For runs that show no main window.
void LoadDialogPictures(ThemeGraphics& graphics, const ThemeGraphicsInputs& inputs);

// Copies the built-in pictures into the members.
void LoadBuiltinIconsLight(IconBitmaps& bitmaps, const std::string& iconsFolder);
void LoadBuiltinIconsDark(IconBitmaps& bitmaps, const std::string& iconsFolder);

// A picture from bytes of any format Qt reads, refused beyond kMaxThemePictureSide a side.
QPixmap PictureFromBytes(const std::string& bytes);
// The picture centred in a transparent square of side, only ever reduced.
QPixmap FittedSquare(const QPixmap& picture, int side);

// The image lists.
void BuildNavigationImageList(ThemeGraphics& graphics, int smallCellSize);
void BuildBrowserImageList(ThemeGraphics& graphics, int size, int uiSizeBase, int spacing,
                           int smallCellSize);
void BuildThumbnailImageList(ThemeGraphics& graphics, int size, int uiSizeBase, int spacing);
void AddLargeListImage(ThemeGraphics& graphics, const QPixmap& bitmap, int size, int drawSize);
void ClearBrowserImageLists(ThemeGraphics& graphics);
// By the view style (0, 1 report and list at listIconSize; 2 icons at thumbnailSize); nothing
// when force is false.
void RebuildBrowserImageList(ThemeGraphics& graphics, bool force, int viewStyle, int listIconSize,
                             int thumbnailSize, int uiSizeBase, int spacing, int smallCellSize);

// Owner-drawn grid cells: the picture's top-left corner is (left + padding, top + padding) of the
// cell, drawn at its own size over what the cell holds; nothing for a row without picture.
class QPainter;
class QRect;
void DrawCellPicture(QPainter& painter, const QRect& cell, int padding,
                     const ThemeGraphics& graphics, const std::string& member);
// A job-list row: name (column 1), extension (column 2), full path (column 8).
void DrawJobGridCell(QPainter& painter, const QRect& cell, int padding,
                     const ThemeGraphics& graphics, const std::string& name, const std::string& ext,
                     const std::string& path, const IconTexts& texts);
void DrawNavigationGridCell(QPainter& painter, const QRect& cell, int padding,
                            const ThemeGraphics& graphics, LocationGridKind kind,
                            const StringGrid& grid, size_t row, const IconContext& context);

// The small picture of an icon class (GetIconBitmap).
const QPixmap& IconBitmapOfClass(const ThemeGraphics& graphics, int32_t iconClass);
