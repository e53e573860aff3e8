#include "ProgramRunSupport.h"
#include "support/ScratchTree.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace going_up_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::DumpLine;
using app_test::ReadText;
using app_test::RunProgramWith;

// The built program, started on a folder or archive of the test, steered by test steps.
class GoingUpProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "u/";
        for (const char* name :
             {"a/sub/inner.txt", "a/z.txt", "src/a.txt", "src/docs/b.txt", "src/docs/img/c.txt"})
            testing_support::WriteScratchFile(dir + name, name);
        const auto made = platform::RunAndCapture(
            {"7zz", "a", "-bd", dir + "t.7z", "a.txt", "docs"}, {}, dir + "src");
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    app_test::ScratchUser user;
    std::string dir;
};

} // namespace

// Backspace goes up one level, in folders and inside archives, and the level left is the row
// marked and current.
TEST_F(GoingUpProgramTest, BackspaceGoesUpAndTheLevelLeftIsSelected) {
    struct Case {
        std::string opened;
        std::string entered;  // the first row once inside
        std::string left;     // the first row after Backspace: the level left
        std::string second;   // the second row there
        std::string location; // EditOpenIn after Backspace
    } cases[] = {
        {dir + "a/", "inner.txt", "sub", "z.txt", dir + "a/"},
        {dir + "t.7z", "img", "docs", "a.txt", dir + "t.7z"},
    };
    for (const Case& c : cases) {
        const std::string dump = user.root().path() + "dump-" + c.entered + ".txt";
        const std::string steps = "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; "
                                  "key Return; waitfor ListViewBrowser[0]=" +
                                  c.entered +
                                  "; key Backspace; waitfor ListViewBrowser[1]=" + c.second +
                                  "; dump " + dump + "; close";
        const auto run = RunProgramWith(steps, {"-ext2open", c.opened});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string text = ReadText(dump);
        const auto row = DumpLine(text, "ListViewBrowser[0]");
        ASSERT_FALSE(row.empty()) << text;
        EXPECT_EQ(row[1], c.left);
        EXPECT_EQ(row.back(), "selected") << c.opened;
        EXPECT_EQ(DumpLine(text, "EditOpenIn").at(8), c.location);
    }
}

} // namespace going_up_program_tests
