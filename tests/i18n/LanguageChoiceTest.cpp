/*
 * Checks which language file names are accepted and what is stored in place of the others.
 */
#include "i18n/LanguageFile.h"

#include <gtest/gtest.h>

namespace language_choice_tests {

TEST(LanguageChoice, NamesAreNormalisedBeforeTheyAreStored) {
    struct Case {
        std::string name, stored;
    };
    // The ending is compared with case, so "de.TXT" falls back to the default, and "..x.txt" is
    // refused although it holds no slash. "*nochange" takes the second argument instead.
    for (const Case& c : std::vector<Case>{{"xx.txt", "xx.txt"},
                                           {"de-uml.txt", "de-uml.txt"},
                                           {"de.TXT", "default.txt"},
                                           {"", "default.txt"},
                                           {"volatile", "default.txt"},
                                           {"notxt", "default.txt"},
                                           {"../x.txt", "default.txt"},
                                           {"a/b.txt", "default.txt"},
                                           {"..x.txt", "default.txt"},
                                           {"*nochange", "it.txt"}})
        EXPECT_EQ(SelectLanguageFile(c.name, "it.txt"), c.stored) << c.name;
    // The name kept by "*nochange" goes through the same check, so a bad one becomes the default.
    EXPECT_EQ(SelectLanguageFile("*nochange", "../up.txt"), "default.txt");
}

TEST(LanguageChoice, PlainFileNamesStayInTheLanguageFolder) {
    EXPECT_TRUE(IsPlainLanguageFileName("en-gb.txt"));
    EXPECT_FALSE(IsPlainLanguageFileName("../outside.txt"));
    EXPECT_FALSE(IsPlainLanguageFileName("sub/x.txt"));
}

} // namespace language_choice_tests
