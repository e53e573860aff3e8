// Lines longer than any path in the user's files, checked from outside: such a line is never held,
// its entry is left out with one message naming the file and the count, and the start stays quick.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"

#include <gtest/gtest.h>

namespace oversized_lines_program_tests {

using namespace app_test;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHugeLine(50u * 1024 * 1024, 'a'); // took the start past a minute

std::string BookmarkBlock(const std::string& path) {
    return "0\n" + path + "\n*\n\n\n\n\n\n";
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(OversizedLinesProgram, BookmarksWithHugeLinesAreLeftOutWithOneMessage) {
    ScratchUser user;
    FirstRun(user);
    const std::string file = user.ConfFolder() + "bookmarks.txt";
    const std::string first = user.root().path() + "first/";
    const std::string last = user.root().path() + "last/";
    ASSERT_TRUE(platform::WriteFileAtomically(
        file, kBom + BookmarkBlock(first) + BookmarkBlock(kHugeLine) +
                  BookmarkBlock(std::string(4097, 'b')) + BookmarkBlock(last)));

    const std::string dump = user.root().path() + "dump.txt";
    ProgramRun run;
    run.steps = "waitfor FormDlg/bok; click bok; dump " + dump + "; close";
    const ProgramEnd end = RunToEnd(run);
    ASSERT_TRUE(end.byItself) << end.errors;
    EXPECT_EQ(end.code, 0) << end.errors;
    EXPECT_EQ(Count(end.errors, "dialog: "), 1u) << end.errors.substr(0, 2000);
    EXPECT_NE(
        end.errors.find("dialog: Warning: 2 lines longer than 4096 bytes left out of " + file),
        std::string::npos)
        << end.errors.substr(0, 2000);
    // The header row, then the two bookmarks that could be read.
    const std::string rows = ReadText(dump);
    const std::vector<std::string> one = DumpLine(rows, "StringGridBookmarks[1]");
    const std::vector<std::string> two = DumpLine(rows, "StringGridBookmarks[2]");
    ASSERT_GE(one.size(), 4u);
    ASSERT_GE(two.size(), 4u);
    EXPECT_EQ(one[3], first);
    EXPECT_EQ(two[3], last);
    EXPECT_TRUE(DumpLine(rows, "StringGridBookmarks[3]").empty());
    // Saved at the close without what was left out.
    const std::string saved = ReadText(file);
    EXPECT_LT(saved.size(), 1000u);
    EXPECT_NE(saved.find("\n" + first + "\n"), std::string::npos);
    EXPECT_NE(saved.find("\n" + last + "\n"), std::string::npos);
}

TEST(OversizedLinesProgram, JobListWithAHugeLineSaysWhatWasLeftOut) {
    ScratchUser user;
    FirstRun(user);
    const std::string layout = user.root().path() + "jobs.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(layout, user.root().path() + "\n" + kHugeLine +
                                                          "\n*filter* *.tmp\n"));
    std::string conf = ReadText(user.ConfFile());
    conf = WithConfValue(conf, "[load layout at startup]", "1");
    conf = WithConfValue(conf, "[load layout at startup]", layout, 2);
    ASSERT_TRUE(platform::WriteFileAtomically(user.ConfFile(), conf));

    ProgramRun run;
    run.steps = "waitfor FormDlg/bok; click bok; close";
    const ProgramEnd end = RunToEnd(run);
    ASSERT_TRUE(end.byItself) << end.errors;
    EXPECT_EQ(end.code, 0) << end.errors;
    EXPECT_EQ(Count(end.errors, "dialog: "), 1u) << end.errors.substr(0, 2000);
    EXPECT_NE(
        end.errors.find("dialog: Warning: 1 line longer than 4096 bytes left out of " + layout),
        std::string::npos)
        << end.errors.substr(0, 2000);
}

} // namespace oversized_lines_program_tests
