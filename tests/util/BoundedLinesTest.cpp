/*
 * Reads small and large files through ReadBoundedTextLines and compares the lines kept with the
 * indexes of those dropped for their length. A dropped line leaves an empty text in its place, so
 * later lines keep their numbers, and the list of indexes tells it from a line that was empty in
 * the file.
 */
#include "util/BoundedLines.h"

#include "support/TempFolder.h"

#include <climits>
#include <gtest/gtest.h>

namespace bounded_lines_tests {

using testing_support::TempFolder;

TEST(BoundedLines, LongLinesKeepTheirPlaceEmptyAndAreCounted) {
    TempFolder folder;
    // The limit passed below is 8, so these are the longest line kept and the shortest one
    // dropped.
    const std::string atLimit(8, 'k'), overLimit(9, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        bool crEndsLine;
        std::vector<std::string> lines;
        std::vector<size_t> dropped;
    };
    // Neither the line end nor the byte order mark counts toward the limit: eight characters stay
    // even with CR LF after them or the mark before them. A mark alone makes no line, but a mark
    // with a line end makes one empty line.
    const Case cases[] = {
        {"lf", "a\n" + overLimit + "\nb", false, {"a", "", "b"}, {1}},
        {"crlf at the limit",
         atLimit + "\r\n" + overLimit + "\r\nc\r\n",
         false,
         {atLimit, "", "c"},
         {1}},
        {"mark", "\xEF\xBB\xBF" + atLimit + "\n", false, {atLimit}, {}},
        {"mark on a long line", "\xEF\xBB\xBF" + overLimit + "\n", false, {""}, {0}},
        {"empty lines", "\n\n", false, {"", ""}, {}},
        {"mark alone", "\xEF\xBB\xBF", false, {}, {}},
        {"mark and a line end", "\xEF\xBB\xBF\n", false, {""}, {}},
        {"lone cr inside a line", "a\rb\n", false, {"a\rb"}, {}},
        {"lone cr ends a line", "a\r" + overLimit + "\r\nb\r", true, {"a", "", "b"}, {1}},
        {"last line long, no end", "a\n" + overLimit, false, {"a", ""}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("f.txt", c.bytes);
        const auto read = ReadBoundedTextLines(path, 8, c.crEndsLine);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->lines, c.lines);
        EXPECT_EQ(read->dropped, c.dropped);
    }
    EXPECT_FALSE(ReadBoundedTextLines(folder / "missing.txt", 8).has_value());
    // A folder gives no result, just like a missing file, and not an empty list.
    EXPECT_FALSE(ReadBoundedTextLines(folder.path(), 8).has_value());
}

// A line of many megabytes read in blocks far larger than the limit, with short lines around it.
TEST(BoundedLines, HugeLineAmongShortOnes) {
    TempFolder folder;
    const std::string path =
        folder.Write("big.txt", "/first\n" + std::string(3u * 1024 * 1024, 'h') + "\n/last\n");
    const auto read = ReadBoundedTextLines(path, LongestKeptLine());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->lines, (std::vector<std::string>{"/first", "", "/last"}));
    EXPECT_EQ(read->dropped, std::vector<size_t>{1});
    EXPECT_EQ(LongestKeptLine(), size_t(PATH_MAX));
    EXPECT_EQ(LinesLeftOutMessage("/c/b.txt", 1, 4096),
              "1 line longer than 4096 bytes left out of /c/b.txt");
    EXPECT_EQ(LinesLeftOutMessage("/c/b.txt", 3, 4096),
              "3 lines longer than 4096 bytes left out of /c/b.txt");
}

} // namespace bounded_lines_tests
