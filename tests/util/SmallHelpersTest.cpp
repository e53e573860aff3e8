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
}

// The panel's height is what the work area leaves free at the bottom of the screen.
TEST(SmallHelpers, TaskbarHeightFromTheWorkArea) {
    const ScreenArea screen{0, 0, 1920, 1080};
    const struct {
        ScreenArea work;
        int32_t height;
    } cases[] = {
        {{0, 0, 1920, 1040}, 40},  // a panel at the bottom
        {{0, 32, 1920, 1048}, 0},  // a panel at the top only
        {{0, 27, 1920, 1005}, 48}, // panels at the top and the bottom
        {{64, 0, 1856, 1080}, 0},  // a dock at the left
        {{0, 0, 1920, 1080}, 0},   // no panel
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTaskbarHeight(screen, c.work), c.height) << c.work.top << " " << c.work.height;
    // A second screen to the right of the first, with its own panel.
    EXPECT_EQ(GetTaskbarHeight({1920, 0, 1280, 1024}, {1920, 0, 1280, 994}), 30);
}

} // namespace small_helpers_tests
