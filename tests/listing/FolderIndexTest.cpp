/*
 * Feeds BuildFolderIndex small hand-made listings and reads back the grids and state it leaves.
 * FillList writes the entries into StringGridList as item rows and counts the listed folders;
 * Index hands that count to BuildFolderIndex, which raises it by the folders it adds because only
 * the paths of other items imply them. The tests then compare the omitted folders, the content
 * totals and flags such as FolderSizesReady. Two limits shape the results: one on the number of
 * folders, which selects a quick search, and one on rows times folders, beyond which no content
 * totals are made.
 */
#include "listing/FolderIndex.h"

#include "ListingTestSupport.h"
#include "listing/ListingRows.h"

#include <gtest/gtest.h>

namespace folder_index_tests {

using namespace listing;
using listing_test::ColumnCells;
using Cells = std::vector<std::string>;

namespace {

struct Entry {
    std::string path;
    bool folder = false;
    std::string size = "1";
};

// A model as a pre-scan leaves it; returns its folder count.
uint64_t FillList(ListingTables& tables, const std::vector<Entry>& entries) {
    // Scratch objects that WriteItemRow requires; they are dropped here, so a test sees only the
    // rows and the returned count.
    ListingState state;
    ListingOptions options;
    ListingTotals totals;
    // Only the list is emptied. Index grids from an earlier run on the same tables stay, which
    // FilteredSearchKeepsThePreviousIndex depends on.
    tables.StringGridList.Clear();
    uint64_t dirs = 0;
    for (const Entry& entry : entries) {
        ItemFields item;
        item.path = entry.path;
        item.hasPath = true;
        item.folder = entry.folder;
        item.size = entry.size;
        item.packed = entry.size;
        WriteItemRow(tables.StringGridList, tables.StringGridList.AppendRow(), item, RowStyle{},
                     state, options, totals);
        dirs += entry.folder;
    }
    return dirs;
}

struct Indexed {
    uint64_t dirs = 0;
    ListingState state;
};

Indexed Index(ListingTables& tables, const std::vector<Entry>& entries, int speed = 3) {
    Indexed result;
    result.dirs = FillList(tables, entries);
    ListingOptions options;
    options.speedOptimization = static_cast<unsigned char>(speed);
    // dirs goes in as the number of listed folders and comes out with the implied ones added: a
    // lone a/b/c.txt enters with 0 and leaves with 2.
    BuildFolderIndex(tables, result.state, options, result.dirs);
    return result;
}

Cells OmittedPaths(const ListingTables& tables) {
    // ColumnCells leaves out heading row 0, so a grid without data rows gives an empty list.
    return ColumnCells(tables.StringGridAddressOmittedFolders, column::kPath);
}

} // namespace

TEST(BuildFolderIndex, OmittedFoldersDeepestFirstWithTotals) {
    ListingTables tables;
    Indexed index = Index(tables, {{"a/b/c.txt", false, "5"}});
    EXPECT_EQ(OmittedPaths(tables), (Cells{"a/b", "a"}));
    EXPECT_EQ(index.dirs, 2u);
    EXPECT_TRUE(index.state.OmittedFoldersFound);
    const ListingGrid& content = tables.StringGridAddressAllFoldersContent;
    EXPECT_EQ(ColumnCells(content, column::kPath), (Cells{"a/b", "a"}));
    // Counts reach through all levels: a holds the folder a/b and also the file two levels down,
    // and takes over its size of 5.
    EXPECT_EQ(ColumnCells(content, column::kHash),
              (Cells{"0 dir(s), 1 file(s)", "1 dir(s), 1 file(s)"}));
    EXPECT_EQ(ColumnCells(content, column::kSize), (Cells{"5", "5"}));
    EXPECT_EQ(ColumnCells(content, column::kPacked), (Cells{"5", "5"}));
}

TEST(BuildFolderIndex, ListedFoldersAreNotAddedAgain) {
    ListingTables tables;
    Indexed index = Index(tables, {{"a", true}, {"a/b", true}, {"a/b/c.txt"}, {"a/d.txt"}});
    EXPECT_EQ(OmittedPaths(tables), Cells{});
    EXPECT_FALSE(index.state.OmittedFoldersFound);
    EXPECT_EQ(index.dirs, 2u);
    EXPECT_EQ(ColumnCells(tables.StringGridAddressAllFolders, column::kPath), (Cells{"a", "a/b"}));
    EXPECT_EQ(ColumnCells(tables.StringGridAddressAllFoldersContent, column::kHash),
              (Cells{"1 dir(s), 2 file(s)", "0 dir(s), 1 file(s)"}));
}

TEST(BuildFolderIndex, LetterCaseNamesDifferentFolders) {
    // On this system "Docs" and "docs" are two folders: the second is implied and added, so that
    // x.txt can be reached; each folder counts only its own content.
    ListingTables tables;
    Indexed index = Index(tables, {{"Docs", true}, {"docs/x.txt"}});
    EXPECT_EQ(OmittedPaths(tables), Cells{"docs"});
    EXPECT_EQ(ColumnCells(tables.StringGridAddressAllFoldersContent, column::kHash),
              (Cells{"0 dir(s), 0 file(s)", "0 dir(s), 1 file(s)"}));
}

TEST(BuildFolderIndex, RootedPathsStartTheBrowseViewAtTheRoot) {
    for (const char* separator : {"\\", "/"}) {
        std::string s = separator;
        ListingTables tables;
        Indexed index = Index(tables, {{s + "abs" + s + "x.txt"}, {s + "abs" + s + "y.txt"}});
        // The separator alone becomes ArchiveRootFolder but is not reported as an omitted folder;
        // two files in one folder add that folder once.
        EXPECT_EQ(OmittedPaths(tables), Cells{s + "abs"});
        EXPECT_EQ(index.state.ArchiveRootFolder, s);
    }
    ListingTables tables;
    EXPECT_EQ(Index(tables, {{"rel/x.txt"}}).state.ArchiveRootFolder, "");
}

// A rooted name beside relative ones: the view starts at the top, where the rooted name's first
// folder and the relative names are listed side by side; the quick search decides alike.
TEST(BuildFolderIndex, RootedAndRelativeNamesStartTheBrowseViewAtTheTop) {
    // The rooted name comes first, second and, as a listed folder, first again, so the answer
    // cannot rest on the first row alone.
    const std::vector<std::vector<Entry>> archives = {
        {{"/srv/abs.txt"}, {"other.txt"}, {"plain.txt"}},
        {{"plain.txt"}, {"/srv/abs.txt"}},
        {{"/srv", true}, {"/srv/abs.txt"}, {"docs/a.txt"}},
    };
    for (int speed : {0, 3}) {
        for (const std::vector<Entry>& entries : archives) {
            std::vector<Entry> many = entries;
            // Past the folder limit of speed 3 the quick search runs.
            if (speed == 3)
                for (int i = 0; i < 10000; ++i)
                    many.push_back({"d" + std::to_string(i), true});
            ListingTables tables;
            const Indexed index = Index(tables, many, speed);
            EXPECT_EQ(index.state.ArchiveRootFolder, "") << entries.front().path << " " << speed;
        }
    }
}

TEST(BuildFolderIndex, WindowsSeparatorsAndMixedOnes) {
    ListingTables tables;
    // Either separator ends a folder name, and each path keeps the separators it came with instead
    // of being rewritten to one kind.
    Index(tables, {{"w\\v/u\\file.txt"}});
    EXPECT_EQ(OmittedPaths(tables), (Cells{"w\\v/u", "w\\v", "w"}));
}

TEST(BuildFolderIndex, SpeedLimitsChooseTheQuickSearch) {
    std::vector<Entry> entries{{"p/q/first.txt"}};
    for (int i = 0; i < 10000; ++i)
        entries.push_back({"d" + std::to_string(i), true});
    entries.push_back({"z/y/last.txt"});
    {
        ListingTables tables;
        Indexed quick = Index(tables, entries, 3);
        // Only the folders implied by the first row are found, z/y and z are not: 10,000 listed +
        // 2 = 10,002. Without the limit the last row adds two more, 10,004.
        EXPECT_EQ(OmittedPaths(tables), (Cells{"p/q", "p"}));
        EXPECT_EQ(quick.dirs, 10002u);
        EXPECT_FALSE(quick.state.FolderSizesReady); // 10,003 rows x 10,002 folders
    }
    {
        ListingTables tables;
        Indexed full = Index(tables, entries, 0);
        EXPECT_EQ(OmittedPaths(tables), (Cells{"p/q", "p", "z/y", "z"}));
        EXPECT_EQ(full.dirs, 10004u);
    }
}

TEST(BuildFolderIndex, CellLimitDecidesTheContentTotals) {
    std::vector<Entry> entries;
    for (int i = 0; i < 1000; ++i) {
        entries.push_back({"f" + std::to_string(i), true});
        entries.push_back({"f" + std::to_string(i) + "/x"});
    }
    ListingTables tables;
    // 2,001 rows x 1,000 folders: beyond 1,048,576 cells at speed 3, within 4,194,304 at 1.
    EXPECT_FALSE(Index(tables, entries, 3).state.FolderSizesReady);
    EXPECT_EQ(tables.StringGridAddressAllFoldersContent.RowCount(), 1u);
    Indexed allowed = Index(tables, entries, 1);
    EXPECT_TRUE(allowed.state.FolderSizesReady);
    // Folder rows start at 1, so row 1000 is f999, the last one, with its single file x.
    EXPECT_EQ(tables.StringGridAddressAllFoldersContent.Cell(1000, column::kHash),
              "0 dir(s), 1 file(s)");
}

TEST(BuildFolderIndex, FilteredSearchKeepsThePreviousIndex) {
    ListingTables tables;
    Index(tables, {{"a/b/c.txt"}});
    // The list now holds other/x.txt, yet with both filter options set the index grids keep the
    // folders of the first listing, and neither dirs nor FolderIndexChanged moves.
    uint64_t dirs = FillList(tables, {{"other/x.txt"}});
    ListingState state;
    ListingOptions options;
    options.advancedFiltersApplyToBrowser = true;
    options.advancedFiltersTicked = true;
    BuildFolderIndex(tables, state, options, dirs);
    EXPECT_EQ(OmittedPaths(tables), (Cells{"a/b", "a"}));
    EXPECT_FALSE(state.FolderIndexChanged);
    EXPECT_EQ(dirs, 0u);
}

} // namespace folder_index_tests
