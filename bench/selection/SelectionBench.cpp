// Marking speed on a listing of 1,000,000 rows: a few rules in each mode, invert, and the
// summary every delete question asks for. Prints one line per step and a last line
// "selection rows=... ext=... size100k=... datesameweek=... sizesimilar10=... invert=... summary=...".

#include "browser/Selection.h"
#include "listing/ListingGrid.h"

#include <chrono>
#include <cstdio>
#include <string>

using Clock = std::chrono::steady_clock;
namespace col = listing::column;

namespace {

constexpr size_t kRows = 1000000;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The values follow from the row number alone, so each run of the bench marks the same data.
void Fill(listing::ListingGrid& grid) {
    static const char* const types[] = {".txt", ".bin", ".7z", ".jpg"};
    char date[32];
    for (size_t i = 0; i < kRows; ++i) {
        const size_t row = grid.AppendRow();
        grid.SetCell(row, col::kPath, "/data/folder/file" + std::to_string(i) + types[i % 4]);
        // The multiplier shares no factor with 20,000,000, so the sizes jump about and no two rows
        // have the same one: i = 3000 gives 23,757,000 % 20,000,000 = 3,757,000.
        grid.SetSizeNumber(row, col::kSize, (i * 7919) % 20000000);
        grid.SetSizeNumber(row, col::kPacked, (i * 104729) % 20000000);
        // Days stop at 28, so the date exists in every month; i = 30 gives 2024-07-03.
        std::snprintf(date, sizeof date, "2024-%02zu-%02zu 10:00:00", 1 + i % 12, 1 + i % 28);
        grid.SetCell(row, col::kModified, date);
        grid.SetCell(row, col::kAttributes, i % 3 ? "A" : "RA");
        grid.SetCell(row, col::kSelection, "0");
    }
}

} // namespace

int main() {
    listing::ListingGrid grid;
    Clock::time_point start = Clock::now();
    Fill(grid);
    std::printf("filled %zu rows in %.2f s\n", kRows, Seconds(start));
    browser::ListingMarkTable table(grid);
    table.currentRow = 12345;
    // Read once, so all rules and modes work with the same current time.
    const std::string now = browser::LocalTimeNowText();

    std::string figures;
    for (const char* rule : {"ext", "size100k", "datesameweek", "sizesimilar10"}) {
        start = Clock::now();
        // The marks are not reset between modes or rules, so each run starts from what the one
        // before left. The time is averaged over the three modes.
        for (const char* mode : {"neutralsel", "addsel", "subtractsel"})
            browser::SelectSimilarOn(table, rule, mode, now);
        const double perRun = Seconds(start) / 3;
        std::printf("%-14s %.3f s per run\n", rule, perRun);
        // Each figure brings its own leading space, which is why the last print has none before
        // %s.
        figures += " " + std::string(rule) + "=" + std::to_string(perRun);
    }
    start = Clock::now();
    browser::InvertMarks(table);
    const double invert = Seconds(start);
    start = Clock::now();
    int count = 0;
    std::string names;
    // Runs after the invert, so the printed count is of the inverted marks.
    browser::GetSelectionSummary(grid, browser::SelectionView{}, count, names);
    const double summary = Seconds(start);
    std::printf("invert %.3f s, summary %.3f s (%d marked)\n", invert, summary, count);
    std::printf("selection rows=%zu%s invert=%f summary=%f\n", kRows, figures.c_str(), invert,
                summary);
    return 0;
}
