/*
 * Runs the real 7zz program on small archives and checks what the 7z listing parsers make of its
 * output. A test packs a folder tree, captures the text of "7zz l" or "7zz l -slt", and passes it
 * whole to ParseSevenZipList or ParseSevenZipTechList, or in pieces to SevenZipTechListParser. The
 * parsers put rows into ListingTables and totals, flags and messages into ListingState, and the
 * assertions read both back. Row 0 of a grid holds no item, so four items give a RowCount of 5 and
 * Cell(1, ...) is the first item.
 */
#include "ListingTestSupport.h"
#include "listing/SevenZipListParsers.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace seven_zip_list_tests {

using namespace listing;
using listing_test::ColumnCells;
using listing_test::SevenZip;
using listing_test::ToolOutput;
using Cells = std::vector<std::string>;

namespace {

// GoogleTest builds a new object for each TEST_F, so tables and state start empty in every test,
// while two parses inside one test share them. That sharing is used below: a second parse replaces
// the rows of StringGridList but can still read what an earlier one left in the other grids.
class SevenZipListing : public ::testing::Test {
protected:
    // The tree must be written before 7zz runs, because the tool packs what it finds on disk.
    // Adding "docs" by its relative name makes the stored paths begin with "docs", as the expected
    // path cells need.
    void SetUp() override {
        listing_test::WriteSampleTree(folder);
        SevenZip(folder, {"a", "t.7z", "docs"});
        archive = folder / "t.7z";
    }
    testing_support::TempFolder folder;
    std::string archive;
    ListingTables tables;
    ListingState state;
    ListingOptions options;
};

} // namespace

TEST_F(SevenZipListing, PlainListingRowsAndSummary) {
    std::string output = ToolOutput({"7zz", "l", archive});
    // The banner takes two lines on this 7z; the header is found by its content.
    ASSERT_NE(output.find("Listing archive:"), std::string::npos);
    // The result is 1 when the header and its ruler were found; the parsers answer -1 when they
    // find no header.
    EXPECT_EQ(ParseSevenZipList(output, ListingMode::Flat, tables, state, options), 1);
    const ListingGrid& list = tables.StringGridList;
    EXPECT_EQ(ColumnCells(list, column::kPath),
              (Cells{"docs", "docs/img", "docs/img/a.txt", "docs/b.txt"}));
    EXPECT_EQ(ColumnCells(list, column::kName), (Cells{"docs", "img", "a.txt", "b.txt"}));
    EXPECT_EQ(ColumnCells(list, column::kType), (Cells{" [folder]", " [folder]", ".txt", ".txt"}));
    EXPECT_EQ(ColumnCells(list, column::kSize), (Cells{"0", "0", "6", "8"}));
    // The solid block's packed size is printed once, on its first file.
    EXPECT_EQ(ColumnCells(list, column::kPacked), (Cells{"0", "0", "", "18"}));
    // A size key is a leading 1, the number of digits, then the digits, so comparing text gives
    // numeric order: 18 becomes "1218" and 0 becomes "110". An empty cell has no digits and
    // becomes "10", which sorts below 0. The 18 stands on b.txt, the last row here, because the
    // tool lists that file before a.txt.
    EXPECT_EQ(ColumnCells(list, column::kPackedKey), (Cells{"110", "110", "10", "1218"}));
    EXPECT_EQ(ColumnCells(list, column::kAttributes), (Cells{"D....", "D....", "....A", "....A"}));
    // The first character keeps folders (1) ahead of files (2), and the apostrophe marks where the
    // stem ends and the extension begins.
    EXPECT_EQ(ColumnCells(list, column::kNameKey),
              (Cells{"1docs'", "1img'", "2a'.txt", "2b'.txt"}));
    EXPECT_EQ(ColumnCells(list, column::kSelection), (Cells{"0", "0", "0", "0"}));
    // The times come from files written during the test, so just the shape can be checked: 19
    // characters, as in "2024-01-02 03:04:05", with a dash after the year.
    EXPECT_EQ(list.Cell(3, column::kModified).size(), 19u);
    EXPECT_EQ(list.Cell(3, column::kModified)[4], '-');
    EXPECT_EQ(list.Cell(3, column::kHash), ""); // the plain listing has no CRC
    EXPECT_EQ(state.ArchiveTypeAndMethod, "7z, LZMA2:12");
    // The ratio is packed size over original size, cut to a whole percent: 18 x 100 / 14 is
    // 128.57, shown as 128. It can pass 100 because tiny files grow when packed.
    EXPECT_EQ(state.summaryText, "7z, LZMA2:12 | 2 dir(s), 2 file(s), 14 B > 18 B (128%)");
    // This counts the items themselves, so it is one less than the grid's RowCount.
    EXPECT_EQ(state.preScanEntryCount, 4);
    // The header's length depends on the banner and properties the tool prints, so the test sets a
    // lower bound and no exact number.
    EXPECT_GT(state.headerLineCount, 10);
    EXPECT_FALSE(state.encrypted);
    EXPECT_FALSE(state.errorsLabelVisible);
}

