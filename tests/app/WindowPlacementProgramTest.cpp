// The started program keeps its window where the user left it: maximised after a visit to the
// extract page, and its saved bounds on the screen it starts on.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace window_placement_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Replaces the whole configuration file with the text given. The temporary stream closes at the
// end of the statement, so everything is on disk before the program is started.
void WriteConf(const ScratchUser& user, const std::string& conf) {
    std::ofstream(user.ConfFile(), std::ios::binary) << conf;
}

// The program run with steps on a screen of width x height pixels.
platform::ProcessOutcome RunOnScreen(const ScratchUser& user, int width, int height,
                                     const std::string& steps) {
    // Qt's offscreen platform reads its screens from this file, so a test can choose the size
    // instead of using the default one.
    const std::string config = user.root().path() + "screen.json";
    std::ofstream(config) << "{\"screens\": [{\"name\": \"one\", \"x\": 0, \"y\": 0, \"width\": "
                          << width << ", \"height\": " << height
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    // The child inherits the platform and the steps from this process's environment. Both are put
    // back afterwards, so a later run here neither repeats the steps nor uses this screen.
    auto outcome = platform::RunAndCapture({BuildProgramFolder() + "tessaro"});
    ::unsetenv("TESSARO_TEST_STEPS");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return outcome;
}

// The leading "0" lets an empty field read as 0 where `std::stoi` would throw; "1600" becomes
// "01600" and is still read as decimal 1600. A field past the end gives -1.
int Field(const std::vector<std::string>& line, size_t at) {
    return line.size() > at ? std::stoi("0" + line[at]) : -1;
}

TEST(WindowPlacementProgram, BackFromTheExtractPageTheWindowIsStillMaximised) {
    ScratchUser user;
    FirstRun(user);
    // The first run has to come before this, as it leaves the configuration file that is edited
    // here.
    WriteConf(user, WithConfValue(ReadText(user.ConfFile()), "[maximized status]", "1"));
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunOnScreen(user, 1600, 1000,
                               "waitfor Formkivch; page extract; page open; page extract; "
                               "click ButtonExtCancel; waitfor PanelOpen; dump " +
                                   dump + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::vector<std::string> window = DumpLine(ReadText(dump), "Formkivch");
    // Guards the direct index into the line just below.
    ASSERT_EQ(window.size(), 11u);
    EXPECT_EQ(window[3], "1") << "not maximised";
    EXPECT_LE(Field(window, 4) + Field(window, 6), 1600);
    // On a screen 1600 wide, at least 1500 means the window really fills it, beyond merely
    // reporting the state.
    EXPECT_GE(Field(window, 6), 1500);
    // The state is what the next start finds.
    EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), "[maximized status]"), "1");
}

TEST(WindowPlacementProgram, SavedBoundsPastTheScreensEdgeStartOnTheScreen) {
    ScratchUser user;
    FirstRun(user);
    std::string conf = ReadText(user.ConfFile());
    conf = WithConfValue(conf, "[maximized status]", "0");
    // Left 288 plus width 1360 ends at 1648, which is 48 pixels past the 1600 wide screen.
    // Vertically 64 plus 600 fits into 1000, so only the horizontal placement is put to the test.
    conf = WithConfValue(conf, "[left]", "288");
    conf = WithConfValue(conf, "[top]", "64");
    conf = WithConfValue(conf, "[width]", "1360");
    conf = WithConfValue(conf, "[height]", "600");
    WriteConf(user, conf);
    const std::string dump = user.root().path() + "dump.txt";
    auto outcome = RunOnScreen(
        user, 1600, 1000, "waitfor Formkivch; page extract; page open; dump " + dump + "; close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::vector<std::string> window = DumpLine(ReadText(dump), "Formkivch");
    ASSERT_EQ(window.size(), 11u);
    EXPECT_EQ(window[3], "0");
    EXPECT_GE(Field(window, 4), 0);
    // At the full width of 1360 this holds only if the left edge has come down from 288 to 240 or
    // less.
    EXPECT_LE(Field(window, 4) + Field(window, 6), 1600);
    EXPECT_GE(Field(window, 6), 1024); // moved, not shrunk, where it fits
}

} // namespace

} // namespace window_placement_program_tests
