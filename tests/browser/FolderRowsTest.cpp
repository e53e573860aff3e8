/*
 * Checks how a folder on disk becomes rows of a listing grid. Each test builds a temporary folder,
 * describes the scan in a request, and compares the filled grid with the returned totals. Row 0 is
 * the header, so items start at row 1 and row counts are one higher than the number of items. The
 * tests cover cell texts, sort keys, times, links, flat views, and scans that find nothing or are
 * cancelled, and end with sorting by the keys the scan wrote.
 */
#include "browser/FolderRows.h"

#include "listing/ListingSort.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/time.h>

namespace folder_rows_tests {

using namespace browser;
namespace column = listing::column;

namespace {

// The fixture of the browser checks: three folders, an archive, a program, a text, a hidden
// file and files of 0, 9, 10 and 512 bytes.
struct FxFolder {
    testing_support::TempFolder root;
    FxFolder() {
        for (const char* folder : {"a", "b", "docs"})
            std::filesystem::create_directory(root / folder);
        root.Write("a.tar.gz", "");
        root.Write("setup.exe", "");
        root.Write("notes.txt", "");
        root.Write(".hidden", "");
        root.Write("zero.bin", "");
        root.Write("nine.bin", std::string(9, 'x'));
        root.Write("ten", std::string(10, 'x'));
        root.Write("big.dat", std::string(512, 'x'));
    }
    // Returns 0 when the name is missing. Row 0 is the header, so 0 cannot be mistaken for an
    // item.
    size_t RowOf(const listing::ListingGrid& grid, const std::string& name) const {
        for (size_t row = 1; row < grid.RowCount(); ++row)
            if (grid.Cell(row, column::kName) == name) return row;
        return 0;
    }
};

FolderScanRequest RequestFor(const std::string& folder) {
    FolderScanRequest request;
    request.folder = folder;
    return request;
}

} // namespace

// Hidden files are left out at first: 3 folders and 7 files give 10 items and 11 rows with the
// header. The sizes add up to 0 + 9 + 10 + 512 = 531.
TEST(FolderRows, RowsCarryTypesArchiveFlagsKeysAndTotals) {
    FxFolder fx;
    listing::ListingGrid grid;
    FolderScanRequest request = RequestFor(fx.root.path());
    FolderScanTotals totals = FillFolderRows(grid, request);
    EXPECT_EQ(totals.dirs, 3u);
    EXPECT_EQ(totals.files, 7u);
    EXPECT_EQ(totals.size, 531u);
    EXPECT_EQ(grid.RowCount(), 11u);

    // A size key is "1", the number of digits, then the digits: 9 gives 1-1-9, 10 gives 1-2-10,
    // 512 gives 1-3-512. The digit count makes a plain text comparison put 9 before 10. Folders
    // get the key of size 0.
    const struct {
        const char* name;
        const char* type;
        const char* flag;
        const char* sizeKey;
    } cases[] = {
        {"a.tar.gz", ".gz", "+", "110"},  {"setup.exe", ".exe", ".", "110"},
        {"notes.txt", ".txt", "", "110"}, {"nine.bin", ".bin", "", "119"},
        {"ten", "", "", "1210"},          {"big.dat", ".dat", "", "13512"},
        {"docs", " [folder]", "", "110"},
    };
    for (const auto& c : cases) {
        const size_t row = fx.RowOf(grid, c.name);
        ASSERT_NE(row, 0u) << c.name;
        EXPECT_EQ(grid.Cell(row, column::kType), c.type) << c.name;
        EXPECT_EQ(grid.Cell(row, column::kPacked), c.flag) << c.name;
        // The key cell is compared just for rows with a flag; what it holds for the others is left
        // open here.
        if (*c.flag) {
            EXPECT_EQ(grid.Cell(row, column::kPackedKey), c.flag) << c.name;
        }
        EXPECT_EQ(grid.Cell(row, column::kSizeKey), c.sizeKey) << c.name;
        EXPECT_EQ(grid.Cell(row, column::kSelection), "0") << c.name;
        EXPECT_EQ(grid.Cell(row, column::kPath), fx.root.path() + c.name) << c.name;
    }
    const size_t docs = fx.RowOf(grid, "docs");
    EXPECT_EQ(grid.Cell(docs, column::kAttributes), "D");
    // The name key starts with "1" for folders and "2" for files, so sorting by this text puts
    // folders ahead of files.
    EXPECT_EQ(grid.Cell(docs, column::kNameKey).substr(0, 1), "1");
    EXPECT_EQ(grid.Cell(fx.RowOf(grid, "ten"), column::kAttributes), "A");
    EXPECT_EQ(grid.Cell(fx.RowOf(grid, "ten"), column::kNameKey).substr(0, 1), "2");

    request.includeHidden = true;
    // The same grid is filled again: the scan has to replace the earlier rows, not append to them.
    totals = FillFolderRows(grid, request);
    EXPECT_EQ(totals.files, 8u);
    const size_t hidden = fx.RowOf(grid, ".hidden");
    ASSERT_NE(hidden, 0u);
    EXPECT_EQ(grid.Cell(hidden, column::kType), ""); // its only dot is the first character
    EXPECT_EQ(grid.Cell(hidden, column::kAttributes), "HA");
}

TEST(FolderRows, ModifiedTimeIsTheRealSecondEvenBefore1980) {
    testing_support::TempFolder root;
    const std::string file = root.Write("old.txt", "x");
    // The first value is one second after the start of 1980 in UTC and the second is the start of
    // 1971. The odd seconds in the first and third would expose a time rounded to even seconds.
    for (int64_t seconds : {int64_t(315532801), int64_t(86400 * 365), int64_t(1700000001)}) {
        const timeval times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        ASSERT_EQ(::utimes(file.c_str(), times), 0);
        listing::ListingGrid grid;
        FillFolderRows(grid, RequestFor(root.path()));
        EXPECT_EQ(grid.Cell(1, column::kModified), FormatModifiedTime(seconds));
    }
    // 19 characters is the length of a text such as 2024-01-02 03:04:05.
    EXPECT_EQ(FormatModifiedTime(0).size(), 19u);
}

TEST(FolderRows, LinksToFoldersAreFolderRowsAndFlatViewNeverEntersThem) {
    testing_support::TempFolder root;
    root.Write("tree/sub/deep.txt", "1234");
    root.Write("tree/top.txt", "12");
    // The link points back at the tree that contains it, so a scan that entered links would meet
    // the same files again and the totals of 2 files and 4 + 2 = 6 bytes would not hold.
    std::filesystem::create_directory_symlink(root / "tree", root / "tree/sub/loop");
    listing::ListingGrid grid;
    FolderScanRequest request = RequestFor(root / "tree/");
    request.flat = true;
    FolderScanTotals totals = FillFolderRows(grid, request);
    EXPECT_EQ(totals.dirs, 2u); // sub and the link to the tree
    EXPECT_EQ(totals.files, 2u);
    EXPECT_EQ(totals.size, 6u);
    bool loopIsFolder = false;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(row, column::kName) == "loop") loopIsFolder = grid.IsFolderRow(row);
    EXPECT_TRUE(loopIsFolder);

