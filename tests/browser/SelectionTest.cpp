/*
 * Runs the rules that mark rows resembling a current row, and checks which rows end up marked.
 * FillListing writes a fixed table of sixteen rows into a grid, a ListingMarkTable wraps that
 * grid, SelectSimilarOn works from the table's currentRow, and Marks reads the result back as a
 * string. In those strings a character's place is its data row: the first character is row 1,
 * because row 0 is not an item. Further tests call the key and mark helpers directly, repeat the
 * rules on a job list, and check the summary and the two checks that depend on the marks and the
 * view state.
 */
#include "browser/Selection.h"

#include "listing/ListingGrid.h"
#include "options/JobList.h"

#include <gtest/gtest.h>

namespace selection_tests {

using namespace browser;
namespace column = listing::column;

namespace {

// name, type, size, packed, date, attributes. Row 1 is the reference: size and packed 100,
// 2024-12-31 10:20:30. Rows 4 and 5 are folders (5 with a size of over 100 MB).
struct FixtureRow {
    // Cells are text, as the grid holds them, so a row can carry an empty size or one that is no
    // number.
    const char *name, *type, *size, *packed, *date, *attributes;
};
// The order is part of the data: a row's place here is its place in the match strings and in the
// marks strings, so a new row means one more character in each of them. Many values sit on a
// limit. For example 102400 still falls under size100k, while 102401 belongs to size10m.
const FixtureRow kRows[] = {
    {"alpha.txt", ".txt", "100", "100", "2024-12-31 10:20:30", "A"},          // 1
    {"Apple.TXT", ".TXT", "90", "90", "2024-12-30 10:00:00", "A"},            // 2
    {"beta.bin", ".bin", "110", "111", "2025-01-01 00:00:00", "RA"},          // 3
    {"docs", " [folder]", "", "", "2024-12-31 10:59:59", "D"},                // 4
    {"bigdir", " [folder]", "104857601", "", "2023-06-01 12:00:00", "D"},     // 5
    {"e1.dat", ".dat", "102400", "102400", "2024-12-31 10:20:30", "A"},       // 6
    {"e2.dat", ".dat", "102401", "102401", "2024-12-31 11:00:00", "A"},       // 7
    {"e3.dat", ".dat", "10485760", "10485760", "2024-12-01 00:00:00", "A"},   // 8
    {"e4.dat", ".dat", "10485761", "10485761", "2025-01-03 05:00:00", "A"},   // 9
    {"e5.dat", ".dat", "104857600", "104857600", "2024-02-30 00:00:00", "A"}, // 10
    {"e6.dat", ".dat", "104857601", "104857601", "2020-01-01 00:00:00", "A"}, // 11
    {"zero.bin", ".bin", "0", "0", "2020-01-01 00:00:00", "HA"},              // 12
    {"bad.bin", ".bin", "12a", "12a", "", "A"},                               // 13
    {"half.txt", ".txt", "50", "50", "2020-01-01 00:00:00", "A"},             // 14
    {"abc.txt", ".txt", "150", "150", "2020-01-01 00:00:00", "A"},            // 15
    {"Low.txt", ".txt", "49", "151", "2020-01-01 00:00:00", "A"},             // 16
};
// A fixed clock keeps the rules that look at the present repeatable. dateyear, datemonth,
// dateweek, dateday and datehour compare with this time, whereas the datesame rules compare with
// the reference row. So dateday marks row 3, dated 2025-01-01, and datesameday marks the rows of
// 2024-12-31.
constexpr const char* kNow = "2025-01-01 00:30:00";

// Clearing first lets a test refill the same grid with other marks. The marks string needs one
// character for each fixture row, since marks[i] is read without a length check.
void FillListing(listing::ListingGrid& grid, const std::string& marks) {
    grid.Clear();
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const FixtureRow& fixture = kRows[i];
        const size_t row = grid.AppendRow();
        // The folder prefix is the same for all rows. The char rules still tell the rows apart, so
        // they must look at the name behind the last slash and not at the start of the path.
        grid.SetCell(row, column::kPath, std::string("/x/") + fixture.name);
        grid.SetCell(row, column::kType, fixture.type);
        grid.SetCell(row, column::kSize, fixture.size);
        grid.SetCell(row, column::kPacked, fixture.packed);
        grid.SetCell(row, column::kModified, fixture.date);
        grid.SetCell(row, column::kAttributes, fixture.attributes);
        grid.SetCell(row, column::kSelection, std::string(1, marks[i]));
    }
}

// Starts at row 1 to leave out the header row, so character i of the result belongs to row i + 1.
std::string Marks(const listing::ListingGrid& grid) {
    std::string marks;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        marks += grid.Cell(row, column::kSelection);
    return marks;
}

// What each rule marks in the fixture, row 1 first.
struct RuleCase {
    // The keyword is passed to SelectSimilarOn as it stands; matches has a '1' for a row the rule
    // accepts when row 1 is the reference, whatever was marked before.
    const char* rule;
    const char* matches;
};
// The order must equal the index order of SelectionRuleAt, which another test compares entry by
// entry. The strings also fix the edge cases. sizesimilar10 accepts 90 to 110 around the reference
// 100, both ends included, so packed 111 in row 3 fails packedsimilar10. Row 13 has no date: it
// counts as older than the reference, yet shares no year, month, week, day or hour with it.
const RuleCase kRuleCases[] = {
    {"ext", "1000000000000111"},
    {"char", "1100000000000010"},
    {"charcase", "1000000000000010"},
    {"attributes", "1100011111101111"},
    {"dateyear", "0010000010000000"},
    {"datemonth", "0010000010000000"},
    {"dateweek", "0010000010000000"}, // 2024-12-31 is in week 1 of 2025, yet keyed "20241"
    {"dateday", "0010000000000000"},
    {"datehour", "0010000000000000"},
    {"datesameyear", "1101011101000000"},
    {"datesamemonth", "1101011100000000"},
    {"datesameweek", "1101011000000000"},
    {"datesameday", "1001011000000000"},
    {"datesamehour", "1001010000000000"},
    {"daterecent", "0011001010000000"},
    {"daterecentequal", "1011011010000000"},
    {"dateequal", "1000010000000000"},
    {"dateolderequal", "1100110101111111"},
    {"dateolder", "0100100101111111"},
    {"sizeempty", "0000000000010000"},
    {"size100k", "1110010000010111"},
    {"size10m", "0000001100000000"},
    {"size100m", "0000000011000000"},
    {"sizeover", "0000100000100000"},
    {"sizesimilar10", "1110000000000000"},
    {"sizesimilar50", "1110000000000110"},
    {"sizesmaller", "0100000000010101"},
    {"sizesmallerequal", "1100000000010101"},
    {"sizeequal", "1000000000000000"},
    {"sizelargerequal", "1010011111100010"},
    {"sizelarger", "0010111111100010"},
    {"packedempty", "0000000000010000"},
    {"packed100k", "1110010000010111"},
    {"packed10m", "0000001100000000"},
    {"packed100m", "0000000011000000"},
    {"packedover", "0000000000100000"},
    {"packedsimilar10", "1100000000000000"},
    {"packedsimilar50", "1110000000000110"},
    {"packedsmaller", "0100000000010100"},
    {"packedsmallerequal", "1100000000010100"},
    {"packedequal", "1000000000000000"},
    {"packedlargerequal", "1010011111100011"},
    {"packedlarger", "0010011111100011"},
};

// Restates the three modes apart from the tested code, so the expected marks don't come from the
// function under test. A mode that is neither of the two named is treated as subtractsel, which is
// fine for the three modes passed in here but differs from how CombineMark handles an unknown one.
char Combined(char old, char result, const std::string& mode) {
    if (mode == "neutralsel") return result;
    if (mode == "addsel") return old == '1' || result == '1' ? '1' : '0';
    return old == '1' && result != '1' ? '1' : '0';
}

} // namespace

