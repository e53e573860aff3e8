/*
 * Turns paths, extensions, drives and history or bookmark rows into icon classes, and classes into
 * picture names. Most ways end in GetFileTypeIconIndex, which finds the class, and GetIconBitmap,
 * which looks up its name; before that, the callers test for special places, views and drives. The
 * order of those tests differs between the functions and decides the result where several match.
 * Rows carry texts in the user's language, so the IconTexts passed in must be those the rows were
 * written with. Nothing here keeps state between calls.
 */
#include "appearance/IconClasses.h"

#include "appearance/IconTables.h"
#include "i18n/LanguageTexts.h"
#include "listing/ListingGrid.h"
#include "platform/Volumes.h"
#include "util/ArchiveTypes.h"

#include <string_view>

namespace {

// Only the letters A to Z change; other bytes, such as those of accented letters in UTF-8, stay as
// they are. Texts with such letters therefore match only in the same case.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Extensions with a class of their own, tried in this order; no extension is in two lists.
struct ExtensionList {
    std::string_view extensions; // blank-separated, lower case
    int32_t iconClass;
};
// Entries need their leading dot and exactly one blank between them. Where a list runs over
// several literals, the blank ending each one keeps two extensions from growing together.
constexpr ExtensionList kExtensionLists[] = {
    {".lnk", 4},
    {".ini .txt .rtf .log .md .asc .wri", 14},
    {".doc .dot .docx .dotx .gdoc .odt .pages .sxw .tmdx .wpd .wps .wpt", 2},
    {".csv .123 .dif .gnm .gnumeric .gsheet .ods .numbers .numbers-tef .pmdx .pmvx .sxc .xls "
     ".xlt .xlsx .xltm .xltx",
     13},
    {".gslides .key .odp .pps .pot .potx .ppt .ppsx .pptx .prdx", 18},
    {".adp .db .dat .dbf .fp .fp3 .fp5 .fp7 .frm .iwa .mdb .mdf .nsf .odb .ora .rpt .sql .sqlite "
     ".wdb",
     24},
    {".eml", 23},
    {".bat .cmd .command .csh .pif .reg .scr .sh .vbs", 20},
    {".dll .dylib .so .sys", 22},
    {".htm .html .mht .mhtml .url .xml", 16},
    {".pdf", 19},
    {".ani .cur .ico .icl .icns .xbm .xpm", 26},
    {".3ds .ai .cdr .blend .cpt .djvu .djv .dwf .dwg .dxf .eps .gdraw .oxps .pct .pdn .pict .pic "
     ".pmd .ps .psd .psp .pub .svg .tex .wmf .xcf .xps",
     27},
    {".bmp .pbm .pgm .png .pns .ppm .tga .tif .tiff", 17},
    {".gif", 25},
    {".avif .heif .heic .jpg .jpe .jif .jfif .jfi .j2k .jp2 .jpeg .jpx .jps .mpo .webp", 35},
    {".3gp .3g2 .amv .avi .asf .apng .divx .flv .f4p .f4v .fla .m2v .m4v .m4p .mpg .mpeg .mpe "
     ".mp2 .mov .mkv .mk3d .mng .mp4 .mpv .mts .nsv .ogv .qt .rm .rmvb .swf .svi .ts .vob .webm "
     ".wmv .xvid",
     15},
    {".aac .aa .aax .aiff .amr .ape .au .flac .gsm .m4a .m4b .mid .midi .mmf .mp3 .mpc .ogg .oga "
     ".opus .pcm .ra .tta .wav .vox .wma .wv",
     12},
    {".7z", 45},
    {".rar", 46},
    {".zip .zipx", 47},
    {".001", 48},
    {".iso", 49},
    {".appx .appimage .app .deb .msix .rpm .snap", 50},
};

// Compares whole entries, so a longer extension is not taken for a shorter one. Looking for
// ".zipx" in ".zip .zipx", the first piece is characters 0 to 3, no match; the search goes on at 5
// and finds it. An empty extension matches nothing.
bool InList(std::string_view list, std::string_view ext) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == ext) return true;
        start = end + 1;
    }
    return false;
}

// Classes 36 to 44 (places and commands) have pictures only in the image lists.
bool ShownOnlyInImageLists(int32_t iconClass) {
    return iconClass >= 36 && iconClass <= 44;
}

// Expects an extension already in lower case. The fixed English text counts beside the language's
// own.
bool IsFolderText(const std::string& lowerExt, const IconTexts& texts) {
    return lowerExt == Lower(texts.folder) || lowerExt == " [folder]";
}

bool IsComputerRoot(const std::string& path, const IconTexts& texts) {
    return path == texts.computerRoot || path == "Computer's root";
}

