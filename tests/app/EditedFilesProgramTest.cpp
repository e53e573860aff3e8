// A file opened from an archive, changed by the program that opened it: the built program asks
// what becomes of the change while the archive is shown, before it is left and before it closes,
// and the answer given by the steps decides what the archive holds afterwards.
#include "ProgramRunSupport.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace edited_files_program_tests {

namespace {

namespace fs = std::filesystem;
using namespace app_test;

class EditedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "w/";
        fs::create_directories(dir + "src");
        std::ofstream(dir + "src/a.txt", std::ios::binary) << "alpha\n";
        marker = dir + "edited.flag";
        // The "editor" the program opens a file with: it saves new content, then says so.
        editor = dir + "editor.sh";
        std::ofstream(editor, std::ios::binary)
            << "#!/bin/sh\nprintf 'edited\\n' > \"$1\"\ntouch '" << marker << "'\n";
        ::chmod(editor.c_str(), 0755);
        ::setenv("TESSARO_OPENER", editor.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TESSARO_OPENER"); }

    std::string MakeArchive(const std::string& name) {
        const auto made =
            platform::RunAndCapture({"7zz", "a", "-bd", dir + name, "a.txt"}, {}, dir + "src");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return dir + name;
    }

    // What the archive holds as a.txt, read by the tool itself.
    std::string Extracted(const std::string& archive) {
        const std::string out = dir + "out-" + fs::path(archive).filename().string() + "/";
        fs::remove_all(out);
        const auto run = platform::RunAndCapture({"7zz", "x", "-bd", "-y", "-o" + out, archive});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return testing_support::ReadWholeFile(out + "a.txt");
    }

    // The automatic question while the archive is shown is switched off, so that only the
    // question on leaving or closing can come.
    void WithoutTheWatch() {
        FirstRun(user);
        WriteConf(WithConfValue(ReadText(user.ConfFile()),
                                "[automatically sync archives if previewed files are updated]",
                                "0"));
    }
    void WriteConf(const std::string& conf) {
        std::ofstream(user.ConfFile(), std::ios::binary) << conf;
    }

    // Opens a.txt of the archive with the editor and waits until it saved.
    std::string OpenAndEdit() const {
        return "waitfor ListViewBrowser[0]=a.txt; click ListViewBrowser[0]; key Return; "
               "waitfor file " +
               marker + "; ";
    }

    ScratchUser user;
    std::string dir, marker, editor;
};

struct AnswerCase {
    const char* archive;
    const char* button; // of the question window FormDlg
    const char* held;   // what the archive holds as a.txt afterwards
};

class WatchAnswers : public EditedFiles, public ::testing::WithParamInterface<AnswerCase> {};

// While the archive stays shown, the saved change is asked about without any other action.
TEST_P(WatchAnswers, TheQuestionComesWhileTheArchiveIsShown) {
    const AnswerCase& c = GetParam();
    const std::string archive = MakeArchive(c.archive);
    const auto run =
        RunProgramWith(OpenAndEdit() + "waitfor FormDlg/" + c.button + "; click FormDlg/" +
                           c.button + "; waitfor ListViewBrowser[0]=a.txt; close",
                       {"-ext2open", archive});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Previewed file has been modified. Update the current archive?"),
              std::string::npos)
        << run.output;
    // One question only: the answer settled the change.
    EXPECT_EQ(run.output.find("Previewed file"), run.output.rfind("Previewed file")) << run.output;
    EXPECT_EQ(Extracted(archive), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, WatchAnswers,
    ::testing::Values(AnswerCase{"t.7z", "bok", "edited\n"}, // update, clear the edited copy
                      AnswerCase{"t.zip", "bok", "edited\n"},
                      AnswerCase{"k.7z", "byes", "edited\n"},     // update, keep it for more edits
                      AnswerCase{"n.7z", "bno", "alpha\n"},       // no update, keep it
                      AnswerCase{"d.zip", "byesall", "alpha\n"}), // discard it
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
        std::string name = std::string(info.param.archive) + "_" + info.param.button;
        for (char& ch : name)
            if (ch == '.') ch = '_';
        return name;
    });

// Going up to the folder that holds the archive asks first; "Update" writes the change back
// before the folder is listed.
TEST_F(EditedFiles, LeavingTheArchiveAsksFirst) {
    WithoutTheWatch();
    const std::string archive = MakeArchive("t.7z");
    const auto run =
        RunProgramWith(OpenAndEdit() + "click ctrlup; waitfor FormDlg/bok; click FormDlg/bok; "
                                       "waitfor ListViewBrowser[0]=src; close",
                       {"-ext2open", archive});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Previewed file has been modified"), std::string::npos) << run.output;
    EXPECT_EQ(Extracted(archive), "edited\n");
}

