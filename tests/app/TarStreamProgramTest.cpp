// "TAR before" into zstd, checked from outside: the built program streams the TAR from 7z into
// the compressor, makes no TAR file, and a failing stage on either side fails the run.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/FakePrograms.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tar_stream_program_tests {

namespace {

namespace fs = std::filesystem;

using Ended = app_test::ProgramEnd;

class TarStream : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "w/";
        Write("d/a.txt", "alpha\n");
        Write("d/sub/b.txt", std::string(300000, 'b'));
        fs::create_directories(dir + "d/empty");
    }

    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteScratchFile(dir + name, text);
    }

    Ended Run(const std::vector<std::string>& arguments,
              const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        return app_test::RunToEnd(
            {.arguments = arguments, .folder = dir, .environment = environment});
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    app_test::ScratchUser user;
    std::string dir;
};

TEST_F(TarStream, AddToZstdStreamsTheTarAndAFailingStageFailsTheRun) {
    const Ended made = Run({"-add2zstd", "d"});
    EXPECT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "d.tar.zst"}));
    fs::create_directories(dir + "x");
    const platform::ProcessOutcome unpacked =
        platform::RunAndCapture({"tar", "--zstd", "-xf", dir + "d.tar.zst", "-C", dir + "x"});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "x/d"), testing_support::TreeSnapshot(dir + "d"));
    fs::remove_all(dir + "x");
    fs::remove(dir + "d.tar.zst");

    // Each stage in turn replaced by one that reads its input and fails.
    app_test::UseToolsFromPath(user);
    const std::string bin = user.root().path() + "bin/";
    fs::create_directories(bin);
    const struct {
        const char* failing; // the stage that fails; the other one is the real tool
        const char* body;    // the stand-in: reads its input and fails
        std::string told;    // what a message says after the task window, when one comes
    } cases[] = {
        {"zstd", "cat > /dev/null\necho 'zstd stand-in failed' >&2\nexit 2\n", ""},
        // Only the TAR stage fails; every other run of 7z is the real one. That no archive is
        // left is said, as the task window showed only the stage's failure.
        {"7z",
         "for a in \"$@\"; do if [ \"$a\" = -so ]; then echo 'tar stand-in failed' >&2; "
         "exit 2; fi; done\nexec /usr/bin/7zz \"$@\"\n",
         "dialog: Error: " + dir +
             "d.tar.zst was not made: packing the inputs into a TAR failed with exit code 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.failing);
        fs::remove_all(bin);
        fs::create_directories(bin);
        fs::create_symlink("/usr/bin/zstd", bin + "zstd");
        fs::create_symlink("/usr/bin/7zz", bin + "7z");
        fs::remove(bin + test.failing);
        testing_support::WriteFakeProgram(bin + test.failing, test.body);
        // The task window's report of the failure is answered, and the message after it.
        const std::string steps =
            "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK" +
            std::string(test.told.empty() ? "" : "; waitfor FormDlg/bok; click bok");
        const Ended failed = Run({"-add2zstd", "d"},
                                 {{"PATH", bin + ":/usr/bin:/bin"}, {"TESSARO_TEST_STEPS", steps}});
        EXPECT_NE(failed.code, 0) << failed.errors;
        EXPECT_NE(failed.code, platform::kExitStoppedByUser) << "the run did not end by itself";
        if (test.told.empty())
            EXPECT_EQ(("\n" + failed.errors).find("\ndialog: "), std::string::npos)
                << failed.errors;
        else
            EXPECT_NE(failed.errors.find(test.told), std::string::npos) << failed.errors;
        // No archive of a failed run, no TAR, and the inputs as they were.
        EXPECT_EQ(Names(), (std::vector<std::string>{"d"}));
        EXPECT_EQ(testing_support::ReadWholeFile(dir + "d/a.txt"), "alpha\n");
    }
}

// Two files and no folder: the format's single-stream rule still takes "TAR before" once the
// format is chosen, so both files go into one compressed TAR.
TEST_F(TarStream, TwoFilesIntoZstdGoThroughOneTar) {
    Write("e/one.txt", "one\n");
    Write("e/two.txt", std::string(5000, '2'));
    const std::string folder = dir + "e/";
    const Ended made = Run({"-add2zstd", folder + "one.txt", folder + "two.txt"});
    EXPECT_EQ(made.code, 0) << made.errors;
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tar.zst") != std::string::npos)
            archives.push_back(entry.path().string());
    ASSERT_EQ(archives.size(), 1u);
    fs::create_directories(dir + "x");
    const platform::ProcessOutcome unpacked =
        platform::RunAndCapture({"tar", "--zstd", "-xf", archives[0], "-C", dir + "x"});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    EXPECT_EQ(testing_support::ReadWholeFile(dir + "x/one.txt"), "one\n");
    EXPECT_EQ(testing_support::ReadWholeFile(dir + "x/two.txt"), std::string(5000, '2'));
}

} // namespace

} // namespace tar_stream_program_tests
