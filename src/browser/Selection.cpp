/*
 * Sets, inverts and reads the marks of a listing or a job list. The rules work on a MarkTable, so
 * one evaluator serves both: the two adapters only map a column to the cell of the grid or list
 * they refer to, and writes go straight through. SelectSimilarOn asks EvaluateSelectionRule for
 * each item row's result and merges it into the old mark with CombineMark. Dates are compared as
 * fixed-width text, except for weeks, which need real calendar arithmetic. The checks at the end
 * read the listing grid directly, together with a view of the browser's state.
 */
#include "browser/Selection.h"

#include "listing/ListingGrid.h"
#include "options/JobList.h"

#include <charconv>
#include <ctime>
#include <functional>
#include <unordered_map>

namespace browser {

namespace col = listing::column;

// --- the tables

size_t ListingMarkTable::RowCount() const {
    return grid_.RowCount();
}
std::string ListingMarkTable::Name(size_t row) const {
    return grid_.Cell(row, col::kName);
}
std::string ListingMarkTable::Type(size_t row) const {
    return grid_.Cell(row, col::kType);
}
std::string ListingMarkTable::SizeText(size_t row) const {
    return grid_.Cell(row, col::kSize);
}
std::string ListingMarkTable::PackedText(size_t row) const {
    return grid_.Cell(row, col::kPacked);
}
std::string ListingMarkTable::Date(size_t row) const {
    return grid_.Cell(row, col::kModified);
}
std::string ListingMarkTable::Attributes(size_t row) const {
    return grid_.Cell(row, col::kAttributes);
}
std::string ListingMarkTable::Mark(size_t row) const {
    return grid_.Cell(row, col::kSelection);
}
void ListingMarkTable::SetMark(size_t row, const std::string& mark) {
    grid_.SetCell(row, col::kSelection, mark);
}

JobListMarkTable::JobListMarkTable(JobList& list) : list_(list) {
    // The reference row and folder text are copied here, so later changes in the list do not reach
    // this adapter; a negative row becomes 0, the header, before the cast to unsigned.
    currentRow = size_t(list.currentRow > 0 ? list.currentRow : 0);
    folderText = list.display.folderTypeText;
}
size_t JobListMarkTable::RowCount() const {
    return list_.RowCount();
}
std::string JobListMarkTable::Name(size_t row) const {
    return list_.Cell(row, kJobColName);
}
std::string JobListMarkTable::Type(size_t row) const {
    return list_.Cell(row, kJobColType);
}
std::string JobListMarkTable::SizeText(size_t row) const {
    return list_.Cell(row, kJobColBytes);
}
std::string JobListMarkTable::PackedText(size_t row) const {
    return list_.Cell(row, kJobColBytes);
}
std::string JobListMarkTable::Date(size_t row) const {
    return list_.Cell(row, 6);
}
std::string JobListMarkTable::Attributes(size_t row) const {
    return list_.Cell(row, 7);
}
std::string JobListMarkTable::Mark(size_t row) const {
    return list_.Cell(row, kJobColMark);
}
void JobListMarkTable::SetMark(size_t row, const std::string& mark) {
    list_.SetCell(row, kJobColMark, mark);
}

// --- keywords

const std::array<std::string_view, kSelectionRuleCount>& SelectionRuleKeywords() {
    // The position is the contract: the criterion index selects by it. An entry added here needs
    // kSelectionRuleCount raised and a branch or table entry in EvaluateSelectionRule; too few
    // initializers would compile and leave empty keywords at the end.
    static const std::array<std::string_view, kSelectionRuleCount> keywords = {"ext",
                                                                               "char",
                                                                               "charcase",
                                                                               "attributes",
                                                                               "dateyear",
                                                                               "datemonth",
                                                                               "dateweek",
                                                                               "dateday",
                                                                               "datehour",
                                                                               "datesameyear",
                                                                               "datesamemonth",
                                                                               "datesameweek",
                                                                               "datesameday",
                                                                               "datesamehour",
                                                                               "daterecent",
                                                                               "daterecentequal",
                                                                               "dateequal",
                                                                               "dateolderequal",
                                                                               "dateolder",
                                                                               "sizeempty",
                                                                               "size100k",
                                                                               "size10m",
                                                                               "size100m",
                                                                               "sizeover",
                                                                               "sizesimilar10",
                                                                               "sizesimilar50",
                                                                               "sizesmaller",
                                                                               "sizesmallerequal",
                                                                               "sizeequal",
                                                                               "sizelargerequal",
                                                                               "sizelarger",
                                                                               "packedempty",
                                                                               "packed100k",
                                                                               "packed10m",
                                                                               "packed100m",
                                                                               "packedover",
                                                                               "packedsimilar10",
                                                                               "packedsimilar50",
                                                                               "packedsmaller",
                                                                               "packedsmallerequal",
                                                                               "packedequal",
                                                                               "packedlargerequal",
                                                                               "packedlarger"};
    return keywords;
}

std::string SelectionRuleAt(int index) {
    if (index < 0 || size_t(index) >= kSelectionRuleCount) return {};
    return std::string(SelectionRuleKeywords()[size_t(index)]);
}

std::string SelectionModeAt(int index) {
    static const char* const modes[] = {"neutralsel", "addsel", "subtractsel"};
    return index >= 0 && index < 3 ? modes[index] : std::string();
}

// An old mark "1" with result "1" stays "1" under neutralsel and addsel and turns "0" under
// subtractsel. With result "0" only neutralsel changes it. Any other mode, the empty one of
// SelectionModeAt included, leaves the mark alone.
void CombineMark(std::string& mark, const std::string& result, const std::string& mode) {
    if (mode == "neutralsel") {
        mark = result;
    } else if (mode == "addsel") {
        if (mark == "0") mark = result;
    } else if (mode == "subtractsel") {
        if (mark == "1" && result == "1") mark = "0";
    }
}

// --- dates

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last, where it shifts no other month's offset.
    y -= m <= 2;
    // Rounds towards minus infinity for negative years, so yoe stays in 0 to 399 and the unsigned
    // cast is valid.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of that March-based year, from 0: (153 * mp + 2) / 5 gives the days before month mp,
    // with March as 0. January 1 has mp 10 and gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. 1970-01-01 becomes year 1969, era 4, yoe 369, doe
    // 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 1 Monday .. 7 Sunday.
int IsoWeekday(int64_t days) {
    const int64_t weekday = (days + 3) % 7; // 1970-01-01 was a Thursday
    // The remainder of a negative day count is negative in C++, so it is lifted by 7: day -4 gives
    // -1, then 6, and returns 7, Sunday.
    return int(weekday < 0 ? weekday + 7 : weekday) + 1;
}

int IsoWeeksInYear(int64_t y) {
    // A year has 53 weeks when it starts on a Thursday, or on a Wednesday in a leap year.
    const int first = IsoWeekday(DaysFromCivil(y, 1, 1));
    return first == 4 || (first == 3 && IsLeap(y)) ? 53 : 52;
}

int IsoWeekNumber(int64_t y, unsigned m, unsigned d) {
    const int64_t days = DaysFromCivil(y, m, d);
    const int ordinal = int(days - DaysFromCivil(y, 1, 1)) + 1;
    // Week 1 is the one holding the year's first Thursday. 2021-01-01, a Friday, gives (1 - 5 +
    // 10) / 7 = 0 and so takes the last week of 2020, 53; 2018-12-31, a Monday, gives (365 - 1 +
    // 10) / 7 = 53, beyond that year's 52, and becomes week 1.
    const int week = (ordinal - IsoWeekday(days) + 10) / 7;
    if (week < 1) return IsoWeeksInYear(y - 1);
    if (week > IsoWeeksInYear(y)) return 1;
    return week;
}

bool ParseDigits(std::string_view text, unsigned& value) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A size cell as a plain unsigned decimal number; nothing for any other text.
std::optional<uint64_t> ParseSize(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t value = 0;
    // A run of digits above 2^64 - 1 fails here and counts as no size rather than wrapping.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Bit(bool value) {
    return value ? "1" : "0";
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

std::optional<std::string> WeekKey(std::string_view date) {
    // The substr calls below need at least ten characters; a time after them is not looked at, and
    // neither are the separator characters at positions 5 and 8.
    if (date.size() < 10) return std::nullopt;
    unsigned year = 0, month = 0, day = 0;
    if (!ParseDigits(date.substr(0, 4), year) || !ParseDigits(date.substr(5, 2), month) ||
        !ParseDigits(date.substr(8, 2), day))
        return std::nullopt;
    // The month range comes first because DaysInMonth indexes its table with the month unchecked;
    // a month of 13 must stop here.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    return std::string(date.substr(0, 4)) + std::to_string(IsoWeekNumber(year, month, day));
}

std::string LocalTimeNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// --- rules

namespace {

// The size rules, shared by the "size" and "packed" keywords.
enum class SizeRule {
    // Order matters: UsesReference and the packed test in EvaluateSizeRule compare enumerators
    // with >=. Rules that need a reference size stand from Similar10 on, and the plain comparisons
    // from Smaller on.
    Empty,
    Upto100k,
    Upto10m,
    Upto100m,
    Over,
    Similar10,
    Similar50,
    Smaller,
    SmallerEqual,
    Equal,
    LargerEqual,
    Larger
};

const std::unordered_map<std::string_view, SizeRule>& SizeRules() {
    static const std::unordered_map<std::string_view, SizeRule> rules = {
        {"empty", SizeRule::Empty},
        {"100k", SizeRule::Upto100k},
        {"10m", SizeRule::Upto10m},
        {"100m", SizeRule::Upto100m},
        {"over", SizeRule::Over},
        {"similar10", SizeRule::Similar10},
        {"similar50", SizeRule::Similar50},
        {"smaller", SizeRule::Smaller},
        {"smallerequal", SizeRule::SmallerEqual},
        {"equal", SizeRule::Equal},
        {"largerequal", SizeRule::LargerEqual},
        {"larger", SizeRule::Larger}};
    return rules;
}

bool UsesReference(SizeRule rule) {
    return rule >= SizeRule::Similar10;
}

// Folder rows never match these: a folder's size column is no file size.
bool ExcludesFolders(SizeRule rule) {
    switch (rule) {
    case SizeRule::Upto10m:
    case SizeRule::Upto100m:
    case SizeRule::Over:
    case SizeRule::Larger:
        return false;
    default:
        return true;
    }
}

bool SizeMatches(SizeRule rule, uint64_t size, uint64_t ref) {
    // The products are 64-bit as the rule defines them; sizes beyond 1.8 EB do not occur.
    switch (rule) {
    case SizeRule::Empty:
        return size == 0;
    // The fixed bands do not overlap: 102400 is still Upto100k, 102401 is Upto10m. Only size 0
    // satisfies two of these rules, Empty and Upto100k.
    case SizeRule::Upto100k:
        return size <= 102400;
    case SizeRule::Upto10m:
        return size > 102400 && size <= 10485760;
    case SizeRule::Upto100m:
        return size > 10485760 && size <= 104857600;
    case SizeRule::Over:
        return size > 104857600;
    // Scaled to whole numbers to avoid division: with ref 1000 the bounds are 9000 <= 10 * size <=
    // 11000, so sizes 900 to 1100 match. Similar50 accepts 500 to 1500 in the same way; with ref 0
    // only size 0 matches either.
    case SizeRule::Similar10:
        return 9 * ref <= 10 * size && 10 * size <= 11 * ref;
    case SizeRule::Similar50:
        return 5 * ref <= 10 * size && 10 * size <= 15 * ref;
    case SizeRule::Smaller:
        return size < ref;
    case SizeRule::SmallerEqual:
        return size <= ref;
    case SizeRule::Equal:
        return size == ref;
    case SizeRule::LargerEqual:
        return size >= ref;
    case SizeRule::Larger:
        return size > ref;
    }
    return false;
}

std::optional<std::string> EvaluateSizeRule(const MarkTable& table, SizeRule rule, bool packed,
                                            size_t row) {
    // This test looks at the table and the rule but not at the row, so the answer is the same for
    // every row. SelectSimilarOn probes row 1 alone and relies on that. Packed bands and the
    // similar rules still work on a job list, reading its byte count.
    if (packed && !table.IsListing() && rule >= SizeRule::Smaller) return std::nullopt;
    // Comes before the parse, so a folder row whose cell happens to hold a number cannot match;
    // the rules not excluded take a folder's cell like a file's.
    if (ExcludesFolders(rule) && table.Type(row) == table.folderText) return "0";
    auto read = [&](size_t r) { return packed ? table.PackedText(r) : table.SizeText(r); };
    const std::optional<uint64_t> size = ParseSize(read(row));
    if (!size) return "0";
    uint64_t ref = 0;
    if (UsesReference(rule)) {
        const std::optional<uint64_t> reference = ParseSize(read(table.currentRow));
        if (!reference) return "0";
        ref = *reference;
    }
    return Bit(SizeMatches(rule, *size, ref));
}

bool SamePrefix(const std::string& a, const std::string& b, size_t length) {
    return a.substr(0, length) == b.substr(0, length);
}

} // namespace

std::optional<std::string> EvaluateSelectionRule(const MarkTable& table, const std::string& rule,
                                                 size_t row, const std::string& now) {
    const size_t ref = table.currentRow;
    // rfind with position 0 tests for a prefix only, without scanning the rest. The prefix length,
    // 6 or 4, is then cut off: "packedsmaller" looks up "smaller".
    if (rule.rfind("size", 0) == 0 || rule.rfind("packed", 0) == 0) {
        const bool packed = rule[0] == 'p';
        auto found = SizeRules().find(std::string_view(rule).substr(packed ? 6 : 4));
        if (found == SizeRules().end()) return std::nullopt;
        return EvaluateSizeRule(table, found->second, packed, row);
    }
    if (rule == "ext") return Bit(table.Type(row) == table.Type(ref));
    if (rule == "char" || rule == "charcase") {
        const std::string name = table.Name(row), refName = table.Name(ref);
        // Handles empty names before name[0] is read: two empty names match, one alone does not.
        if (name.empty() || refName.empty()) return Bit(name.empty() && refName.empty());
        if (rule == "char") return Bit(FoldAscii(name[0]) == FoldAscii(refName[0]));
        return Bit(name[0] == refName[0]);
    }
    if (rule == "attributes") return Bit(table.Attributes(row) == table.Attributes(ref));

    // The number is how much of "yyyy-mm-dd hh:mm:ss" must agree, so each unit includes the larger
    // ones: 7 compares "yyyy-mm", so the same month of another year does not match.
    static const std::unordered_map<std::string_view, size_t> nowPrefixes = {
        {"dateyear", 4}, {"datemonth", 7}, {"dateday", 10}, {"datehour", 13}};
    static const std::unordered_map<std::string_view, size_t> samePrefixes = {
        {"datesameyear", 4}, {"datesamemonth", 7}, {"datesameday", 10}, {"datesamehour", 13}};
    if (auto found = nowPrefixes.find(rule); found != nowPrefixes.end())
        return Bit(SamePrefix(table.Date(row), now, found->second));
    if (auto found = samePrefixes.find(rule); found != samePrefixes.end())
        return Bit(SamePrefix(table.Date(row), table.Date(ref), found->second));
    if (rule == "dateweek" || rule == "datesameweek") {
        // A date that is no calendar day has no week: it matches nothing.
        const std::optional<std::string> key = WeekKey(table.Date(row));
        const std::optional<std::string> other =
            rule == "dateweek" ? WeekKey(now) : WeekKey(table.Date(ref));
        return Bit(key && other && *key == *other);
    }
    // compare works on the whole text, down to the second. With zero-padded fields from year to
    // second, text order is time order, and a positive result means the row is later than the
    // reference.
    static const std::unordered_map<std::string_view, std::function<bool(int)>> orders = {
        {"daterecent", [](int c) { return c > 0; }},
        {"daterecentequal", [](int c) { return c >= 0; }},
        {"dateequal", [](int c) { return c == 0; }},
        {"dateolderequal", [](int c) { return c <= 0; }},
        {"dateolder", [](int c) { return c < 0; }}};
    if (auto found = orders.find(rule); found != orders.end())
        return Bit(found->second(table.Date(row).compare(table.Date(ref))));
    return std::nullopt;
}

namespace {

bool HasItems(const MarkTable& table) {
    return table.RowCount() >= 2 && !table.Name(1).empty();
}

} // namespace

bool SelectSimilarOn(MarkTable& table, const std::string& rule, const std::string& mode,
                     const std::string& now) {
    if (!HasItems(table)) return false;
    // A stale reference row falls back to the header, so the reads below stay inside the table.
    // The change is kept in table.currentRow.
    if (table.currentRow >= table.RowCount()) table.currentRow = 0;
    // An unknown rule changes nothing.
    if (!EvaluateSelectionRule(table, rule, 1, now)) return false;
    const size_t rows = table.RowCount();
    for (size_t row = 1; row < rows; ++row) {
        std::string mark = table.Mark(row);
        // The dereference needs no test of its own: whether a rule has a result depends on the
        // keyword and the kind of table, as probed above on row 1. Marks can be written during the
        // pass because no rule reads them.
        CombineMark(mark, *EvaluateSelectionRule(table, rule, row, now), mode);
        table.SetMark(row, mark);
    }
    return true;
}

bool InvertMarks(MarkTable& table) {
    if (!HasItems(table)) return false;
    for (size_t row = 1; row < table.RowCount(); ++row)
        table.SetMark(row, table.Mark(row) == "0" ? "1" : "0");
    return true;
}

bool SetAllMarksOn(MarkTable& table, const std::string& mark) {
    if (!HasItems(table)) return false;
    for (size_t row = 1; row < table.RowCount(); ++row)
        table.SetMark(row, mark);
    return true;
}

// --- checks

namespace {

bool GridHasItems(const listing::ListingGrid& grid) {
    return grid.RowCount() >= 2 && !grid.Cell(1, col::kName).empty();
}

} // namespace

int NoMarkedItem(const listing::ListingGrid& grid, const SelectionView& view) {
    if (view.listViewFilling || !GridHasItems(grid)) return -1;
    // Keeps the cell read inside the item rows. Unlike NoSelection, this looks at the focused
    // row's mark in the grid and ignores anySelected.
    if (view.currentRow < 1 || view.currentRow >= grid.RowCount()) return -1;
    return grid.Cell(view.currentRow, col::kSelection) == "1" ? 0 : -1;
}

int NoSelection(const listing::ListingGrid& grid, const SelectionView& view) {
    if (view.listViewFilling || !GridHasItems(grid)) return -1;
    return view.anySelected ? 0 : -1;
}

void SummarizeNames(const std::vector<std::string>& names, int& count, std::string& text) {
    count = int(names.size());
    text.clear();
    for (size_t i = 0; i < names.size() && i < 6; ++i)
        text += i < 5 ? names[i] + "\r\n" : std::string("...");
    // With five names or fewer the text ends in CR LF, which is dropped: "a\r\nb\r\n" becomes
    // "a\r\nb". After "..." nothing is cut.
    if (text.size() >= 3 && text.back() == '\n') text.resize(text.size() - 2);
}

int GetSelectionSummary(const listing::ListingGrid& grid, const SelectionView& view, int& count,
                        std::string& text) {
    if (view.listViewFilling || !GridHasItems(grid)) return -1;
    std::vector<std::string> names;
    int marked = 0;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(row, col::kSelection) != "1") continue;
        ++marked;
        // Six names suffice, five to show and one to trigger "..."; marked keeps counting past
        // them.
        if (names.size() < 6) names.push_back(grid.Cell(row, col::kName));
    }
    SummarizeNames(names, count, text);
    // Replaces the count SummarizeNames took from the capped list: with 20 marked it set 6.
    count = marked;
    return marked >= 1 ? 0 : -1;
}

} // namespace browser
