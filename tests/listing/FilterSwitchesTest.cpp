#include "listing/FilterSwitches.h"

#include <gtest/gtest.h>

namespace filter_switches_tests {

using namespace listing;

TEST(FilterSwitches, SimpleFiltersInBothGrammars) {
    struct Case {
        const char* include;
        const char* exclude;
        const char* sevenZip;
        const char* rar;
    } cases[] = {
        // The browse view at the top level and of folder "docs/".
        {"*", "*/*", " \"-x!*/*\" \"-ir!*\"", " \"-x**/**/\" \"-x**/*\" -- \"*\""},
        {"docs/*", "docs/*/*", " \"-x!docs/*/*\" \"-ir!docs/*\"",
         " \"-xdocs/**/**/\" \"-xdocs/**/*\" -- \"docs/*\""},
        {"a b/c/*", "a b/c/*/*", " \"-x!a b/c/*/*\" \"-ir!a b/c/*\"",
         " \"-xa b/c/**/**/\" \"-xa b/c/**/*\" -- \"a b/c/*\""},
        // The flat view and a search.
        {"*", "", " \"-ir!*\"", " -- \"*\""},
        {"*.txt", "", " \"-ir!*.txt\"", " -- \"*.txt\""},
        // An exclude text without "*/*" is taken whole as the folder.
        {"", "old", " \"-x!old\"", " \"-xold/**/**/\" \"-xold/**/*\""},
        {"", "", "", ""},
        // A folder of the archive may hold any character: a quote is doubled in the quotes.
        {"a\"b", "", " \"-ir!a\"\"b\"", " -- \"a\"\"b\""},
        {"x|y", "", " \"-ir!x|y\"", " -- \"x|y\""},
        {"con/*", "con/*/*", " \"-x!con/*/*\" \"-ir!con/*\"",
         " \"-xcon/**/**/\" \"-xcon/**/*\" -- \"con/*\""},
    };
    for (const Case& c : cases) {
        std::string sevenZip = "7z l a.7z";
        AppendSevenZipSimpleFilters(sevenZip, c.include, c.exclude);
        EXPECT_EQ(sevenZip, std::string("7z l a.7z") + c.sevenZip) << c.include << c.exclude;
        std::string rar = "unrar lt a.rar";
        AppendRarSimpleFilters(rar, c.include, c.exclude);
        EXPECT_EQ(rar, std::string("unrar lt a.rar") + c.rar) << c.include << c.exclude;
    }
}

TEST(FilterSwitches, AdvancedFilters) {
    AdvancedFilters filters;
    filters.includeMasks = "C\n";
    filters.excludeMasks = "A\r\n\nB";
    std::string line;
    AppendSevenZipFilters(line, filters);
    AppendRarFilters(line, filters);
    EXPECT_EQ(line, ""); // switched off: nothing, whatever the lists hold

    filters.active = true;
    line.clear();
    AppendSevenZipFilters(line, filters);
    EXPECT_EQ(line, " \"-xr!A\" \"-xr!B\" -r --  \"C\"");
    line.clear();
    AppendRarFilters(line, filters);
    EXPECT_EQ(line, " \"-xA\" \"-xB\" --  \"C\"");

    filters.recurseExclude = false;
    filters.recurseInclude = false;
    line.clear();
    AppendSevenZipFilters(line, filters);
    EXPECT_EQ(line, " \"-x!A\" \"-x!B\" -r- --  \"C\"");

    AdvancedFilters empty;
    empty.active = true;
    line.clear();
    AppendSevenZipFilters(line, empty);
    EXPECT_EQ(line, " -r -- *");
    line.clear();
    AppendRarFilters(line, empty);
    EXPECT_EQ(line, " -- *");

    // A line of blanks is a mask like any other.
    AdvancedFilters blanks;
    blanks.active = true;
    blanks.excludeMasks = "   ";
    EXPECT_EQ(SevenZipExcludeSwitches(blanks), " \"-xr!   \"");
    EXPECT_EQ(RarExcludeSwitches(blanks), " \"-x   \"");
}

} // namespace filter_switches_tests
