// Configuration profiles saved and loaded by the built program in a scratch home, the dialogs
// answered by the steps and the archives made by the real 7z.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace profiles_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

std::string ProfileOf(const ScratchUser& user, const std::string& name) {
    return user.ConfFolder() + "Profiles/" + name + ".profile.7z";
}

std::string SaveSteps(const std::string& name) {
    return "file " + name +
           "; click msaveprofile; click bno; waitfor FormDlg/bok; click bok; close";
}

} // namespace

TEST(ProfilesProgram, ASavedProfileLoadsBackAndTheProgramRestarts) {
    ScratchUser user;
    FirstRun(user);
    user.root().Write("config/tessaro/Scripts/mine.sh", "echo mine\n");
    auto saved = RunProgramWith(SaveSteps("work.profile.7z"));
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    const std::string profile = ProfileOf(user, "work"); // no doubled extension
    EXPECT_NE(saved.output.find("dialog: Info: Done " + profile), std::string::npos)
        << saved.output;
    ASSERT_TRUE(fs::is_regular_file(profile));

    // Changes made after the save are undone by the load.
    user.root().Write("config/tessaro/bookmarks.txt", "changed since\n");
    user.root().Write("config/tessaro/pm", "passwords\n");
    fs::remove_all(user.ConfFolder() + "Scripts");
    auto loaded = RunProgramWith("file " + profile + "; click mloadprofile; click byes");
    EXPECT_EQ(loaded.exitCode, 0) << loaded.output;
    AwaitRestartedInstances(user);
    EXPECT_EQ(ReadText(user.ConfFolder() + "Scripts/mine.sh"), "echo mine\n");
    EXPECT_NE(ReadText(user.ConfFolder() + "bookmarks.txt").find("Computer's root"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(user.ConfFolder() + "pm"));
    EXPECT_TRUE(fs::exists(profile)) << "the profiles stay";
}

TEST(ProfilesProgram, AProfileThatCannotBeLoadedShowsTheErrorAndChangesNothing) {
    ScratchUser user;
    FirstRun(user);
    FirstRun(user); // the second start leaves conf-lastgood.txt, as every later one does
    // An entry that leads out of the folder it is unpacked into.
    user.root().Write("made/w/x", "planted\n");
    fs::create_directories(user.root().path() + "made/w/in");
    const std::string profile = ProfileOf(user, "dotdot");
    fs::create_directories(user.ConfFolder() + "Profiles");
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-spf", profile, "../x"}, {},
                                      user.root().path() + "made/w/in")
                  .exitCode,
              0);
    const auto before = testing_support::TreeSnapshot(user.root().path() + "config");
    auto outcome =
        RunProgramWith("file " + profile +
                       "; click mloadprofile; click byes; waitfor FormDlg/bok; click bok; close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find(": Error " + profile), std::string::npos) << outcome.output;
    // The program went on after the error (the close step found it) and saved nothing new.
    EXPECT_EQ(testing_support::TreeSnapshot(user.root().path() + "config"), before);
}

} // namespace profiles_program_tests
