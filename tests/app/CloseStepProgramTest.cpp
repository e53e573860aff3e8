// The "close" step of the started program: it ends the program from any page, also when a task
// window still shows its finished run, whatever steps follow, so no process is left behind.
#include "ProgramRunSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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

} // namespace close_step_program_tests