// "No": the change stays where it was made, and the archive shown again later does not lose it;
// leaving once more does not ask again until the file is saved again.
TEST_F(EditedFiles, KeptChangesSurviveAReturnToTheArchive) {
    WithoutTheWatch();
    const std::string archive = MakeArchive("t.7z");
    const auto run = RunProgramWith(
        OpenAndEdit() +
            "click ctrlup; waitfor FormDlg/bno; click FormDlg/bno; "
            "waitfor ListViewBrowser[0]=src; click PanelClickAddress; set EditOpenInInteractive=" +
            archive +
            "; key Return; waitfor ListViewBrowser[0]=a.txt; click mForceSyncedits; "
            "waitfor ListViewBrowser[0]=a.txt; close",
        {"-ext2open", archive});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Previewed file"), run.output.rfind("Previewed file")) << run.output;
    EXPECT_EQ(Extracted(archive), "edited\n");
}

// Closing the window with a saved change asks, and "Update" writes it back before the end.
TEST_F(EditedFiles, ClosingTheWindowAsksFirst) {
    WithoutTheWatch();
    const std::string archive = MakeArchive("t.zip");
    const auto run = RunProgramWith(OpenAndEdit() + "close; waitfor FormDlg/bok; click FormDlg/bok",
                                    {"-ext2open", archive});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Previewed file has been modified"), std::string::npos) << run.output;
    EXPECT_EQ(Extracted(archive), "edited\n");
}

// A file only looked at is no change: leaving and closing ask nothing.
TEST_F(EditedFiles, AFileOnlyOpenedAsksNothing) {
    WithoutTheWatch();
    std::ofstream(editor, std::ios::binary) << "#!/bin/sh\ntouch '" << marker << "'\n";
    const std::string archive = MakeArchive("t.7z");
    const auto run =
        RunProgramWith(OpenAndEdit() +
                           "click ctrlup; waitfor ListViewBrowser[0]=src; "
                           "click PanelClickAddress; set EditOpenInInteractive=" +
                           archive + "; key Return; waitfor ListViewBrowser[0]=a.txt; close",
                       {"-ext2open", archive});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Previewed file"), std::string::npos) << run.output;
    EXPECT_EQ(Extracted(archive), "alpha\n");
}

// Entries whose stored time lies in the future (7z, a compressed TAR), or that come out with the
// time of their unpacking (lzip keeps none): opened and left as they came, they are no edit, and
// leaving the archive asks nothing.
TEST_F(EditedFiles, AnEntryAsUnpackedIsNoEditWhateverItsTime) {
    WithoutTheWatch();
    // Every kind takes edits back, so that any of them could ask.
    WriteConf(WithConfValue(ReadText(user.ConfFile()),
                            "[try to edit non-canonical archive formats]", "1"));
    std::ofstream(editor, std::ios::binary) << "#!/bin/sh\ntouch '" << marker << "'\n";
    ASSERT_EQ(platform::RunAndCapture({"touch", "-d", "2031-01-01", dir + "src/a.txt"}).exitCode,
              0);
    MakeArchive("t.7z");
    ASSERT_EQ(platform::RunAndCapture({"tar", "czf", dir + "t.tar.gz", "a.txt"}, {}, dir + "src")
                  .exitCode,
              0);
    ASSERT_EQ(platform::RunAndCapture({"lzip", "-k", "a.txt"}, {}, dir + "src").exitCode, 0);
    fs::rename(dir + "src/a.txt.lz", dir + "a.txt.lz");
    const struct {
        const char* archive;
        const char* listed; // in the entry's row once the listing is whole
    } archives[] = {{"t.7z", "2031"}, {"t.tar.gz", "2031"}, {"a.txt.lz", "a.txt"}};
    for (const auto& c : archives) {
        SCOPED_TRACE(c.archive);
        fs::remove(marker);
        const ProgramEnd run =
            RunToEnd({.arguments = {"-ext2open", dir + c.archive},
                      .steps = std::string("waitfor ListViewBrowser[0]=") + c.listed +
                               "; click ListViewBrowser[0]; key Return; waitfor file " + marker +
                               "; click ctrlup; waitfor ListViewBrowser[0]=src; close",
                      .environment = {{"QT_QPA_PLATFORM", "offscreen"}},
                      .limitSeconds = 60});
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(run.errors.find("Previewed file"), std::string::npos) << run.errors;
    }
}

} // namespace

} // namespace edited_files_program_tests
