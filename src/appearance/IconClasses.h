#pragma once

#include "util/StringGrid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct LanguageState;
namespace listing {
class ListingGrid;
}

// Which picture an item of the file system or of an archive, a drive or a location row shows.
// The answer is an icon class: the position of the standard image in the browser and navigation
// image lists, and the key of a member of IconBitmaps. Pictures are answered by member name
// ("bmp16_folder"); an empty name means no picture.

// Classes with a meaning of their own in the rules below.
enum IconClassValue : int32_t {
    kIconArchive = 0,
    kIconExecutable = 1,
    kIconDocument = 2,
    kIconFolder = 3,
    kIconGenericFile = 5,
    kIconFloppy = 7,
    kIconLocalDisk = 8,
    kIconAudio = 12,
    kIconImage = 17,
    kIconVideo = 15,
    kIconSearch = 29,
    kIconComputer = 32,
    kIconFlatView = 33,
    kIconFiltered = 34,
    kIconDesktop = 36,
    kIconHome = 42,
    kIconDownloads = 43,
    kIconCloud = 44,
};

// View kinds of a location row.
enum ViewKind : int32_t {
    kViewPlain = 0,
    kViewFound = 1,
    kViewFlat = 2,
    kViewFiltered = 3
};

// The language texts the rules compare with, English by default.
struct IconTexts {
    std::string folder = " [folder]";
    std::string computerRoot = "Computer's root";
    std::string found = "Found";
    std::string flatView = "Flat view";
    std::string desktop = "Desktop";
    std::string home = "Home";
    std::string documents = "Documents";
    std::string downloads = "Downloads";
    std::string music = "Music";
    std::string pictures = "Pictures";
    std::string videos = "Videos";
    std::string removableUnit = "Removable unit";
    std::string localDisk = "Local disk";
    std::string networkDrive = "Network drive";
    std::string opticalDrive = "Optical drive";
    std::string ramDisk = "RAM disk";
    std::string floppyDisk = "Floppy disk";
};
// The texts of the running language; a text the language leaves empty keeps its default.
IconTexts IconTextsFrom(const LanguageState& language);

// The known folders the rules recognise; each ends with "/" or is empty.
struct IconPlaces {
    std::string desktop, home, documents, downloads, music, pictures, videos;
    std::array<std::string, 5> cloud;
};

// What the rules read besides their arguments.
struct IconContext {
    IconTexts texts;
    IconPlaces places;
    // DriveBitmaps: the picture of each drive by mount point (ending with "/"); a path that is a
    // key here is a drive root.
    std::map<std::string, std::string> driveBitmaps;
    // The drive kind (platform::DriveKind) of a mount point, -1 when the path is none. Unset: no
    // path is a mount point.
    std::function<int32_t(const std::string&)> mountKind;
};

// Class of a file-system or archive item by its extension (with the dot; lower-cased here) and,
// when no list names the extension, the archive type code of name. With isDrive, ext is a drive
// type text and the answer is a drive class, or -1 for an unknown text.
int32_t GetFileTypeIconIndex(const std::string& name, const std::string& ext, bool isDrive,
                             const IconTexts& texts = {});

// The small picture of a class; classes 36 to 44 and unknown values give the generic file.
std::string GetIconBitmap(int32_t iconClass);
// The picture a drive class of the computer view shows (the drive pictures; else generic).
std::string DriveBitmapOfKind(int32_t driveKind);

// Image index of a listing row; drivesView when the address shows the computer's root.
int32_t GetBrowserItemIconIndex(const listing::ListingGrid& grid, size_t row, bool drivesView,
                                const IconContext& context);

// The extension of a location path: the folder text when it ends with "/", else the extension of
// its last component (dot included), empty when it has none.
std::string LocationExtension(const std::string& path, const IconTexts& texts);

// The picture of a known folder (the path) or of its display name; empty when it is neither.
std::string KnownPlacePicture(const std::string& path, const IconContext& context);

// Picture of a location path of view kind kind; empty path: none.
std::string GetPathIconBitmap(const std::string& path, int32_t kind, const IconContext& context);
// Picture of a recent-archive menu entry; empty path: none.
std::string GetMenuPathIcon(const std::string& path, const IconContext& context);

// Icon class of a session history row (columns mode, path, include, exclude); -1 for no row.
int32_t HistoryRowIconKind(const StringGrid& history, size_t row, const IconContext& context);
// Picture of a session history row for the history menus; none for an empty path.
std::string GetSessionHistoryRowIcon(const StringGrid& history, size_t row,
                                     const IconContext& context);

// Class of a drive picture: the drive classes, 5 for any other picture.
int32_t DriveIconKind(const std::string& bitmap);

// View kind of a bookmark row (mode 1, path 2, include 4, exclude 5) and of a row of a grid with
// the history columns (1 to 4). The plain variant is the session history's own rule.
int32_t GetBookmarkViewKind(const StringGrid& bookmarks, size_t row, const IconTexts& texts);
int32_t GetHistoryViewKind(const StringGrid& grid, size_t row, const IconTexts& texts);
enum class FilterVariant {
    Plain,
    HistoryGrid,
    Bookmark
};
int32_t FilterViewKind(const std::string& mode, const std::string& path, const std::string& include,
                       const std::string& exclude, FilterVariant variant, size_t gridColumns,
                       const IconTexts& texts);
