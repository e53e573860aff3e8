// The program started from a folder whose name is not UTF-8 (a copy of the build in "inst\xfe/")
// finds itself there: its tools run, and the programs it starts (a new window, a restart, a
// conversion script) are its own file by its bytes. Installed in a folder whose name holds a line
// break, it makes and reads every format.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace program_folder_program_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;
using testing_support::WaitUntil;

const std::string kReplacement = "\xEF\xBF\xBD";

class ProgramFolderNotUtf8 : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        copy = app_test::CopyProgramFolder(user.root(), "inst\xfe");
        work = user.root().path() + "w/";
        fs::create_directories(work + "src/d");
        fs::create_directories(work + "folder");
        std::ofstream(work + "src/d/f.txt") << "packed";
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", work + "a.7z", "d"}, {}, work + "src")
                      .exitCode,
                  0);
        fs::remove_all(work + "src");
        std::ofstream(work + "f.txt") << "plain";
    }
    void TearDown() override { AwaitOwnInstances(); }

    app_test::ProgramEnd Run(const std::vector<std::string>& arguments, const std::string& steps) {
        return app_test::RunToEnd({.arguments = arguments,
                                   .folder = work,
                                   .steps = steps,
                                   .limitSeconds = 150,
                                   .program = copy + "tessaro"});
    }

    // The copy's windowed program running for this user (a new window or a restart started it).
    std::vector<pid_t> OwnInstances() const {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code linkError;
            if (fs::read_symlink(entry.path() / "exe", linkError) != copy + "tessaro-gui") continue;
            const std::string environment = app_test::ReadText(entry.path().string() + "/environ");
            if (environment.find("XDG_CONFIG_HOME=" + user.root().path() + "config") !=
                std::string::npos)
                found.push_back(pid_t(std::stol(name)));
        }
        return found;
    }
    // They close by themselves after their first show; ended by their id after 60 s.
    void AwaitOwnInstances() {
        if (!WaitUntil([&] { return OwnInstances().empty(); }, std::chrono::seconds(60)))
            for (pid_t pid : OwnInstances()) {
                ADD_FAILURE() << "a started instance did not close: " << pid;
                ::kill(pid, SIGKILL);
            }
    }

    app_test::ScratchUser user;
    std::string copy, work;
};

TEST_F(ProgramFolderNotUtf8, ItsArchiverRunsFromTheCommandLineAndTheWindow) {
    const app_test::ProgramEnd added = Run({"-add27z", work + "f.txt"}, "");
    EXPECT_EQ(added.code, 0) << added.errors;
    EXPECT_TRUE(fs::is_regular_file(work + "f.7z"));

    const app_test::ProgramEnd extracted =
        Run({"-ext2open", work},
            "waitfor ListViewBrowser[1]=a.7z; click ListViewBrowser[1]; click pmextherehere; "
            "waitfor file " +
                work + "d/f.txt; close");
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(ReadWholeFile(work + "d/f.txt"), "packed");
}

// The archive page asks the program's 7-Zip what it can do ("7z i"), by the path's bytes: the
// answer is kept in the private folder for the next start.
TEST_F(ProgramFolderNotUtf8, TheArchivePageLearnsWhatItsSevenZipCanDo) {
    const app_test::ProgramEnd paged =
        Run({"-ext2open", work}, "waitfor ListViewBrowser[2]=f.txt; click ListViewBrowser[2]; "
                                 "click po_addtoarchive; waitfor StringGridAdd[1]; close");
    EXPECT_EQ(paged.code, 0) << paged.errors;
    const std::string learned = app_test::ReadText(user.TempFolder() + "7z-codecs.txt");
    EXPECT_NE(learned.find("\nLZMA2\n"), std::string::npos) << learned;
}

TEST_F(ProgramFolderNotUtf8, TheConversionScriptStartsTheProgramByItsBytes) {
    const std::string script = user.root().path() + "convert.sh";
    const app_test::ProgramEnd saved =
        Run({"-add2convert", work + "a.7z"},
            "click LabelTitleAdd3; file " + script + "; click BtnPjSaveAdd; close");
    EXPECT_EQ(saved.code, 0) << saved.errors;
    const std::string text = ReadWholeFile(script);
    EXPECT_NE(text.find(copy + "tessaro-gui"), std::string::npos) << text;
    EXPECT_EQ(text.find(kReplacement), std::string::npos) << text;
}

