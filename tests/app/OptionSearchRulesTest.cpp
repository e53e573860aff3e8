/*
 * Checks how a typed option name is matched to the groups that hold it. The rules take a function
 * from text number to text, so the same group table is searched in whatever language that function
 * supplies. Matches come back as indexes into OptionSearchGroups(), and the tests follow them to
 * the page, target or command found there.
 */
#include "app/settings/OptionSearchRules.h"

#include "i18n/LanguageTexts.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace option_search_rules_tests {

namespace {

std::string English(int number) {
    return std::string(DefaultEnglishText(number));
}

TEST(OptionSearchRules, ListOffersEveryNameButTheHiddenOne) {
    const std::vector<std::string> names = OptionSearchListNames(English);
    EXPECT_EQ(names.size(), 76u);
    EXPECT_EQ(names.front(), "General");
    // Left out of the offered list, yet still matched when typed in full, as the next test shows
    // with page 2.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Maximum length of arguments"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "TAR"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "FAQ"), 1);
}

TEST(OptionSearchRules, OnlyExactWholeNamesMatch) {
    const std::vector<OptionSearchGroup>& groups = OptionSearchGroups();
    struct Case {
        const char* typed;
        int page;
        const char* target;
    };
    const Case cases[] = {{"General", 1, ""},
                          {"Maximum length of arguments", 2, "Labeloaui"},
                          {"TAR", 3, "Labeloamtar"},
                          {"Zoom", 6, "Labelzooming"},
                          {"Verify hash of binaries", 8, "baboutbin"}};
    for (const Case& c : cases) {
        const auto found = MatchingOptionGroups(c.typed, English);
        // Must be an ASSERT, since found[0] would be read from an empty result otherwise.
        ASSERT_EQ(found.size(), 1u) << c.typed;
        EXPECT_EQ(groups[found[0]].page, c.page) << c.typed;
        EXPECT_STREQ(groups[found[0]].target, c.target) << c.typed;
    }
    // Near misses: other case, a trailing space, a mere beginning and nothing at all.
    for (const char* typed : {"general", "General ", "Gen", "", "Search...", "tar"})
        EXPECT_TRUE(MatchingOptionGroups(typed, English).empty()) << typed;
    const auto manager = MatchingOptionGroups("Password Manager", English);
    ASSERT_EQ(manager.size(), 1u);
    EXPECT_EQ(groups[manager[0]].page, 0);
    EXPECT_STREQ(groups[manager[0]].command, "OpenPasswordManager");
}

TEST(OptionSearchRules, ANameSharedByGroupsMatchesEachInOrder) {
    // A translation that gives "General" (978) and "Advanced" (699) the same word.
    const auto translated = [](int number) {
        // Every other number keeps its English text, so exactly these two groups collide.
        return number == 699   ? std::string("Allgemein")
               : number == 978 ? std::string("Allgemein")
                               : English(number);
    };
    const auto found = MatchingOptionGroups("Allgemein", translated);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(OptionSearchGroups()[found[0]].page, 1);
    EXPECT_EQ(OptionSearchGroups()[found[1]].page, 2);
}

} // namespace

} // namespace option_search_rules_tests
