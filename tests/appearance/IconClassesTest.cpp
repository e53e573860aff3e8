/*
 * Checks how a file, folder, drive or stored location becomes an icon number, and how that number
 * becomes the name of a small bitmap. The first tests pass names and type texts straight in; later
 * ones fill a listing or location grid and hand it over with a context of places, drive bitmaps
 * and a fake mount lookup, so results do not depend on the machine. The last tests leave these
 * rules and check the icon member tables and the size arithmetic.
 */
#include "appearance/IconClasses.h"

#include "appearance/GridCellPictures.h"
#include "appearance/IconTables.h"
#include "listing/ListingGrid.h"
#include "platform/Volumes.h"

#include <gtest/gtest.h>
#include <set>

namespace icon_classes_tests {

namespace {

// Type texts are compared without regard to case, as .MD, .RAR and [FOLDER] show. For
// movie.mkv.001 the last extension decides and gives 48. An unlisted extension such as .xyz shares
// fallback class 5 with a file that has none.
TEST(IconClasses, FileTypeByExtensionThenTypeCode) {
    const struct {
        const char* name;
        const char* ext;
        int32_t iconClass;
    } cases[] = {
        {"README.MD", ".MD", 14},      {"key.asc", ".asc", 14},
        {"x.exe", ".exe", 1},          {"driver.sys", ".sys", 22},
        {"letter.docx", ".docx", 2},   {"book.epub", ".epub", 21},
        {"notes.xyz", ".xyz", 5},      {"backup.tar", ".tar", 0},
        {"movie.mkv.001", ".001", 48}, {"bundle.zipx", ".zipx", 47},
        {"photos", " [folder]", 3},    {"photos", " [FOLDER]", 3},
        {"setup.deb", ".deb", 50},     {"disc.iso", ".iso", 49},
        {"lib.so", ".so", 22},         {"song.mp3", ".mp3", 12},
        {"a.7z", ".7z", 45},           {"a.RAR", ".RAR", 46},
        {"logo.gif", ".gif", 25},      {"shot.jpeg", ".jpeg", 35},
        {"run.sh", ".sh", 20},         {"plain", "", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileTypeIconIndex(c.name, c.ext, false), c.iconClass) << c.name;
}

// With the flag set, the second argument is read as a drive label. The label for an unknown drive
// gives -1, not the generic file class 5, so a caller must be ready for a result that indexes no
// image.
TEST(IconClasses, DriveTextsAndLanguage) {
    EXPECT_EQ(GetFileTypeIconIndex("", "Local disk", true), 8);
    EXPECT_EQ(GetFileTypeIconIndex("", "local DISK", true), 8);
    EXPECT_EQ(GetFileTypeIconIndex("", "Network drive", true), 10);
    EXPECT_EQ(GetFileTypeIconIndex("", "Floppy disk", true), 7);
    EXPECT_EQ(GetFileTypeIconIndex("", "Unknown drive type", true), -1);
    IconTexts texts;
    // The configured text is matched without regard to case too, so [ordner] is found from
    // [Ordner].
    texts.folder = " [Ordner]";
    EXPECT_EQ(GetFileTypeIconIndex("x", " [ordner]", false, texts), 3);
    EXPECT_EQ(GetFileTypeIconIndex("x", " [folder]", false, texts), 3); // the literal too
}

TEST(IconClasses, SmallBitmapOfClass) {
    EXPECT_EQ(GetIconBitmap(3), "bmp16_folder");
    EXPECT_EQ(GetIconBitmap(35), "bmp16_file_photo");
    EXPECT_EQ(GetIconBitmap(45), "bmp16_7z");
    // Values outside 0..50 and samples from 36..44, the range skipped by the loop below, give the
    // generic bitmap instead of failing.
    for (int32_t value : {36, 40, 44, -1, 51, 1000})
        EXPECT_EQ(GetIconBitmap(value), "bmp16_file_generic") << value;
    // Image 36 of the browser list is the desktop, though the class's bitmap is generic.
    EXPECT_STREQ(kBrowserSmallImageMembers[36], "bmp16_desktop");
    // Outside 36..44 a class number is also the position in the browser's small image list, so
    // inserting an image into one table without the other would shift the icons.
    for (int32_t value = 0; value <= 50; ++value) {
        if (value >= 36 && value <= 44) continue;
        EXPECT_EQ(GetIconBitmap(value), kBrowserSmallImageMembers[value]) << value;
    }
}

// Place and drive paths are stored with a trailing slash. For a path that is no mount point the
// lookup returns -1, which leaves the decision to the other rules.
IconContext PlacesContext() {
    IconContext context;
    context.places.desktop = "/home/u/Desktop/";
    context.places.home = "/home/u/";
    context.places.documents = "/home/u/Documents/";
    context.places.downloads = "/home/u/Downloads/";
    context.places.music = "/home/u/Music/";
    context.places.pictures = "/home/u/Pictures/";
    context.places.videos = "/home/u/Videos/";
    context.places.cloud[0] = "/home/u/Dropbox/";
    context.driveBitmaps["/media/usb/"] = "bmp16_drive_removable";
    // The lambda captures nothing, so it stays valid in the context returned by value.
    context.mountKind = [](const std::string& path) -> int32_t {
        if (path == "/") return platform::kDriveFixed;
        if (path == "/media/usb/") return platform::kDriveRemovable;
        if (path == "/mnt/floppy/") return platform::kDriveFloppy;
        return -1;
    };
    return context;
}

TEST(IconClasses, BrowserRowsFoldersAndDrives) {
    const IconContext context = PlacesContext();
    listing::ListingGrid grid;
    // Sets only the cells these checks need: 1 for the name, 2 for the type text and 12 for the
    // path. The returned row number is used later, so the rows must keep their order.
    auto row = [&grid](const char* name, const char* type, const char* path) {
        const size_t r = grid.AppendRow();
        grid.SetCell(r, 1, name);
        grid.SetCell(r, 2, type);
        grid.SetCell(r, 12, path);
        return r;
    };
    // This path lacks the trailing slash of the stored desktop place and still has to match it;
    // the Dropbox row has the slash.
    const size_t desktop = row("Desktop", " [folder]", "/home/u/Desktop");
    const size_t plain = row("src", " [folder]", "/home/u/src");
    const size_t dropbox = row("Dropbox", " [folder]", "/home/u/Dropbox/");
    const size_t text = row("a.txt", ".txt", "/home/u/a.txt");
    // Without a name the row gets class 5, though its .txt type would otherwise give 14.
    const size_t empty = row("", ".txt", "/home/u/b.txt");
    const size_t disk = row("(/) root", "Local disk", "/");
    // 36 here is a position in the browser image list. Passing it to GetIconBitmap would give the
    // generic bitmap, not the desktop.
    EXPECT_EQ(GetBrowserItemIconIndex(grid, desktop, false, context), 36);
    EXPECT_EQ(GetBrowserItemIconIndex(grid, plain, false, context), 3);
    EXPECT_EQ(GetBrowserItemIconIndex(grid, dropbox, false, context), 44);
    EXPECT_EQ(GetBrowserItemIconIndex(grid, text, false, context), 14);
    EXPECT_EQ(GetBrowserItemIconIndex(grid, empty, false, context), 5);
    EXPECT_EQ(GetBrowserItemIconIndex(grid, disk, true, context), 8);
    // The path is still the root, which mountKind reports as fixed, but in drive mode the type
    // text decides and the result becomes -1.
    grid.SetCell(disk, 2, "Unknown drive type");
    EXPECT_EQ(GetBrowserItemIconIndex(grid, disk, true, context), -1);
}

// Row 0 stays free as the header and the given rows follow from 1. Texts start at column 1, so a
// row holds at most columns - 1 of them: five in a six-column bookmark grid, four in a five-column
// history grid.
StringGrid Locations(size_t columns, std::vector<std::vector<std::string>> rows) {
    StringGrid grid(columns);
    for (auto& cells : rows) {
        // The grid grows before the write, because the new row is addressed as the count minus
        // one.
        grid.SetRowCount(grid.RowCount() + 1);
        for (size_t c = 0; c < cells.size(); ++c)
            grid.Cell(c + 1, grid.RowCount() - 1) = cells[c];
    }
    return grid;
}

TEST(IconClasses, ViewKindsOfBookmarksAndHistory) {
    const IconTexts texts;
    // Bookmarks: mode, path, (3), include, exclude.
    const StringGrid bookmarks = Locations(6, {{"Browsing", "/data/a.7z", "", "*", ""},
                                               {"Found", "/data/", "", "*", ""},
                                               {"Browsing", "/data/a.7z", "", "", ""},
                                               {"Browsing", "/data/a.7z", "", "dir/*", "x"}});
    EXPECT_EQ(GetBookmarkViewKind(bookmarks, 1, texts), kViewPlain);
    EXPECT_EQ(GetBookmarkViewKind(bookmarks, 2, texts), kViewFound);
    EXPECT_EQ(GetBookmarkViewKind(bookmarks, 3, texts), kViewFiltered);
    EXPECT_EQ(GetBookmarkViewKind(bookmarks, 4, texts), kViewFiltered);
    // The same location in the history: the include filter is longer than the exclude filter.
    const StringGrid history = Locations(5, {{"Browsing", "/data/a.7z", "*", ""},
                                             {"Browsing", "/data/", "*", ""},
                                             {"Flat view", "/data/a.7z", "*", ""}});
    // History keeps its filters in columns 3 and 4. Here * against a blank text is length 1
    // against 0, and with a file name in the path that means filtered, although the bookmark with
    // the same texts was plain.
    EXPECT_EQ(GetHistoryViewKind(history, 1, texts), kViewFiltered);
    EXPECT_EQ(GetHistoryViewKind(history, 2, texts), kViewPlain); // no file-name part
    // The mode text outranks the filters: path and filters equal those of row 1, yet the view is
    // flat.
    EXPECT_EQ(GetHistoryViewKind(history, 3, texts), kViewFlat);
    // A grid of four columns or fewer is never filtered by its filters' lengths.
    const StringGrid narrow = Locations(4, {{"Browsing", "/data/a.7z", "*"}});
    EXPECT_EQ(GetHistoryViewKind(narrow, 1, texts), kViewPlain);
}

TEST(IconClasses, HistoryRowsAndPaths) {
    const IconContext context = PlacesContext();
    const StringGrid history = Locations(5, {{"Browsing", "Computer's root", "*", ""},
                                             {"Found", "/data/", "*", ""},
                                             {"Browsing", "/home/u/Music/", "*", ""},
                                             {"Browsing", "/mnt/floppy/", "*", ""},
                                             {"Browsing", "/", "*", ""},
                                             {"Browsing", "/data/a.zip/", "*", ""},
                                             {"Browsing", "/data/", "", ""}});
    EXPECT_EQ(HistoryRowIconKind(history, 1, context), 32);
    EXPECT_EQ(HistoryRowIconKind(history, 2, context), 29);
    // A known place wins over the plain folder class: Music gives 12, the class of .mp3, and so
    // ends in the audio bitmap.
    EXPECT_EQ(HistoryRowIconKind(history, 3, context), 12);
    // Neither the floppy nor the root has an entry in driveBitmaps, so the kind from mountKind
    // supplies 7 and 8.
    EXPECT_EQ(HistoryRowIconKind(history, 4, context), 7);
    EXPECT_EQ(HistoryRowIconKind(history, 5, context), 8);
    // The trailing slash makes this a folder, so .zip plays no part.
    EXPECT_EQ(HistoryRowIconKind(history, 6, context), 3);
    EXPECT_EQ(HistoryRowIconKind(history, 7, context), 34); // empty include filter
    // Seven rows after the header occupy 1 to 7, so 8 is past the end.
    EXPECT_EQ(HistoryRowIconKind(history, 8, context), -1);
    EXPECT_EQ(GetSessionHistoryRowIcon(history, 1, context), "bmp16_computer");
    EXPECT_EQ(GetSessionHistoryRowIcon(history, 2, context), "bmp16_search");
    EXPECT_EQ(GetSessionHistoryRowIcon(history, 3, context), "bmp16_file_audio");

    EXPECT_EQ(GetPathIconBitmap("", 0, context), "");
    EXPECT_EQ(GetPathIconBitmap("/x", 1, context), "bmp16_search");
    EXPECT_EQ(GetPathIconBitmap("Desktop", 0, context), "bmp16_desktop");
    EXPECT_EQ(GetPathIconBitmap("/home/u/", 0, context), "bmp16_home");
    EXPECT_EQ(GetPathIconBitmap("/media/usb/", 0, context), "bmp16_drive_removable");
    // Only the text after the last dot counts, so a.v1.pdf is a PDF. In the next path the dot
    // belongs to the folder and must not be taken for an extension of readme.
    EXPECT_EQ(GetPathIconBitmap("/data/a.v1.pdf", 0, context), "bmp16_file_pdf");
    EXPECT_EQ(GetPathIconBitmap("/data.d/readme", 0, context), "bmp16_file_generic");
    EXPECT_EQ(GetMenuPathIcon("Computer's root", context), "bmp16_computer");
    EXPECT_EQ(GetMenuPathIcon("/data/a.7z", context), "bmp16_7z");
    // This goes the other way, from a bitmap name back to a class number, with 5 for a name that
    // is no drive's.
    EXPECT_EQ(DriveIconKind("bmp16_drive_removable"), 11);
    EXPECT_EQ(DriveIconKind("bmp16_file_generic"), 5);
}

TEST(GridCellPictures, JobAndLocationRows) {
    const IconContext context = PlacesContext();
    EXPECT_EQ(JobGridCellPicture("song", ".mp3", "/m/song.mp3", context.texts), "bmp16_file_audio");
    EXPECT_EQ(JobGridCellPicture("", ".mp3", "/m/song.mp3", context.texts), "");

    const StringGrid recent = Locations(2, {{"/data/a.7z"}, {"/data/src/"}, {"Computer's root"}});
    // A recent list has a single text column, so the path alone decides, by extension, trailing
    // slash or the text for the root. Row 4 lies past the data and gets no picture.
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Recent, recent, 1, context), "bmp16_7z");
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Recent, recent, 2, context),
              "bmp16_folder");
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Recent, recent, 3, context),
              "bmp16_computer");
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Recent, recent, 4, context), "");

    const StringGrid bookmarks = Locations(6, {{"Found", "/data/a.7z", "", "*", ""},
                                               {"Browsing", "/media/usb/", "", "*", ""},
                                               {"", "/data/a.7z", "", "*", ""}});
    // The mode outranks the extension: Found gives the search picture although the path ends in
    // .7z.
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Bookmarks, bookmarks, 1, context),
              "bmp16_search");
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Bookmarks, bookmarks, 2, context),
              "bmp16_drive_removable");
    // No mode label and no rule for the path: nothing.
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::Bookmarks, bookmarks, 3, context), "");
    const StringGrid headerOnly(5);
    EXPECT_EQ(NavigationGridCellPicture(LocationGridKind::SessionHistory, headerOnly, 0, context),
              "");
}

