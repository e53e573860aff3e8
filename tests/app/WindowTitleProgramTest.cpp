// The started program's title follows the list: after an extraction from the extract page it
// names the folder the list shows, with no blank doubled or left at its end.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace window_title_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

TEST(WindowTitleProgram, AfterAnExtractionTheTitleNamesTheFolderShown) {
    ScratchUser user;
    const std::string root = user.root().path();
    fs::create_directories(root + "src");
    fs::create_directories(root + "Material");
    std::ofstream(root + "src/notes.txt") << "notes\n";
    ASSERT_EQ(platform::RunAndCapture({"7zz", "a", root + "Material/t.7z", root + "src/notes.txt"})
                  .exitCode,
              0);
    const std::string dump = root + "dump.txt";
    const std::string out = root + "out/";
    auto outcome = RunProgramWith("waitfor ListViewBrowser[0]; dump " + dump +
                                      "; click ListViewBrowser[0]; click ButtonUn7zaTo; "
                                      "waitfor ButtonExtOk; set EditOutExtract=" +
                                      out + "; click ButtonExtOk; waitfor file " + out +
                                      "notes.txt; waitfor PanelOpen; waitfor ListViewBrowser[0]; "
                                      "dump " +
                                      dump + "; close",
                                  {"-ext2open", root + "Material"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    ASSERT_TRUE(fs::exists(out + "notes.txt"));
    // The first dump before the extraction, the second after it.
    const std::string both = ReadText(dump);
    const size_t second = both.find("\nscreen\t");
    ASSERT_NE(second, std::string::npos);
    for (const std::string& part : {both.substr(0, second), both.substr(second + 1)}) {
        const std::vector<std::string> window = DumpLine(part, "Formkivch");
        ASSERT_EQ(window.size(), 11u);
        EXPECT_EQ(window[8], "Material");
        EXPECT_EQ(DumpLine(part, "EditOpenIn")[8], root + "Material/");
    }
}

} // namespace

} // namespace window_title_program_tests
