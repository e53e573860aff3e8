/*
 * Compares the built-in English text table with its data file and with texts typed in by hand,
 * then checks how the table is copied into a LanguageState. Texts are numbered from 1, while the
 * vector from TextsOfDataFile starts at 0, so text N is compared with element N - 1. The
 * hand-typed texts do not pass through the data file, so they also catch a mistake that the file
 * and the table share.
 */
#include "i18n/LanguageTexts.h"
#include "util/PathTextHelpers.h"

#include <gtest/gtest.h>
#include <regex>
#include <stdexcept>

namespace default_english_texts_tests {

namespace {

// The data file the table is generated from, read here by a parser of its own, so a fault of the
// generator (escaping, order, a lost text) shows as a difference.
std::vector<std::string> TextsOfDataFile() {
    auto content = ReadTextFile(TESSARO_SOURCE_DIR "/src/i18n/default-texts.txt");
    EXPECT_TRUE(content.has_value());
    std::vector<std::string> texts;
    // The greedy group runs to the last quote of the line, so quotes inside a text need no escape
    // and blanks at either end are kept.
    std::regex entry(R"re(^(\d+): "(.*)"$)re");
    for (const std::string& line : SplitTextLines(content.value_or(""))) {
        if (line.empty() || line[0] == '#') continue;
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, entry)) << line;
        // Numbers must run from 1 without gap or repeat: with four texts stored, the next entry
        // has to be number 5.
        EXPECT_EQ(std::stoi(match[1]), static_cast<int>(texts.size()) + 1);
        texts.push_back(match[2]);
    }
    return texts;
}

} // namespace

TEST(DefaultEnglishTexts, TableEqualsTheDataFile) {
    std::vector<std::string> expected = TextsOfDataFile();
    // Fatal on purpose, because the loop below indexes expected by number and would read past its
    // end if the file gave fewer texts.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kLanguageTextCount));
    for (int number = 1; number <= kLanguageTextCount; ++number) {
        std::string_view text = DefaultEnglishText(number);
        EXPECT_EQ(text, expected[number - 1]) << "text " << number;
        EXPECT_FALSE(text.empty()) << "text " << number;
        // Only printable ASCII passes, from blank to tilde; a tab, a line break or any byte of a
        // UTF-8 sequence fails.
        for (char c : text)
            EXPECT_TRUE(c >= ' ' && c <= '~') << "text " << number;
    }
    // Valid numbers are 1 to kLanguageTextCount, so the nearest number outside each end has to
    // throw.
    EXPECT_THROW(DefaultEnglishText(0), std::out_of_range);
    EXPECT_THROW(DefaultEnglishText(kLanguageTextCount + 1), std::out_of_range);
}

TEST(DefaultEnglishTexts, ExactTextsWithQuotesBlanksAndBackslashes) {
    struct Case {
        int number;
        const char* text;
    };
    const Case cases[] = {
        {1, "Destination seem containing redirection(s) outside the intended path. Proceed "
            "anyway? \"No\" will save extracted data to a fresh new folder."},
        {2, "Force checking metacharacters in commands"},
        {154, "\",\" international standard, \";\" common in Latin locales"},
        {309, "Content will be extracted outside the temporary work path, in "},
        {389, "Hint: 1 add before first char, 2 second, etc... \"z\" for end of file name"},
        {686, "Password is not set "},
        {757, "\"Password\" and \"Confirm\" fields doesn't match, please correct them"},
        {770, " [folder]"},
        {771, "<none>"},
        {927, "Exclude file(s), one per line; use * and ? wildcards; \" and ' delimiters are "
              "not needed"},
        {996, "Include file(s), one per line; use * and ? wildcards; \" and ' delimiters are "
              "not needed"},
        {1127, "\\ / : * ? ' \" < > | characters are not allowed in file names"},
        {1142, "Read:"},
        {1162, "Sample: "},
        {1261, "User name; use user@DOMAIN or DOMAIN\\user form if needed."},
        {1269, "Write:"},
        {1271, "You can freely enter executable name and parameters for custom compression, and "
               "chose syntax's construction. Please note that you can also manually change "
               "command's syntax in \"Console\" tab."},
        {1274, "ZipCrypto (legacy)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultEnglishText(c.number), c.text) << "text " << c.number;
}

TEST(DefaultEnglishTexts, SetDefaultTextsReplacesEveryTextAndNothingElse) {
    LanguageState state;
    EXPECT_EQ(state.Text(1), "");
    // A marker in every element makes a text that SetDefaultTexts skipped show up in the
    // comparison below.
    for (std::string& text : state.texts)
        text = "translated";
    // These three fields do not belong to the table and must come through unchanged.
    state.languageName = "de-uml.txt";
    state.languageInfo = "info";
    state.aboutMemo = {"memo"};

    SetDefaultTexts(state);
    ASSERT_EQ(state.texts.size(), static_cast<size_t>(kLanguageTextCount));
    for (int number = 1; number <= kLanguageTextCount; ++number)
        EXPECT_EQ(state.Text(number), DefaultEnglishText(number));
    EXPECT_EQ(state.languageName, "de-uml.txt");
    EXPECT_EQ(state.languageInfo, "info");
    EXPECT_EQ(state.aboutMemo, std::vector<std::string>{"memo"});
}

} // namespace default_english_texts_tests