// Crosses the whole rule table with the three modes, always with row 1 as the reference.
TEST(SelectionRules, EveryRuleInEveryModeMarksTheExpectedRows) {
    // A rule added to the program without an entry in kRuleCases stops the test here, before the
    // loop could pass without covering it.
    ASSERT_EQ(std::size(kRuleCases), kSelectionRuleCount);
    // Alternating marks give the modes something to keep and something to change. With "ext", row
    // 1 is marked and matches, row 2 is neither, row 3 is marked without matching, and row 14
    // matches without being marked.
    const std::string before = "1010101010101010";
    for (const RuleCase& ruleCase : kRuleCases) {
        for (const std::string mode : {"neutralsel", "addsel", "subtractsel"}) {
            // A new grid for each mode, as addsel and subtractsel build on the marks already there
            // and would otherwise start from the previous result.
            listing::ListingGrid grid;
            FillListing(grid, before);
            ListingMarkTable table(grid);
            table.currentRow = 1;
            ASSERT_TRUE(SelectSimilarOn(table, ruleCase.rule, mode, kNow));
            // For "ext" the match string is 1000000000000111. Together with the marks before,
            // addsel gives 1010101010101111, subtractsel gives 0010101010101000, and neutralsel
            // gives the match string itself.
            std::string expected;
            for (size_t i = 0; i < before.size(); ++i)
                expected += Combined(before[i], ruleCase.matches[i], mode);
            EXPECT_EQ(Marks(grid), expected) << ruleCase.rule << " " << mode;
        }
    }
}

