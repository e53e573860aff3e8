/*
 * Runs the listing parsers on awkward input: a sort by the key column itself, very deep paths,
 * implied folders, and archive comments that imitate header fields. Input comes from real 7zz runs
 * on archives made in a temporary folder, from a stored unrar listing, and from texts assembled by
 * PlainListing and PlainItem. Each parser fills the list in ListingTables and the flags in
 * ListingState; in the silent runs shown here the folder index is ready right after the parse,
 * with no separate call.
 */
#include "ListingTestSupport.h"
#include "listing/RarTechListParser.h"
#include "listing/SevenZipListParsers.h"
#include "util/PathTextHelpers.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace listing_mends_tests {

using namespace listing;
using listing_test::ColumnCells;
using listing_test::SevenZip;
using listing_test::ToolOutput;
using Cells = std::vector<std::string>;

namespace {

std::string Fixture(const std::string& name) {
    // A fixture that cannot be read gives an empty text, which then shows up as a failed row
    // check.
    return ReadTextFile(std::string(TESSARO_TEST_FIXTURES) + "/listing/" + name).value_or("");
}

// A plain 7z listing of the given item lines (attributes, size and path).
std::string PlainListing(const std::vector<std::string>& items) {
    std::string out = "\n7-Zip (z) 26.02 (x64)\n\nListing archive: g.7z\n\n--\nPath = g.7z\n"
                      "Type = 7z\n\n   Date      Time    Attr         Size   Compressed  Name\n";
    // The items stand between two rulers; nothing follows the second one, not even a line of sums.
    out += std::string(kSevenZipRuler) + "\n";
    for (const std::string& item : items)
        out += "2024-01-02 03:04:05 " + item + "\n";
    out += std::string(kSevenZipRuler) + "\n";
    return out;
}

std::string PlainItem(const std::string& path) {
    // Size and packed size are both 5, so the totals in the tests are 5 times the number of files.
    return "....A            5            5  " + path;
}

// Appends a comment to the end-of-central-directory record of a zip that has none.
void SetZipComment(const std::string& zip, const std::string& comment) {
    std::ifstream in(zip, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 22u);
    // Without a comment the record is exactly the last 22 bytes, so its signature must stand
    // there; anything else ends the helper before the file is changed.
    size_t record = bytes.size() - 22;
    ASSERT_EQ(bytes.substr(record, 4), std::string("PK\x05\x06", 4));
    // The comment length is stored in the record's last two bytes, low byte first. The 44 bytes
    // used below give 44 and 0; a comment must stay under 65,536 bytes.
    bytes[record + 20] = char(comment.size() & 0xFF);
    bytes[record + 21] = char(comment.size() >> 8);
    // The temporary stream is closed at the end of this statement, so 7zz later reads the complete
    // file.
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes << comment;
}

} // namespace

