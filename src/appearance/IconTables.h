#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The named pictures of the program (IconBitmaps), where each comes from, which theme file
// replaces it and which controls show it; the sizes they are scaled to; the order of the standard
// images in the browser and navigation image lists.

// Where a member's built-in picture comes from.
enum class IconSet : uint8_t {
    Small,       // the 88 small pictures, 48 x 48
    Nonthemed,   // the small pictures not tied to the theme's palette, 48 x 48
    Large,       // the 39 large pictures, 96 x 96
    Toolbar,     // the 18 toolbar pictures, 96 x 96
    Dialog,      // the message dialog's information, warning and error, 96 x 96, no dark twin
    ToolbarCopy, // a large copy of the Toolbar member with the same index
};

enum class IconSizeClass : uint8_t {
    Small,
    Toolbar,
    Large
};

struct IconMemberInfo {
    const char* name;
    IconSet set;
    int index;
    const char* themeFile; // "" when no theme file replaces it
    char block;            // 'A', 'B' or '-'
    IconSizeClass size;
    const char* controls; // object names separated by blanks
};

// Every member in table order.
const std::vector<IconMemberInfo>& IconMemberTable();
// nullptr for an unknown name.
const IconMemberInfo* FindIconMember(std::string_view name);
// The member a theme file replaces (by file name such as "16-home.png"); nullptr when none.
const IconMemberInfo* FindIconMemberByThemeFile(std::string_view file);
// The object names of a member's controls.
std::vector<std::string> IconControlNames(const IconMemberInfo& member);

// Theme files in reading order. Block A: a file that cannot be read ends the block silently.
const std::vector<std::string>& ThemeFilesBlockA();
const std::vector<std::string>& ThemeFilesBlockB();
// The file's place below the theme folder: its size folder, "/", the name ("16/16-home.png").
std::string ThemeFileSubpath(const std::string& file);

// Built-in pictures: "light/bmp16_folder.png" (or "dark/..."), the dialog pictures without a
// variant folder; relative to the icons folder.
std::string BuiltInIconSubpath(const IconMemberInfo& member, bool dark);
// The built-in pictures a theme may replace, as files of a theme folder: each pair is the
// picture's file (iconsFolder + its built-in subpath) and its place below the theme folder.
std::vector<std::pair<std::string, std::string>>
BuiltInThemePictures(const std::string& iconsFolder, bool dark);
// The side of a built-in picture in pixels: 48 for the small sets, 96 for the others.
int BuiltInIconSide(IconSet set);

// The standard images of the lists, by position (position = icon class for the first 51).
inline constexpr size_t kStandardImageCount = 51;
inline constexpr size_t kNavigationImageCount = 55;
extern const std::array<const char*, kStandardImageCount> kBrowserSmallImageMembers;
extern const std::array<const char*, kStandardImageCount> kBrowserLargeImageMembers;
extern const std::array<const char*, kNavigationImageCount> kNavigationImageMembers;

// The sizes members are scaled to.
struct IconSizes {
    int SmallIconSize = 16;
    int ToolbarIconSize = 24;
    int LargeIconSize = 96;
};
// SmallIconSize: uiSizeBase x (16, 18, 20, 24, 28, 32 by index 0..5) / 100, unchanged for another
// index; ToolbarIconSize: x 24 / 100, or x 32 / 100 with the large tool bar setting; LargeIconSize:
// x 96 / 100.
void ComputeIconSizes(IconSizes& sizes, int uiSizeBase, int smallIconSizeIndex,
                      int largeToolbarIconSize);
int SizeOfClass(const IconSizes& sizes, IconSizeClass size);

// Sizes of the browser image lists (all pixels, divisions truncate).
struct ImageListState {
    int RequestedSize = 16;
    int ScaledSize = 16;
    int CellSize = 22;
    int DrawSize = 22; // the box a picture of 96 or less is fitted into before the list reduces it
};
// For the report and list views: size 16 takes smallCellSize for cell and draw size; another
// size a cell of (2 x spacing + size) x uiSizeBase / 100 and a draw size by size (24: 4 x cell,
// 32: 3 x, 48: 2 x, 64: x 3 / 2, 72: x 4 / 3, 96: the cell; others keep the previous value).
void BrowserImageListSizes(ImageListState& state, int size, int uiSizeBase, int spacing,
                           int smallCellSize);
// For the icon view at a thumbnail size: the cell as above, draw sizes 48: 2 x cell, 64: x 3 / 2,
// 72: x 4 / 3, 96: the cell, 128: x 3 / 4, 144: x 2 / 3, 192: / 2; others keep the previous one.
void ThumbnailImageListSizes(ImageListState& state, int size, int uiSizeBase, int spacing);

// Theme pictures come from archives of unknown origin: the bytes of a regular file below
// themeFolder (also after every link on the way is resolved), at most kMaxThemePictureBytes;
// nothing otherwise.
inline constexpr uint64_t kMaxThemePictureBytes = 4u * 1024u * 1024u;
inline constexpr int kMaxThemePictureSide = 1024;
std::optional<std::string> ReadThemePictureFile(const std::string& themeFolder,
                                                const std::string& subpath);
