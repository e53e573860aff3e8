/*
 * Checks the listing grid together with what it is built from: TextStore, which holds cell texts,
 * the numeric sort keys, the row filling, and the rules for masked names and summary lines.
 * AddItem goes through WriteItemRow, so name, type and key cells are read as derived from one
 * ItemFields, while the generic test writes single cells with SetCell. Row 0 is the heading
 * throughout; data rows start at 1, and row counts include the heading.
 */
#include "listing/ListingGrid.h"

#include "listing/ListingRows.h"
#include "listing/SortKeys.h"
#include "listing/TextStore.h"

#include <gtest/gtest.h>

namespace listing_grid_tests {

using namespace listing;

namespace {

// A row filled the way every parser fills it.
size_t AddItem(ListingGrid& grid, const std::string& path, bool folder, const std::string& size,
               const std::string& packed = "", bool encrypted = false, bool cutAtColon = false) {
    ListingState state;
    ListingOptions options;
    ListingTotals totals;
    ItemFields item;
    item.path = path;
    item.hasPath = true;
    item.folder = folder;
    item.encrypted = encrypted;
    item.size = size;
    item.packed = packed;
    size_t row = grid.AppendRow();
    WriteItemRow(grid, row, item, RowStyle{cutAtColon, false}, state, options, totals);
    return row;
}

} // namespace

TEST(TextStore, ShortLongAndPooledTexts) {
    TextStore store;
    TextRef empty = store.Store("");
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(store.View(empty), "");
    TextRef first = store.Store("alpha");
    // Three mebibytes with a different last byte: a text cut short at the end would not compare
    // equal. The short texts stored before and after it must stay intact as well.
    std::string big(3 * 1024 * 1024, 'x');
    big.back() = 'y';
    TextRef large = store.Store(big);
    TextRef after = store.Store("omega");
    EXPECT_EQ(store.View(first), "alpha");
    EXPECT_EQ(store.View(large), big);
    EXPECT_EQ(store.View(after), "omega");
    // Many texts across block ends stay whole.
    std::vector<TextRef> refs;
    for (int i = 0; i < 200000; ++i)
        refs.push_back(store.Store("item-" + std::to_string(i)));
    for (int i = 0; i < 200000; i += 997)
        EXPECT_EQ(store.View(refs[i]), "item-" + std::to_string(i));
    // Equal texts get the same number from the pool, so numbers can be compared instead of texts;
    // 0 stands for the empty text.
    EXPECT_EQ(store.Pool("A -rw-r--r--"), store.Pool("A -rw-r--r--"));
    EXPECT_NE(store.Pool("D drwxr-xr-x"), store.Pool("A -rw-r--r--"));
    EXPECT_EQ(store.Pool(""), 0u);
    EXPECT_EQ(store.Pooled(store.Pool("LZMA2:24")), "LZMA2:24");
}

TEST(ListingGrid, DerivedNameTypeAndKeys) {
    ListingGrid grid;
    // The type starts at the last dot of the name and keeps its letter case. A leading dot, as in
    // .profile, starts no type, and neither does a dot in a folder's name, as in x.d/noext.
    struct Case {
        std::string path;
        bool folder;
        std::string name, type;
    } cases[] = {
        {"docs/readme", false, "readme", ""},     {"docs/.profile", false, ".profile", ""},
        {"a/b.tar.gz", false, "b.tar.gz", ".gz"}, {"win\\dir\\file.TXT", false, "file.TXT", ".TXT"},
        {"docs/img", true, "img", " [folder]"},   {"x.d/noext", false, "noext", ""},
    };
    for (const Case& c : cases) {
        size_t row = AddItem(grid, c.path, c.folder, "1");
        EXPECT_EQ(grid.Cell(row, column::kName), c.name) << c.path;
        EXPECT_EQ(grid.Cell(row, column::kType), c.type) << c.path;
        EXPECT_EQ(grid.Cell(row, column::kPath), c.path);
        EXPECT_EQ(grid.IsFolderRow(row), c.folder);
        EXPECT_EQ(grid.Cell(row, column::kSelection), "0");
    }
    size_t secret = AddItem(grid, "s/secret.doc", false, "5", "", true);
    // The mark for encryption goes into the shown name only. The key has none, so it does not
    // affect the order by name.
    EXPECT_EQ(grid.Cell(secret, column::kName), "secret.doc *");
    EXPECT_EQ(grid.Cell(secret, column::kNameKey), "2secret'.doc");
    size_t colon = AddItem(grid, "c:dir:name.txt", false, "1", "", false, true);
    EXPECT_EQ(grid.Cell(colon, column::kName), "name.txt");
    size_t keepColon = AddItem(grid, "c:dir:name.txt", false, "1");
    EXPECT_EQ(grid.Cell(keepColon, column::kName), "c:dir:name.txt");
}

TEST(ListingGrid, SizesKeepTheirTextAndNumericKeys) {
    ListingGrid grid;
    // The key is the text with its length in front, and before that the number of digits of the
    // length: 10 has length 2, written with one digit, giving 1, 2, 10. Twelve digits give 2, 12
    // and the text. Leading zeros count towards the length, so 0012 sorts after 10.
    struct Case {
        std::string size, key;
    } cases[] = {{"9", "119"},
                 {"10", "1210"},
                 {"0", "110"},
                 {"", "10"},
                 {"123456789012", "212123456789012"},
                 {"0012", "140012"},
                 {"n/a", "13n/a"}};
    for (const Case& c : cases) {
        size_t row = AddItem(grid, "f", false, c.size, c.size);
        EXPECT_EQ(grid.Cell(row, column::kSize), c.size);
        EXPECT_EQ(grid.Cell(row, column::kPacked), c.size);
        EXPECT_EQ(grid.Cell(row, column::kSizeKey), c.key) << c.size;
        EXPECT_EQ(grid.Cell(row, column::kPackedKey), c.key) << c.size;
        EXPECT_EQ(NumericSortKey(c.size), c.key);
    }
    EXPECT_LT(NumericSortKey("9"), NumericSortKey("10"));
}

TEST(ListingGrid, GenericCellsRowCountsCopiesAndOrder) {
    ListingGrid grid;
    grid.SetCell(0, column::kName, "Name");
    EXPECT_EQ(grid.Cell(0, column::kName), "Name");
    grid.SetRowCount(4);
    EXPECT_EQ(grid.RowCount(), 4u);
    for (size_t row = 1; row < 4; ++row) {
        grid.SetCell(row, column::kPath, "p" + std::to_string(row));
        grid.SetCell(row, column::kComment, "comment " + std::to_string(row));
        grid.SetCell(row, column::kClipboardMark, "Cut");
        grid.SetCell(row, column::kThumbnail, std::to_string(50 + row));
    }
    grid.SetCell(2, column::kType, " [folder]");
    EXPECT_TRUE(grid.IsFolderRow(2));
    grid.SetCell(2, column::kType, ".bin");
    EXPECT_FALSE(grid.IsFolderRow(2));
    EXPECT_EQ(grid.Cell(2, column::kType), ".bin");
    grid.SetCell(3, column::kSelection, "1");
    grid.SetCell(3, column::kSize, "12 KB");
    EXPECT_EQ(grid.Cell(3, column::kSize), "12 KB");
    grid.SetCell(3, column::kSize, "77");
    EXPECT_EQ(grid.Cell(3, column::kSize), "77");

    // Each number names an old data row counted from 0: the new row 1 takes old row 3, row 2 takes
    // old row 1 and row 3 takes old row 2, whose thumbnail is 52.
    grid.ApplyOrder({2, 0, 1});
    EXPECT_EQ(grid.Cell(1, column::kPath), "p3");
    EXPECT_EQ(grid.Cell(1, column::kComment), "comment 3");
    EXPECT_EQ(grid.Cell(1, column::kSelection), "1");
    EXPECT_EQ(grid.Cell(2, column::kPath), "p1");
    EXPECT_EQ(grid.Cell(3, column::kThumbnail), "52");

    // One target shares the text store of the source and the other has its own; a copied row must
    // read the same either way.
    ListingGrid shared(grid.SharedStore());
    ListingGrid separate;
    for (ListingGrid* target : {&shared, &separate}) {
        target->CopyRowFrom(grid, 1, target->AppendRow());
        EXPECT_EQ(target->Cell(1, column::kPath), "p3");
        EXPECT_EQ(target->Cell(1, column::kComment), "comment 3");
        EXPECT_EQ(target->Cell(1, column::kSize), "77");
        EXPECT_EQ(target->Cell(1, column::kClipboardMark), "Cut");
    }
    // Drops the row with comment 1. Growing again must not bring that text back.
    grid.SetRowCount(2);
    EXPECT_EQ(grid.RowCount(), 2u);
    EXPECT_EQ(grid.Cell(2, column::kPath), "");
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cell(2, column::kComment), ""); // a new row starts empty
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 1u);
}