// The technical listing gives one "Key = value" record per item, which adds what the plain table
// lacks: a CRC, a method for each file, and the full time value. Row order and sizes must agree
// with the plain listing of the same archive.
TEST_F(SevenZipListing, TechnicalListingFoldersAndCrc) {
    std::string output = ToolOutput({"7zz", "l", "-slt", archive});
    EXPECT_EQ(ParseSevenZipTechList(output, ListingMode::Flat, tables, state, options), 1);
    const ListingGrid& list = tables.StringGridList;
    EXPECT_EQ(ColumnCells(list, column::kPath),
              (Cells{"docs", "docs/img", "docs/img/a.txt", "docs/b.txt"}));
    EXPECT_EQ(ColumnCells(list, column::kType), (Cells{" [folder]", " [folder]", ".txt", ".txt"}));
    // The CRCs follow from the bytes that WriteSampleTree puts into a.txt and b.txt. Changing that
    // sample text means changing these values, the sizes, and the zip test further down.
    EXPECT_EQ(ColumnCells(list, column::kHash), (Cells{"", "", "363A3020", "90F6EABF"}));
    EXPECT_EQ(ColumnCells(list, column::kSize), (Cells{"0", "0", "6", "8"}));
    EXPECT_EQ(ColumnCells(list, column::kPacked), (Cells{"0", "0", "", "18"}));
    EXPECT_EQ(ColumnCells(list, column::kMethod), (Cells{"", "", "LZMA2:12", "LZMA2:12"}));
    EXPECT_EQ(list.Cell(1, column::kAttributes), "D drwxr-xr-x");
    EXPECT_EQ(list.Cell(3, column::kAttributes), "A -rw-r--r--");
    EXPECT_TRUE(list.Cell(3, column::kModified).starts_with("20"));
    EXPECT_GT(list.Cell(3, column::kModified).size(), 19u); // the whole value, fractions too
    // Unlike the plain listing's summary, this one does not start with the archive type and
    // method.
    EXPECT_EQ(state.summaryText, "2 dir(s), 2 file(s), 14 B > 18 B (128%)");
    EXPECT_EQ(state.modeLabel, "Sorting...");
    EXPECT_FALSE(state.emptyListing);

    // The volume count is an input that the caller sets before parsing. The second parse uses the
    // same tables and state, so the unchanged totals also show that counting starts again at zero:
    // without that, the summary would say 4 files and 28 B.
    state.ArchiveVolumeCount = 3;
    ParseSevenZipTechList(output, ListingMode::Flat, tables, state, options);
    EXPECT_EQ(state.summaryText, "3 volumes | 2 dir(s), 2 file(s), 14 B > 18 B (128%)");
}

