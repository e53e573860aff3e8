/*
 * Checks the browser's rules as plain functions, without a window: the way up from a missing
 * folder, search masks, the row to mark after a change of folder, the deletion of preview folders,
 * and the captions and widths of the columns. Values go in and results are compared, but some
 * functions also change what they are given: the marking rewrites the grid and the remembered
 * path, and the storing functions write into Settings. Several tests carry one object through
 * successive steps, so a step there depends on the ones before it. Only the preview test touches
 * the disk, inside a temporary folder.
 */
#include "browser/BrowseRules.h"

#include "browser/BrowserColumns.h"
#include "browser/DefaultColumnWidths.h"
#include "config/Settings.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace browse_rules_tests {

using namespace browser;
namespace column = listing::column;

TEST(BrowseRules, WalkUpFromAMissingFolderEndsAtTheRootOrTheComputerView) {
    // An empty optional means that there is nowhere to go up to. A path gives the same parent with
    // or without its trailing separator, and the parent always carries one.
    const struct {
        std::string path;
        std::optional<std::string> parent;
    } cases[] = {
        {"/data/a/b/", "/data/a/"}, {"/data/a/b", "/data/a/"}, {"/data/", "/"},
        {"/", std::nullopt},      // the walk stops at the root
        {"", std::nullopt},       // nothing to walk up from
        {"docs/a", std::nullopt}, // a relative path has no parent to reach
        {"//", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParentForMissingFolder(c.path), c.parent) << c.path;
}

TEST(BrowseRules, ScanMaskFollowsTheSimpleSearchSetting) {
    // With the setting on, the text is wrapped in stars and so matches anywhere in a name; with it
    // off, it is used as typed.
    EXPECT_EQ(ScanMask("log", true), "*log*");
    EXPECT_EQ(ScanMask("log", false), "log");
    // An empty text must match everything, not nothing.
    EXPECT_EQ(ScanMask("", false), "*");
    EXPECT_EQ(WithTrailingSeparator("/data"), "/data/");
    EXPECT_EQ(WithTrailingSeparator("/data/"), "/data/");
    // Nothing is added to an empty path, since that would turn it into the root "/".
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

namespace {

// Every row starts out marked, so a test can see that old marks are removed and not just that a
// new one is set.
void FillPaths(listing::ListingGrid& grid, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        size_t row = grid.AppendRow();
        grid.SetCell(row, column::kPath, path);
        grid.SetCell(row, column::kSelection, "1");
    }
}

} // namespace

TEST(BrowseRules, PreviousFolderMarksItsOwnRowOrTheAncestorOnTheWayNeverASibling) {
    listing::ListingGrid grid;
    // "/fx/a/bc" comes first on purpose: a plain comparison of beginnings would stop at it before
    // reaching the exact row 2.
    FillPaths(grid, {"/fx/a/bc", "/fx/a/b", "/fx/a/bd"});
    std::string previous = "/fx/a/b/";
    // Rows count from 1, so 0 is free to mean that nothing was found.
    EXPECT_EQ(MarkPreviousFolderRow(grid, previous), 2u);
    EXPECT_EQ(previous, "/fx/a/b"); // the trailing separator goes from the stored text
    EXPECT_EQ(grid.Cell(1, column::kSelection), "0");
    EXPECT_EQ(grid.Cell(2, column::kSelection), "1");
    EXPECT_EQ(grid.Cell(3, column::kSelection), "0");

    std::string deeper = "/fx/a/b/c";
    // The remembered folder itself is not listed, but row 2 is the ancestor that leads to it.
    EXPECT_EQ(MatchRememberedRow(grid, deeper), 2u);
    std::string sibling = "/fx/a/be";
    // "/fx/a/be" begins with the text of row 2 but does not lie below it: the matching part must
    // end at a separator.
    EXPECT_EQ(MatchRememberedRow(grid, sibling), 0u);
    std::string none;
    EXPECT_EQ(MatchRememberedRow(grid, none), 0u);
    listing::ListingGrid other;
    FillPaths(other, {"/fx/a/b"});
    std::string longer = "/fx/a/bc";
    // The same rule with only the shorter path listed: after "/fx/a/b" comes "c", not a separator.
    EXPECT_EQ(MatchRememberedRow(other, longer), 0u);
}

TEST(BrowseRules, PreviewFoldersAreDeletedOnlyInsideTheWorkFolderAndNeverThroughALink) {
    testing_support::TempFolder root;
    const std::string work = root / "work/";
    // This file is the witness: each refused call below could reach it if a check failed.
    const std::string outside = root.Write("outside/keep.txt", "x");
    root.Write("work/preview/file.txt", "x");
    std::filesystem::create_directories(work + "sub");
    // The link lies inside the work folder but leads out of it.
    std::filesystem::create_directory_symlink(root / "outside", work + "link");

    EXPECT_FALSE(DeletePreviewFolder("", work));
    EXPECT_FALSE(DeletePreviewFolder("preview", work));        // relative
    EXPECT_FALSE(DeletePreviewFolder(root / "outside", work)); // outside the work folder
    // The text begins with the work folder, yet the path resolves to the folder outside. The
    // folder "sub" exists, so the path is a real one.
    EXPECT_FALSE(DeletePreviewFolder(work + "sub/../../outside", work));
    EXPECT_FALSE(DeletePreviewFolder(work + "link", work)); // a link is left alone
    EXPECT_FALSE(DeletePreviewFolder(work, work));          // the work folder itself
    // Checked after all the refusals and before the one deletion that is allowed.
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(DeletePreviewFolder(work + "preview/", work));
    EXPECT_FALSE(std::filesystem::exists(work + "preview"));
}

TEST(BrowserColumns, SortKeyColumnsAndOwnerDataThreshold) {
    // A shown column may sort by another column: 0 by 13, 2 by 14 and 3 by 15.
    EXPECT_EQ(SortKeyColumnFor(0), 13);
    EXPECT_EQ(SortKeyColumnFor(1), 2);
    EXPECT_EQ(SortKeyColumnFor(2), 14);
    EXPECT_EQ(SortKeyColumnFor(3), 15);
    EXPECT_EQ(SortKeyColumnFor(4), 5);
    // The last argument counts in units of 1024 rows: 8 means 8192, so 8191 rows stay below the
    // limit.
    EXPECT_FALSE(UsesOwnerDataMode(8191, true, 8));
    EXPECT_TRUE(UsesOwnerDataMode(8192, true, 8));
    EXPECT_TRUE(UsesOwnerDataMode(2, true, 0));           // "always"
    EXPECT_FALSE(UsesOwnerDataMode(1'000'000, false, 0)); // "no"
}

TEST(BrowserColumns, CaptionsWidthsAndSortMarkByMode) {
    Settings settings;
    // The same inputs and settings go through all the steps below; a value set once holds until it
    // is changed.
    BrowserTexts texts;
    ColumnInputs in;
    in.modeLabel = texts.browsing;
    in.summaryText = "3 dir(s), 8 file(s), 531 B";

    // Column 14 is the sort key of column 2, so the mark goes to the size caption. "<" is
    // ascending and ">" descending.
    in.sortColumn = 14;
    ColumnLayout folder = ComputeColumnLayout(settings, in, texts);
    EXPECT_EQ(folder.captions[2], "Size <");
    EXPECT_EQ(folder.captions[3], "Info");
    EXPECT_EQ(folder.captions[10], "CRC32");
    EXPECT_EQ(folder.widths[0], 240);
    EXPECT_EQ(folder.widths[5], 0);
    EXPECT_EQ(folder.widths[11], 0);
    EXPECT_FALSE(folder.extendedMenusEnabled);
    // While browsing, the summary stands alone; in other modes the mode's label is put before it,
    // as the flat view shows below.
    EXPECT_EQ(folder.displayedLabel, "3 dir(s), 8 file(s), 531 B");

    in.sortColumn = 16; // other columns above 12 mark the name
    in.descending = true;
    in.modeLabel = texts.flatView;
    ColumnLayout flat = ComputeColumnLayout(settings, in, texts);
    EXPECT_EQ(flat.captions[0], "Name >");
    EXPECT_EQ(flat.widths[11], 384);
    EXPECT_EQ(flat.displayedLabel, "Flat view 3 dir(s), 8 file(s), 531 B");

    in.mode = BrowserMode::SevenZipArchive;
    // Column 5 is the sort key of column 4, so the date caption carries the mark.
    in.sortColumn = 5;
    ColumnLayout archive = ComputeColumnLayout(settings, in, texts);
    EXPECT_EQ(archive.captions[3], "Packed");
    EXPECT_EQ(archive.captions[4], "Modified >");
    EXPECT_EQ(archive.captions[10], "Checksum/hash");
    EXPECT_EQ(archive.widths[7], 100); // method shown by default, created and comment not
    EXPECT_EQ(archive.widths[5], 0);
    EXPECT_TRUE(archive.extendedMenusEnabled);

    in.mode = BrowserMode::OtherArchive;
    // Switching the method column on has no effect here: this kind of archive gives it no width.
    settings.ShowColumn[7] = true;
    EXPECT_EQ(ComputeColumnLayout(settings, in, texts).widths[7], 0);

    in.mode = BrowserMode::Computer;
    in.scalePercent = 150;
    ColumnLayout computer = ComputeColumnLayout(settings, in, texts);
    EXPECT_EQ(computer.captions[3], "Free");
    EXPECT_EQ(computer.captions[4], "Filesystem >"); // the sort mark stays with its column
    // The type column is 100 wide in this view, and 150 percent makes it 150.
    EXPECT_EQ(computer.widths[1], 150);
    EXPECT_EQ(computer.widths[9], 0);
    EXPECT_EQ(computer.widths[10], 0);
    EXPECT_TRUE(computer.computerColumnsShown);

    in.mode = BrowserMode::Folder;
    in.viewStyle = 2; // icons: captions only
    EXPECT_FALSE(ComputeColumnLayout(settings, in, texts).applyWidths);
    settings.ShowColumn[2] = false;
    in.viewStyle = 0;
    EXPECT_EQ(ComputeColumnLayout(settings, in, texts).widths[2], 0);
}

TEST(BrowserColumns, WidthsAreStoredOnlyAfterTheFirstShowFromTheReportViewOfAFolder) {
    Settings settings;
    std::array<int, kListColumnCount> widths{300, 90, 0, 70, 150, 0, 0, 0, 0, 61, 101, 0};
    // The last flag must be true and the first one false before anything is stored; this call and
    // the next each break one of these rules.
    StoreColumnWidths(settings, widths, false, false, false);
    EXPECT_EQ(settings.BrowserColumnWidths[0], 240);
    StoreColumnWidths(settings, widths, true, false, true);
    EXPECT_EQ(settings.BrowserColumnWidths[0], 240);
    settings.ShowColumn[2] = false; // a hidden column keeps its width
    StoreColumnWidths(settings, widths, false, false, true);
    EXPECT_EQ(settings.BrowserColumnWidths[0], 300);
    EXPECT_EQ(settings.BrowserColumnWidths[1], 90);
    // The measured width of the hidden column is 0. Storing it would lose the width for when the
    // column is shown again.
    EXPECT_EQ(settings.BrowserColumnWidths[2], 80);
    EXPECT_EQ(settings.BrowserColumnWidths[9], 61);
}

TEST(BrowserColumns, DefaultWidthsFollowTheModeAndTheScale) {
    using W = std::array<int, kListColumnCount>;
    // The scale applies to every width except the last: at 125 percent 240 becomes 300 and 60
    // becomes 75, while 384 stays 384.
    const struct {
        BrowserMode mode;
        bool browsing;
        int scale;
        W widths;
    } cases[] = {
        {BrowserMode::Folder, true, 100, W{240, 80, 80, 80, 160, 0, 0, 0, 0, 60, 100, 0}},
        {BrowserMode::OtherArchive, true, 100, W{240, 80, 80, 80, 160, 0, 0, 0, 0, 60, 100, 0}},
        {BrowserMode::SevenZipArchive, true, 100,
         W{240, 80, 80, 80, 160, 160, 160, 100, 100, 60, 100, 0}},
        // The drives view: the type column is wide and nothing shows after the date.
        {BrowserMode::Computer, true, 100, W{240, 100, 80, 80, 160, 0, 0, 0, 0, 0, 0, 0}},
        {BrowserMode::Computer, false, 150, W{360, 150, 120, 120, 240, 0, 0, 0, 0, 0, 0, 0}},
        // Out of the browsing mode (flat view, search) the full names show, at a fixed width.
        {BrowserMode::Folder, false, 150, W{360, 120, 120, 120, 240, 0, 0, 0, 0, 90, 150, 384}},
        {BrowserMode::SevenZipArchive, false, 125,
         W{300, 100, 100, 100, 200, 200, 200, 125, 125, 75, 125, 384}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultColumnWidths(c.mode, c.browsing, c.scale), c.widths)
            << int(c.mode) << " browsing " << c.browsing << " at " << c.scale;
}

TEST(BrowserColumns, DefaultWidthsAreStoredForTheShownColumnsOnly) {
    Settings settings;
    // The numbers differ from all the defaults, so a column that was left alone can be told by its
    // old value.
    settings.BrowserColumnWidths = {500, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    settings.ShowColumn.fill(true);
    settings.ShowColumn[2] = false; // the size column is switched off
    settings.ShowColumn[8] = false; // and the comment column
    StoreDefaultColumnWidths(settings,
                             DefaultColumnWidths(BrowserMode::SevenZipArchive, false, 100));
    // Columns 2 and 8 are switched off and keep 12 and 18. The name's 500 gives way to 240. The
    // default for column 11 is not stored, as the settings hold eleven widths.
    const std::array<int32_t, 11> expected = {240, 80, 12, 80, 160, 15, 16, 100, 18, 60, 100};
    EXPECT_EQ(settings.BrowserColumnWidths, expected)
        << "created and accessed follow the date column and are not stored";
}

} // namespace browse_rules_tests