TEST(IconTables, MembersFilesAndLists) {
    const auto& table = IconMemberTable();
    std::set<std::string> names;
    size_t small = 0, large = 0, toolbar = 0, nonthemed = 0;
    for (const IconMemberInfo& member : table) {
        // insert returns false in second for a name already present, so a duplicate member fails
        // here under its own name.
        EXPECT_TRUE(names.insert(member.name).second) << member.name;
        small += member.set == IconSet::Small;
        large += member.set == IconSet::Large;
        toolbar += member.set == IconSet::Toolbar;
        nonthemed += member.set == IconSet::Nonthemed;
    }
    EXPECT_EQ(small, 88u);
    EXPECT_EQ(large, 39u);
    EXPECT_EQ(toolbar, 18u);
    EXPECT_EQ(nonthemed, 5u); // four themed by files, and the task window's own
    // Every theme file names one member of its block, and the folders hold 68, 18 and 15.
    std::map<std::string, int> perFolder;
    for (const auto* block : {&ThemeFilesBlockA(), &ThemeFilesBlockB()}) {
        // The block is recognised by the address of its list, which relies on ThemeFilesBlockA
        // returning a reference to the same object on each call.
        const char blockLetter = block == &ThemeFilesBlockA() ? 'A' : 'B';
        for (const std::string& file : *block) {
            const IconMemberInfo* member = FindIconMemberByThemeFile(file);
            // ASSERT stops the test here, because member is dereferenced on the next line.
            ASSERT_NE(member, nullptr) << file;
            EXPECT_EQ(member->block, blockLetter) << file;
            // The key is the folder with its slash, such as 16/. A folder that was never met reads
            // as 0 below, so its check fails with a clear count.
            ++perFolder[ThemeFileSubpath(file).substr(0, 3)];
        }
    }
    EXPECT_EQ(ThemeFilesBlockA().size(), 28u);
    EXPECT_EQ(perFolder["16/"], 68);
    EXPECT_EQ(perFolder["32/"], 18);
    EXPECT_EQ(perFolder["96/"], 15);
    // The image lists hold member names as plain text, so a renamed member is caught by looking
    // each one up.
    for (const char* name : kNavigationImageMembers)
        EXPECT_NE(FindIconMember(name), nullptr);
    for (const char* name : kBrowserLargeImageMembers)
        EXPECT_NE(FindIconMember(name), nullptr);
    EXPECT_STREQ(kNavigationImageMembers[54], "bmp16_archive_convert");
    const auto controls = IconControlNames(*FindIconMember("bmp16_navigation_back"));
    EXPECT_EQ(controls, (std::vector<std::string>{"ctrlback", "mback"}));
}