// The saved sort column may be 17, the key column itself: every parser sorts and shows.
TEST(ListingMends, SortColumnSeventeenSortsWithoutRecursion) {
    testing_support::TempFolder folder;
    folder.Write("two/b.txt", "bb");
    folder.Write("two/a.txt", "a");
    SevenZip(folder, {"a", "two.7z", "two/b.txt", "two/a.txt"});
    std::string archive = folder / "two.7z";
    struct Output {
        const char* name;
        std::string text;
        int (*parse)(std::string_view, ListingMode, ListingTables&, ListingState&,
                     const ListingOptions&);
    } outputs[] = {
        {"l", ToolOutput({"7zz", "l", archive}), ParseSevenZipList},
        {"slt", ToolOutput({"7zz", "l", "-slt", archive}), ParseSevenZipTechList},
        {"rar5", Fixture("unrar-lt.txt"), ParseRarTechList},
    };
    for (const Output& output : outputs) {
        ListingTables tables;
        ListingState state;
        ListingOptions options;
        options.sortColumn = column::kSortKey;
        EXPECT_EQ(output.parse(output.text, ListingMode::Flat, tables, state, options), 1)
            << output.name;
        const ListingGrid& list = tables.StringGridList;
        // Stops here for a list with fewer than two items, for which the loop below would check
        // little or nothing.
        ASSERT_GE(list.RowCount(), 3u) << output.name;
        // Folders first, then files, by the prefixes the key column holds.
        for (size_t row = 1; row < list.RowCount(); ++row) {
            std::string key = list.Cell(row, column::kSortKey);
            // Sorting by the key column leaves nothing to put after the prefix, so the whole key
            // is the folder or file prefix.
            EXPECT_EQ(key, list.IsFolderRow(row) ? "a " : "b ") << output.name;
            if (row > 1) {
                EXPECT_LE(list.Cell(row - 1, column::kSortKey), key);
            }
        }
    }

    // After a sort by name, sorting by the key column keeps that order and its keys.
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    ParseSevenZipList(outputs[0].text, ListingMode::Flat, tables, state, options);
    ListingGrid& list = tables.StringGridList;
    list.descending = true;
    ResortList(list, column::kNameKey, state);
    EXPECT_EQ(ColumnCells(list, column::kName), (Cells{"b.txt", "a.txt"}));
    // The grid remembers the column its keys were made from. Sorting by the key column keeps those
    // keys, here the file prefix followed by the name key, instead of building keys out of keys.
    ResortList(list, column::kSortKey, state);
    EXPECT_EQ(ColumnCells(list, column::kName), (Cells{"b.txt", "a.txt"}));
    EXPECT_EQ(list.Cell(1, column::kSortKey), "b 2b'.txt");
    EXPECT_EQ(list.SortKeyColumn(), column::kNameKey);
}

// One item under 20,000 nested folders: the implied folders share the item's path bytes, and
// their content totals climb once from the deepest folder.
TEST(ListingMends, DeeplyNestedItemIndexesInLinearSpace) {
    const size_t depth = 20000;
    std::string path;
    for (size_t i = 0; i < depth; ++i)
        path += "d/";
    path += "f.txt";
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    options.speedOptimization = 0; // no cap on the number of folders
    ASSERT_EQ(ParseSevenZipList(PlainListing({PlainItem(path)}), ListingMode::Silent, tables, state,
                                options),
              1);
    // The implied folders come deepest first.
    const ListingGrid& omitted = tables.StringGridAddressOmittedFolders;
    // One row for each folder plus the heading; a folder at level n has a path of 2n - 1
    // characters, 39,999 for the deepest.
    ASSERT_EQ(omitted.RowCount(), depth + 1);
    EXPECT_EQ(omitted.Path(depth).size(), 1u);
    EXPECT_EQ(omitted.Path(1).size(), 2 * depth - 1);
    // Separate copies of all the paths would add up to 1 + 3 + ... + 39,999 = 400,000,000 bytes;
    // as prefixes of one text they fit the 8 MiB limit checked below.
    EXPECT_TRUE(path.starts_with(omitted.Path(1)));
    EXPECT_EQ(omitted.Cell(1, column::kName), "d");
    EXPECT_TRUE(state.OmittedFoldersFound);
    // Paths are views of the item's path: the store holds far less than depth squared bytes.
    EXPECT_LT(tables.StringGridList.Store().MemoryBytes(), size_t(8) << 20);

    ASSERT_TRUE(state.FolderSizesReady);
    const ListingGrid& content = tables.StringGridAddressAllFoldersContent;
    ASSERT_EQ(content.RowCount(), depth + 1);
    EXPECT_EQ(content.Path(depth).size(), 1u);
    // The last row is the outermost folder: it holds the other 19,999 folders and the one file.
    EXPECT_EQ(content.Cell(depth, column::kHash), "19999 dir(s), 1 file(s)");
    EXPECT_EQ(content.Cell(depth, column::kSize), "5");
    EXPECT_EQ(content.Cell(1, column::kHash), "0 dir(s), 1 file(s)");
    EXPECT_EQ(content.Cell(2, column::kHash), "1 dir(s), 1 file(s)");
}