// An empty path becomes "/", and a slash already there is not doubled.
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Only the cloud folder itself counts, not the folders below it.
bool IsCloudFolder(const std::string& path, const IconPlaces& places) {
    for (const std::string& cloud : places.cloud)
        if (!cloud.empty() && path == cloud) return true;
    return false;
}

// An empty place is one that is not known. Without the first test an empty path would match it.
bool Is(const std::string& path, const std::string& place) {
    return !place.empty() && path == place;
}

// The known folder's class of a folder path (ending with "/"), the last matching test winning;
// fallback when none matches.
int32_t KnownFolderClass(const std::string& folder, const IconPlaces& places, int32_t fallback) {
    int32_t result = fallback;
    // These tests are deliberately not an else chain: if home and downloads are the same folder,
    // the later test gives kIconDownloads. A cloud folder overrides them all.
    if (Is(folder, places.desktop)) result = kIconDesktop;
    if (Is(folder, places.home)) result = kIconHome;
    if (Is(folder, places.documents)) result = kIconDocument;
    if (Is(folder, places.downloads)) result = kIconDownloads;
    if (Is(folder, places.music)) result = kIconAudio;
    if (Is(folder, places.pictures)) result = kIconImage;
    if (Is(folder, places.videos)) result = kIconVideo;
    if (IsCloudFolder(folder, places)) result = kIconCloud;
    return result;
}

} // namespace

std::string KnownPlacePicture(const std::string& path, const IconContext& context) {
    const IconPlaces& places = context.places;
    const IconTexts& texts = context.texts;
    // Here the first match wins, the other way round from KnownFolderClass: a folder that is both
    // home and documents gives the home picture. The path may also be the place's name in the
    // user's language.
    if (Is(path, places.desktop) || path == texts.desktop) return "bmp16_desktop";
    if (Is(path, places.home) || path == texts.home) return "bmp16_home";
    if (Is(path, places.documents) || path == texts.documents) return "bmp16_file_document";
    if (Is(path, places.downloads) || path == texts.downloads) return "bmp16_downloads";
    if (Is(path, places.music) || path == texts.music) return "bmp16_file_audio";
    if (Is(path, places.pictures) || path == texts.pictures) return "bmp16_file_image";
    if (Is(path, places.videos) || path == texts.videos) return "bmp16_file_video";
    if (IsCloudFolder(path, places)) return "bmp16_cloud";
    return "";
}

namespace {

std::string PathFileTypePicture(const std::string& path, const IconContext& context) {
    return GetIconBitmap(
        GetFileTypeIconIndex(path, LocationExtension(path, context.texts), false, context.texts));
}

// These numbers must agree with the drive branch of GetFileTypeIconIndex and with DriveIconKind.
int32_t ClassOfDriveKind(int32_t kind) {
    switch (kind) {
    case platform::kDriveFloppy:
        return 7;
    case platform::kDriveRemovable:
        return 11;
    case platform::kDriveFixed:
        return 8;
    case platform::kDriveRemote:
        return 10;
    case platform::kDriveOptical:
        return 6;
    case platform::kDriveRamDisk:
        return 9;
    default:
        return kIconGenericFile;
    }
}

// For rows and columns that a grid may lack. The static string gives the returned reference
// something that outlives the call.
const std::string& CellOrEmpty(const StringGrid& grid, size_t column, size_t row) {
    static const std::string empty;
    return column < grid.ColumnCount() && row < grid.RowCount() ? grid.Cell(column, row) : empty;
}

} // namespace

IconTexts IconTextsFrom(const LanguageState& language) {
    IconTexts texts;
    const struct {
        std::string* text;
        int number;
    } table[] = {
        {&texts.folder, 770},     {&texts.computerRoot, 1060}, {&texts.found, 973},
        {&texts.flatView, 967},   {&texts.desktop, 895},       {&texts.home, 626},
        {&texts.documents, 734},  {&texts.downloads, 603},     {&texts.music, 487},
        {&texts.pictures, 490},   {&texts.videos, 495},        {&texts.removableUnit, 1148},
        {&texts.localDisk, 1044}, {&texts.networkDrive, 1064}, {&texts.opticalDrive, 1098},
        {&texts.ramDisk, 1141},   {&texts.floppyDisk, 968},
    };
    for (const auto& entry : table) {
        const std::string& text = language.Text(entry.number);
        // A text the language leaves empty keeps the value IconTexts started with.
        if (!text.empty()) *entry.text = text;
    }
    return texts;
}

