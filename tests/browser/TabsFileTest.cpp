/*
 * Checks the text form of the saved tabs and the captions made from locations, in memory and
 * without a window. FormatTabsFile writes a byte-order mark, the active tab's position and four
 * lines per tab: kind, path, filter and one more text. ParseTabsFile reads this back and also
 * accepts files without the mark or with CR LF line ends. What cannot be kept is dropped or
 * replaced by a default, and the tests fix which.
 */
#include "browser/TabsFile.h"

#include <gtest/gtest.h>

namespace tabs_file_tests {

using browser::Location;

TEST(TabsFile, CaptionsOfLocations) {
    const struct {
        const char* path;
        const char* include;
        const char* caption;
    } cases[] = {
        {"/work/src/", "*", "<src>"},       {"/", "*", "</>"},
        {"/d/a.7z", "docs/img/*", "<img>"}, {"/d/a.7z", "*", "<a.7z>"},
        {"/d/x/", "*.txt", "<*.txt>"},      {"/d/a.7z", "*.txt", "<*.txt>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::TabCaptionFromLocation(c.path, c.include), c.caption) << c.path;
    EXPECT_EQ(browser::MakeTabCaption("<src>"), "src");
    EXPECT_EQ(browser::MakeTabCaption("<>"), "<>");
    EXPECT_EQ(browser::MakeTabCaption("src"), "src");
}

// The label is stored as a number: Browsing 0, Flat view 1, Found 2. "Searching..." is also
// written as 0, so it comes back as Browsing.
TEST(TabsFile, WrittenFormAndRoundTrip) {
    const std::vector<Location> tabs = {{"Browsing", "/fx/a/", "*", ""},
                                        {"Flat view", "/fx/b/", "*", ""},
                                        {"Found", "/fx/c/", "*.txt", "x"},
                                        {"Searching...", "/fx/d/", "*", ""}};
    const std::string file = browser::FormatTabsFile(tabs, 1, {});
    // The literal is split after the mark because a hex escape takes in following hex digits, and
    // the "1" would become part of it.
    EXPECT_EQ(file, "\xEF\xBB\xBF"
                    "1\n0\n/fx/a/\n*\n\n1\n/fx/b/\n*\n\n2\n/fx/c/\n*.txt\nx\n0\n/fx/d/\n*\n\n");
    const browser::TabsFileContent read = browser::ParseTabsFile(file, {});
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(read.activePosition, 1u);
    ASSERT_EQ(read.tabs.size(), 4u);
    EXPECT_EQ(read.tabs[2], tabs[2]);
    EXPECT_EQ(read.tabs[3].modeLabel, "Browsing");
    EXPECT_EQ(browser::FormatTabsFile({}, std::nullopt, {}), "\xEF\xBB\xBF");
}

// The format is line based, so a break inside a path or filter would shift the lines after it. Of
// three tabs just b is written, and active position 1 becomes 0.
TEST(TabsFile, ALocationWithALineBreakIsLeftOutAndTheActivePositionFollows) {
    const std::vector<Location> tabs = {{"Browsing", "/fx/new\nline/", "*", ""},
                                        {"Browsing", "/fx/b/", "*", ""},
                                        {"Browsing", "/fx/c/", "*\r", ""}};
    const std::string file = browser::FormatTabsFile(tabs, 1, {});
    EXPECT_EQ(file, "\xEF\xBB\xBF"
                    "0\n0\n/fx/b/\n*\n\n");
    // The active tab itself left out: the first tab written is active.
    std::vector<std::string> leftOut;
    EXPECT_EQ(browser::FormatTabsFile(tabs, 0, {}, &leftOut), file);
    // Each tab left out is named, to be told.
    EXPECT_EQ(leftOut, (std::vector<std::string>{"/fx/new\nline/", "/fx/c/"}));
}

// An active position outside the list falls back to 0. A blank kind line ends the list without
// failure, whereas a kind that is not a number sets failed but keeps the tabs read so far.
TEST(TabsFile, ReadingCases) {
    const struct {
        const char* name;
        std::string content;
        size_t tabs;
        size_t active;
        bool failed;
    } cases[] = {
        {"CR LF lines",
         "\xEF\xBB\xBF"
         "1\r\n0\r\n/a/\r\n*\r\n\r\n1\r\n/b/\r\n*\r\n\r\n",
         2, 1, false},
        {"no byte-order mark", "0\n0\n/a/\n*\n\n", 1, 0, false},
        {"active past the tabs", "7\n0\n/a/\n*\n\n0\n/b/\n*\n\n", 2, 0, false},
        {"negative active", "-1\n0\n/a/\n*\n\n", 1, 0, false},
        {"blank kind ends the list", "0\n0\n/a/\n*\n\n \n0\n/b/\n*\n\n", 1, 0, false},
        {"odd kinds are Browsing", "0\n7\n/a/\n*\n\n-1\n/b/\n*\n\n", 2, 0, false},
        {"broken kind keeps the tabs before", "1\n0\n/a/\n*\n\nx\n/b/\n*\n\n", 1, 0, true},
        {"broken line 1", "one\n0\n/a/\n*\n\n", 0, 0, true},
        {"empty file", "", 0, 0, true},
        {"byte-order mark only", "\xEF\xBB\xBF", 0, 0, true},
        {"last record cut short", "0\n0\n/a/", 1, 0, false},
    };
    for (const auto& c : cases) {
        const browser::TabsFileContent read = browser::ParseTabsFile(c.content, {});
        EXPECT_EQ(read.tabs.size(), c.tabs) << c.name;
        EXPECT_EQ(read.activePosition, c.active) << c.name;
        EXPECT_EQ(read.failed, c.failed) << c.name;
    }
    // With 300 records, reading stops at 255 tabs.
    std::string many = "0\n";
    for (int n = 0; n < 300; ++n)
        many += "0\n/t" + std::to_string(n) + "/\n*\n\n";
    EXPECT_EQ(browser::ParseTabsFile(many, {}).tabs.size(), 255u);
}

} // namespace tabs_file_tests
