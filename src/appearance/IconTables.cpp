/*
 * Holds the table of named pictures and answers questions about it: which member has a given name
 * or theme file, where its built-in picture lies and which controls show it. The lookups scan one
 * constant table and hand out pointers into it, so callers share entries and must not free them.
 * Three arrays then fix the order of the images in the browser and navigation lists, and the size
 * functions turn a percentage scale into pixels with integer arithmetic. The last function reads a
 * theme picture from disk, but only when its resolved path stays below the theme folder.
 */
#include "appearance/IconTables.h"

#include "platform/FileSystem.h"

#include <sstream>

namespace {

// Each ICON_MEMBER line of the .def file expands to one initializer here, with the name turned
// into a string by #name. The order of those lines is therefore the table order, and the lookups
// below return the first match in it. The columns must stay in step with the field order of
// IconMemberInfo.
const std::vector<IconMemberInfo> kMembers = {
#define ICON_MEMBER(name, set, index, file, block, size, controls)                                 \
    {#name, IconSet::set, index, file, block, IconSizeClass::size, controls},
#include "appearance/IconMembers.def"
#undef ICON_MEMBER
};

} // namespace

// The vector is const and lives as long as the program, so references and member pointers taken
// from it stay valid until exit.
const std::vector<IconMemberInfo>& IconMemberTable() {
    return kMembers;
}

// Comparing a string_view with a C string compares the characters, not the addresses, so the name
// may come from any buffer and need not end with a null.
const IconMemberInfo* FindIconMember(std::string_view name) {
    for (const IconMemberInfo& member : kMembers)
        if (name == member.name) return &member;
    return nullptr;
}

const IconMemberInfo* FindIconMemberByThemeFile(std::string_view file) {
    // Members that no theme file replaces carry "" here, so without this test an empty name would
    // match the first of them.
    if (file.empty()) return nullptr;
    for (const IconMemberInfo& member : kMembers)
        if (file == member.themeFile) return &member;
    return nullptr;
}

// Extraction with >> skips runs of blanks, so extra spaces in the table yield no empty names, and
// an empty controls text gives an empty vector.
std::vector<std::string> IconControlNames(const IconMemberInfo& member) {
    std::vector<std::string> names;
    std::istringstream words(member.controls);
    for (std::string word; words >> word;)
        names.push_back(word);
    return names;
}

// The order matters: a file of this block that cannot be read ends it, so the names after it are
// passed over. If "16-av.png" fails, for instance, only the three names before it have been read.
// The list is built on the first call and shared by reference afterwards.
const std::vector<std::string>& ThemeFilesBlockA() {
    static const std::vector<std::string> files = {
        "16-detailsf.png",  "16-listf.png",    "16-iconsf.png",    "16-av.png",
        "16-filter.png",    "16-flat.png",     "16-collapse.png",  "16-menu.png",
        "16-separator.png", "16-settings.png", "96-cloud.png",     "96-desktop.png",
        "96-downloads.png", "96-home.png",     "16-archive.png",   "16-7z.png",
        "16-rar.png",       "16-zip.png",      "16-spanned.png",   "16-diskimage.png",
        "16-package.png",   "96-archive.png",  "96-7z.png",        "96-rar.png",
        "96-zip.png",       "96-spanned.png",  "96-diskimage.png", "96-package.png"};
    return files;
}

// Kept apart from block A because the rule that a failed read ends the block is stated for A
// alone. Each name starts with its size and a dash, which ThemeFileSubpath needs to find the
// folder.
const std::vector<std::string>& ThemeFilesBlockB() {
    static const std::vector<std::string> files = {"16-home.png",
                                                   "16-downloads.png",
                                                   "16-cloud.png",
                                                   "16-bookmarks-add.png",
                                                   "16-run-with.png",
                                                   "16-archive-add.png",
                                                   "16-delete-clear.png",
                                                   "16-archive-convert.png",
                                                   "16-delete.png",
                                                   "16-archive-extract.png",
                                                   "16-archive-extract-tonew.png",
                                                   "16-paste.png",
                                                   "16-run-preview.png",
                                                   "16-run.png",
                                                   "16-save.png",
                                                   "16-delete-secure.png",
                                                   "16-test.png",
                                                   "16-folder.png",
                                                   "16-info.png",
                                                   "16-navigation.png",
                                                   "16-keyfile.png",
                                                   "16-password-set.png",
                                                   "16-password-notset.png",
                                                   "16-navigation-back.png",
                                                   "16-navigation-flat.png",
                                                   "16-navigation-forward.png",
                                                   "16-navigation-refresh.png",
                                                   "16-search.png",
                                                   "16-search-here.png",
                                                   "16-undo.png",
                                                   "16-navigation-up.png",
                                                   "16-navigation-refreshing.png",
                                                   "16-bookmarks.png",
                                                   "16-desktop.png",
                                                   "16-history.png",
                                                   "16-folder-special.png",
                                                   "16-computer.png",
                                                   "16-options.png",
                                                   "16-stop.png",
                                                   "16-cut.png",
                                                   "16-copy.png",
                                                   "16-find-duplicates.png",
                                                   "16-properties.png",
                                                   "16-rename.png",
                                                   "16-picture-modify.png",
                                                   "16-picture-crop.png",
                                                   "16-picture-rl.png",
                                                   "16-picture-rr.png",
                                                   "16-file-library.png",
                                                   "16-file-executable.png",
                                                   "16-file-script.png",
                                                   "32-folder.png",
                                                   "32-archive-add.png",
                                                   "32-archive-convert.png",
                                                   "32-archive-extract.png",
                                                   "32-archive-extract-tonew.png",
                                                   "32-test.png",
                                                   "32-cut.png",
                                                   "32-copy.png",
                                                   "32-paste.png",
                                                   "32-run-with.png",
                                                   "32-properties.png",
                                                   "32-rename.png",
                                                   "32-delete-secure.png",
                                                   "32-find-duplicates.png",
                                                   "32-picture-modify.png",
                                                   "32-picture-crop.png",
                                                   "32-picture-rl.png",
                                                   "32-picture-rr.png",
                                                   "96-folder.png",
                                                   "96-file-library.png",
                                                   "96-file-executable.png",
                                                   "96-file-script.png"};
    return files;
}

std::string ThemeFileSubpath(const std::string& file) {
    // Only the first dash counts: "16-archive-extract.png" gives "16/16-archive-extract.png". A
    // name without a dash gets no folder and comes back unchanged.
    const size_t dash = file.find('-');
    return (dash == std::string::npos ? std::string() : file.substr(0, dash) + "/") + file;
}

std::string BuiltInIconSubpath(const IconMemberInfo& member, bool dark) {
    const std::string name = std::string(member.name) + ".png";
    // Dialog pictures are chosen by index, not by member name, and ignore dark. Index 0 is the
    // information picture, 1 the warning, and every other index gives the error picture.
    if (member.set == IconSet::Dialog) {
        // The small warning shares the dialog's warning picture.
        return member.index == 0   ? "bmpDlg_info.png"
               : member.index == 1 ? "bmpDlg_warning.png"
                                   : "bmpDlg_error.png";
    }
    return (dark ? "dark/" : "light/") + name;
}

// The icons folder is joined to the subpath without a separator, so iconsFolder must already end
// with "/". The pairs follow the table order.
std::vector<std::pair<std::string, std::string>>
BuiltInThemePictures(const std::string& iconsFolder, bool dark) {
    std::vector<std::pair<std::string, std::string>> pictures;
    for (const IconMemberInfo& member : kMembers) {
        // A member without a theme file has no place in a theme folder; its second path would come
        // out empty.
        if (*member.themeFile == '\0') continue;
        pictures.emplace_back(iconsFolder + BuiltInIconSubpath(member, dark),
                              ThemeFileSubpath(member.themeFile));
    }
    return pictures;
}

int BuiltInIconSide(IconSet set) {
    // Toolbar, ToolbarCopy, Large and Dialog all take the 96 branch, and so would a set added to
    // the enum later.
    return set == IconSet::Small || set == IconSet::Nonthemed ? 48 : 96;
}

// The position is the icon class, so entries must not be reordered: position 3 is the folder as in
// kIconFolder, and 42 is home as in kIconHome. A new image also needs kStandardImageCount raised,
// and an entry left out would shift the later ones and leave a null pointer at the end.
const std::array<const char*, kStandardImageCount> kBrowserSmallImageMembers = {
    "bmp16_archive",
    "bmp16_file_executable",
    "bmp16_file_document",
    "bmp16_folder",
    "bmp16_file_link",
    "bmp16_file_generic",
    "bmp16_drive_optical",
    "bmp16_drive_floppy",
    "bmp16_drive_local",
    "bmp16_drive_ram",
    "bmp16_drive_network",
    "bmp16_drive_removable",
    "bmp16_file_audio",
    "bmp16_file_spreadsheet",
    "bmp16_file_text",
    "bmp16_file_video",
    "bmp16_file_web",
    "bmp16_file_image",
    "bmp16_file_presentation",
    "bmp16_file_pdf",
    "bmp16_file_script",
    "bmp16_file_office",
    "bmp16_file_library",
    "bmp16_file_mail",
    "bmp16_file_database",
    "bmp16_file_gif",
    "bmp16_file_icon",
    "bmp16_file_vector",
    "bmp16_info",
    "bmp16_search",
    "bmp16_bookmarks",
    "bmp16_folder_special",
    "bmp16_computer",
    "bmp16_navigation_flat",
    "bmp16_search_here",
    "bmp16_file_photo",
    "bmp16_desktop",
    "bmp16_history",
    "bmp16_bookmarks_add",
    "bmp16_run",
    "bmp16_run_preview",
    "bmp16_run_with",
    "bmp16_home",
    "bmp16_downloads",
    "bmp16_cloud",
    "bmp16_7z",
    "bmp16_rar",
    "bmp16_zip",
    "bmp16_spanned",
    "bmp16_diskimage",
    "bmp16_package"};

// Must run parallel to the small list, position by position, because one icon class indexes both.
// Positions 28 to 34 and 37 to 41 name the small members, so those classes are drawn from a bmp16
// picture in the large list too.
const std::array<const char*, kStandardImageCount> kBrowserLargeImageMembers = {
    "bmp96_archive",
    "bmp96_file_executable",
    "bmp96_file_document",
    "bmp96_folder",
    "bmp96_file_link",
    "bmp96_file_generic",
    "bmp96_drive_optical",
    "bmp96_drive_floppy",
    "bmp96_drive_local",
    "bmp96_drive_ram",
    "bmp96_drive_network",
    "bmp96_drive_removable",
    "bmp96_file_audio",
    "bmp96_file_spreadsheet",
    "bmp96_file_text",
    "bmp96_file_video",
    "bmp96_file_web",
    "bmp96_file_image",
    "bmp96_file_presentation",
    "bmp96_file_pdf",
    "bmp96_file_script",
    "bmp96_file_office",
    "bmp96_file_library",
    "bmp96_file_mail",
    "bmp96_file_database",
    "bmp96_file_gif",
    "bmp96_file_icon",
    "bmp96_file_vector",
    "bmp16_info",
    "bmp16_search",
    "bmp16_bookmarks",
    "bmp16_folder_special",
    "bmp16_computer",
    "bmp16_navigation_flat",
    "bmp16_search_here",
    "bmp96_file_photo",
    "bmp96_desktop",
    "bmp16_history",
    "bmp16_bookmarks_add",
    "bmp16_run",
    "bmp16_run_preview",
    "bmp16_run_with",
    "bmp96_home",
    "bmp96_downloads",
    "bmp96_cloud",
    "bmp96_7z",
    "bmp96_rar",
    "bmp96_zip",
    "bmp96_spanned",
    "bmp96_diskimage",
    "bmp96_package"};

// Repeats the standard images first, so an icon class means the same position here as in the
// browser lists, then adds four archive pictures. The lambda runs once during initialization,
// which lets the finished array be const; it relies on kBrowserSmallImageMembers being defined
// above.
const std::array<const char*, kNavigationImageCount> kNavigationImageMembers = [] {
    std::array<const char*, kNavigationImageCount> members{};
    for (size_t i = 0; i < kStandardImageCount; ++i)
        members[i] = kBrowserSmallImageMembers[i];
    // These positions are literal and start right after the standard images. If
    // kStandardImageCount changes, they must move with it, along with kNavigationImageCount, or
    // they would overwrite a standard image or leave a null gap.
    members[51] = "bmp16_archive_add";
    members[52] = "bmp16_archive_extract";
    members[53] = "bmp16_archive_extract_tonew";
    members[54] = "bmp16_archive_convert";
    return members;
}();

// uiSizeBase is a percentage. Multiplying before dividing keeps the precision until the final
// truncation: a base of 125 with index 1 gives 125 * 18 / 100 = 22, and a toolbar size of 125 * 24
// / 100 = 30.
void ComputeIconSizes(IconSizes& sizes, int uiSizeBase, int smallIconSizeIndex,
                      int largeToolbarIconSize) {
    static constexpr int kSmallFactors[] = {16, 18, 20, 24, 28, 32};
    // The upper bound is the last index of kSmallFactors and must follow its length. Any other
    // index leaves SmallIconSize as the caller passed it in, while the other two sizes are still
    // recomputed.
    if (smallIconSizeIndex >= 0 && smallIconSizeIndex <= 5)
        sizes.SmallIconSize = uiSizeBase * kSmallFactors[smallIconSizeIndex] / 100;
    sizes.ToolbarIconSize = uiSizeBase * (largeToolbarIconSize == 0 ? 24 : 32) / 100;
    sizes.LargeIconSize = uiSizeBase * 96 / 100;
}

int SizeOfClass(const IconSizes& sizes, IconSizeClass size) {
    switch (size) {
    case IconSizeClass::Small:
        return sizes.SmallIconSize;
    case IconSizeClass::Toolbar:
        return sizes.ToolbarIconSize;
    case IconSizeClass::Large:
        return sizes.LargeIconSize;
    }
    // Reached only by a value outside the enumerators, which is treated as small.
    return sizes.SmallIconSize;
}

namespace {

// The spacing is counted on both sides and scaled together with the picture, so the sum is
// truncated once. With size 48, base 125 and spacing 3, ScaledSize is 60 and CellSize is 54 * 125
// / 100 = 67. DrawSize is left to the caller, which derives it from the new cell.
void SetCellAndScale(ImageListState& state, int size, int uiSizeBase, int spacing) {
    state.RequestedSize = size;
    state.ScaledSize = size * uiSizeBase / 100;
    state.CellSize = (2 * spacing + size) * uiSizeBase / 100;
}

} // namespace

void BrowserImageListSizes(ImageListState& state, int size, int uiSizeBase, int spacing,
                           int smallCellSize) {
    // The smallest size uses the cell the caller supplies, so spacing has no effect here and the
    // cell is not scaled by uiSizeBase.
    if (size == 16) {
        state.RequestedSize = size;
        state.ScaledSize = size * uiSizeBase / 100;
        state.CellSize = state.DrawSize = smallCellSize;
        return;
    }
    SetCellAndScale(state, size, uiSizeBase, spacing);
    const int cell = state.CellSize;
    // Each factor equals 96 / size, so the draw box comes to about 96 pixels plus scaled padding
    // whatever the size. At 64 with spacing 4 and base 100, the cell is 72 and the box 72 * 3 / 2
    // = 108.
    switch (size) {
    case 24:
        state.DrawSize = 4 * cell;
        break;
    case 32:
        state.DrawSize = 3 * cell;
        break;
    case 48:
        state.DrawSize = 2 * cell;
        break;
    case 64:
        state.DrawSize = cell * 3 / 2;
        break;
    case 72:
        // The multiplication has to come first: a cell of 80 gives 320 / 3 = 106, whereas 4 / 3
        // alone would truncate to 1.
        state.DrawSize = cell * 4 / 3;
        break;
    case 96:
        state.DrawSize = cell;
        break;
    // An unlisted size has already changed the cell and scaled size, but DrawSize stays from the
    // previous call, so the result depends on the state passed in.
    default:
        break;
    }
}

// Follows the same 96 / size rule as the browser lists and carries it past 96, where the box
// becomes smaller than the cell: at 192 with spacing 4 and base 100, the cell is 200 and the box
// 100. Sizes 16, 24 and 32 have no case here and keep the earlier DrawSize.
void ThumbnailImageListSizes(ImageListState& state, int size, int uiSizeBase, int spacing) {
    SetCellAndScale(state, size, uiSizeBase, spacing);
    const int cell = state.CellSize;
    switch (size) {
    case 48:
        state.DrawSize = 2 * cell;
        break;
    case 64:
        state.DrawSize = cell * 3 / 2;
        break;
    case 72:
        state.DrawSize = cell * 4 / 3;
        break;
    case 96:
        state.DrawSize = cell;
        break;
    case 128:
        state.DrawSize = cell * 3 / 4;
        break;
    case 144:
        state.DrawSize = cell * 2 / 3;
        break;
    case 192:
        state.DrawSize = cell / 2;
        break;
    default:
        break;
    }
}

std::optional<std::string> ReadThemePictureFile(const std::string& themeFolder,
                                                const std::string& subpath) {
    if (themeFolder.empty() || subpath.empty()) return std::nullopt;
    // The root is resolved as well, since the comparison below needs both paths in the same
    // resolved form; a theme folder reached through a link would otherwise never match.
    std::string root = platform::ResolvedFullPath(themeFolder);
    if (root.empty()) return std::nullopt;
    // The closing slash makes the prefix test stop at a folder boundary. Without it,
    // "/themes/dark2/a.png" would count as lying below "/themes/dark".
    if (root.back() != '/') root += '/';
    const std::string full = platform::ResolvedFullPath(root + subpath);
    // The test runs on the resolved path, so ".." parts and links in subpath are judged by where
    // they lead. The length check also turns away an empty result and the root itself.
    if (full.size() <= root.size() || full.compare(0, root.size(), root) != 0) return std::nullopt;
    return platform::ReadRegularFile(full, kMaxThemePictureBytes);
}
