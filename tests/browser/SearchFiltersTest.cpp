#include "browser/SearchFilters.h"

#include <gtest/gtest.h>

namespace search_filters_tests {

using browser::SearchHistoryItems;

namespace {

SearchHistoryItems History(std::initializer_list<const char*> items) {
    SearchHistoryItems history;
    size_t i = 0;
    for (const char* item : items)
        history[i++] = item;
    return history;
}

} // namespace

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

} // namespace search_filters_tests
