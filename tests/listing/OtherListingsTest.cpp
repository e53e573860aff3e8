/*
 * Feeds archives made by real tools, hand-written bytes and canned listing text to the listing
 * readers, then checks the grid cells, the state and the summary line they leave behind. Cases
 * start from a fresh Model, hand its members to a reader and look at the same members afterwards.
 * Text listings are cut into lines first, because those readers take a vector of lines. Row 0 of
 * the grid is not an item, so the first item is row 1; several readers leave one blank row when
 * there are no items, which makes RowCount 2. Folders stand before files even where the input
 * lists a file first.
 */
#include "ListingTestSupport.h"
#include "listing/SingleFileListings.h"
#include "listing/ToolListReaders.h"
#include "support/RandomBytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace other_listings_tests {

using namespace listing;
using listing_test::ColumnCells;
using listing_test::ToolOutput;
using Cells = std::vector<std::string>;

namespace {

// The objects a reader fills or consults, kept together so that a case can start clean. Reusing
// one would carry rows, the encrypted flag or the summary over into the next case.
struct Model {
    ListingGrid grid;
    ListingState state;
    ListingOptions options;
    OtherListingTexts texts;
};

// Splits at line feeds and keeps blank lines, which matter to the ZPAQ reader. A final line feed
// adds no extra line: "a\nb\n" gives two lines, and empty text gives none. A carriage return would
// stay at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed runs to the end of the text; start then becomes size +
        // 1, which ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Builds the string byte by byte, so zero bytes stay in it; a plain C string literal would end at
// the first one.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

TEST(ListingSummary, FlatViewWordsSizesAndRatioBand) {
    // The ratio is packed * 100 / size, so 450 of 1000 gives 45%. It appears at 45 and 199 but not
    // at 1 or 200. A packed size of 0 drops the "> ..." part altogether, and a size of 0 has no
    // ratio to show. 1000 B stays in bytes because the next unit starts at 1024.
    struct Case {
        uint64_t dirs, files, size, packed;
        std::string summary;
    } cases[] = {
        {0, 1, 1000, 450, "0 dir(s), 1 file(s), 1000 B > 450 B (45%)"},
        {3, 2, 12, 0, "3 dir(s), 2 file(s), 12 B"},
        {0, 1, 0, 17, "0 dir(s), 1 file(s), 0 B > 17 B"},
        {0, 1, 1000, 10, "0 dir(s), 1 file(s), 1000 B > 10 B"}, // 1 %: no ratio
        {0, 1, 100, 200, "0 dir(s), 1 file(s), 100 B > 200 B"}, // 200 %: no ratio
        {0, 1, 100, 199, "0 dir(s), 1 file(s), 100 B > 199 B (199%)"},
    };
    for (const Case& c : cases) {
        Model m;
        SetListingSummary(m.state, m.options, m.texts, c.dirs, c.files, c.size, c.packed);
        EXPECT_EQ(m.state.summaryText, c.summary);
        EXPECT_EQ(m.state.modeLabel, "Flat view");
    }
}

TEST(SingleFileListing, RealBrotliAndZstdFilesShowTheFileItself) {
    testing_support::TempFolder folder;
    std::string plain = folder.Write("notes.txt", "hello world\n");
    // The -k option keeps notes.txt on disk, which the zstd run below still has to read.
    ToolOutput({"brotli", "-k", plain, "-o", folder / "notes.txt.br"});
    ToolOutput({"zstd", "-q", plain, "-o", folder / "notes.txt.zst"});
    struct Case {
        std::string file, key;
        // Length of the compressed file itself. It depends on what the installed tool writes for
        // these 12 bytes, so a tool that encodes them differently changes the expected number.
        uint64_t packed;
    } cases[] = {{"notes.txt.br", "UNBROTLI", 17}, {"notes.txt.zst", "UNZSTD", 25}};
    for (const Case& c : cases) {
        Model m;
        ListSingleFileArchive(m.grid, m.state, m.options, m.texts,
                              {folder / c.file, folder / c.file, c.key});
        // Row 0 plus one item. This is an ASSERT because the cell checks below read row 1.
        ASSERT_EQ(m.grid.RowCount(), 2u) << c.file;
        EXPECT_EQ(m.grid.Cell(1, column::kName), "notes.txt");
        EXPECT_EQ(m.grid.Cell(1, column::kType), ".txt");
        // The unpacked size is shown as 0 for these two formats, although the text has 12 bytes.
        // With a size of 0 the summary also has no percentage.
        EXPECT_EQ(m.grid.Cell(1, column::kSize), "0");
        EXPECT_EQ(m.grid.Cell(1, column::kPacked), std::to_string(c.packed));
        EXPECT_EQ(m.grid.Cell(1, column::kPath), "notes.txt");
        // The first item row starts out selected; in longer lists the rows after it hold "0".
        EXPECT_EQ(m.grid.Cell(1, column::kSelection), "1");
        EXPECT_EQ(m.state.summaryText,
                  "0 dir(s), 1 file(s), 0 B > " + std::to_string(c.packed) + " B");
    }
}

// lzip keeps each member's size in its trailer: the row shows the size it gives back, also for a
// file of several members; a cut file, whose trailer is gone, shows none.
TEST(SingleFileListing, RealLzipFilesShowTheSizeTheyGiveBack) {
    testing_support::TempFolder folder;
    const std::string small = folder.Write("notes.txt", "hello lzip\n");
    // Random bytes do not shrink: 300000 of them make several members of at most 100 kB.
    const std::string big = testing_support::RandomBytes(300000, 7);
    const std::string large = folder.Write("data.bin", big);
    ToolOutput({"lzip", "-k", small});
    // The -b option caps the input of one member at 100000 bytes, so 300000 bytes need at least
    // three members. That makes the reader add up several trailers instead of using just the last
    // one.
    ToolOutput({"lzip", "-k", "-b", "100kB", large});
    std::ifstream whole(large + ".lz", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    size_t members = 0;
    // Counts members by the "LZIP" magic that starts each one. Stepping at by one avoids finding
    // the same place again. Compressed random data could hold the same four bytes by chance, which
    // is why the check below is a lower bound.
    for (size_t at = 0; (at = bytes.find("LZIP", at)) != std::string::npos; ++at)
        ++members;
    ASSERT_GE(members, 3u);
    // An lzip trailer is 20 bytes long, so removing 10 breaks the last one. The members before it
    // still have whole trailers, yet the expected size is 0: a partial sum is not shown.
    folder.Write("cut.bin.lz", bytes.substr(0, bytes.size() - 10));
    const struct {
        std::string file;
        std::string name;
        uint64_t size;
    } cases[] = {{"notes.txt.lz", "notes.txt", 11},
                 {"data.bin.lz", "data.bin", big.size()},
                 {"cut.bin.lz", "cut.bin", 0}};
    for (const auto& c : cases) {
        Model m;
        ListSingleFileArchive(m.grid, m.state, m.options, m.texts,
                              {folder / c.file, folder / c.file, "UNLZIP"});
        // One row even for the file of several members, since they are parts of the same content.
        ASSERT_EQ(m.grid.RowCount(), 2u) << c.file;
        EXPECT_EQ(m.grid.Cell(1, column::kName), c.name);
        EXPECT_EQ(m.grid.Cell(1, column::kSize), std::to_string(c.size)) << c.file;
    }
}

TEST(SingleFileListing, HeaderSizesNamesAndKivRows) {
    testing_support::TempFolder folder;
    // The bytes 00 10 00 00 read lowest byte first are 0x1000, or 4096. The file is 6 bytes long,
    // and 6 of 4096 is below 1%, so its summary has no ratio.
    folder.Write("a.quad", Bytes({0x00, 0x10, 0x00, 0x00, 9, 9}));
    // The same four size bytes, but one byte further in. This file and the next also use the key
    // UNQUAD, yet the size is expected from offset 1 here and not read at all for c.bcm.
    folder.Write("b.balz", Bytes({0x07, 0x00, 0x10, 0x00, 0x00, 9}));
    folder.Write("c.bcm", Bytes({0x00, 0x10, 0x00, 0x00}));
    // Here the size follows four other bytes and is stored highest byte first: 00 00 10 00 is
    // again 4096. Read the other way round it would be 1048576, so the case also pins the byte
    // order.
    folder.Write("data.lpaq8", Bytes({1, 2, 3, 4, 0x00, 0x00, 0x10, 0x00, 5}));
    // Too short to reach a size field, so the row shows 0 instead of reading past the end.
    folder.Write("short.lpaq8", Bytes({1, 2, 3}));
    // A .kiv file keeps its extension in the row and gets the label "Browsing" with "n/a" as
    // summary, where the other keys here give a flat view with counts.
    folder.Write("box.kiv", "kiv");
    folder.Write("raw.custom", "raw");
    struct Case {
        // The field summaryStart is only a prefix, so cases that are about the size or the name
        // need not spell out the whole summary. The file missing.quad is never written: it still
        // gets a row, with size 0.
        std::string file, key, name, size, mode, summaryStart;
    } cases[] = {
        {"a.quad", "UNQUAD", "a", "4096", "Flat view", "0 dir(s), 1 file(s), 4.0 KB > 6 B"},
        {"b.balz", "UNQUAD", "b", "4096", "Flat view", "0 dir(s)"},
        {"c.bcm", "UNQUAD", "c", "0", "Flat view", "0 dir(s), 1 file(s), 0 B > 4 B"},
        {"data.lpaq8", "UNLPAQ", "data", "4096", "Flat view", "0 dir(s)"},
        {"short.lpaq8", "UNLPAQ", "short", "0", "Flat view", "0 dir(s)"},
        {"box.kiv", "UNKIV", "box.kiv", "0", "Browsing", "n/a"},
        {"raw.custom", "UNCUSTOM", "raw.custom", "0", "Flat view", "0 dir(s)"},
        {"missing.quad", "UNQUAD", "missing", "0", "Flat view", "0 dir(s), 1 file(s), 0 B"},
    };
    for (const Case& c : cases) {
        Model m;
        ListSingleFileArchive(m.grid, m.state, m.options, m.texts,
                              {folder / c.file, folder / c.file, c.key});
        ASSERT_EQ(m.grid.RowCount(), 2u) << c.file;
        EXPECT_EQ(m.grid.Cell(1, column::kName), c.name) << c.file;
        EXPECT_EQ(m.grid.Cell(1, column::kSize), c.size) << c.file;
        EXPECT_EQ(m.state.modeLabel, c.mode) << c.file;
        // rfind with start 0 can match only at the very beginning, so this is a starts-with test.
        EXPECT_EQ(m.state.summaryText.rfind(c.summaryStart, 0), 0u)
            << c.file << ": " << m.state.summaryText;
    }
}

TEST(PaqListing, MemberListRowsAndSummary) {
    testing_support::TempFolder folder;
    // A list is one heading line, then size, tab and path per line, closed by the byte 0x1A; the
    // compressed data follows. The literal is split after \x1A because the "c" of "compressed" is
    // a hex digit and would be taken into the escape.
    std::string path = folder.Write("t.paq8o", "paq8o\n12\tdocs/a.txt\r\n5\tb.txt\r\n\x1A"
                                               "compressed");
    Model m;
    std::vector<std::string> warnings;
    // True means that the closing 0x1A was reached, in which case the warning callback must stay
    // silent.
    EXPECT_TRUE(ListPaqArchive(m.grid, m.state, m.options, m.texts, {path, path, "UNPAQ"},
                               [&](const std::string& w) { warnings.push_back(w); }));
    EXPECT_EQ(ColumnCells(m.grid, column::kName), (Cells{"a.txt", "b.txt"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kPath), (Cells{"docs/a.txt", "b.txt"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kSize), (Cells{"12", "5"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kSelection), (Cells{"1", "0"}));
    // Items carry no packed size of their own, so the summary sets the whole archive against the
    // total of 12 + 5 = 17. The 41 bytes of this file are 241% of that, hence no ratio.
    uint64_t fileSize = std::filesystem::file_size(path);
    EXPECT_EQ(m.state.summaryText,
              "0 dir(s), 2 file(s), 17 B > " + std::to_string(fileSize) + " B");
    EXPECT_TRUE(warnings.empty());
}

TEST(PaqListing, ListsCutShortKeepTheirRowsAndWarn) {
    // Rows read before the fault stay, and reading stops there: in "no tab" the well-formed line
    // for b after the broken one is not listed. A last line without its line end is dropped too.
    // Bad UTF-8 is no fault: the byte 0xFF becomes the three bytes of U+FFFD and the list goes on.
    struct Case {
        std::string name, content;
        Cells paths;
        bool complete;
    } cases[] = {
        {"empty list", "paq8o\n\x1A", {}, true},
        {"end of file", "paq8o\n12\tdocs/a.txt\r\n5\tb.txt", {"docs/a.txt"}, false},
        {"no tab", "paq8o\n12\ta\r\nbroken\r\n5\tb\r\n\x1A", {"a"}, false},
        {"size not a number", "paq8o\n12\ta\r\n1x\tb\r\n\x1A", {"a"}, false},
        {"no first line", "paq8o", {}, false},
        {"invalid UTF-8 keeps its place",
         "p\n3\tbad\xff"
         "name\r\n4\tok\r\n\x1A",
         {"bad\xEF\xBF\xBDname", "ok"},
         true},
    };
    testing_support::TempFolder folder;
    for (const Case& c : cases) {
        std::string path = folder.Write("t.paq8", c.content);
        Model m;
        int warnings = 0;
        bool complete = ListPaqArchive(m.grid, m.state, m.options, m.texts, {path, path, "UNPAQ"},
                                       [&](const std::string& w) {
                                           EXPECT_EQ(w, m.texts.cannotList);
                                           ++warnings;
                                       });
        EXPECT_EQ(complete, c.complete) << c.name;
        // One warning for a list cut short, however many lines were left unread.
        EXPECT_EQ(warnings, c.complete ? 0 : 1) << c.name;
        EXPECT_EQ(ColumnCells(m.grid, column::kPath), c.paths) << c.name;
    }
    Model m;
    // A file that does not exist gives false, and passing no callback must be harmless. The grid
    // is left with row 0 alone, without the blank row that an empty ZPAQ listing gets.
    EXPECT_FALSE(ListPaqArchive(m.grid, m.state, m.options, m.texts,
                                {folder / "none", folder / "none", "UNPAQ"}, nullptr));
    EXPECT_EQ(m.grid.RowCount(), 1u);
}

TEST(ZpaqListing, RealZpaqArchiveWithFoldersFromUnixModes) {
    testing_support::TempFolder folder;
    folder.Write("src/b.txt", "hello\n");
    folder.Write("src/docs/img/a.txt", "world\n");
    listing::StreamedRun made;
    // zpaq stores paths as they are given. Running it inside the temporary folder with the
    // relative name "src" keeps the stored paths independent of where that folder lies.
    ToolOutput({"zpaq", "a", "t.zpaq", "src"}, &made, folder.path());
    ASSERT_EQ(made.exitCode, 0);
    listing::StreamedRun listed;
    std::string output = ToolOutput({"zpaq", "l", "t.zpaq"}, &listed, folder.path());
    ASSERT_EQ(listed.exitCode, 0);
    Model m;
    ReaderCounts counts = ReadZpaqListing(Lines(output), m.grid, m.state, m.options, m.texts);
    // Three folders and two files; the folders are items of their own in the listing.
    EXPECT_EQ(counts.items, 5u);
    // Sorted by name within folders and within files, not by path: docs, img, src, then a.txt,
    // b.txt. That is why "src" comes after the folders inside it.
    EXPECT_EQ(ColumnCells(m.grid, column::kPath),
              (Cells{"src/docs", "src/docs/img", "src", "src/docs/img/a.txt", "src/b.txt"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kType),
              (Cells{" [folder]", " [folder]", " [folder]", ".txt", ".txt"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kSize), (Cells{"", "", "", "6", "6"}));
    // Only the length of "YYYY-MM-DD HH:MM:SS" is checked, because the files get their time when
    // the test runs.
    EXPECT_EQ(m.grid.Cell(4, column::kModified).size(), 19u);
    EXPECT_EQ(m.grid.Cell(4, column::kAttributes), " 0644 ");
    EXPECT_EQ(m.grid.Cell(1, column::kSelection), "1");
    EXPECT_EQ(m.state.summaryText, "3 dir(s), 2 file(s), 12 B");
    EXPECT_EQ(m.state.modeLabel, "Flat view");
}

TEST(ZpaqListing, NameWithLineBreaksIsListedWhole) {
    testing_support::TempFolder folder;
    // Lines cuts such a name into pieces, and the reader has to join them again. The double break
    // in the next name also yields a blank line inside a path, which must not be taken for the end
    // of the list.
    folder.Write("z/line\nbreak", "x");
    folder.Write("z/two\n\nbreaks", "y");
    folder.Write("z/plain.txt", "hi\n");
    listing::StreamedRun made;
    ToolOutput({"zpaq", "a", "t.zpaq", "z"}, &made, folder.path());
    ASSERT_EQ(made.exitCode, 0);
    listing::StreamedRun listed;
    std::string output = ToolOutput({"zpaq", "l", "t.zpaq"}, &listed, folder.path());
    ASSERT_EQ(listed.exitCode, 0);
    Model m;
    ReaderCounts counts = ReadZpaqListing(Lines(output), m.grid, m.state, m.options, m.texts);
    EXPECT_EQ(counts.items, 4u);
    Cells paths = ColumnCells(m.grid, column::kPath);
    // Only the set of paths matters here, so sorting keeps the check free of the grid's own order.
    std::sort(paths.begin(), paths.end());
    // Every path is one the archive holds: none cut at the line break.
    EXPECT_EQ(paths, (Cells{"z", "z/line\nbreak", "z/plain.txt", "z/two\n\nbreaks"}));
}

TEST(ZpaqListing, FixtureFoldersAndEmptyListing) {
    // The folder's closing slash is dropped from its path and its size cell stays blank despite
    // the 0 in the text. The last line does not have the form of an item and adds no row.
    std::string text = "zpaq v7.15 journaling archiver\n"
                       "t.zpaq: 1 versions\n"
                       "\n"
                       "- 2020-01-02 03:04:05            0 D     docs/\n"
                       "- 2020-01-02 03:04:05         1234 A     docs/x.bin\n"
                       "not an item\n";
    Model m;
    ReaderCounts counts = ReadZpaqListing(Lines(text), m.grid, m.state, m.options, m.texts);
    EXPECT_EQ(counts.folders, 1u);
    EXPECT_EQ(ColumnCells(m.grid, column::kPath), (Cells{"docs", "docs/x.bin"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kName), (Cells{"docs", "x.bin"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kSize), (Cells{"", "1234"}));

    // A listing without items still gets one blank row and a summary of zeros.
    Model empty;
    counts = ReadZpaqListing(Lines("zpaq v7.15\n\n0 files shown\n"), empty.grid, empty.state,
                             empty.options, empty.texts);
    EXPECT_EQ(counts.items, 0u);
    EXPECT_EQ(empty.grid.RowCount(), 2u);
    EXPECT_EQ(empty.grid.Cell(1, column::kPath), "");
    EXPECT_EQ(empty.state.summaryText, "0 dir(s), 0 file(s), 0 B");
}

TEST(ZpaqListing, ZpaqfranzRulerDotsAndEnd) {
    // The ruler's "- ----- -----" at position 31 puts the path at 41: the size field ends at 32,
    // the attributes take 33 to 37.
    std::string ruler = "------------------------------- ----- -----";
    // Pads the fields to the ruler: 19 characters of date, 13 of size, 5 of attributes and 3
    // blanks make 40, so the path starts at position 41 counted from 1. The path is appended
    // afterwards and cannot be cut by the buffer.
    auto item = [](const std::string& size, const std::string& attributes,
                   const std::string& path) {
        char line[128];
        std::snprintf(line, sizeof line, "2021-01-02 03:04:05%13s%5s   ", size.c_str(),
                      attributes.c_str());
        return std::string(line) + path;
    };
    // The dots in 1.234.567 group digits and must go before the size is read. The blank line after
    // "folder/" ends the list, so after.bin, though well formed, is not counted.
    std::string text = "zpaqfranz v58 archiver\nheader text\n" + ruler + "\n" +
                       item("1.234.567", "    A", "big.bin") + "\n" +
                       item("0", "  dir", "folder/") + "\n\n" + item("9", "    A", "after.bin") +
                       "\n";
    // find counts from 0 and returns 30; adding 1 gives position 31, and 10 more gives the path
    // column, 41. These checks fail first if the ruler and the item lines drift apart.
    size_t n = ruler.find("- ----- -----") + 1 + 10;
    ASSERT_EQ(n, 41u);
    ASSERT_EQ(item("1", "    A", "x").find('x'), 40u);
    Model m;
    ReaderCounts counts = ReadZpaqListing(Lines(text), m.grid, m.state, m.options, m.texts);
    EXPECT_EQ(counts.items, 2u);
    EXPECT_EQ(ColumnCells(m.grid, column::kPath), (Cells{"folder", "big.bin"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kSize), (Cells{"", "1234567"}));
    EXPECT_EQ(m.grid.Cell(2, column::kModified), "2021-01-02 03:04:05");
    // 1234567 / 1048576 is about 1.18, and the text shows 1.1: the decimals are cut off, not
    // rounded.
    EXPECT_EQ(m.state.summaryText, "1 dir(s), 1 file(s), 1.1 MB");

    // The columns come from the ruler, so without one no line can be read as an item.
    Model noRuler;
    counts = ReadZpaqListing(Lines("zpaqfranz\nno ruler here\n"), noRuler.grid, noRuler.state,
                             noRuler.options, noRuler.texts);
    EXPECT_EQ(counts.items, 0u);
}

TEST(UnaceListing, ItemsBetweenHeaderAndTrailer) {
    // Three heading lines and two closing lines surround the items. An item whose sizes are both 0
    // counts as a folder, which is why "empty" is one of the two folders. Unlike in the ZPAQ rows,
    // the folder sizes are shown as "0".
    std::string text = "UNACE v2.5\n"
                       "header 2\n"
                       "header 3\n"
                       "        docs/readme.txt  (100 byte uncompressed, 40 byte compressed)\n"
                       "        docs  (0 byte uncompressed, 0 byte compressed)\n"
                       "        empty  (0 byte uncompressed, 0 byte compressed)\n"
                       "trailer 1\n"
                       "trailer 2\n";
    Model m;
    ReaderCounts counts = ReadUnaceListing(Lines(text), m.grid, m.state, m.options, m.texts);
    EXPECT_EQ(counts.items, 3u);
    EXPECT_EQ(counts.folders, 2u);
    EXPECT_EQ(counts.files, 1u);
    EXPECT_EQ(ColumnCells(m.grid, column::kPath), (Cells{"docs", "empty", "docs/readme.txt"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kSize), (Cells{"0", "0", "100"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kPacked), (Cells{"0", "0", "40"}));
    EXPECT_EQ(m.state.summaryText, "2 dir(s), 1 file(s), 100 B > 40 B (40%)");

    // With 0, 3 or 4 lines, heading and closing lines would overlap. The reader must find no items
    // then, and must not index past the end.
    for (std::string shortText : {"", "a\nb\nc\n", "a\nb\nc\nd\n"}) {
        Model s;
        counts = ReadUnaceListing(Lines(shortText), s.grid, s.state, s.options, s.texts);
        EXPECT_EQ(counts.items, 0u);
        EXPECT_EQ(s.grid.RowCount(), 2u);
        EXPECT_EQ(s.state.summaryText, "0 dir(s), 0 file(s), 0 B");
    }
}

namespace {

// An ARC "v" item line: date 1-19, attributes 21-27 (22 "D" for a folder), size 29-43, packed
// 45-59, CRC 61-68, "*" at 69 for an encrypted item, the path from 70.
std::string ArcLine(const std::string& path, uint64_t size, uint64_t packed, bool folder = false,
                    bool encrypted = false) {
    char line[128];
    // The fields add up to 69 characters, which puts the path at position 70. It is added outside
    // the buffer, so its length does not matter.
    std::snprintf(line, sizeof line, "2020-01-02 03:04:05 %s %15llu %15llu %8s%c",
                  folder ? ".D....." : "....A..", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(packed), "1234abcd", encrypted ? '*' : ' ');
    return std::string(line) + path;
}

} // namespace

TEST(UnarcListing, HeaderShiftEncryptionMarksAndTrailer) {
    // Index 60 counted from 0 is position 61, where the reader expects the CRC.
    ASSERT_EQ(ArcLine("x", 1, 1).find("1234abcd"), 60u);
    std::vector<std::string> lines = {"FreeArc listing",
                                      "line 2",
                                      "line 3",
                                      "Archive t.arc",
                                      "line 5",
                                      ArcLine("docs", 0, 0, true),
                                      ArcLine("docs/a.txt", 100, 60),
                                      ArcLine("docs/b.txt", 100, 60, false, true),
                                      ArcLine("c.txt", 50, 20),
                                      "t1",
                                      "t2",
                                      "t3",
                                      "t4"};
    Model m;
    ReaderCounts counts = ReadUnarcListing(lines, m.grid, m.state, m.options, m.texts, 999);
    EXPECT_EQ(counts.items, 4u);
    // Once an encrypted file has been met, the files after it are marked as well: c.txt has no "*"
    // in its own line, while a.txt, which comes earlier, stays unmarked. The mark goes into the
    // name cell and leaves the path alone.
    EXPECT_EQ(ColumnCells(m.grid, column::kName), (Cells{"docs", "a.txt", "b.txt *", "c.txt *"}));
    EXPECT_EQ(ColumnCells(m.grid, column::kPath),
              (Cells{"docs", "docs/a.txt", "docs/b.txt", "c.txt"}));
    EXPECT_EQ(m.grid.Cell(2, column::kHash), "1234abcd");
    EXPECT_EQ(m.grid.Cell(2, column::kModified), "2020-01-02 03:04:05");
    EXPECT_TRUE(m.state.encrypted);
    // The packed total is 60 + 60 + 20 = 140, and 140 of 250 is 56%. The 999 passed in is not used
    // because the items have packed sizes.
    EXPECT_EQ(m.state.summaryText, "1 dir(s), 3 file(s), 250 B > 140 B (56%)");

    // Without "A" on line 4 the items start on line 4.
    std::vector<std::string> plain = {"h1", "h2", "h3", ArcLine("only.bin", 10, 0),
                                      "t1", "t2", "t3", "t4"};
    Model p;
    counts = ReadUnarcListing(plain, p.grid, p.state, p.options, p.texts, 777);
    EXPECT_EQ(ColumnCells(p.grid, column::kPath), (Cells{"only.bin"}));
    // Here the packed sizes add up to 0, so the number passed in, 777, takes their place.
    EXPECT_EQ(p.state.summaryText, "0 dir(s), 1 file(s), 10 B > 777 B");
    EXPECT_FALSE(p.state.encrypted);
}

TEST(UnarcListing, ShortListings) {
    // Exactly four lines are read as an archive whose listing is itself encrypted: no row is
    // added, not even a blank one, and the summary holds the message instead of counts.
    Model encrypted;
    ReadUnarcListing({"a", "b", "c", "d"}, encrypted.grid, encrypted.state, encrypted.options,
                     encrypted.texts, 10);
    EXPECT_TRUE(encrypted.state.encrypted);
    EXPECT_EQ(encrypted.grid.RowCount(), 1u);
    EXPECT_EQ(encrypted.state.summaryText,
              encrypted.texts.noMatch + encrypted.texts.possibleSolutions);
    // Three heading and four closing lines make 7, so up to that length nothing is left for items.
    // These listings get the blank row and are not taken for encrypted ones.
    for (size_t count : {5u, 6u, 7u}) {
        std::vector<std::string> lines(count, "line");
        Model m;
        ReaderCounts counts = ReadUnarcListing(lines, m.grid, m.state, m.options, m.texts, 10);
        EXPECT_EQ(counts.items, 0u);
        EXPECT_EQ(m.grid.RowCount(), 2u) << count;
        EXPECT_FALSE(m.state.encrypted);
    }
    // A path that is not UTF-8 keeps its place.
    std::vector<std::string> lines = {"h1", "h2", "h3", ArcLine("bad\xfe.txt", 1, 1),
                                      "t1", "t2", "t3", "t4"};
    Model m;
    m.options.nameEncoding = 1;
    ReadUnarcListing(lines, m.grid, m.state, m.options, m.texts, 10);
    EXPECT_EQ(m.grid.Cell(1, column::kPath), "bad\xEF\xBF\xBD.txt");
}

} // namespace other_listings_tests