TEST(SelectionRules, KeywordsFollowTheCriterionList) {
    for (size_t i = 0; i < kSelectionRuleCount; ++i)
        EXPECT_EQ(SelectionRuleAt(int(i)), kRuleCases[i].rule);
    // The list has 43 rules, so 42 is the last valid index and 43 is the first one past the end.
    // Both that and a negative index yield an empty keyword.
    EXPECT_EQ(SelectionRuleAt(43), "");
    EXPECT_EQ(SelectionRuleAt(-1), "");
    EXPECT_EQ(SelectionModeAt(0), "neutralsel");
    EXPECT_EQ(SelectionModeAt(1), "addsel");
    EXPECT_EQ(SelectionModeAt(2), "subtractsel");
    EXPECT_EQ(SelectionModeAt(3), "");
}

TEST(SelectionRules, UnknownRuleOrModeChangesNoMark) {
    const std::string before = "1010101010101010";
    listing::ListingGrid grid;
    FillListing(grid, before);
    ListingMarkTable table(grid);
    table.currentRow = 1;
    // An unknown rule has to be refused before any mark is written: neutralsel would otherwise
    // replace all sixteen marks.
    EXPECT_FALSE(SelectSimilarOn(table, "sizehuge", "neutralsel", kNow));
    EXPECT_EQ(Marks(grid), before);
    // Here the rule is known and the mode is not. The marks must survive although "ext" matches
    // rows 14 and 16, which are unmarked.
    SelectSimilarOn(table, "ext", "", kNow);
    EXPECT_EQ(Marks(grid), before);
}

TEST(SelectionRules, ReferenceSizesZeroAndNoNumber) {
    listing::ListingGrid grid;
    FillListing(grid, std::string(16, '0'));
    ListingMarkTable table(grid);
    table.currentRow = 12; // size 0: only size 0 is similar
    // Ten percent of 0 is 0, so the accepted range shrinks to 0 alone. The empty size of row 4 is
    // not taken for 0.
    SelectSimilarOn(table, "sizesimilar10", "neutralsel", kNow);
    EXPECT_EQ(Marks(grid), "0000000000010000");
    SelectSimilarOn(table, "sizesimilar50", "neutralsel", kNow);
    EXPECT_EQ(Marks(grid), "0000000000010000");
    table.currentRow = 13; // "12a": no row matches, and nothing stops
    // The first pass also shows that neutralsel wipes the mark row 12 still has from above. Row 13
    // doesn't even equal itself, because "12a" gives no number to compare.
    for (const char* rule : {"sizeequal", "sizesmaller", "sizelarger", "packedlargerequal"}) {
        SelectSimilarOn(table, rule, "neutralsel", kNow);
        EXPECT_EQ(Marks(grid), std::string(16, '0')) << rule;
    }
}