TEST(IconTables, SizesAndImageListCells) {
    IconSizes sizes;
    // Small index 3 and toolbar index 0 both start from 24, and 24 * 150 / 100 = 36. The large
    // size is 96 * 150 / 100 = 144.
    ComputeIconSizes(sizes, 150, 3, 0);
    EXPECT_EQ(sizes.SmallIconSize, 36);
    EXPECT_EQ(sizes.ToolbarIconSize, 36);
    EXPECT_EQ(sizes.LargeIconSize, 144);
    ComputeIconSizes(sizes, 150, 9, 1); // an index outside 0..5 keeps the small size
    EXPECT_EQ(sizes.SmallIconSize, 36);
    EXPECT_EQ(sizes.ToolbarIconSize, 48);

    ImageListState state;
    // The cell adds the spacing on both sides: 24 + 2 * 6 = 36, and 96 + 2 * 6 = 108 below. The
    // state is reused, so the order of these calls matters.
    BrowserImageListSizes(state, 24, 100, 6, 22);
    EXPECT_EQ(state.CellSize, 36);
    EXPECT_EQ(state.DrawSize, 144);
    BrowserImageListSizes(state, 96, 100, 6, 22);
    EXPECT_EQ(state.CellSize, 108);
    EXPECT_EQ(state.DrawSize, 108);
    BrowserImageListSizes(state, 40, 100, 6, 22); // no rule: the draw size stays
    EXPECT_EQ(state.DrawSize, 108);
    // For size 16 the cell is the last argument, 33, where the padded rule would give 28 * 150 /
    // 100 = 42.
    BrowserImageListSizes(state, 16, 150, 6, 33);
    EXPECT_EQ(state.CellSize, 33);
    EXPECT_EQ(state.ScaledSize, 24);
    // The cell is 192 + 2 * 6 = 204, and the draw size is half of that.
    ThumbnailImageListSizes(state, 192, 100, 6);
    EXPECT_EQ(state.CellSize, 204);
    EXPECT_EQ(state.DrawSize, 102);
    EXPECT_EQ(state.ScaledSize, 192);
}

} // namespace

} // namespace icon_classes_tests
