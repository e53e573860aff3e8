#include "util/SmallHelpers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace small_helpers_tests {

TEST(SmallHelpers, ReadTextFileLinesSkipsTheMarkAndEmptyLines) {
    testing_support::TempFolder temp;
    std::vector<std::string> lines = {"old"};
    const std::string path = temp.Write("list.txt", "\xEF\xBB\xBF"
                                                    "first\r\n\r\nsecond\n\n");
    EXPECT_EQ(ReadTextFileLines(path, lines), kLinesRead);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));

    lines = {"kept"};
    EXPECT_EQ(ReadTextFileLines(temp.Write("empty.txt", ""), lines), kNoLines);
    EXPECT_EQ(ReadTextFileLines(temp.Write("blank.txt", "\n\r\n\n"), lines), kNoLines);
    EXPECT_EQ(ReadTextFileLines(temp / "missing.txt", lines), kLinesUnreadable);
    EXPECT_EQ(ReadTextFileLines(temp.path(), lines), kLinesUnreadable);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept"}));

    // Only a leading mark is skipped; blanks inside a line are kept.
    EXPECT_EQ(ReadTextFileLines(temp.Write("mid.txt", " a \n\xEF\xBB\xBFz"), lines), kLinesRead);
    EXPECT_EQ(lines, (std::vector<std::string>{" a ", "\xEF\xBB\xBFz"}));
}

TEST(SmallHelpers, QuoteOrFailRefusesTextThatWouldSplit) {
    std::string s = "pass\"word";
    EXPECT_EQ(QuoteOrFail("", s), -1);
    EXPECT_EQ(s, "pass\"word");
    s = "word";
    EXPECT_EQ(QuoteOrFail("-p\"", s), -1);
    EXPECT_EQ(s, "word");
    s = "my secret";
    EXPECT_EQ(QuoteOrFail("-p", s), 0);
    EXPECT_EQ(s, "\"-pmy secret\"");
}

TEST(SmallHelpers, PipesWebAddressAndTaskbar) {
    std::string s = "a|b||c";
    PipesToSlashes(s);
    EXPECT_EQ(s, "a/b//c");
    s = "no pipes";
    PipesToSlashes(s);
    EXPECT_EQ(s, "no pipes");

    std::string address, extra = "x";
    GetProjectWebAddress(address, extra);
    EXPECT_EQ(address.rfind("https://", 0), 0u);
    EXPECT_EQ(address.back(), '/');
    EXPECT_EQ(extra, "");
    EXPECT_EQ(GetTaskbarHeight(), 0);
}

} // namespace small_helpers_tests
