// The "close" step of the started program: it ends the program from any page, also when a task
// window still shows its finished run, whatever steps follow, so no process is left behind.
#include "ProgramRunSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace close_step_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

TEST(CloseStep, EndsTheProgramFromAnyPage) {
    ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir);
    std::ofstream(dir + "a.txt") << std::string(3000, 'a');
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", "a.7z", "a.txt"}, {}, dir).exitCode, 0);
    // Stored, with one byte of its data changed: it opens, and its extraction fails.
    ASSERT_EQ(
        platform::RunAndCapture({"7zz", "a", "-bd", "-mx0", "bad.7z", "a.txt"}, {}, dir).exitCode,
        0);
    {
        std::fstream file(dir + "bad.7z", std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(32 + 100);
        file.put('b');
    }
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string steps;
        int code; // the failed extraction of a run started for it ends with its code
    } cases[] = {
        {"the archive page", {"-ext2open", dir}, "waitfor Formkivch; page archive", 0},
        {"the extract page", {"-ext2open", dir}, "waitfor Formkivch; page extract", 0},
        {"a failed extraction's report kept open",
         {"-ext2main", dir + "bad.7z"},
         "waitfor Formkivch; click ButtonExtOk; waitfor FormGwrap=Error",
         2},
        {"a test's report kept open",
         {"-ext2open", dir + "a.7z"},
         "waitfor ListViewBrowser[0]; click ButtonUn7zaTest; waitfor FormGwrap=Done",
         0},
    };
    for (const auto& c : cases) {
        const ProgramEnd ended = RunToEnd({.arguments = c.arguments,
                                           .folder = dir,
                                           .steps = c.steps + "; close; wait 100",
                                           .environment = {{"QT_QPA_PLATFORM", "offscreen"}},
                                           .limitSeconds = 90});
        EXPECT_TRUE(ended.byItself) << c.what;
        EXPECT_EQ(ended.code, c.code) << c.what << ": " << ended.errors;
    }
}

// The window closed while the extraction of a zpaq archive makes the archive's private copy away
// from the window's thread (held at its first bytes until the steps go on after the close), before
// the busy window of that work shows and while it is up: the program ends, and nothing of the run
// is left in the output folder.
TEST(CloseStep, EndsTheProgramWhileAnArchiveIsCopiedForItsTool) {
    const struct {
        const char* what;
        std::string beforeClose;
    } cases[] = {
        {"at once", ""},
        {"with the busy window up", "waitfor FormBusy; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchUser user;
        const std::string dir = user.root().path() + "d/";
        fs::create_directories(dir + "src");
        fs::create_directories(dir + "A");
        std::ofstream(dir + "src/note.txt") << "a note";
        ASSERT_EQ(
            platform::RunAndCapture({"zpaq", "a", dir + "A/n.zpaq", "note.txt"}, {}, dir + "src")
                .exitCode,
            0);
        const ProgramEnd ended =
            RunToEnd({.arguments = {"-ext2main", dir + "A/n.zpaq"},
                      .steps = "waitfor Formkivch; click ButtonExtOk; waitfor file " + dir +
                               "held; " + c.beforeClose + "close; dump " + dir + "go-on",
                      .environment = {{"QT_QPA_PLATFORM", "offscreen"},
                                      {"LD_PRELOAD", HOLD_BEFORE_STEP},
                                      {"HOLD_IN", dir},
                                      {"HOLD_FILE_COPY", "1"}},
                      .limitSeconds = 30});
        // Let go, should the program have ended otherwise.
        std::ofstream(dir + "go-on") << "";
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_TRUE(fs::exists(dir + "held"));
        std::vector<std::string> output;
        for (const auto& item : fs::directory_iterator(dir + "A"))
            output.push_back(item.path().filename().string());
        EXPECT_EQ(output, std::vector<std::string>{"n.zpaq"});
    }
}

} // namespace close_step_program_tests