TEST(SelectionRules, NoItemsMeansNothingHappens) {
    listing::ListingGrid grid;
    ListingMarkTable table(grid);
    EXPECT_FALSE(SelectSimilarOn(table, "ext", "neutralsel", kNow));
    EXPECT_FALSE(InvertMarks(table));
    // Having a row is not enough: without a name in row 1 the table still counts as empty, and the
    // calls go on returning false.
    grid.AppendRow(); // row 1 without a name
    EXPECT_FALSE(SelectSimilarOn(table, "ext", "neutralsel", kNow));
    EXPECT_FALSE(SetAllMarksOn(table, "1"));
}

TEST(SelectionRules, WeekKeys) {
    // The key is the year of the date itself followed by the ISO week number without padding. At
    // the turn of a year the two can belong to different years: 2021-01-03 lies in week 53 of 2020
    // and becomes "202153". So 2024-12-31 and 2025-01-01 share an ISO week but get the keys
    // "20241" and "20251", which is why datesameweek leaves out row 3. The time part may be
    // missing.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-12-31 10:00:00", "20241"}, {"2024-12-30", "20241"},  {"2025-01-01", "20251"},
        {"2021-01-03", "202153"},         {"2020-12-31", "202053"}, {"2024-06-17", "202425"},
        {"2024-02-29", "20249"},          {"2023-01-01", "202352"}};
    for (const auto& [date, key] : cases)
        EXPECT_EQ(WeekKey(date).value_or("none"), key) << date;
    // No key comes back for an empty text, a day the month doesn't have, 29 February outside a
    // leap year, month 13, letters among the digits, or a month and day without leading zeros.
    for (const char* bad : {"", "2024-02-30", "2023-02-29", "2024-13-01", "20x4-01-01", "2024-1-1"})
        EXPECT_FALSE(WeekKey(bad)) << bad;
}

TEST(SelectionRules, CombineMarkModes) {
    struct Case {
        const char *mark, *result, *mode, *after;
    };
    // The last two cases pass a mode that doesn't exist, and the old mark stays: "1" with result
    // "0" remains "1", where neutralsel would have cleared it.
    const Case cases[] = {
        {"0", "1", "neutralsel", "1"},  {"1", "0", "neutralsel", "0"},
        {"0", "1", "addsel", "1"},      {"1", "0", "addsel", "1"},
        {"0", "0", "addsel", "0"},      {"1", "1", "subtractsel", "0"},
        {"1", "0", "subtractsel", "1"}, {"0", "1", "subtractsel", "0"},
        {"1", "0", "other", "1"},       {"0", "1", "", "0"},
    };
    for (const Case& c : cases) {
        std::string mark = c.mark;
        // The mark is changed in place, so each case works on its own copy.
        CombineMark(mark, c.result, c.mode);
        EXPECT_EQ(mark, c.after) << c.mark << c.result << c.mode;
    }
}

TEST(SelectionRules, InvertAndSetAll) {
    listing::ListingGrid grid;
    FillListing(grid, "1100000000000001");
    ListingMarkTable table(grid);
    ASSERT_TRUE(InvertMarks(table));
    EXPECT_EQ(Marks(grid), "0011111111111110");
    ASSERT_TRUE(SetAllMarksOn(table, "1"));
    EXPECT_EQ(Marks(grid), std::string(16, '1'));
}

