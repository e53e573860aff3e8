/*
 * Sorts small listing grids and checks the order in which the rows come back. Fill writes each row
 * through WriteItemRow, which puts the name key in the row under the given prefixes and smart
 * setting; ResortList or SortListByColumn then writes the kSortKey cell and moves the rows. A
 * change of prefixes or smart sorting therefore needs a fresh Fill before the next sort, while
 * descending is set on the grid itself. Row 0 is the header, so the helpers read from row 1.
 */
#include "listing/ListingSort.h"

#include "listing/ListingRows.h"
#include "listing/SortKeys.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

namespace listing_sort_tests {

using namespace listing;

namespace {

struct Item {
    std::string path;
    bool folder = false;
    std::string size = "1";
    std::string hash = "";
};

// A model filled as a parser fills it, with the prefixes and the smart-sort setting given.
void Fill(ListingGrid& grid, const std::vector<Item>& items, const ListingState& state,
          bool smart) {
    grid.Clear();
    ListingOptions options;
    options.smartNameSorting = smart;
    ListingTotals totals;
    for (const Item& entry : items) {
        ItemFields item;
        item.path = entry.path;
        item.hasPath = true;
        item.folder = entry.folder;
        item.size = entry.size;
        item.hash = entry.hash;
        WriteItemRow(grid, grid.AppendRow(), item, RowStyle{}, state, options, totals);
    }
}

std::vector<std::string> Names(const ListingGrid& grid) {
    std::vector<std::string> names;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        names.push_back(grid.Cell(row, column::kName));
    return names;
}

using Names_t = std::vector<std::string>;

std::vector<std::string> ColumnCellsOf(const ListingGrid& grid, int column) {
    std::vector<std::string> cells;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        cells.push_back(grid.Cell(row, column));
    return cells;
}

} // namespace

TEST(MakeNameSortKey, NaturalKeysOfBaseAndExtension) {
    // An expanded run of digits is one 9 for each digit left after its leading zeros, a space,
    // those digits, and then the run as written. So 007 gives "9", " ", "7" and "007", while 00,
    // with nothing left, gives " " and "00". The ' closes the base before the extension. In
    // log-12:30 just the 12 is expanded; the digits after the colon stay as they are.
    struct Case {
        std::string name, key;
    } cases[] = {
        {"file10.txt", "file99 1010'.txt"},
        {"file9.txt", "file9 99'.txt"},
        {"a007", "a9 7007'"},
        {"x00", "x 00'"},
        {"noNumber", "noNumber'"},
        {"archive.tar.gz", "archive.tar'.gz"},
        {"report.document", "report.document'.document"}, // a long extension stays in the base
        {"song 1.mp3", "song 9 11'.mp9 33"},
        {"disk.7z", "disk'.9 77z"},
        {"log-12:30.txt", "log-99 1212:30'.txt"}, // a ":" is part of the name
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeNameSortKey(c.name, true), c.key) << c.name;
    EXPECT_EQ(MakeNameSortKey("file10.txt", false), "file10.txt");
    // The keys start with "file9 22" and "file99 1010": after the shared 9 a space meets a 9, and
    // the space is the lower byte, so the shorter number comes first.
    EXPECT_LT(MakeNameSortKey("file2.txt", true), MakeNameSortKey("file10.txt", true));
}

TEST(ResortList, NamesWithAndWithoutSmartSorting) {
    ListingState state;
    ListingGrid grid;
    std::vector<Item> items = {{"d/file10"}, {"d/File1"}, {"d/zdir", true}, {"d/file2"}};
    struct Case {
        bool smart, descending;
        Names_t order;
    } cases[] = {
        {true, false, {"zdir", "File1", "file2", "file10"}},
        {false, false, {"zdir", "File1", "file10", "file2"}},
        // Descending reverses everything: files come before folders.
        {true, true, {"file10", "file2", "File1", "zdir"}},
        {false, true, {"file2", "file10", "File1", "zdir"}},
    };
    // The grid is refilled for each case because the smart setting goes into the keys when rows
    // are written. Plain keys put file10 before file2, as 1 is lower than 2.
    for (const Case& c : cases) {
        Fill(grid, items, state, c.smart);
        grid.descending = c.descending;
        ResortList(grid, column::kNameKey, state);
        EXPECT_EQ(Names(grid), c.order) << "smart " << c.smart << " descending " << c.descending;
    }
    // The sort key column shows what was sorted by.
    Fill(grid, items, state, true);
    grid.descending = false;
    ResortList(grid, column::kNameKey, state);
    // The cell is the column prefix, the name prefix and the name key: "a ", "1" and "zdir'" for
    // the folder, "b ", "2" and "file99 1010'" for file10. The prefixes alone put folders ahead of
    // files.
    EXPECT_EQ(grid.Cell(1, column::kSortKey), "a 1zdir'");
    EXPECT_EQ(grid.Cell(4, column::kSortKey), "b 2file99 1010'");
}

TEST(ResortList, FoldersMixedWithFiles) {
    ListingState state;
    // With the setting off, files get the prefixes that folders have, so the prefixes no longer
    // tell the two apart and the names decide.
    SetDirsBeforeFiles(state, false);
    EXPECT_EQ(state.FileNameKeyPrefix, "1");
    EXPECT_EQ(state.FileColumnKeyPrefix, "a ");
    ListingGrid grid;
    Fill(grid, {{"c"}, {"b", true}, {"a"}}, state, true);
    ResortList(grid, column::kNameKey, state);
    EXPECT_EQ(Names(grid), (Names_t{"a", "b", "c"}));
    SetDirsBeforeFiles(state, true);
    Fill(grid, {{"c"}, {"b", true}, {"a"}}, state, true);
    ResortList(grid, column::kNameKey, state);
    EXPECT_EQ(Names(grid), (Names_t{"b", "a", "c"}));
}

TEST(ResortList, TypeSizeAndHashColumns) {
    ListingState state;
    ListingGrid grid;
    // Sizes 9, 10 and 100 tell numeric order from text order, in which 100 would precede 9; an
    // empty size comes first among the files. Two items share the hash AA, so the name has to
    // settle their order.
    Fill(grid,
         {{"x/b.txt", false, "10", "BB"},
          {"x/a.zip", false, "9", "AA"},
          {"x/c", true, "0", ""},
          {"x/a.txt", false, "100", "CC"},
          {"x/e.7z", false, "", "AA"}},
         state, true);
    ResortList(grid, column::kType, state);
    // Folders grouped first; equal types ordered by name.
    EXPECT_EQ(Names(grid), (Names_t{"c", "e.7z", "a.txt", "b.txt", "a.zip"}));
    ResortList(grid, column::kSizeKey, state);
    EXPECT_EQ(Names(grid), (Names_t{"c", "e.7z", "a.zip", "b.txt", "a.txt"}));
    ResortList(grid, column::kHash, state);
    EXPECT_EQ(Names(grid), (Names_t{"c", "a.zip", "e.7z", "b.txt", "a.txt"}));
    // The two-character hash is padded with 30 spaces to 32, so the name key after it starts at a
    // fixed place; 2a'.zip then precedes 2e'.9 77z.
    EXPECT_EQ(grid.Cell(2, column::kSortKey), "b AA" + std::string(30, ' ') + "2a'.zip");
}

TEST(SortListByColumn, BusyWindowAndHeaderOnlyModelStayUnchanged) {
    ListingState state;
    ListingGrid grid;
    Fill(grid, {{"b"}, {"a"}}, state, true);
    // With the last argument true the call leaves the rows alone and writes no sort key, as the
    // empty kSortKey cell shows.
    SortListByColumn(grid, column::kNameKey, state, true);
    EXPECT_EQ(Names(grid), (Names_t{"b", "a"}));
    EXPECT_EQ(grid.Cell(1, column::kSortKey), "");
    SortListByColumn(grid, column::kNameKey, state, false);
    EXPECT_EQ(Names(grid), (Names_t{"a", "b"}));
    ListingGrid empty;
    SortListByColumn(empty, column::kNameKey, state, false);
    EXPECT_EQ(empty.RowCount(), 1u);
}

TEST(ResortList, EqualNamesInAnyCaseStayTogether) {
    ListingState state;
    ListingGrid grid;
    Fill(grid, {{"file10"}, {"b"}, {"File10"}, {"a"}}, state, true);
    ResortList(grid, column::kNameKey, state);
    Names_t names = Names(grid);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "b");
    // File10 and file10 compare equal: either order is right.
    EXPECT_TRUE((names[2] == "file10" && names[3] == "File10") ||
                (names[2] == "File10" && names[3] == "file10"));
}

