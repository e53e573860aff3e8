/*
 * Exercises the bookmark list as a grid with one bookmark per row: adding, sorting, counting uses,
 * moving rows, finding by first letter and building menu items. AppendBookmark fills the grid in
 * most cases, and the later calls change it in place, so each check depends on the row order left
 * by the step before. A separate case turns targets such as "*history" into locations, using real
 * files in a temporary folder.
 */
#include "browser/BookmarkRules.h"

#include "config/Bookmarks.h"
#include "support/TempFolder.h"

#include <QCollator>
#include <filesystem>
#include <gtest/gtest.h>

namespace bookmark_rules_tests {

using namespace browser;

namespace {

const std::string kRoot = "Computer's root";

// The column of every data row.
std::vector<std::string> Column(const StringGrid& grid, size_t column) {
    std::vector<std::string> cells;
    // Bookmarks start at row 1, which leaves 0 free as the "no row" answer of AppendBookmark and
    // BookmarkTypeAheadRow.
    for (size_t row = 1; row < grid.RowCount(); ++row)
        cells.push_back(grid.Cell(column, row));
    return cells;
}

int CollatorCompare(const std::string& a, const std::string& b) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(QString::fromStdString(a), QString::fromStdString(b));
}

} // namespace

// The key is the number of digits followed by the count, so comparing text orders by value: "17" <
// "212" < "3100", where the plain text "100" would come before "7". An empty count keeps an empty
// key and sorts first.
TEST(BookmarkRules, CountKeysOrderCountsByValue) {
    EXPECT_EQ(BookmarkCountKey("7"), "17");
    EXPECT_EQ(BookmarkCountKey("12"), "212");
    EXPECT_EQ(BookmarkCountKey("100"), "3100");
    EXPECT_EQ(BookmarkCountKey(""), "");

    StringGrid grid = MakeBookmarksGrid();
    for (const char* path : {"/c/", "/a/", "/b/", "/new/"})
        AppendBookmark(grid, {"Browsing", path, "*", ""}, path, "");
    const std::pair<size_t, const char*> counts[] = {{1, "100"}, {2, "9"}, {3, "10"}};
    // Writing the count cell directly does not update its key, so both are set here. Row 4 stays
    // unused.
    for (const auto& [row, count] : counts) {
        grid.Cell(kBookmarkUsed, row) = count;
        grid.Cell(kBookmarkCountKey, row) = BookmarkCountKey(count);
    }
    // The marker starts on /new/, the last bookmark added. Its empty count brings it to the top,
    // and both the marker and grid.Row must end up on that row.
    SortBookmarks(grid, kBookmarkUsed, false, CollatorCompare);
    EXPECT_EQ(Column(grid, kBookmarkUsed), (std::vector<std::string>{"", "9", "10", "100"}));
    EXPECT_EQ(Column(grid, kBookmarkMarker), (std::vector<std::string>{"1", "0", "0", "0"}));
    EXPECT_EQ(grid.Row, 1u);
    SortBookmarks(grid, kBookmarkUsed, true, CollatorCompare);
    EXPECT_EQ(Column(grid, kBookmarkUsed), (std::vector<std::string>{"100", "10", "9", ""}));
}

