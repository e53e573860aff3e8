/*
 * Checks how a job list layout becomes text, is split into lines again, is classified line by line
 * and is saved. Tests that read or save a layout mostly use a folder made for the running test and
 * compare exact text, so line ends and the leading mark matter. The failed save gets a small disk
 * of its own that the test fills up. Two text helpers, for memo lines and the layouts folder, come
 * last.
 */
#include "options/JobListLayouts.h"

#include "support/SmallTmpfs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace job_list_layouts_tests {

namespace {

namespace fs = std::filesystem;

class JobListLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep two runs at the same time, or two tests of one
        // run, from sharing a folder.
        dir = fs::temp_directory_path() /
              ("layouts-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Owner rights come back first, because remove_all cannot empty a folder that it may not
        // write to.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(JobListLayoutsTest, FormatHasMarkPathsThenExclusionsThenInclusions) {
    EXPECT_EQ(FormatLayout({"/a/one.txt", "/a/two.txt"}, {"*.tmp"}, {}),
              "\xEF\xBB\xBF/a/one.txt\n/a/two.txt\n*filter* *.tmp\n");
    // An empty exclusion is still written, as the prefix with its trailing space and nothing after
    // it.
    EXPECT_EQ(FormatLayout({}, {"", "x"}, {"*.c"}),
              "\xEF\xBB\xBF*filter* \n*filter* x\n*filter_include* *.c\n");
    // A value holding a line break would change the kind of the lines after it: left out.
    EXPECT_EQ(FormatLayout({"/a/b\nc", "/ok"}, {"*.o\r"}, {}), "\xEF\xBB\xBF/ok\n");
}

TEST_F(JobListLayoutsTest, LinesAreClassifiedByTheirExactPrefix) {
    // The space after the second star belongs to the prefix, and case counts: without that space,
    // or in capitals, the whole line stays a path.
    const struct {
        const char* line;
        LayoutLine::Kind kind;
        const char* text;
    } cases[] = {{"*filter* *.tmp", LayoutLine::Kind::Exclude, "*.tmp"},
                 {"*filter* ", LayoutLine::Kind::Exclude, ""},
                 {"*filter_include* src/*", LayoutLine::Kind::Include, "src/*"},
                 {"*FILTER* x", LayoutLine::Kind::Path, "*FILTER* x"},
                 {"*filter*x", LayoutLine::Kind::Path, "*filter*x"},
                 {"/home/u/file", LayoutLine::Kind::Path, "/home/u/file"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const LayoutLine line = ClassifyLayoutLine(test.line);
        EXPECT_EQ(line.kind, test.kind);
        EXPECT_EQ(line.text, test.text);
    }
}

TEST_F(JobListLayoutsTest, ReaderTakesAnyLineEndAndSkipsMarkAndEmptyLines) {
    const std::vector<std::string> expected = {"/a", "*filter* b", "/c"};
    // CR LF, LF without a final break, and CR alone must all give the same three lines.
    for (const char* bytes : {"\xEF\xBB\xBF/a\r\n*filter* b\r\n\r\n/c\r\n", "/a\n*filter* b\n\n/c",
                              "/a\r*filter* b\r\r/c\r"}) {
        const std::string path = Write("layout.txt", bytes);
        const auto lines = ReadLayoutLines(path);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, expected);
    }
    EXPECT_FALSE(ReadLayoutLines((dir / "missing.txt").string()).has_value());
}

TEST_F(JobListLayoutsTest, LinesLongerThanAnyPathAreLeftOutAndCounted) {
    // Both long lines, 4097 bytes and 2 MiB, vanish while their neighbours survive, so the reader
    // has to find the end of a line it gives up and go on from there.
    const std::string path =
        Write("long.txt", "/a\r" + std::string(4097, 'x') + "\r\n*filter* b\n" +
                              std::string(2u * 1024 * 1024, 'y') + "\n/c");
    size_t dropped = 0;
    const auto lines = ReadLayoutLines(path, &dropped);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (std::vector<std::string>{"/a", "*filter* b", "/c"}));
    EXPECT_EQ(dropped, 2u);
}

TEST_F(JobListLayoutsTest, WrittenLayoutReadsBack) {
    const std::string path = (dir / "saved.txt").string();
    ASSERT_TRUE(WriteLayoutFile(path, FormatLayout({"/x/y"}, {"*.tmp"}, {"*.c"})));
    const auto lines = ReadLayoutLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (std::vector<std::string>{"/x/y", "*filter* *.tmp", "*filter_include* *.c"}));
}

TEST_F(JobListLayoutsTest, FailedSaveLeavesOldFileWhole) {
    testing_support::SmallTmpfs disk("64k");
    ASSERT_TRUE(disk.Mounted()) << testing_support::SmallTmpfs::WhyNotMounted();
    const std::string path = disk / "old.txt";
    std::ofstream(path) << "old layout\n";
    // With no space left the new text cannot be stored, so the old text survives only if it is not
    // cut short before the new one is complete.
    disk.FillLeaving(0);
    EXPECT_FALSE(WriteLayoutFile(path, "new"));
    EXPECT_EQ(Read(path), "old layout\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.path()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, hence the sort. A partial file left by the failed save would
    // show up as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".filler", "old.txt"}));
}

TEST_F(JobListLayoutsTest, MemoLinesAsTheMemoShowsThem) {
    EXPECT_TRUE(MemoLines("").empty());
    EXPECT_EQ(MemoLines("*.tmp"), std::vector<std::string>{"*.tmp"});
    // A final line break ends the last line and adds no empty one, while the empty line in the
    // middle is kept.
    EXPECT_EQ(MemoLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(LayoutFolder("/c/"), "/c/Layouts/");
}

} // namespace

} // namespace job_list_layouts_tests