int32_t GetFileTypeIconIndex(const std::string& name, const std::string& ext, bool isDrive,
                             const IconTexts& texts) {
    const std::string lower = Lower(ext);
    // For a drive, ext holds the text of its type instead of an extension. If no text matches, the
    // result is -1, which GetIconBitmap turns into the generic file picture.
    if (isDrive) {
        // Every text is tried; the last that matches wins.
        int32_t result = -1;
        if (lower == Lower(texts.removableUnit)) result = 11;
        if (lower == Lower(texts.localDisk)) result = 8;
        if (lower == Lower(texts.networkDrive)) result = 10;
        if (lower == Lower(texts.opticalDrive)) result = 6;
        if (lower == Lower(texts.ramDisk)) result = 9;
        if (lower == Lower(texts.floppyDisk)) result = 7;
        return result;
    }
    if (IsFolderText(lower, texts)) return kIconFolder;
    // The lists come before the archive type code: ".zip" returns 47 here and never reaches the
    // switch below.
    for (const ExtensionList& list : kExtensionLists)
        if (InList(list.extensions, lower)) return list.iconClass;
    // The only step that looks at name instead of ext. Any code without a case of its own counts
    // as an archive.
    switch (GetArchiveTypeCode(name)) {
    case -1:
        return kIconGenericFile;
    case 500:
        return kIconExecutable;
    case 501:
    case 502:
    case 503:
        return 21;
    default:
        return kIconArchive;
    }
}

std::string GetIconBitmap(int32_t iconClass) {
    // Every class thus gives a name: -1, a class past the end of the table and 36 to 44 all get
    // the generic picture.
    if (iconClass < 0 || size_t(iconClass) >= kBrowserSmallImageMembers.size() ||
        ShownOnlyInImageLists(iconClass))
        return "bmp16_file_generic";
    return kBrowserSmallImageMembers[size_t(iconClass)];
}

std::string DriveBitmapOfKind(int32_t driveKind) {
    const int32_t iconClass = ClassOfDriveKind(driveKind);
    return GetIconBitmap(iconClass);
}

int32_t GetBrowserItemIconIndex(const listing::ListingGrid& grid, size_t row, bool drivesView,
                                const IconContext& context) {
    // Row 0 is not an item's row, so it gets the generic class like a row past the end.
    if (row == 0 || row >= grid.RowCount()) return kIconGenericFile;
    // ListingGrid takes the row first and the column second, the opposite of StringGrid elsewhere
    // in these functions.
    const std::string name = grid.Cell(row, 1);
    if (name.empty()) return kIconGenericFile;
    const std::string ext = Lower(grid.Cell(row, 2));
    // Folders are settled before drivesView is looked at. The known places end with a slash, so
    // the path from column 12 is given one before it is compared.
    if (IsFolderText(ext, context.texts))
        return KnownFolderClass(WithSlash(grid.Cell(row, 12)), context.places, kIconFolder);
    return GetFileTypeIconIndex(name, grid.Cell(row, 2), drivesView, context.texts);
}

// A trailing slash gives the folder text, which GetFileTypeIconIndex recognises as a folder.
// Otherwise the last dot counts only inside the name: "/a/b.tar.gz" gives ".gz", but in "/a.b/c"
// the dot at 2 lies before the name's start at 5, so the result is empty.
std::string LocationExtension(const std::string& path, const IconTexts& texts) {
    if (!path.empty() && path.back() == '/') return texts.folder;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return "";
    return path.substr(dot);
}

std::string GetPathIconBitmap(const std::string& path, int32_t kind, const IconContext& context) {
    if (path.empty()) return "";
    // The view kind goes before the place: a search made in the home folder shows the search
    // picture, not the home one.
    if (kind == kViewFound) return "bmp16_search";
    if (kind == kViewFlat) return "bmp16_navigation_flat";
    if (kind == kViewFiltered) return "bmp16_search_here";
    if (std::string known = KnownPlacePicture(path, context); !known.empty()) return known;
    if (IsComputerRoot(path, context.texts)) return "bmp16_computer";
    if (auto drive = context.driveBitmaps.find(path); drive != context.driveBitmaps.end())
        return drive->second;
    return PathFileTypePicture(path, context);
}

// Known places are not tried here, unlike in GetPathIconBitmap, so the home folder gets a drive's
// picture or that of its file type.
std::string GetMenuPathIcon(const std::string& path, const IconContext& context) {
    if (path.empty()) return "";
    if (IsComputerRoot(path, context.texts)) return "bmp16_computer";
    if (auto drive = context.driveBitmaps.find(path); drive != context.driveBitmaps.end())
        return drive->second;
    return PathFileTypePicture(path, context);
}

