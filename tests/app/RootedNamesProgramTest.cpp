// An archive that holds a rooted name ("/srv/abs.txt", as 7-Zip stores it under -spf) beside
// relative ones, browsed in the started program: every entry is listed at its place.
#include "ProgramRunSupport.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace rooted_names_program_tests {

using namespace app_test;

namespace {

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    for (const std::string& part : Split(path, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

} // namespace

// The top level lists the rooted name's first folder beside the relative names, and the status
// counts them all; going into that folder and back up comes back to the same top level.
TEST(RootedNamesProgram, RootedNameIsListedBesideTheRelativeOnes) {
    ScratchUser user;
    testing_support::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    testing_support::TempFolder temp;
    temp.Write("src/plain.txt", "plain\n");
    temp.Write("src/other.txt", "other\n");
    const std::string rooted = temp.Write("rooted/srv/abs.txt", "abs\n");
    const std::string archive = temp.path() + "mixed.7z";
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"7zz", "a", "-bd", "-spf", archive, rooted},
          std::vector<std::string>{"7zz", "a", "-bd", archive, "plain.txt", "other.txt"}}) {
        const auto made = platform::RunAndCapture(words, {}, temp.path() + "src");
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    const std::vector<std::string> parts = Components(rooted);
    ASSERT_GE(parts.size(), 2u);
    const std::string top = temp.path() + "top.txt";
    const std::string back = temp.path() + "back.txt";
    const ProgramEnd ended = RunToEnd(
        {.arguments = {"-ext2open", archive},
         .steps = "waitfor ListViewBrowser[0]; dump " + top +
                  "; click ListViewBrowser[0]; key Return; waitfor ListViewBrowser[0]=" + parts[1] +
                  "; key Backspace; waitfor ListViewBrowser[1]=other.txt; dump " + back + "; close",
         .limitSeconds = 120});
    ASSERT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    for (const std::string& dump : {top, back}) {
        const std::string shown = ReadText(dump);
        EXPECT_EQ(BrowserRowNames(shown),
                  (std::vector<std::string>{parts[0], "other.txt", "plain.txt"}))
            << dump;
        const std::vector<std::string> status = DumpLine(shown, "LabelStatusdisplayed");
        ASSERT_GT(status.size(), 8u) << dump;
        EXPECT_EQ(status[8].rfind("1 dir(s), 2 file(s)", 0), 0u) << status[8];
    }
}

} // namespace rooted_names_program_tests