TEST(BookmarkRules, NamesSortWithoutRegardToCase) {
    StringGrid grid = MakeBookmarksGrid();
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"})
        AppendBookmark(grid, {"Browsing", std::string("/") + name + "/", "*", ""}, name, "");
    SortBookmarks(grid, kBookmarkName, false, CollatorCompare);
    EXPECT_EQ(Column(grid, kBookmarkName),
              (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
}

TEST(BookmarkRules, UseStatistics) {
    StringGrid grid = MakeBookmarksGrid();
    AppendBookmark(grid, {"Browsing", "/a/", "*", ""}, "a", "2026-01-01 10:00:00");
    EXPECT_EQ(grid.Cell(kBookmarkUsed, 1), "");
    EXPECT_EQ(grid.Cell(kBookmarkAdded, 1), "2026-01-01 10:00:00");
    RecordBookmarkUse(grid, 1, true, "2026-02-02 12:00:00");
    EXPECT_EQ(grid.Cell(kBookmarkUsed, 1), "1");
    EXPECT_EQ(grid.Cell(kBookmarkCountKey, 1), "11");
    EXPECT_EQ(grid.Cell(kBookmarkLastUsed, 1), "2026-02-02 12:00:00");
    // The key still belongs to the old count; recording a use has to rebuild it from the new one,
    // 9 + 1 = 10 giving "210". Text that is not a number counts as zero, so "lots" becomes "1".
    grid.Cell(kBookmarkUsed, 1) = "9";
    RecordBookmarkUse(grid, 1, true, "t");
    EXPECT_EQ(grid.Cell(kBookmarkUsed, 1), "10");
    EXPECT_EQ(grid.Cell(kBookmarkCountKey, 1), "210");
    grid.Cell(kBookmarkUsed, 1) = "lots";
    RecordBookmarkUse(grid, 1, true, "t");
    EXPECT_EQ(grid.Cell(kBookmarkUsed, 1), "1");
    // Passing false wipes the count, its key and the last use together.
    RecordBookmarkUse(grid, 1, false, "t");
    EXPECT_EQ(grid.Cell(kBookmarkUsed, 1), "");
    EXPECT_EQ(grid.Cell(kBookmarkLastUsed, 1), "");
    EXPECT_EQ(grid.Cell(kBookmarkCountKey, 1), "");
    RecordBookmarkUse(grid, 5, true, "t"); // no such row: nothing
}

TEST(BookmarkRules, TokensAgainstTheHistory) {
    testing_support::TempFolder fx;
    const std::string docs = fx.path() + "docs/";
    std::filesystem::create_directories(docs);
    const std::string archive = fx.Write("a.7z", "x");

    BookmarkSources sources;
    sources.browsingLabel = "Browsing";
    // After a step back the current history row is an older one: that is what is on screen.
    sources.current = {"Flat view", docs, "*", ""};
    sources.historyRow = Location{"Browsing", archive, "sub/*", "sub/*/*"};
    sources.markedItem = fx.path() + "docs"; // a folder given without its "/"
    sources.layoutItem = archive;
    sources.recentItem = fx.path() + "docs";

    struct Case {
        const char* target;
        Location expected;
    };
    // The tokens for the screen and the history row return a whole Location with its view and
    // masks. The marked, layout and recent items are bare paths, so they get the browsing label,
    // "*" and an empty last field. The folder docs also regains its closing "/", while the archive
    // path gets none.
    const Case cases[] = {
        {"*browser", {"Flat view", docs, "*", ""}},
        {"*current", {"Flat view", docs, "*", ""}},
        {"*browsercontext", {"Browsing", docs, "*", ""}},
        {"*history", {"Browsing", archive, "sub/*", "sub/*/*"}},
        {"*layout", {"Browsing", archive, "*", ""}},
        {"*recent", {"Browsing", docs, "*", ""}},
        {"Computer's root", {"Browsing", kRoot, "*", ""}},
    };
    for (const Case& c : cases) {
        const std::optional<Location> location = ResolveBookmarkTarget(c.target, sources, kRoot);
        // ASSERT ends the test here on failure, since the next line reads the optional.
        ASSERT_TRUE(location) << c.target;
        EXPECT_EQ(*location, c.expected) << c.target;
    }
    // Nothing marked: the location on screen.
    sources.markedItem.clear();
    EXPECT_EQ(ResolveBookmarkTarget("*browsercontext", sources, kRoot)->path, docs);
    // Nothing to name, or a name that would break bookmarks.txt.
    sources.historyRow.reset();
    EXPECT_FALSE(ResolveBookmarkTarget("*history", sources, kRoot));
    EXPECT_FALSE(ResolveBookmarkTarget("", sources, kRoot));
    EXPECT_FALSE(ResolveBookmarkTarget(fx.path() + "x\ny/", sources, kRoot));
    // Line breaks are refused in the location on screen too, not only in a path given as the
    // target.
    sources.current.path = fx.path() + "x\ry";
    EXPECT_FALSE(ResolveBookmarkTarget("*browser", sources, kRoot));
}

// View label, path and mask together identify a bookmark. A repeat returns 0 and adds no row;
// otherwise the new row's number comes back, and only the latest addition carries the marker.
TEST(BookmarkRules, NoDoublesButAnotherModeIsAnotherBookmark) {
    StringGrid grid = MakeBookmarksGrid();
    EXPECT_EQ(AppendBookmark(grid, {"Browsing", "/a/", "*", ""}, "a", ""), 1u);
    EXPECT_EQ(AppendBookmark(grid, {"Browsing", "/a/", "*", ""}, "a", ""), 0u);
    EXPECT_EQ(AppendBookmark(grid, {"Flat view", "/a/", "*", ""}, "a", ""), 2u);
    EXPECT_EQ(AppendBookmark(grid, {"Browsing", "/a/", "*.txt", ""}, "a", ""), 3u);
    EXPECT_EQ(Column(grid, kBookmarkMarker), (std::vector<std::string>{"0", "0", "1"}));
}

TEST(BookmarkRules, TypeAheadWrapsByDisplayName) {
    StringGrid grid = MakeBookmarksGrid();
    for (const char* name : {"docs", "music", "Downloads", "data"})
        AppendBookmark(grid, {"Browsing", std::string("/") + name + "/", "*", ""}, name, "");
    // The search begins below the current row and ignores case: from row 1 it passes "music" and
    // stops at "Downloads" in row 3. From the last row it wraps to row 1, and 0 means no name
    // matches.
    grid.Row = 1;
    EXPECT_EQ(BookmarkTypeAheadRow(grid, 'd'), 3u);
    grid.Row = 3;
    EXPECT_EQ(BookmarkTypeAheadRow(grid, 'D'), 4u);
    grid.Row = 4;
    EXPECT_EQ(BookmarkTypeAheadRow(grid, 'd'), 1u);
    EXPECT_EQ(BookmarkTypeAheadRow(grid, 'z'), 0u);
}

TEST(BookmarkRules, MovedRowsAndMenus) {
    StringGrid grid = MakeBookmarksGrid();
    for (int i = 1; i <= 30; ++i)
        AppendBookmark(grid, {"Browsing", "/b" + std::to_string(i) + "/", "*", ""},
                       "b" + std::to_string(i), "");
    AppendBookmark(grid, {"Browsing", "/x/a.7z", "*", ""}, "a.7z", "");
    AppendBookmark(grid, {"Browsing", kRoot, "*", ""}, kRoot, "");
    auto items = BookmarkMenuItems(grid);
    EXPECT_EQ(items[0].name, "b1");
    EXPECT_EQ(items[22].name, "b23");
    EXPECT_EQ(items[0].folder, "/b1/");

    // Moving row 31 to the top shifts b1 to b30 down by one but leaves row 32 in place, so the
    // second move can still use that number. Afterwards b1 is in row 3 and b30 in row 32.
    MoveBookmarkRow(grid, 31, 1); // the archive to the top
    MoveBookmarkRow(grid, 32, 2); // the computer view second
    items = BookmarkMenuItems(grid);
    EXPECT_EQ(items[0].name, "a.7z");
    // The folder of an archive is the one that contains it, whereas the folder bookmark /b1/ is
    // its own.
    EXPECT_EQ(items[0].folder, "/x/");
    EXPECT_EQ(items[1].path, kRoot);
    EXPECT_EQ(items[1].folder, ""); // no item in the folder menus
    EXPECT_EQ(items[2].name, "b1");
    EXPECT_EQ(grid.Cell(kBookmarkName, 32), "b30");
}

} // namespace bookmark_rules_tests
