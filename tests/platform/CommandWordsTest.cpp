#include "platform/CommandWords.h"

#include <gtest/gtest.h>

namespace command_words_tests {

using platform::SplitCommandWords;
using Words = std::vector<std::string>;

TEST(SplitCommandWords, DoubleQuotesKeepBlanksInOneWord) {
    EXPECT_EQ(SplitCommandWords(R"("/opt/my tools/7z" a "out put.7z" -mx9)", false),
              (Words{"/opt/my tools/7z", "a", "out put.7z", "-mx9"}));
    EXPECT_EQ(SplitCommandWords("a\t b\r\nc", false), (Words{"a", "b", "c"}));
    EXPECT_EQ(SplitCommandWords(R"(x "" y)", false), (Words{"x", "", "y"}));
    EXPECT_EQ(SplitCommandWords("", false), Words{});
}

TEST(SplitCommandWords, SingleQuotesOnlyWhenAsked) {
    EXPECT_EQ(SplitCommandWords("prog 'b c'", false), (Words{"prog", "'b", "c'"}));
    EXPECT_EQ(SplitCommandWords("prog 'b c'", true), (Words{"prog", "b c"}));
    // A quote of the other kind inside a run stays part of the word.
    EXPECT_EQ(SplitCommandWords(R"(prog 'say "hi"' "it's")", true),
              (Words{"prog", R"(say "hi")", "it's"}));
    // Inside a run its quote written twice is one quote of the word.
    EXPECT_EQ(SplitCommandWords(R"(prog "a""b" "" """" "x""")", false),
              (Words{"prog", R"(a"b)", "", "\"", "x\""}));
    EXPECT_EQ(SplitCommandWords(R"(prog 'it''s' "say ''hi''")", true),
              (Words{"prog", "it's", "say ''hi''"}));
    // Backslashes are ordinary characters.
    EXPECT_EQ(SplitCommandWords(R"(prog a\"b c")", false), (Words{"prog", R"(a\b c)"}));
}

} // namespace command_words_tests