// Feeds the parser while 7zz is still running. Pieces may end in the middle of a line, so the
// parser has to keep an unfinished line until the next Feed, and Finish must follow the last one
// to complete the listing. The outcome has to match a parse of the whole text.
TEST_F(SevenZipListing, StreamedWhileTheToolWrites) {
    SevenZipTechListParser parser(tables, state, options, ListingMode::Flat);
    StreamedRun run = StreamToolOutput({"7zz", "l", "-slt", archive},
                                       [&](std::string_view bytes) { parser.Feed(bytes); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(parser.Finish(), 1);
    EXPECT_EQ(tables.StringGridList.RowCount(), 5u);
    EXPECT_EQ(state.summaryText, "2 dir(s), 2 file(s), 14 B > 18 B (128%)");
}

// Two parses work together here. The Silent one builds the folder index with the totals of each
// folder, and the Browse one reads that index to fill its folder rows, so their order matters and
// both must get the same tables and state.
TEST_F(SevenZipListing, PreScanIndexesAndBrowseShowsFolderTotals) {
    std::string output = ToolOutput({"7zz", "l", "-slt", archive});
    std::vector<std::string> steps;
    // The callback holds steps by reference, so parses using these options have to run while steps
    // is in scope.
    options.progressStep = [&](int percent, const std::string& caption) {
        steps.push_back(std::to_string(percent) + " " + caption);
    };
    ParseSevenZipTechList(output, ListingMode::Silent, tables, state, options);
    EXPECT_TRUE(state.FolderSizesReady);
    EXPECT_FALSE(state.OmittedFoldersFound);
    // Three rows are the unused row 0 plus docs and docs/img. Both folders have entries of their
    // own in the archive, so the omitted list keeps just row 0.
    EXPECT_EQ(tables.StringGridAddressAllFolders.RowCount(), 3u);
    EXPECT_EQ(tables.StringGridAddressOmittedFolders.RowCount(), 1u);
    const ListingGrid& content = tables.StringGridAddressAllFoldersContent;
    // In the content grid the hash column carries the count text. The folder docs holds one folder
    // and two files, 6 + 8 = 14 bytes, counted through its subfolder; img holds a single file of 6
    // bytes.
    EXPECT_EQ(ColumnCells(content, column::kHash),
              (Cells{"1 dir(s), 2 file(s)", "0 dir(s), 1 file(s)"}));
    EXPECT_EQ(ColumnCells(content, column::kSize), (Cells{"14", "6"}));
    EXPECT_TRUE(steps.empty()); // only the plain pre-scan shows its three steps

    // One level of the archive, as the browse view lists it: folder rows carry their content.
    std::string level = ToolOutput({"7zz", "l", "-slt", archive, "docs/*", "-x!docs/*/*"});
    // The -x pattern removes everything deeper than one level, so this output never mentions
    // a.txt. The count and the 6 bytes on the img row can therefore come from the index alone, and
    // the summary's 14 B is those 6 plus the 8 of b.txt.
    ParseSevenZipTechList(level, ListingMode::Browse, tables, state, options);
    const ListingGrid& list = tables.StringGridList;
    EXPECT_EQ(ColumnCells(list, column::kPath), (Cells{"docs/img", "docs/b.txt"}));
    EXPECT_EQ(list.Cell(1, column::kHash), "0 dir(s), 1 file(s)");
    EXPECT_EQ(list.Cell(1, column::kSize), "6");
    EXPECT_EQ(list.Cell(1, column::kSizeKey), "116");
    // The level's summary counts what lies below its folders.
    EXPECT_EQ(state.summaryText, "1 dir(s), 1 file(s), 14 B > 18 B (128%)");
}

// Silent mode on the plain table skips sorting, keys and names, and also copies the paths into
// StringGridArchive. Code that reads the grid after a pre-scan must not expect the Flat order.
TEST_F(SevenZipListing, PlainPreScanFillsTheArchivePaths) {
    std::string output = ToolOutput({"7zz", "l", archive});
    std::vector<std::string> steps;
    options.progressStep = [&](int percent, const std::string& caption) {
        steps.push_back(std::to_string(percent) + " " + caption);
    };
    ParseSevenZipList(output, ListingMode::Silent, tables, state, options);
    // The whole sequence is compared, so an extra, missing or reordered step fails the test.
    EXPECT_EQ(steps, (Cells{"25 Parsing archive content 1/3", "50 Parsing archive content 2/3",
                            "65 Parsing archive content 3/3"}));
    const ListingGrid& list = tables.StringGridList;
    // Reduced rows: paths, folder types, sizes and attributes only, in the tool's order.
    EXPECT_EQ(ColumnCells(list, column::kPath),
              (Cells{"docs", "docs/img", "docs/b.txt", "docs/img/a.txt"}));
    EXPECT_EQ(ColumnCells(list, column::kType), (Cells{" [folder]", " [folder]", "", ""}));
    EXPECT_EQ(ColumnCells(list, column::kName), (Cells{"", "", "", ""}));
    EXPECT_EQ(ColumnCells(list, column::kSizeKey), (Cells{"", "", "", ""}));
    EXPECT_EQ(ColumnCells(list, column::kSelection), (Cells{"", "", "", ""}));
    // Row 3 is docs/b.txt in the tool's order, hence 8 bytes; after a Flat parse the same row is
    // a.txt with 6.
    EXPECT_EQ(list.Cell(3, column::kSize), "8");
    EXPECT_EQ(tables.StringGridArchive.RowCount(), 5u);
    EXPECT_EQ(tables.StringGridArchive.Path(4), "docs/img/a.txt");
    EXPECT_EQ(state.preScanEntryCount, 4);
}

// A colon in a file name must not be taken for a separator, neither in the name cell nor when the
// extension is cut off. The same archive goes through both parsers, with new tables and state for
// each.
TEST(SevenZipListingNames, ColonIsPartOfTheName) {
    testing_support::TempFolder folder;
    folder.Write("logs/run-12:30.txt", "x\n");
    SevenZip(folder, {"a", "c.7z", "logs"});
    for (bool technical : {false, true}) {
        ListingTables tables;
        ListingState state;
        ListingOptions options;
        std::string archive = folder / "c.7z";
        if (technical)
            ParseSevenZipTechList(ToolOutput({"7zz", "l", "-slt", archive}), ListingMode::Flat,
                                  tables, state, options);
        else
            ParseSevenZipList(ToolOutput({"7zz", "l", archive}), ListingMode::Flat, tables, state,
                              options);
        const ListingGrid& list = tables.StringGridList;
        EXPECT_EQ(ColumnCells(list, column::kName), (Cells{"logs", "run-12:30.txt"}));
        EXPECT_EQ(ColumnCells(list, column::kType), (Cells{" [folder]", ".txt"}));
        // The first number of the name is written like a size key, 12 becoming 1212 after "99 ",
        // so that names compare by number. The 30 after the colon stays as it is.
        EXPECT_EQ(list.Cell(2, column::kNameKey), "2run-99 1212:30'.txt");
    }
}

// A zip made from a single file path has no entries for the folders above it. The parser has to
// derive a, a/b and a/b/c from the path a/b/c/x.txt and index them as if they had been listed.
TEST(SevenZipListingIndex, DeepFileWithoutFolderEntries) {
    testing_support::TempFolder folder;
    folder.Write("a/b/c/x.txt", "hi\n");
    SevenZip(folder, {"a", "-tzip", "deep.zip", "a/b/c/x.txt"});
    for (bool technical : {false, true}) {
        ListingTables tables;
        ListingState state;
        ListingOptions options;
        std::string output = technical ? ToolOutput({"7zz", "l", "-slt", folder / "deep.zip"})
                                       : ToolOutput({"7zz", "l", folder / "deep.zip"});
        if (technical)
            ParseSevenZipTechList(output, ListingMode::Silent, tables, state, options);
        else
            ParseSevenZipList(output, ListingMode::Silent, tables, state, options);
        EXPECT_EQ(tables.StringGridList.RowCount(), 2u); // the zip names no folder
        // The omitted folders, deepest first, each counted in the summary.
        const ListingGrid& all = tables.StringGridAddressAllFolders;
        EXPECT_EQ(ColumnCells(all, column::kPath), (Cells{"a/b/c", "a/b", "a"}));
        EXPECT_EQ(ColumnCells(all, column::kName), (Cells{"c", "b", "a"}));
        EXPECT_EQ(ColumnCells(all, column::kType), (Cells{" [folder]", " [folder]", " [folder]"}));
        EXPECT_EQ(ColumnCells(all, column::kAttributes), (Cells{"D", "D", "D"}));
        EXPECT_EQ(ColumnCells(all, column::kNameKey), (Cells{"1c'", "1b'", "1a'"}));
        // A derived folder has size 0, which gives the key of a one-digit zero.
        EXPECT_EQ(ColumnCells(all, column::kSizeKey), (Cells{"110", "110", "110"}));
        EXPECT_EQ(ColumnCells(tables.StringGridAddressOmittedFolders, column::kPath),
                  (Cells{"a/b/c", "a/b", "a"}));
        EXPECT_TRUE(state.OmittedFoldersFound);
        EXPECT_TRUE(state.FolderIndexChanged);
        EXPECT_EQ(state.ArchiveRootFolder, "");
        // The content grid checked next depends on the totals being ready, so the test stops here
        // if they are not.
        ASSERT_TRUE(state.FolderSizesReady);
        const ListingGrid& content = tables.StringGridAddressAllFoldersContent;
        // Rows follow the deepest-first order. The file's 3 bytes ("hi" and a newline) count for
        // each folder above it, while the folder count grows on the way up: c holds none, b holds
        // c, and a holds both b and c.
        EXPECT_EQ(ColumnCells(content, column::kHash),
                  (Cells{"0 dir(s), 1 file(s)", "1 dir(s), 1 file(s)", "2 dir(s), 1 file(s)"}));
        EXPECT_EQ(ColumnCells(content, column::kSize), (Cells{"3", "3", "3"}));
        // A search is used instead of equality because the two parsers frame the text differently:
        // the plain one puts the archive type in front.
        EXPECT_TRUE(state.summaryText.find("3 dir(s), 1 file(s), 3 B > 3 B") != std::string::npos)
            << state.summaryText;
        if (!technical) {
            // Row 0, the file and three derived folders make 5 rows. The folders are appended
            // after the file, deepest first, so "a" is last.
            EXPECT_EQ(tables.StringGridArchive.RowCount(), 5u);
            EXPECT_EQ(tables.StringGridArchive.Path(4), "a");
        }
    }
}

// Damages two archives in different ways: bytes after the end give a warning, and a missing end
// gives an error. Both must show the label and the message, but each fills its own text field.
TEST(SevenZipListingErrors, DamagedArchivesReachTheState) {
    testing_support::TempFolder folder;
    listing_test::WriteSampleTree(folder);
    SevenZip(folder, {"a", "tail.7z", "docs"});
    SevenZip(folder, {"a", "-tzip", "cut.zip", "docs"});
    std::filesystem::path tail = folder / "tail.7z";
    {
        // The inner scope closes the stream, so the added bytes are in the file before 7zz opens
        // it.
        std::ofstream append(tail, std::ios::app | std::ios::binary);
        append << "garbage after the archive";
    }
    // A zip keeps its directory at the end, so cutting the file removes it. The archive has to be
    // longer than 300 bytes for this, since resize_file would otherwise extend it.
    std::filesystem::resize_file(folder / "cut.zip", 300);

    ListingOptions options;
    {
        ListingTables tables;
        ListingState state;
        ParseSevenZipList(ToolOutput({"7zz", "l", tail.string()}), ListingMode::Flat, tables, state,
                          options);
        EXPECT_EQ(state.ListingWarnings, "WARNINGS:\nThere are data after the end of archive");
        EXPECT_EQ(state.ListingErrors, "");
        EXPECT_TRUE(state.errorsLabelVisible);
        EXPECT_TRUE(state.warningButtonVisible);
        EXPECT_EQ(state.errorsLabelCaption, "[archive may contain errors]");
        // The message is the general sentence, an empty line, then the block with its "WARNINGS:"
        // heading.
        EXPECT_EQ(state.ListingWarningMessage,
                  options.texts.archiveMayNotBeValid + "\n\n" + state.ListingWarnings);
        // The lines after the closing ruler ("Warnings: 1") add no rows.
        EXPECT_EQ(tables.StringGridList.RowCount(), 5u);
        EXPECT_EQ(state.summaryText, "7z, LZMA2:12 | 2 dir(s), 2 file(s), 14 B > 18 B (128%)");
    }
    {
        ListingTables tables;
        ListingState state;
        ParseSevenZipList(ToolOutput({"7zz", "l", folder / "cut.zip"}), ListingMode::Flat, tables,
                          state, options);
        EXPECT_EQ(state.ListingErrors, "ERRORS:\nUnexpected end of archive");
        EXPECT_TRUE(state.errorsLabelVisible);
        EXPECT_NE(state.ListingWarningMessage.find("ERRORS:\nUnexpected end of archive"),
                  std::string::npos);
        // The technical listing shows the same header notices.
        ListingState technical;
        // The separate state starts without errors, so what is found in it must come from the
        // technical parser and not from the plain parse before.
        ParseSevenZipTechList(ToolOutput({"7zz", "l", "-slt", folder / "cut.zip"}),
                              ListingMode::Flat, tables, technical, options);
        EXPECT_EQ(technical.ListingErrors, "ERRORS:\nUnexpected end of archive");
        // Clearing resets the label, the error text and the message together; a caller that reuses
        // a state needs this to drop the notices of the previous archive.
        ClearListingErrors(technical);
        EXPECT_FALSE(technical.errorsLabelVisible);
        EXPECT_EQ(technical.ListingErrors, "");
        EXPECT_EQ(technical.ListingWarningMessage, "");
    }
}

// With this switch 7z encrypts the contents but leaves the names readable, so both listings work
// without a password.
TEST(SevenZipListingEncryption, EncryptedItemsAreMarked) {
    testing_support::TempFolder folder;
    listing_test::WriteSampleTree(folder);
    SevenZip(folder, {"a", "-pCorrectHorse", "e.7z", "docs"});
    ListingOptions options;
    ListingTables tables;
    ListingState state;
    // The caller supplies this word; the parser builds the information text from it and adds ",
    // encrypted".
    state.ArchiveTypeWord = "7Z";
    ParseSevenZipTechList(ToolOutput({"7zz", "l", "-slt", folder / "e.7z"}), ListingMode::Flat,
                          tables, state, options);
    EXPECT_EQ(ColumnCells(tables.StringGridList, column::kName),
              (Cells{"docs", "img", "a.txt *", "b.txt *"}));
    // The " *" mark belongs to the shown name alone. The key is built without it, so encrypted
    // files sort like others.
    EXPECT_EQ(tables.StringGridList.Cell(3, column::kNameKey), "2a'.txt");
    EXPECT_TRUE(state.encrypted);
    EXPECT_EQ(state.archiveInformationText, "7Z, encrypted");

    ListingState plain;
    // A new state makes sure the flag is set by the plain parser and is not left over from the
    // technical one.
    plain.ArchiveTypeWord = "7Z";
    ParseSevenZipList(ToolOutput({"7zz", "l", folder / "e.7z"}), ListingMode::Flat, tables, plain,
                      options);
    EXPECT_TRUE(plain.encrypted); // from "Method = ... 7zAES"
    EXPECT_EQ(plain.archiveInformationText, "7Z, encrypted");
    EXPECT_TRUE(plain.ArchiveTypeAndMethod.starts_with("7z, LZMA2:12 7zAES"));
}

TEST(SevenZipListingComment, ArchiveCommentCannotForgeItems) {
    // A zip comment is printed inside the header as it is: one that holds rulers, item lines or
    // a record separator must not put its own items in place of the archive's.
    const std::string ruler(kSevenZipRuler);
    // The line has the exact column layout of a real item: 53 characters, then the name. A parser
    // that looked at the layout alone would accept it.
    const std::string fakeItem =
        "2024-01-01 00:00:00 ....A            1            1  harmless.txt";
    const std::string fakeRecords = "----------\nPath = fake.txt\nSize = 1\nEncrypted = +\n";
    const std::string comments[] = {
        "}\n\n" + ruler + "\n" + fakeItem + "\n" + ruler + "\n" + fakeRecords, // a whole table
        ruler + "\n" + fakeItem + "\n" + fakeRecords + "\n",                   // one ruler only
    };
    const Cells paths{"docs", "docs/img", "docs/img/a.txt", "docs/b.txt"};
    for (const std::string& comment : comments) {
        testing_support::TempFolder folder;
        listing_test::WriteSampleTree(folder);
        SevenZip(folder, {"a", "-tzip", "c.zip", "docs"});
        std::string zip = folder / "c.zip";
        std::string bytes;
        {
            std::ifstream in(zip, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The zip end record is 22 bytes long when it has no comment, so a shorter file could not
        // hold an archive with items.
        ASSERT_GT(bytes.size(), 22u);
        // The end record without a comment closes the file; its last two bytes are the length.
        bytes[bytes.size() - 2] = char(comment.size() & 0xFF);
        // The length is stored low byte first: 300 is 0x012C, written as 2C and then 01. Two bytes
        // limit a comment to 65535 characters.
        bytes[bytes.size() - 1] = char(comment.size() >> 8);
        {
            std::ofstream out(zip, std::ios::binary | std::ios::trunc);
            out << bytes << comment;
        }
        std::string plain = ToolOutput({"7zz", "l", zip});
        ASSERT_NE(plain.find(fakeItem), std::string::npos); // the tool shows the comment as is

        // Both modes share the header search but fill the grid differently, so both are tried on
        // the same text.
        for (ListingMode mode : {ListingMode::Flat, ListingMode::Silent}) {
            ListingTables tables;
            ListingState state;
            ListingOptions options;
            EXPECT_EQ(ParseSevenZipList(plain, mode, tables, state, options), 1);
            Cells listed = ColumnCells(tables.StringGridList, column::kPath);
            if (mode == ListingMode::Silent) { // the tool's order
                // Sorting a copy makes the Silent rows comparable without depending on the tool's
                // order.
                std::sort(listed.begin(), listed.end());
                EXPECT_EQ(listed, (Cells{"docs", "docs/b.txt", "docs/img", "docs/img/a.txt"}));
            } else {
                EXPECT_EQ(listed, paths);
                EXPECT_EQ(ColumnCells(tables.StringGridList, column::kName),
                          (Cells{"docs", "img", "a.txt", "b.txt"}));
            }
            EXPECT_EQ(state.summaryText, "zip | 2 dir(s), 2 file(s), 14 B > 14 B (100%)");
            EXPECT_EQ(state.preScanEntryCount, 4);
            // The header ends at the ruler above the archive's own items.
            std::vector<std::string> lines = SplitTextLines(plain);
            ASSERT_LT(size_t(state.headerLineCount), lines.size());
            // In the plain listing headerLineCount is the index of the first line after the ruler,
            // and the name starts at column 53 of that line.
            EXPECT_EQ(lines[size_t(state.headerLineCount)].substr(53), "docs");
        }

        ListingTables tables;
        ListingState state;
        ListingOptions options;
        std::string technical = ToolOutput({"7zz", "l", "-slt", zip});
        EXPECT_EQ(ParseSevenZipTechList(technical, ListingMode::Flat, tables, state, options), 1);
        EXPECT_EQ(ColumnCells(tables.StringGridList, column::kPath), paths);
        EXPECT_EQ(ColumnCells(tables.StringGridList, column::kHash),
                  (Cells{"", "", "363A3020", "90F6EABF"}));
        // The comment contains "Encrypted = +", so a true flag here would mean that comment text
        // had been read as an item record.
        EXPECT_FALSE(state.encrypted);
        EXPECT_EQ(state.summaryText, "2 dir(s), 2 file(s), 14 B > 14 B (100%)");
        std::vector<std::string> lines = SplitTextLines(technical);
        // The technical count goes one line further than the plain one: it includes the first
        // record's "Path" line, so the separator is two lines back from the count.
        EXPECT_EQ(lines[size_t(state.headerLineCount) - 2], kSevenZipRecordSeparator);
        EXPECT_EQ(lines[size_t(state.headerLineCount) - 1], "Path = docs");
    }
}

} // namespace seven_zip_list_tests