TEST(ListingRules, MaskExtendedCharacters) {
    std::string name = "d\xC3\xA4/\xC3\xA9t\xC3\xA9.txt~";
    std::string kept = name;
    MaskExtendedCharacters(kept, 1);
    EXPECT_EQ(kept, name);
    MaskExtendedCharacters(name, 0);
    EXPECT_EQ(name, "d\?\?/\?\?t\?\?.txt~");
}

TEST(ListingRules, SummaryWithRatio) {
    ListingOptions options;
    // The percentage is rounded down: 5 of 1000 gives 0 and is left out. 199 is still shown, 200
    // is not, and a size of 0 gives no ratio at all.
    struct Case {
        uint64_t size, packed;
        std::string suffix;
    } cases[] = {{1000, 450, " (45%)"}, {1000, 5, ""},           {0, 10, ""},
                 {1000, 2000, ""},      {1000, 1990, " (199%)"}, {100, 2, " (2%)"}};
    for (const Case& c : cases) {
        ListingTotals totals{3, 10, c.size, c.packed};
        std::string summary = MakeListingSummary(totals, options);
        std::string base = "3 dir(s), 10 file(s), ";
        EXPECT_EQ(summary.substr(0, base.size()), base);
        if (c.suffix.empty())
            EXPECT_EQ(summary.find('%'), std::string::npos) << summary;
        else
            EXPECT_TRUE(summary.ends_with(c.suffix)) << summary;
    }
    ListingTotals large{0, 1, 1536, 1024};
    EXPECT_EQ(MakeListingSummary(large, options), "0 dir(s), 1 file(s), 1.5 KB > 1.0 KB (66%)");
    options.byteUnit = 2;
    EXPECT_EQ(MakeListingSummary(large, options), "0 dir(s), 1 file(s), 1536 > 1024 (66%)");
    // Totals ignore cells that are no decimal integers.
    uint64_t total = 0;
    for (const char* cell : {"10", "", "x", "-3", "0012", "99999999999999999999"})
        ListingTotals::AddSize(total, cell);
    // Only 10 and 0012 count, 10 + 12 = 22; the last cell is a number too large for 64 bits.
    EXPECT_EQ(total, 22u);
}

} // namespace listing_grid_tests