TEST(ResortList, LongKeysAndRepeatedNamesMatchPlainKeyOrder) {
    // Keys that agree beyond their first sixteen bytes, in many copies, as in a flat listing of
    // folders that hold the same names.
    ListingState state;
    std::vector<Item> items;
    const char* names[] = {"Shared Long Prefix Report 10.txt",
                           "shared long prefix report 9.txt",
                           "Shared Long Prefix Report 2.txt",
                           "shared long prefix report.txt",
                           "Shared Long Prefix Report 2.txtx",
                           "short.txt",
                           "Shared Long Prefix",
                           "Shared Long Prefix Zebra"};
    // 40 folders of 8 names give 320 rows. For folder numbers 0, 7, 14, 21, 28 and 35 the five
    // names with a capital S become folder rows, 30 in all, so both prefixes take part.
    for (int folder = 0; folder < 40; ++folder)
        for (const char* name : names)
            items.push_back(
                {"f" + std::to_string(folder) + "/" + name, folder % 7 == 0 && name[0] == 'S'});
    for (bool descending : {false, true}) {
        ListingGrid grid;
        Fill(grid, items, state, true);
        // The expected order: plain byte order of the lower-case column-17 keys.
        std::vector<std::string> expected;
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            std::string key =
                (grid.IsFolderRow(row) ? state.FolderColumnKeyPrefix : state.FileColumnKeyPrefix) +
                grid.Cell(row, column::kNameKey);
            for (char& c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            expected.push_back(key);
        }
        // Equal keys are identical strings here, so the expected list has one right order even
        // though rows with equal keys may land in either order.
        std::sort(expected.begin(), expected.end());
        if (descending) std::reverse(expected.begin(), expected.end());
        grid.descending = descending;
        // Sorted with the keys made at the end, and with keys gathered as the rows came in.
        ListingGrid prepared;
        Fill(prepared, items, state, true);
        prepared.descending = descending;
        SortPreparation preparation(column::kNameKey, state);
        for (size_t row = 1; row < prepared.RowCount(); ++row)
            preparation.AddRow(prepared, row);
        ResortList(prepared, column::kNameKey, state, &preparation);
        ResortList(grid, column::kNameKey, state);
        // The raw cells can be compared although equal rows have no fixed order: no two of the
        // eight names differ in case alone, so rows with equal keys show the same text.
        EXPECT_EQ(ColumnCellsOf(prepared, column::kSortKey), ColumnCellsOf(grid, column::kSortKey));
        std::vector<std::string> actual;
        for (size_t row = 1; row < grid.RowCount(); ++row) {
            std::string key = grid.Cell(row, column::kSortKey);
            for (char& c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            actual.push_back(key);
        }
        EXPECT_EQ(actual, expected) << "descending " << descending;
    }
}

} // namespace listing_sort_tests
