#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class JobList;
namespace listing {
class ListingGrid;
}

// Marks of the browser listing and of the two job lists: setting them by rule, inverting them, and
// the checks with which commands ask whether anything is marked. A mark is "1" or "0".
namespace browser {

// The columns a selection rule reads, whichever table it works on. Rows count from 1; row 0 is
// the header.
class MarkTable {
public:
    virtual ~MarkTable() = default;
    virtual size_t RowCount() const = 0; // with the header row
    virtual std::string Name(size_t row) const = 0;
    virtual std::string Type(size_t row) const = 0;
    virtual std::string SizeText(size_t row) const = 0;
    virtual std::string PackedText(size_t row) const = 0;
    virtual std::string Date(size_t row) const = 0; // "yyyy-mm-dd hh:mm:ss"
    virtual std::string Attributes(size_t row) const = 0;
    virtual std::string Mark(size_t row) const = 0;
    virtual void SetMark(size_t row, const std::string& mark) = 0;
    // The browser listing (true) or a job list: the packed comparisons act only on the listing.
    virtual bool IsListing() const = 0;

    size_t currentRow = 0;                // the reference row
    std::string folderText = " [folder]"; // text 770: the type of a folder row
};

// The listing model: name 1, type 2, size 3, packed 4, modified 5, attributes 10, mark 16.
class ListingMarkTable : public MarkTable {
public:
    explicit ListingMarkTable(listing::ListingGrid& grid) : grid_(grid) {}
    size_t RowCount() const override;
    std::string Name(size_t row) const override;
    std::string Type(size_t row) const override;
    std::string SizeText(size_t row) const override;
    std::string PackedText(size_t row) const override;
    std::string Date(size_t row) const override;
    std::string Attributes(size_t row) const override;
    std::string Mark(size_t row) const override;
    void SetMark(size_t row, const std::string& mark) override;
    bool IsListing() const override { return true; }

private:
    listing::ListingGrid& grid_;
};

// A job list: name 1, type 2, date 6, attributes 7, mark 11. Both size rules read the byte count
// of column 12 (the formatted size of column 3 is no number, and a job list has no packed size).
class JobListMarkTable : public MarkTable {
public:
    explicit JobListMarkTable(JobList& list);
    size_t RowCount() const override;
    std::string Name(size_t row) const override;
    std::string Type(size_t row) const override;
    std::string SizeText(size_t row) const override;
    std::string PackedText(size_t row) const override;
    std::string Date(size_t row) const override;
    std::string Attributes(size_t row) const override;
    std::string Mark(size_t row) const override;
    void SetMark(size_t row, const std::string& mark) override;
    bool IsListing() const override { return false; }

private:
    JobList& list_;
};

// The 43 rule keywords in the order of the Select dialog's criterion list.
inline constexpr size_t kSelectionRuleCount = 43;
const std::array<std::string_view, kSelectionRuleCount>& SelectionRuleKeywords();
// The rule of criterion index i; empty outside 0..42.
std::string SelectionRuleAt(int index);
// The mode of the dialog's mode index: "neutralsel", "addsel", "subtractsel"; empty outside 0..2.
std::string SelectionModeAt(int index);

// Merges a rule's result ("1" or "0") into a mark by the mode keyword.
void CombineMark(std::string& mark, const std::string& result, const std::string& mode);

// "yyyy" of the date followed by the ISO 8601 week number of its day, without leading zeros;
// nothing when characters 1-4, 6-7 and 9-10 form no valid date.
std::optional<std::string> WeekKey(std::string_view date);

// The result of a rule for one row: "1" or "0"; nothing when the keyword is no rule (or a packed
// comparison away from the listing), which leaves every mark as it is. now is the local time as
// "yyyy-mm-dd hh:mm:ss". A size that is no plain decimal number gives "0".
std::optional<std::string> EvaluateSelectionRule(const MarkTable& table, const std::string& rule,
                                                 size_t row, const std::string& now);

// Marks the rows of the table by the rule, merged into each old mark by the mode. Nothing when the
// table has no item (fewer than 2 rows, or row 1 without a name) or the rule is unknown.
// True when the marks were gone through (the caller then shows them).
bool SelectSimilarOn(MarkTable& table, const std::string& rule, const std::string& mode,
                     const std::string& now);

// Every item's mark becomes "1" where it was "0", else "0". False when there is no item.
bool InvertMarks(MarkTable& table);
// Every item's mark becomes mark. False when there is no item.
bool SetAllMarksOn(MarkTable& table, const std::string& mark);

// The local time now as "yyyy-mm-dd hh:mm:ss".
std::string LocalTimeNowText();

// What the checks read of the browser.
struct SelectionView {
    bool listViewFilling = false; // the list is being refilled from the listing
    size_t currentRow = 0;        // the focused row of the listing, 0 none
    bool anySelected = false;     // the browser list has a selected item
};

// -1 when there is nothing to work on (the list filling, no item, or the current row unmarked),
// else 0.
int NoMarkedItem(const listing::ListingGrid& grid, const SelectionView& view);
// -1 when the list is filling, there is no item or nothing is selected, else 0.
int NoSelection(const listing::ListingGrid& grid, const SelectionView& view);
// The marked items in list order: Count, and Text with the first five names separated by CR LF,
// then "..." after a CR LF when there are more. 0 when at least one is marked, else -1; with the
// list filling or no item Count and Text stay as they are.
int GetSelectionSummary(const listing::ListingGrid& grid, const SelectionView& view, int& count,
                        std::string& text);
// The same count and text from names already gathered.
void SummarizeNames(const std::vector<std::string>& names, int& count, std::string& text);

} // namespace browser