    request.mask = "*.txt"; // flat views go through every folder whatever the mask
    totals = FillFolderRows(grid, request);
    // Neither "sub" nor "loop" matches the mask, so no folder is counted, yet deep.txt inside sub
    // is still found.
    EXPECT_EQ(totals.dirs, 0u);
    EXPECT_EQ(totals.files, 2u);
}

TEST(FolderRows, EmptyOrUnreadableOrCancelledFoldersStillLeaveOneEmptyRow) {
    testing_support::TempFolder root;
    listing::ListingGrid grid;
    FolderScanTotals totals = FillFolderRows(grid, RequestFor(root.path()));
    // Two rows are the header and one blank row; code that reads row 1 finds a row even when there
    // are no items.
    EXPECT_EQ(grid.RowCount(), 2u);
    EXPECT_EQ(grid.Cell(1, column::kName), "");
    EXPECT_EQ(totals.dirs + totals.files, 0u);

    FillFolderRows(grid, RequestFor(root / "missing/"));
    EXPECT_EQ(grid.RowCount(), 2u);

    root.Write("a", "");
    root.Write("b", "");
    // Set before the scan starts, so the two files are not listed; a full scan would give 3 rows.
    // The request holds a pointer to the flag, which must outlive the scan.
    std::atomic<bool> cancel{true};
    FolderScanRequest request = RequestFor(root.path());
    request.cancel = &cancel;
    totals = FillFolderRows(grid, request);
    EXPECT_TRUE(totals.cancelled);
    EXPECT_EQ(grid.RowCount(), 2u);
}

TEST(FolderRows, SortedByTheSizeKeyInBothDirectionsFoldersFirst) {
    FxFolder fx;
    listing::ListingGrid grid;
    FillFolderRows(grid, RequestFor(fx.root.path()));
    listing::ListingState state;
    // Folders share the key "110" with the empty files, so the check on row 1 also needs folders
    // to win among equal keys. The longest key, 13512, ends up last.
    listing::ResortList(grid, column::kSizeKey, state);
    EXPECT_TRUE(grid.IsFolderRow(1));
    EXPECT_EQ(grid.Cell(grid.RowCount() - 1, column::kName), "big.dat");
    // The direction is read from the grid, so it has to be set before sorting again. Descending
    // order puts big.dat in row 1, ahead of the folders.
    grid.descending = true;
    listing::ResortList(grid, column::kSizeKey, state);
    EXPECT_EQ(grid.Cell(1, column::kName), "big.dat");
}

} // namespace folder_rows_tests
