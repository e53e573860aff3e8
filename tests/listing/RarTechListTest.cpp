/*
 * Checks how the technical listing of unrar is turned into grid rows, sort keys, state and
 * summary, first with a recorded listing and then with small records made in place.
 * ParseRarTechList gets the whole text; the tests also call the two steps of finding the end of
 * the heading and splitting a line at its colon on their own. Options are set before the parse,
 * because the rows are already sorted when it returns.
 */
#include "ListingTestSupport.h"
#include "listing/RarTechListParser.h"
#include "util/PathTextHelpers.h"

#include <gtest/gtest.h>

namespace rar_tech_list_tests {

using namespace listing;
using listing_test::ColumnCells;
using Cells = std::vector<std::string>;

namespace {

// Reads a recorded listing from the fixture folder fixed at build time. An ASSERT cannot be used
// in a function that returns a value, so an unreadable file is reported by name and gives empty
// text, on which the caller's checks then fail.
std::string Fixture(const std::string& name) {
    auto text = ReadTextFile(std::string(TESSARO_TEST_FIXTURES) + "/listing/" + name);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or("");
}

// Puts a carriage return before each line feed. The input must have bare line feeds; text that
// already has both would end up with two carriage returns.
std::string WithCrLf(const std::string& text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

} // namespace

TEST(RarTechList, RowsOfTheTechnicalListing) {
    std::string output = Fixture("unrar-lt.txt");
    // Both kinds of line ends must give the same cells, with no carriage return left in the last
    // field of a line.
    for (const std::string& text : {output, WithCrLf(output)}) {
        ListingTables tables;
        ListingState state;
        // The word is put in front of ", encrypted" in the information text checked below.
        state.ArchiveTypeWord = "RAR";
        ListingOptions options;
        options.sortColumn = column::kPath;
        EXPECT_EQ(ParseRarTechList(text, ListingMode::Flat, tables, state, options), 1);
        // The count takes in the details line and the blank line after it: index 4 + 2 = 6.
        EXPECT_EQ(state.headerLineCount, 6); // the details line is line 4 counted from 0
        const ListingGrid& list = tables.StringGridList;
        // Folders first (by path), then files; the details block takes no row.
        EXPECT_EQ(
            ColumnCells(list, column::kPath),
            (Cells{"docs", "docs/img", "Windows Folder\\Sub", "after-broken.bin", "docs/img/a.txt",
                   "docs/secret.txt", "notes:v2.txt", "Windows Folder\\Sub\\report.final.docx"}));
        EXPECT_EQ(ColumnCells(list, column::kName),
                  (Cells{"docs", "img", "Sub", "after-broken.bin", "a.txt", "secret.txt *",
                         "notes:v2.txt", "report.final.docx"}));
        // Unix folders ("drwxr-xr-x") and Windows folders ("...D...") are folder rows.
        EXPECT_EQ(ColumnCells(list, column::kType),
                  (Cells{" [folder]", " [folder]", " [folder]", ".bin", ".txt", ".txt", ".txt",
                         ".docx"}));
        // A size that is not a number is shown as the word itself, and folders get a blank cell.
        EXPECT_EQ(ColumnCells(list, column::kSize),
                  (Cells{"", "", "", "unknown", "6", "12", "3", "20480"}));
        EXPECT_EQ(ColumnCells(list, column::kPacked),
                  (Cells{"", "", "", "1", "6", "48", "3", "10240"}));
        EXPECT_EQ(ColumnCells(list, column::kHash),
                  (Cells{"", "", "", "", "363A3020", "5D1A2B3C", "0A0B0C0D", ""}));
        // Rows count from 1, so row 5 is docs/img/a.txt. The fraction of a second stays in the
        // cell.
        EXPECT_EQ(list.Cell(5, column::kModified), "2024-05-01 10:20:30,123456789");
        EXPECT_EQ(list.Cell(5, column::kAttributes), "-rw-r--r--");
        // The key sets an apostrophe before the last dot only, as report.final.docx shows, and
        // leaves out the " *" of the name cell.
        EXPECT_EQ(list.Cell(6, column::kNameKey), "2secret'.txt");
        EXPECT_EQ(list.Cell(8, column::kNameKey), "2report.final'.docx");
        EXPECT_EQ(list.Cell(4, column::kSizeKey), "17unknown");
        EXPECT_TRUE(state.encrypted);
        EXPECT_EQ(state.archiveInformationText, "RAR, encrypted");
        // "unknown" adds nothing to the size total.
        EXPECT_EQ(state.summaryText, "3 dir(s), 5 file(s), 20.0 KB > 10.0 KB (50%)");
        EXPECT_EQ(state.modeLabel, "Sorting...");
    }
}

TEST(RarTechList, FolderSignsAndRecordEnds) {
    // Either sign is enough for a folder: the type "Directory", or attributes with a leading "d"
    // or a Windows "D". Neither is overruled by the other, so "Type: File" with "...D..." is still
    // a folder.
    struct Case {
        std::string record;
        bool folder;
    } cases[] = {
        {"Name: d\nType: Directory\n", true},
        {"Name: d\nType: Directory\nAttributes: drwxr-xr-x\n", true},
        {"Name: d\nType: Directory\nAttributes: .....A.\n", true},
        {"Name: d\nType: File\nAttributes: ...D...\n", true},
        {"Name: d\nAttributes: drwx------\n", true},
        {"Name: d\nType: File\nAttributes: -rw-r--r--\n", false},
        {"Name: d\nType: File\n", false},
    };
    for (const Case& c : cases) {
        ListingTables tables;
        ListingState state;
        ListingOptions options;
        // The added line feed makes the blank line that closes the record.
        ParseRarTechList("Details: RAR 5\n\n" + c.record + "\n", ListingMode::Flat, tables, state,
                         options);
        ASSERT_EQ(tables.StringGridList.RowCount(), 2u) << c.record;
        EXPECT_EQ(tables.StringGridList.IsFolderRow(1), c.folder) << c.record;
    }
}

TEST(RarTechList, KeysAndHeaderFinder) {
    size_t position = 0;
    EXPECT_EQ(SplitKeyColon(" Packed size: 10", position), "Packed size");
    // The colon is at index 12 counted from 0, and position is one past it.
    EXPECT_EQ(position, 13u);
    // A key with nothing after its colon is treated like an empty line: it yields "new_record" and
    // sets position back to 0.
    EXPECT_EQ(SplitKeyColon("key:", position), "new_record");
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(SplitKeyColon("", position), "new_record");
    EXPECT_EQ(SplitKeyColon("\tName:  spaced", position), "Name");

    ListingState state;
    EXPECT_EQ(FindRarHeaderEnd({"UNRAR", "Details: RAR 5", "", "Name: x"}, state), 1);
    EXPECT_EQ(state.headerLineCount, 3);
    // A details line with nothing after it is not a complete heading. The call gives -1 and leaves
    // the earlier count of 3 untouched.
    EXPECT_EQ(FindRarHeaderEnd({"UNRAR", "Details: RAR 4"}, state), -1);
    EXPECT_EQ(state.headerLineCount, 3);
    EXPECT_EQ(FindRarHeaderEnd({}, state), -1);

    // No items: one empty row and zero counts.
    ListingTables tables;
    ListingOptions options;
    ParseRarTechList("UNRAR\nDetails: RAR 5\n\n", ListingMode::Flat, tables, state, options);
    EXPECT_EQ(tables.StringGridList.RowCount(), 2u);
    EXPECT_EQ(tables.StringGridList.Cell(1, column::kPath), "");
    // The packed part appears even when it is 0, unlike in the ZPAQ summaries.
    EXPECT_EQ(state.summaryText, "0 dir(s), 0 file(s), 0 B > 0 B");
}

} // namespace rar_tech_list_tests