TEST_F(ProgramFolderNotUtf8, ANewWindowIsTheProgramItself) {
    const app_test::ProgramEnd opened =
        Run({"-ext2open", work}, "waitfor ListViewBrowser[0]=folder; click ListViewBrowser[0]; "
                                 "click po_windowopen; close");
    EXPECT_EQ(opened.code, 0) << opened.errors;
    // The new window takes the note its opener left for it as it starts.
    const auto notes = [&] {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(user.TempFolder(), error))
            if (entry.path().filename().string().rfind(".qwindow-", 0) == 0) ++count;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return notes() == 0; }, std::chrono::seconds(60)))
        << "no new window took its note";
}

TEST_F(ProgramFolderNotUtf8, ARestartIsTheProgramItself) {
    ASSERT_EQ(Run({}, "close").code, 0);
    // A restart saves the settings and starts the program again, which takes them as the last
    // good ones as it starts.
    const app_test::ProgramEnd zoomed = Run({}, "click mz150");
    EXPECT_EQ(zoomed.code, 0) << zoomed.errors;
    // The theme section's size in percent (the tenth line) of the settings last taken as good.
    const auto lastGoodSize = [&] {
        const std::vector<std::string> lines =
            app_test::Split(app_test::ReadText(user.ConfFolder() + "conf-lastgood.txt"), '\n');
        return lines.size() > 9 ? lines[9] : std::string();
    };
    EXPECT_TRUE(WaitUntil([&] { return lastGoodSize() == "150"; }, std::chrono::seconds(60)))
        << "the program did not start again";
}

// The program installed in a folder whose name holds a line break: that folder is the path of
// the program and its tools, never text the user typed. Each format is made from the command
// line and read back by the program.
struct MadeFormat {
    const char* what;
    const char* switchWord;
    const char* archive;
};

class ProgramFolderWithLineBreak : public ::testing::TestWithParam<MadeFormat> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        copy = app_test::CopyProgramFolder(user.root(), "in\nst");
        fs::create_directories(copy + "res/bin/zpaq");
        fs::copy_symlink(app_test::BuildProgramFolder() + "res/bin/zpaq/zpaq",
                         copy + "res/bin/zpaq/zpaq");
        work = user.root().path() + "w/";
        fs::create_directories(work);
        std::ofstream(work + "f.txt") << "plain";
    }

    app_test::ProgramEnd Run(const std::vector<std::string>& arguments) {
        // Steps make a message shown write its text, so that a refusal is seen.
        return app_test::RunToEnd({.arguments = arguments,
                                   .folder = work,
                                   .steps = "wait 1",
                                   .limitSeconds = 90,
                                   .program = copy + "tessaro"});
    }

    app_test::ScratchUser user;
    std::string copy, work;
};

TEST_P(ProgramFolderWithLineBreak, TheArchiveIsMadeAndExtracted) {
    const std::string archive = work + GetParam().archive;
    const app_test::ProgramEnd made = Run({GetParam().switchWord, work + "f.txt"});
    EXPECT_TRUE(made.byItself) << made.errors;
    EXPECT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(made.errors.find("dialog:"), std::string::npos) << made.errors;
    ASSERT_TRUE(fs::is_regular_file(archive)) << made.errors;

    fs::remove(work + "f.txt");
    const app_test::ProgramEnd extracted = Run({"-ext2here_", archive});
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(extracted.errors.find("dialog:"), std::string::npos) << extracted.errors;
    EXPECT_EQ(ReadWholeFile(work + "f.txt"), "plain");
}

INSTANTIATE_TEST_SUITE_P(Formats, ProgramFolderWithLineBreak,
                         ::testing::Values(MadeFormat{"7z", "-add27z", "f.7z"},
                                           MadeFormat{"zip", "-add2zip", "f.zip"},
                                           MadeFormat{"zstd", "-add2zstd", "f.txt.zst"},
                                           MadeFormat{"zpaq", "-add2zpaq", "f.zpaq"},
                                           MadeFormat{"kiv", "-add2kiv", "f.kiv"}),
                         testing_support::CaseName<MadeFormat>);

} // namespace

} // namespace program_folder_program_tests
