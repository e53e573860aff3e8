/*
 * Checks the text handling behind the browser's search box: the history of typed patterns, the
 * wrapping of plain words in stars, and the filters used inside archives. The functions take and
 * return plain strings, apart from the history, which is updated in place. The two flags passed
 * along with a pattern say whether simple search is on and whether the file browser, not an
 * archive, is being searched.
 */
#include "browser/SearchFilters.h"

#include <gtest/gtest.h>

namespace search_filters_tests {

using browser::SearchHistoryItems;

namespace {

// Fills the slots from index 0, the newest place, so the expected lists read newest first. There
// must be no more items than slots.
SearchHistoryItems History(std::initializer_list<const char*> items) {
    SearchHistoryItems history;
    size_t i = 0;
    for (const char* item : items)
        history[i++] = item;
    return history;
}

} // namespace

// A pattern found in the history moves to the front and the entries before it shift down by one; a
// new one shifts them all, and in a full history the eighth falls out. Thus "8" and "9" on the
// same full list both end with "7" last, but only "9" loses an entry.
TEST(SearchFilters, HistoryPutsTheNewestPatternFirst) {
    struct Case {
        const char* name;
        SearchHistoryItems before;
        std::string pattern;
        SearchHistoryItems after;
    } cases[] = {
        {"older copy moves up", History({"A", "B", "C"}), "C", History({"C", "A", "B"})},
        {"new pattern", History({"A", "B", "C"}), "D", History({"D", "A", "B", "C"})},
        {"full history drops the eighth", History({"1", "2", "3", "4", "5", "6", "7", "8"}), "9",
         History({"9", "1", "2", "3", "4", "5", "6", "7"})},
        {"last entry found", History({"1", "2", "3", "4", "5", "6", "7", "8"}), "8",
         History({"8", "1", "2", "3", "4", "5", "6", "7"})},
        {"same as newest", History({"A", "B"}), "A", History({"A", "B"})},
        {"star never recorded", History({"A"}), "*", History({"A"})},
        {"empty never recorded", History({"A"}), "", History({"A"})},
        {"empty history", History({}), "x", History({"x"})},
    };
    for (const Case& c : cases) {
        SearchHistoryItems history = c.before;
        browser::UpdateSearchHistory(history, c.pattern, false, true);
        EXPECT_EQ(history, c.after) << c.name;
    }
}

// Wrapping needs simple search on and an archive open. The history undoes it: "*doc*" is stored as
// "doc". The three updates share one history, so each expected list builds on the one before.
TEST(SearchFilters, SimpleSearchWrapsInsideArchivesAndTheHistoryKeepsWhatWasTyped) {
    EXPECT_EQ(browser::SearchPatternForFilter("doc", true, false), "*doc*");
    EXPECT_EQ(browser::SearchPatternForFilter("doc", true, true), "doc");
    EXPECT_EQ(browser::SearchPatternForFilter("doc", false, false), "doc");

    SearchHistoryItems history = History({"A"});
    browser::UpdateSearchHistory(history, "*doc*", true, false);
    EXPECT_EQ(history, History({"doc", "A"}));
    browser::UpdateSearchHistory(history, "**", true, false); // too short to unwrap
    EXPECT_EQ(history, History({"**", "doc", "A"}));
    browser::UpdateSearchHistory(history, "*x*", true, true); // the file browser keeps it
    EXPECT_EQ(history, History({"*x*", "**", "doc", "A"}));
}

TEST(SearchFilters, TheExcludeFilterKeepsTheIncludeFiltersLevel) {
    EXPECT_EQ(browser::LevelExcludeFilter("docs/*.txt"), "docs/*/*");
    EXPECT_EQ(browser::LevelExcludeFilter("a/b/*"), "a/b/*/*");
    EXPECT_EQ(browser::LevelExcludeFilter("*.txt"), "*/*");
    EXPECT_EQ(browser::LevelExcludeFilter("*"), "*/*");
}

// Only the part after the last slash is wrapped, and a star is added just at an end that lacks
// one, so "*.txt" gains only the closing star. A last part that is a lone star stays unchanged.
TEST(SearchFilters, InsideAnArchiveANameMatchesAsInAFolder) {
    struct Case {
        const char* include;
        bool simple;
        const char* filter;
    } cases[] = {
        {"report", true, "*report*"},           // a plain word, as the folder scan wraps it
        {"*report*", true, "*report*"},         // already wrapped: the same filter
        {"docs/report", true, "docs/*report*"}, // the folder part stays as it is
        {"docs/*", true, "docs/*"},             // a level's filter is no search
        {"*", true, "*"},
        {"*.txt", true, "*.txt*"}, // as "*.txt" does in a folder
        {"a*b", true, "*a*b*"},
        {"report", false, "report"}, // simple search off: exactly as typed
        {"docs/*", false, "docs/*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browser::ArchiveSearchFilter(c.include, c.simple), c.filter) << c.include;
}

} // namespace search_filters_tests
