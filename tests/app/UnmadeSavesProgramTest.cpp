// What is not saved says why, and leaves nothing half made, checked from outside with the built
// program: a schedule refused for another user's link names the reason; a schedule crontab cannot
// take leaves no script behind; a copy saved where the user may not write, or onto another user's
// link, is not saved and says so; a named pipe among the archive page's inputs is named with why
// it is left out, alone or beside a file that is archived.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace unmade_saves_tests {

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;

// Another ordinary user, owner of the links in the way.
constexpr int kOtherUser = 61001;

class UnmadeSaves : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_test::FirstRun(user);
        testing_support::WriteScratchFile(dir + "D/a.txt", "alpha");
    }
    std::string Scheduled() const { return user.ConfFolder() + "Scheduled scripts/roads.sh"; }

    app_test::ScratchUser user;
    std::string dir = user.root().path() + "w/";
};

} // namespace

// The schedule's script would be written through another user's link: refused with the reason,
// the file the link leads to as it was.
TEST_F(UnmadeSaves, AScheduleOntoAnotherUsersLinkSaysWhy) {
    testing_support::WriteScratchFile(dir + "victim.sh", "victim");
    fs::create_directories(user.ConfFolder() + "Scheduled scripts");
    fs::create_symlink(dir + "victim.sh", Scheduled());
    ASSERT_EQ(::lchown(Scheduled().c_str(), kOtherUser, kOtherUser), 0);
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-add2archive", dir + "D/"},
         .folder = dir,
         .steps = "waitfor StringGridAdd[1]; set EditAddName=" + dir +
                  "D; click LabelTitleAdd4; set schedaddname=roads; set schedaddschedule=6; "
                  "click BSchedule; waitfor FormDlg/bok; click bok; close"});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_NE(ended.errors.find("dialog: Error: Cannot create schedule"), std::string::npos)
        << ended.errors;
    EXPECT_NE(ended.errors.find("it is a link of another user"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("Unknown error"), std::string::npos) << ended.errors;
    EXPECT_EQ(ReadWholeFile(dir + "victim.sh"), "victim");
    EXPECT_TRUE(fs::is_symlink(Scheduled()));
}

// A daily schedule where no crontab can be started: refused with words, and "Scheduled
// scripts" holds no script of it.
TEST_F(UnmadeSaves, AScheduleWithoutCrontabLeavesNoScript) {
    const std::string noPrograms = user.root().path() + "no-programs/";
    fs::create_directories(noPrograms);
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-add2archive", dir + "D/"},
         .folder = dir,
         .steps = "waitfor StringGridAdd[1]; set EditAddName=" + dir +
                  "D; click LabelTitleAdd4; set schedaddname=roads; set schedaddschedule=1; "
                  "click BSchedule; waitfor FormDlg/bok; click bok; close",
         .environment = {{"PATH", noPrograms}}});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_NE(ended.errors.find("The crontab program cannot be started"), std::string::npos)
        << ended.errors;
    EXPECT_FALSE(fs::exists(Scheduled()));
    EXPECT_TRUE(!fs::exists(user.ConfFolder() + "Scheduled scripts") ||
                fs::is_empty(user.ConfFolder() + "Scheduled scripts"));
}

// "Save a copy" of a file into a folder the user may not write, and onto another user's link in
// a shared folder (sticky, as /tmp is), replacing it when asked: nothing is saved, and the window
// says where and why.
TEST_F(UnmadeSaves, ACopyNotSavedSaysWhy) {
    const std::string locked = user.root().path() + "locked/";
    const std::string shared = user.root().path() + "shared/";
    fs::create_directories(locked);
    fs::create_directories(shared);
    testing_support::WriteScratchFile(dir + "other.txt", "other");
    fs::create_symlink(dir + "other.txt", shared + "onto.txt");
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, app_test::kOrdinaryUser));
    // root's: no ordinary user writes there.
    ASSERT_EQ(::chown(locked.c_str(), 0, 0), 0);
    ::chmod(locked.c_str(), 0755);
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    ::chmod(shared.c_str(), 01777);
    ASSERT_EQ(::lchown((shared + "onto.txt").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chown((dir + "other.txt").c_str(), kOtherUser, kOtherUser), 0);
    ::chmod((dir + "other.txt").c_str(), 0666);
    for (const auto& [target, asked] :
         {std::pair{locked + "a.txt", ""},
          std::pair{shared + "onto.txt", "waitfor FormDlg/byes; click byes; "}}) {
        SCOPED_TRACE(target);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2open", dir + "D/"},
             .folder = dir,
             .steps =
                 "file " + target +
                 "; waitfor ListViewBrowser[0]; click ListViewBrowser[0]; click po_savecopy; " +
                 asked + "waitfor FormDlg/bok; click bok; close",
             .asUser = app_test::kOrdinaryUser});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
        EXPECT_NE(ended.errors.find("dialog: Error: The copy was not saved as " + target),
                  std::string::npos)
            << ended.errors;
    }
    EXPECT_FALSE(fs::exists(locked + "a.txt"));
    EXPECT_EQ(ReadWholeFile(dir + "other.txt"), "other");
    EXPECT_TRUE(fs::is_symlink(shared + "onto.txt"));
}

// A named pipe among the inputs of "-add27z": named with why it is left out; alone, nothing is
// made and the run ends with 2; beside a file, the file is archived.
TEST_F(UnmadeSaves, ANamedPipeAmongTheInputsIsNamed) {
    const std::string pipe = dir + "D/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "alone" : "beside a file");
        std::vector<std::string> arguments = {"-add27z", pipe};
        if (!alone) arguments.push_back(dir + "D/a.txt");
        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = arguments,
                                .folder = dir,
                                .steps = "waitfor FormDlg/bok; click bok",
                                .limitSeconds = 120});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_NE(ended.errors.find("dialog: Warning: Left out of the archive"), std::string::npos)
            << ended.errors;
        EXPECT_NE(ended.errors.find("\\r\\n" + pipe + ": a named pipe"), std::string::npos)
            << ended.errors;
        EXPECT_EQ(ended.code, alone ? 2 : 0) << ended.errors;
    }
    // The archive is named after the folder of its inputs.
    const platform::ProcessOutcome listed =
        platform::RunAndCapture({"7zz", "l", "-ba", dir + "D/D.7z"});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("a.txt"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("pipe"), std::string::npos) << listed.output;
}

} // namespace unmade_saves_tests