TEST(ListingMends, ContentTotalsOfListedAndImpliedFolders) {
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    std::string listing =
        PlainListing({"D....            0            0  a", PlainItem("a/x.txt"),
                      PlainItem("a/b/c/y.txt"), PlainItem("a/b/z.txt"), PlainItem("top.txt")});
    ASSERT_EQ(ParseSevenZipList(listing, ListingMode::Silent, tables, state, options), 1);
    EXPECT_EQ(ColumnCells(tables.StringGridAddressOmittedFolders, column::kPath),
              (Cells{"a/b/c", "a/b"}));
    const ListingGrid& content = tables.StringGridAddressAllFoldersContent;
    // Listed folders come first, then the implied ones, deepest first. a holds a/b and a/b/c and
    // the files x, y and z, 3 x 5 = 15; top.txt lies in no folder and counts nowhere.
    EXPECT_EQ(ColumnCells(content, column::kPath), (Cells{"a", "a/b/c", "a/b"}));
    EXPECT_EQ(ColumnCells(content, column::kHash),
              (Cells{"2 dir(s), 3 file(s)", "0 dir(s), 1 file(s)", "1 dir(s), 2 file(s)"}));
    EXPECT_EQ(ColumnCells(content, column::kSize), (Cells{"15", "5", "10"}));
}

// A zip comment holding lines that look like the archive's own fields changes nothing.
TEST(ListingMends, ArchiveCommentCannotForgeHeaderFields) {
    testing_support::TempFolder folder;
    folder.Write("a.txt", "hello\n");
    SevenZip(folder, {"a", "-tzip", "c.zip", "a.txt"});
    std::string zip = folder / "c.zip";
    SetZipComment(zip, "x\nType = rar\nMethod = AES-256\nERRORS:\nforged");
    // The plain and the technical format are read by different parsers, so each one gets the same
    // zip.
    for (bool technical : {false, true}) {
        ListingTables tables;
        ListingState state;
        ListingOptions options;
        if (technical)
            ParseSevenZipTechList(ToolOutput({"7zz", "l", "-slt", zip}), ListingMode::Flat, tables,
                                  state, options);
        else
            ParseSevenZipList(ToolOutput({"7zz", "l", zip}), ListingMode::Flat, tables, state,
                              options);
        EXPECT_EQ(ColumnCells(tables.StringGridList, column::kPath), (Cells{"a.txt"}));
        EXPECT_FALSE(state.encrypted) << technical;
        EXPECT_TRUE(state.ListingErrors.empty()) << state.ListingErrors;
        EXPECT_FALSE(state.errorsLabelVisible);
        if (!technical) {
            EXPECT_EQ(state.ArchiveTypeAndMethod, "zip");
            EXPECT_EQ(state.summaryText.rfind("zip | ", 0), 0u) << state.summaryText;
        }
    }
}

// The archive's real errors come before its comment and are still shown.
TEST(ListingMends, RealErrorsBeforeTheCommentStillCount) {
    std::string listing = "--\nPath = e.zip\nType = zip\nERRORS:\nHeaders Error\n"
                          "Physical Size = 46\nComment = hi\n\n   Date      Time    Attr  "
                          "       Size   Compressed  Name\n" +
                          std::string(kSevenZipRuler) + "\n2024-01-02 03:04:05 " +
                          PlainItem("a.txt") + "\n" + std::string(kSevenZipRuler) + "\n";
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    ParseSevenZipList(listing, ListingMode::Flat, tables, state, options);
    // The error block ends at the next field line, so Physical Size is not taken into it.
    EXPECT_EQ(state.ListingErrors, "ERRORS:\nHeaders Error");
    EXPECT_TRUE(state.errorsLabelVisible);
    EXPECT_EQ(state.ArchiveTypeAndMethod, "zip");
}

} // namespace listing_mends_tests
