#include "AppTestSupport.h"
#include "app/start/MultiSelection.h"
#include "config/ProgramFolders.h"
#include "platform/ChildProcess.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace program_start_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Runs a program file under offscreen in the scratch user's environment; it closes itself after
// the first show, leaving a picture of its main window when screenshot is given.
platform::ProcessOutcome RunClosingAfterShow(const std::string& program,
                                             std::vector<std::string> arguments = {},
                                             const std::string& screenshot = "") {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TESSARO_TEST_CLOSE_AFTER_SHOW", "1", 1);
    if (!screenshot.empty()) ::setenv("TESSARO_TEST_SCREENSHOT", screenshot.c_str(), 1);
    arguments.insert(arguments.begin(), program);
    auto outcome = platform::RunAndCapture(arguments);
    ::unsetenv("TESSARO_TEST_CLOSE_AFTER_SHOW");
    ::unsetenv("TESSARO_TEST_SCREENSHOT");
    return outcome;
}

std::string BuiltProgram() {
    return BuildProgramFolder() + "tessaro";
}

// A copy of the program in a folder of its own, with the res folder beside it, so marker files
// can be put beside the program.
std::string ProgramCopyIn(const testing_support::TempFolder& folder) {
    const std::string program = folder.path() + "tessaro";
    fs::copy_file(BuiltProgram(), program);
    fs::copy_file(BuildProgramFolder() + "tessaro-gui", folder.path() + "tessaro-gui");
    fs::create_directory_symlink(BuildProgramFolder() + "res", folder.path() + "res");
    return program;
}

double MeanLuminance(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3.0;
        }
    return sum / (double(image.width()) * image.height());
}

} // namespace

// The built program starts, shows its main window and closes cleanly, saving its state.
TEST(ProgramStart, StartsAndClosesOffscreenSavingItsState) {
    ScratchUser user;
    // A work folder left from the run, to be removed at the close.
    user.root().Write(user.MadeWorkFolder().substr(user.root().path().size()) + ".qtmp123/file.txt",
                      "x");
    const std::string screenshot = user.root() / "tessaro-started.png";
    auto outcome = RunClosingAfterShow(BuiltProgram(), {}, screenshot);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(fs::exists(user.ConfFile()));
    EXPECT_FALSE(fs::exists(user.WorkFolder()));
    EXPECT_FALSE(fs::exists(user.root().path() + "cache/tessaro/tessaro-tmp"));
    QImage picture(QString::fromStdString(screenshot));
    EXPECT_GE(picture.width(), 600);
}

TEST(ProgramStart, FirstStageSwitchEndsWithZeroWithoutSavingAnything) {
    ScratchUser user;
    // Another launch of the selection collects, so this one only registers its item.
    fs::create_directories(user.TempFolder());
    ::chmod(user.TempFolder().c_str(), 0700);
    ProgramFolders folders;
    InitTempFolders(folders);
    FileLock collector;
    ASSERT_TRUE(collector.TryTake(MultiLockPath(folders, "getmulti")));
    auto outcome = RunClosingAfterShow(BuiltProgram(), {"-add2multi", "/tmp/item"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_FALSE(fs::exists(user.ConfFile()));
}

TEST(ProgramStart, LightMarkerBesideTheProgramGivesTheLightLookElseDark) {
    ScratchUser user;
    testing_support::TempFolder programFolder;
    const std::string program = ProgramCopyIn(programFolder);
    const std::string picture = programFolder.path() + "shot.png";

    auto dark = RunClosingAfterShow(program, {}, picture);
    ASSERT_EQ(dark.exitCode, 0) << dark.output;
    EXPECT_LE(MeanLuminance(QImage(QString::fromStdString(picture))), 128);

    programFolder.Write("dark", "");
    fs::remove(picture);
    RunClosingAfterShow(program, {}, picture);
    EXPECT_LE(MeanLuminance(QImage(QString::fromStdString(picture))), 128) << "dark alone";

    programFolder.Write("light", "");
    fs::remove(picture);
    auto light = RunClosingAfterShow(program, {}, picture);
    ASSERT_EQ(light.exitCode, 0) << light.output;
    EXPECT_GT(MeanLuminance(QImage(QString::fromStdString(picture))), 128);
}

TEST(ProgramStart, LightMarkerIsLookedForBesideTheResolvedProgramFile) {
    ScratchUser user;
    testing_support::TempFolder linkFolder;
    linkFolder.Write("light", "");
    const std::string link = linkFolder.path() + "tessaro";
    fs::create_symlink(BuiltProgram(), link);
    const std::string picture = linkFolder.path() + "shot.png";
    auto outcome = RunClosingAfterShow(link, {}, picture);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_LE(MeanLuminance(QImage(QString::fromStdString(picture))), 128)
        << "the link's folder is not the program's folder";
}

} // namespace program_start_tests