int32_t HistoryRowIconKind(const StringGrid& history, size_t row, const IconContext& context) {
    if (row >= history.RowCount()) return -1;
    const IconTexts& texts = context.texts;
    const std::string& mode = CellOrEmpty(history, 1, row);
    const std::string& path = CellOrEmpty(history, 2, row);
    if (IsComputerRoot(path, texts)) return kIconComputer;
    if (mode == texts.found) return kIconSearch;
    if (mode == texts.flatView) return kIconFlatView;
    // Searches and flat views have returned above, so only the filtered answer is of interest. The
    // Plain variant does not look at the column count.
    if (FilterViewKind(mode, path, CellOrEmpty(history, 3, row), CellOrEmpty(history, 4, row),
                       FilterVariant::Plain, history.ColumnCount(), texts) == kViewFiltered)
        return kIconFiltered;
    // The fallback -1 marks "no known place" and lets the search go on with mounts and file types.
    if (const int32_t known = KnownFolderClass(path, context.places, -1); known >= 0) return known;
    // mountKind may be unset. A negative kind means no mount; any other ends the search, even one
    // that ClassOfDriveKind does not know and gives the generic file class.
    if (context.mountKind) {
        if (const int32_t kind = context.mountKind(path); kind >= 0) return ClassOfDriveKind(kind);
    }
    return GetFileTypeIconIndex(path, LocationExtension(path, texts), false, texts);
}

std::string GetSessionHistoryRowIcon(const StringGrid& history, size_t row,
                                     const IconContext& context) {
    const std::string& path = CellOrEmpty(history, 2, row);
    if (path.empty()) return "";
    // The computer view is no filtered location, whatever its filters say.
    if (IsComputerRoot(path, context.texts)) return "bmp16_computer";
    const std::string& mode = CellOrEmpty(history, 1, row);
    if (mode == context.texts.found) return "bmp16_search";
    if (mode == context.texts.flatView) return "bmp16_navigation_flat";
    if (FilterViewKind(mode, path, CellOrEmpty(history, 3, row), CellOrEmpty(history, 4, row),
                       FilterVariant::Plain, history.ColumnCount(), context.texts) == kViewFiltered)
        return "bmp16_search_here";
    // The view kinds were settled above, so kViewPlain is passed and only the place, drive and
    // file type tests remain.
    return GetPathIconBitmap(path, kViewPlain, context);
}

int32_t DriveIconKind(const std::string& bitmap) {
    if (bitmap == "bmp16_drive_floppy") return 7;
    if (bitmap == "bmp16_drive_removable") return 11;
    if (bitmap == "bmp16_drive_local") return 8;
    if (bitmap == "bmp16_drive_network") return 10;
    if (bitmap == "bmp16_drive_optical") return 6;
    if (bitmap == "bmp16_drive_ram") return 9;
    return kIconGenericFile;
}

// Tests run from the strongest sign to the weakest. An include filter that is empty or does not
// end in "*" means filtered. After that a path ending in a slash is plain, and for other paths the
// lengths of the two filters decide: for "/a/b" with include "*", an empty exclude gives 1 > 0,
// filtered, while exclude "*.o" gives 1 > 3, plain. With the Bookmark variant the empty exclude is
// already plain.
int32_t FilterViewKind(const std::string& mode, const std::string& path, const std::string& include,
                       const std::string& exclude, FilterVariant variant, size_t gridColumns,
                       const IconTexts& texts) {
    if (mode == texts.found) return kViewFound;
    if (mode == texts.flatView) return kViewFlat;
    if (include.empty() || include.back() != '*') return kViewFiltered;
    if (variant == FilterVariant::HistoryGrid && gridColumns <= 4) return kViewPlain;
    const size_t slash = path.rfind('/');
    const std::string fileNamePart = slash == std::string::npos ? path : path.substr(slash + 1);
    if (fileNamePart.empty()) return kViewPlain;
    if (variant == FilterVariant::Bookmark && exclude.empty()) return kViewPlain;
    return include.size() > exclude.size() ? kViewFiltered : kViewPlain;
}

int32_t GetBookmarkViewKind(const StringGrid& bookmarks, size_t row, const IconTexts& texts) {
    // Bookmarks hold their filters in columns 4 and 5, one further right than the history. A
    // missing include column reads as empty, which counts as filtered unless the mode says
    // otherwise.
    return FilterViewKind(CellOrEmpty(bookmarks, 1, row), CellOrEmpty(bookmarks, 2, row),
                          CellOrEmpty(bookmarks, 4, row), CellOrEmpty(bookmarks, 5, row),
                          FilterVariant::Bookmark, bookmarks.ColumnCount(), texts);
}

int32_t GetHistoryViewKind(const StringGrid& grid, size_t row, const IconTexts& texts) {
    // With HistoryGrid, a grid of at most four columns has no exclude column, and an include
    // ending in "*" then means plain whatever the path.
    return FilterViewKind(CellOrEmpty(grid, 1, row), CellOrEmpty(grid, 2, row),
                          CellOrEmpty(grid, 3, row), CellOrEmpty(grid, 4, row),
                          FilterVariant::HistoryGrid, grid.ColumnCount(), texts);
}
