// "Split" on the archive page, checked from outside: a file is split as it is, a folder cannot be,
// so "TAR before" is set for it (whether the folder was listed before the format was chosen or
// after) and its TAR is split; several files are split one by one.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace split_inputs_program_tests {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSplitFormat = "10"; // the format list's "Split"

struct Case {
    const char* what;
    std::string steps;                // from the folder listed to the inputs and the format chosen
    bool tarBefore;                   // "TAR before" checked once the format is chosen
    std::vector<std::string> volumes; // what the run leaves beside the inputs
};

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SplitInputs, AFolderIsSplitAsItsTar) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = user.root().path() + "d/";
    const std::string inputs = dir + "in/";
    const std::string listed = "waitfor ListViewBrowser[2]=b.txt; ";
    const std::string chosen = "set cbType=" + std::string(kSplitFormat) + "; ";
    const std::vector<Case> cases = {
        {"folder listed, then Split",
         listed + "click ListViewBrowser[0]; click po_addtoarchive; waitfor StringGridAdd[1]; " +
             chosen,
         true,
         {"Fold", "Fold.tar.001", "a.txt", "b.txt"}},
        {"Split, then the folder added",
         listed + "page archive; " + chosen + "file " + inputs +
             "Fold; click pmAddFolder; waitfor StringGridAdd[1]; ",
         true,
         {"Fold", "Fold.tar.001", "a.txt", "b.txt"}},
        {"two files, then Split",
         listed +
             "click ListViewBrowser[1]; click ListViewBrowser[2] ctrl; "
             "click po_addtoarchive; waitfor StringGridAdd[2]; " +
             chosen,
         false,
         {"Fold", "a.txt", "a.txt.001", "b.txt", "b.txt.001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(inputs);
        fs::create_directories(inputs + "Fold/sub");
        std::ofstream(inputs + "Fold/x.txt") << "ex";
        std::ofstream(inputs + "Fold/sub/y.txt") << "why";
        std::ofstream(inputs + "a.txt") << "alpha";
        std::ofstream(inputs + "b.txt") << "beta";
        const std::string dump = dir + "dump.txt";
        fs::remove(dump);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2open", inputs},
             .folder = dir,
             .steps = c.steps + "dump " + dump + "; click ButtonArchiveOK; waitfor file " + inputs +
                      c.volumes.back() + "; close"});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(("\n" + ended.errors).find("\ndialog: "), std::string::npos) << ended.errors;
        const std::vector<std::string> box =
            app_test::DumpLine(app_test::ReadText(dump), "CheckBoxTarBefore");
        ASSERT_GT(box.size(), 3u);
        EXPECT_EQ(box[3], c.tarBefore ? "1" : "0");
        EXPECT_EQ(NamesIn(inputs), c.volumes);
        if (!c.tarBefore) continue;
        // The one volume is the folder's TAR: it gives the folder back whole.
        fs::create_directories(dir + "back");
        fs::remove_all(dir + "back/Fold");
        const platform::ProcessOutcome unpacked =
            platform::RunAndCapture({"tar", "-xf", inputs + "Fold.tar.001", "-C", dir + "back"});
        EXPECT_EQ(unpacked.exitCode, 0) << unpacked.output;
        EXPECT_EQ(testing_support::TreeSnapshot(dir + "back/Fold"),
                  testing_support::TreeSnapshot(inputs + "Fold"));
    }
}

} // namespace

} // namespace split_inputs_program_tests