TEST(SelectionRules, JobListsReadTheByteCount) {
    JobList list(JobListKind::Extract);
    // The reference is 100 bytes. sizeequal then takes rows 1 and 4, sizesimilar10 adds 105
    // because it lies within 90 to 110, and 2000 stays out of both.
    for (auto [path, bytes] : std::initializer_list<std::pair<const char*, uint64_t>>{
             {"/a/one.7z", 100}, {"/a/two.7z", 2000}, {"/a/three.7z", 105}, {"/a/four.7z", 100}}) {
        JobListRow row;
        row.path = path;
        row.bytes = bytes;
        list.Append(row);
    }
    list.currentRow = 1;
    JobListMarkTable table(list);
    // Captures the list by reference, so each call reads the marks as the latest selection left
    // them.
    auto marks = [&list] {
        std::string out;
        for (size_t row = 1; row < list.RowCount(); ++row)
            out += list.Cell(row, kJobColMark);
        return out;
    };
    ASSERT_TRUE(SelectSimilarOn(table, "sizeequal", "neutralsel", kNow));
    EXPECT_EQ(marks(), "1001");
    SelectSimilarOn(table, "sizesimilar10", "neutralsel", kNow);
    EXPECT_EQ(marks(), "1011");
    // A job list row is given one byte count and no packed size, yet this packed rule works and
    // accepts 2000 as well.
    SelectSimilarOn(table, "packed100k", "neutralsel", kNow);
    EXPECT_EQ(marks(), "1111");
    // The packed comparisons belong to the browser listing only.
    EXPECT_FALSE(SelectSimilarOn(table, "packedlarger", "neutralsel", kNow));
    EXPECT_EQ(marks(), "1111");
    ASSERT_TRUE(InvertMarks(table));
    EXPECT_EQ(marks(), "0000");
}

TEST(SelectionChecks, SummaryNoMarkedItemAndNoSelection) {
    listing::ListingGrid grid;
    FillListing(grid, "1111110000000000");
    SelectionView view;
    // Start values that no summary would produce make it visible whether the call wrote to them.
    int count = -5;
    std::string text = "kept";
    // Five names at most are listed, without their folder, and "..." stands for the rest; the
    // count still covers all six marked rows.
    ASSERT_EQ(GetSelectionSummary(grid, view, count, text), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(text, "alpha.txt\r\nApple.TXT\r\nbeta.bin\r\ndocs\r\nbigdir\r\n...");

    FillListing(grid, "0000010000000000");
    ASSERT_EQ(GetSelectionSummary(grid, view, count, text), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text, "e1.dat");

    // Exactly five marked rows is the limit: all names fit, so no dots and no closing line break
    // follow.
    FillListing(grid, "1111100000000000");
    GetSelectionSummary(grid, view, count, text);
    EXPECT_EQ(text, "alpha.txt\r\nApple.TXT\r\nbeta.bin\r\ndocs\r\nbigdir");

    FillListing(grid, std::string(16, '0'));
    EXPECT_EQ(GetSelectionSummary(grid, view, count, text), -1);
    EXPECT_EQ(count, 0);

    // While the list view is filling, the summary fails before it touches its outputs. The 9
    // stays, whereas the call above, with nothing marked, set the count to 0.
    view.listViewFilling = true;
    count = 9;
    EXPECT_EQ(GetSelectionSummary(grid, view, count, text), -1);
    EXPECT_EQ(count, 9);

    FillListing(grid, "0100000000000000");
    // Resets the filling flag left on above, which would make the next checks return -1 for the
    // wrong reason.
    view = SelectionView{};
    view.currentRow = 2;
    // Despite the name, 0 means the current row is marked. It is the current row that counts: with
    // row 1 current the answer is -1, although row 2 carries a mark.
    EXPECT_EQ(NoMarkedItem(grid, view), 0);
    view.currentRow = 1;
    EXPECT_EQ(NoMarkedItem(grid, view), -1);
    view.currentRow = 0;
    EXPECT_EQ(NoMarkedItem(grid, view), -1);
    view.anySelected = true;
    // This check goes by anySelected, so it succeeds even with current row 0.
    EXPECT_EQ(NoSelection(grid, view), 0);
    view.listViewFilling = true;
    EXPECT_EQ(NoSelection(grid, view), -1);
    view.currentRow = 2;
    // Row 2 is marked and current, but the filling flag set above takes precedence.
    EXPECT_EQ(NoMarkedItem(grid, view), -1);
}

} // namespace selection_tests
