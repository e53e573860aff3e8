// The 7z parsers on outputs written by hand: cases the tool prints rarely or only on other
// systems (Windows paths, hashes instead of CRCs, repeated folders, odd header blocks).
#include "ListingTestSupport.h"
#include "listing/SevenZipListParsers.h"
#include "util/PathTextHelpers.h"

#include <gtest/gtest.h>

namespace seven_zip_output_tests {

using namespace listing;
using listing_test::ColumnCells;
using Cells = std::vector<std::string>;

namespace {

// Ends inside the property block, after its "Path" line, so header text appended by PlainItems
// continues that block.
const char* kPlainHeader = "\n7-Zip (z) 26.02 (x64)\n 64-bit locale=C.UTF-8\n\n"
                           "Listing archive: x.7z\n\n--\nPath = x.7z\n";

// Puts together a complete plain listing: header, column titles, ruler, items, ruler, totals line,
// then any text for after the table. The header argument must end its own lines with a newline,
// while items are passed without one.
std::string PlainItems(const std::string& header, const std::vector<std::string>& items,
                       const std::string& after = "") {
    std::string text = kPlainHeader + header +
                       "\n   Date      Time    Attr         Size   "
                       "Compressed  Name\n" +
                       std::string(kSevenZipRuler) + "\n";
    for (const std::string& item : items)
        text += item + "\n";
    text += std::string(kSevenZipRuler) + "\n2024-01-01 00:00:00   totals\n" + after;
    return text;
}

// Builds an item in the tool's fixed columns. An empty size or packed text still takes 12 blanks,
// so with five attribute characters the path begins at column 53 in any case. Lines longer than
// 511 characters would be cut.
std::string Item(const char* attributes, const char* size, const char* packed, const char* path) {
    char line[512];
    std::snprintf(line, sizeof line, "2024-01-02 03:04:05 %s %12s %12s  %s", attributes, size,
                  packed, path);
    return line;
}

} // namespace

// Of two "Method" lines the first names the method, but the second is still examined: its
// "AES-256" is what sets the encrypted flag.
TEST(SevenZipPlainOutput, HeaderFieldsAndTwoMethods) {
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    std::string text = PlainItems("Type = zip\nMethod = Deflate\nMethod = AES-256 Deflate\n",
                                  {Item("....A", "10", "5", "a.txt")});
    ParseSevenZipList(text, ListingMode::Flat, tables, state, options);
    EXPECT_EQ(state.ArchiveTypeAndMethod, "zip, Deflate");
    EXPECT_TRUE(state.encrypted);
    EXPECT_TRUE(
        state.summaryText.starts_with("zip, Deflate | 0 dir(s), 1 file(s), 10 B > 5 B (50%)"))
        << state.summaryText;

    // The header finder on its own gives the same fields.
    ListingState alone;
    std::vector<std::string> lines = SplitTextLines(text);
    EXPECT_EQ(ParseSevenZipHeader(lines, alone, options), 1);
    EXPECT_EQ(alone.ArchiveTypeAndMethod, "zip, Deflate");
    EXPECT_EQ(alone.headerLineCount, state.headerLineCount);
    EXPECT_EQ(lines[size_t(alone.headerLineCount) - 1], kSevenZipRuler);
    // Without a ruler the result is -1 and the count becomes the number of lines given, here 2,
    // replacing the count from the successful call above.
    EXPECT_EQ(ParseSevenZipHeader({"no", "ruler"}, alone, options), -1);
    EXPECT_EQ(alone.headerLineCount, 2);

    ListingState methodOnly;
    ParseSevenZipList(PlainItems("Method = Copy\n", {}), ListingMode::Flat, tables, methodOnly,
                      options);
    // With no "Type" line the text is the method by itself, without a leading comma.
    EXPECT_EQ(methodOnly.ArchiveTypeAndMethod, "Copy");
}

// Covers item lines that differ from the usual form: backslash paths, a missing date, a missing
// packed size, and lines that only look like items because of their position or length.
TEST(SevenZipPlainOutput, ItemLinesWindowsPathsAndMasking) {
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    options.nameEncoding = 0;
    std::string text = PlainItems(
        "Type = 7z\n",
        {Item("D....", "0", "0", "Dir\\Sub"), Item("....A", "12", "", "Dir\\Sub\\report.tar.gz"),
         Item("....A", "3", "3", "C:stream:x.bin"), Item("....A", "7", "7", "d\xC3\xA4t.txt"),
         "                    .....            8           64  nodate.xz",
         "                                                      not an item", "short"},
        "\nWarnings: 1\n");
    ParseSevenZipList(text, ListingMode::Flat, tables, state, options);
    const ListingGrid& list = tables.StringGridList;
    // Lines without attributes and the lines after the closing ruler take no row; a ":" is part
    // of the name.
    EXPECT_EQ(ColumnCells(list, column::kPath), (Cells{"Dir\\Sub", "C:stream:x.bin", "d??t.txt",
                                                       "nodate.xz", "Dir\\Sub\\report.tar.gz"}));
    EXPECT_EQ(ColumnCells(list, column::kName),
              (Cells{"Sub", "C:stream:x.bin", "d??t.txt", "nodate.xz", "report.tar.gz"}));
    // The type is the last extension alone, so "report.tar.gz" gives ".gz".
    EXPECT_EQ(ColumnCells(list, column::kType), (Cells{" [folder]", ".bin", ".txt", ".xz", ".gz"}));
    EXPECT_EQ(list.Cell(2, column::kNameKey), "2C:stream:x'.bin");
    // A missing date is kept as the 19 blanks of its column, not turned into an empty cell.
    EXPECT_EQ(list.Cell(4, column::kModified), std::string(19, ' '));
    // An empty packed size adds nothing to the total: 0 + 3 + 7 + 64 is 74, against sizes of 12 +
    // 3 + 7 + 8, which is 30.
    EXPECT_EQ(list.Cell(5, column::kPacked), "");
    // 74 x 100 / 30 is above 199: no ratio.
    EXPECT_EQ(state.summaryText, "7z | 1 dir(s), 4 file(s), 30 B > 74 B");
}

TEST(SevenZipTechOutput, RecordsKeysAndFolderSigns) {
    std::string text = "7-Zip\n\n--\nPath = x.zip\nType = zip\n\n----------\n"
                       "Path = one\nFolder = +\nSize = 0\n\n" // folder by "Folder +"
                       "Path = two\nType = directory\n\n"     // folder by type
                       "Path = Two\nAttributes = D\n\n"       // another folder
                       "Path = one\nFolder = +\n\n"           // the same folder again
                       "Path = h.bin\nSize = 4\nPacked Size = 4\nSHA-1 = 0123456789abcdef\n\n"
                       "Path = c.bin\nCRC = 11223344\nSHA-1 = ffff\nChecksum = eeee\n\n"
                       "Path = s.bin\nEncrypted = +\nComment = note = with equals\n\n"
                       "Path = m.bin\nMethod = 7zAES:19 LZMA2\nSize = n/a\n\n"
                       "Size = 99\nNo path here = 1\n\n"
                       "Path = win\\dir\\x.txt\n  Size = 5\nFolder = -\n\n";
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    // Sorting by path still puts folders before files, as the row order below shows.
    options.sortColumn = column::kPath;
    EXPECT_EQ(ParseSevenZipTechList(text, ListingMode::Flat, tables, state, options), 1);
    // Seven lines lead up to and include the separator, and the first record's "Path" line is
    // counted as the eighth.
    EXPECT_EQ(state.headerLineCount, 8);
    const ListingGrid& list = tables.StringGridList;
    Cells paths = ColumnCells(list, column::kPath);
    // Ten records give eight rows: the second "one" is merged into the first, and the record
    // without a path is dropped.
    ASSERT_EQ(paths.size(), 8u);
    // "Two" and "two" are two folders on this system; they sort as equals, in either order.
    EXPECT_EQ(paths[0], "one");
    EXPECT_TRUE((paths[1] == "Two" && paths[2] == "two") ||
                (paths[1] == "two" && paths[2] == "Two"));
    EXPECT_EQ(Cells(paths.begin() + 3, paths.end()),
              (Cells{"c.bin", "h.bin", "m.bin", "s.bin", "win\\dir\\x.txt"}));
    Cells names = ColumnCells(list, column::kName);
    EXPECT_EQ(Cells(names.begin() + 3, names.end()),
              (Cells{"c.bin", "h.bin", "m.bin *", "s.bin *", "x.txt"}));
    EXPECT_EQ(ColumnCells(list, column::kType), (Cells{" [folder]", " [folder]", " [folder]",
                                                       ".bin", ".bin", ".bin", ".bin", ".txt"}));
    // A CRC stays in the cell although SHA-1 and Checksum lines follow it; a file with no CRC
    // shows its SHA-1 instead.
    EXPECT_EQ(ColumnCells(list, column::kHash),
              (Cells{"", "", "", "11223344", "0123456789abcdef", "", "", ""}));
    // A line is cut at its first " = ", so later ones remain part of the value.
    EXPECT_EQ(list.Cell(7, column::kComment), "note = with equals");
    // Text that is no number is shown unchanged and adds nothing to the size total.
    EXPECT_EQ(list.Cell(6, column::kSize), "n/a");
    // A key with blanks before it is no key of the technical listing.
    EXPECT_EQ(list.Cell(8, column::kSize), "");
    // Two records lead to this flag, one by "Encrypted = +" and one by "7zAES" in its method, and
    // both names carry the mark.
    EXPECT_TRUE(state.encrypted);
    // Just h.bin adds bytes. The 99 belongs to the dropped record, and the 5 sits on an indented
    // line that is not read as a key.
    EXPECT_EQ(state.summaryText, "3 dir(s), 5 file(s), 4 B > 4 B (100%)");
}

TEST(SevenZipTechOutput, EmptyAndPathlessOutputs) {
    ListingTables tables;
    ListingState state;
    ListingOptions options;
    // No separator means -1. The grid still gets one blank row after row 0, so its RowCount is 2
    // even with nothing listed.
    EXPECT_EQ(ParseSevenZipTechList("", ListingMode::Flat, tables, state, options), -1);
    EXPECT_TRUE(state.emptyListing);
    EXPECT_EQ(tables.StringGridList.RowCount(), 2u);

    // The "Path = a" line lies above the separator and belongs to the archive, not to an item.
    // With a separator present the result is 1, and emptyListing from the previous call is reset.
    EXPECT_EQ(ParseSevenZipTechList("--\nPath = a\n----------\nSize = 3\n\nSize = 4\n",
                                    ListingMode::Flat, tables, state, options),
              1);
    EXPECT_FALSE(state.emptyListing);
    EXPECT_EQ(tables.StringGridList.RowCount(), 2u);
    EXPECT_EQ(tables.StringGridList.Cell(1, column::kPath), "");
    // A total of 0 B has no ratio, as there is nothing to divide by.
    EXPECT_EQ(state.summaryText, "0 dir(s), 0 file(s), 0 B > 0 B");

    std::vector<std::string_view> lines = {"a", "----------", "Path = x"};
    // The result is the index of the separator, while headerLineCount is two more, taking in the
    // separator and the line after it.
    EXPECT_EQ(FindSltHeaderEnd(lines, state), 1);
    EXPECT_EQ(state.headerLineCount, 3);
    // A separator with no line after it does not count as a header end, and a failed search leaves
    // headerLineCount at its earlier value.
    EXPECT_EQ(FindSltHeaderEnd({"a", "----------"}, state), -1);
    EXPECT_EQ(FindSltHeaderEnd({"a", "b"}, state), -1);
    EXPECT_EQ(state.headerLineCount, 3);
    EXPECT_EQ(SplitKeyEquals("Packed Size = 5"), "Packed Size");
    // The key must be followed by " = " with its blanks; any other line yields the marker text
    // "new_record".
    EXPECT_EQ(SplitKeyEquals("Size=5"), "new_record");
}

// The whole-text split must cut lines exactly as the streaming splitter does, fed in any pieces.
TEST(LineSplitting, WholeTextAndStreamAgree) {
    // The cases fix the rules: a final newline starts no extra line, "\r\n" loses its "\r", a lone
    // "\r" stays in the line, and empty text has no lines.
    const std::vector<std::pair<std::string, std::vector<std::string_view>>> cases = {
        {"", {}},           {"a", {"a"}},
        {"a\n", {"a"}},     {"a\r\nb", {"a", "b"}},
        {"\n\n", {"", ""}}, {"a\rb\n\r\n", {"a\rb", ""}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(SplitLineViews(text), expected) << text;
        // Lines are copied into strings because a view passed to the callback need not stay valid
        // after it returns.
        std::vector<std::string> streamed;
        LineSplitter splitter;
        const auto take = [&](std::string_view line) { streamed.emplace_back(line); };
        // Feeding single bytes is the hardest split, as it separates "\r" from "\n". Each view
        // points at the loop variable, so the splitter has to keep its own copy of an unfinished
        // line.
        for (char c : text)
            splitter.Feed(std::string_view(&c, 1), take);
        // Finish hands over a last line that has no newline, such as the "b" of "a\r\nb".
        splitter.Finish(take);
        EXPECT_EQ(std::vector<std::string_view>(streamed.begin(), streamed.end()), expected)
            << text;
    }
}

} // namespace seven_zip_output_tests
