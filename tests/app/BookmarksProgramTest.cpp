// The bookmarks of the started program, checked from outside: the dump of its controls, conf.txt
// and bookmarks.txt after the run.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"

#include <gtest/gtest.h>

namespace bookmarks_program_tests {

using namespace app_test;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

bool Visible(const std::string& dump, const std::string& name) {
    const auto line = DumpLine(dump, name);
    EXPECT_EQ(line.size(), 11u) << name;
    return line.size() == 11u && line[1] == "1";
}

} // namespace

TEST(BookmarksProgram, OrganizeShowsThePanelAndHidesItAgainAfterARestart) {
    ScratchUser user;
    FirstRun(user);
    const std::string shown = user.root().path() + "shown.txt";
    const std::string hidden = user.root().path() + "hidden.txt";
    auto outcome =
        RunProgramWith("click MenuItemOpen_organizebookmarks; dump " + shown + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(Visible(ReadText(shown), "StringGridBookmarks"));
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[status bar view]"), "2");

    // Shown since the start: the toggle gives the status bar back.
    outcome = RunProgramWith("click pmbcorganizebookmarks; dump " + hidden + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_FALSE(Visible(ReadText(hidden), "StringGridBookmarks"));
    EXPECT_TRUE(Visible(ReadText(hidden), "PanelBottom"));
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[status bar view]"), "0");
}

TEST(BookmarksProgram, RemoveAllAsksFirstThenLeavesNoBookmark) {
    ScratchUser user;
    FirstRun(user);
    const std::string file = user.ConfFolder() + "bookmarks.txt";
    const std::string before = ReadText(file);
    ASSERT_GT(before.size(), kBom.size());

    auto outcome = RunProgramWith("click mbreset; click bno; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(ReadText(file), before);

    outcome = RunProgramWith("click mbreset; click byes");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    AwaitRestartedInstances(user);
    // The file's line for "no bookmark": the next start writes no defaults in its place.
    EXPECT_EQ(ReadText(file), kBom + " \n");
}

} // namespace bookmarks_program_tests
