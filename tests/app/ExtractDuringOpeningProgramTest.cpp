// Extract and OK asked for right after an archive was opened, while the browser is still opening
// it (the listing of a .tar.gz, the listing of an encrypted zpaq after its key): checked on the
// started program, the archive is extracted as soon as it is listed, never "nothing to extract";
// a compressed TAR shows no row of its TAR to pick before its tree.
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/FakePrograms.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace extract_during_opening_program_tests {

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    std::string archive;             // made of the folder "in" beside it
    std::vector<std::string> making; // the tool's words, run in "in"
    std::string tool;                // the tool that lists it: "7z" or "zpaq"
    std::string held;                // a shell pattern: listings with such a word are held
    std::string opened;              // steps that answer the opening's questions
    std::string extractionQuestion;  // steps that answer the extraction's questions
    size_t keyQuestions;             // zpaq's question about its key, in all
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

const std::string kKey = "Zp-Early2";

// A copy of the program whose tool holds each listing it is asked for with the word held among
// its arguments (the TAR copied out of the .tar.gz, zpaq's key once given) until the file gate
// exists, and writes the file held when it starts to hold one.
std::string ProgramWithHeldListings(const testing_support::TempFolder& root, const Case& c,
                                    const std::string& held, const std::string& gate) {
    const std::string program = app_test::CopyProgramFolder(root);
    const std::string folder = program + "res/bin/" + c.tool + "/";
    fs::create_directories(folder);
    fs::remove(folder + c.tool);
    testing_support::WriteFakeProgram(
        folder + c.tool,
        "real='" + app_test::BuildProgramFolder() + "res/bin/" + c.tool + "/" + c.tool +
            "'\nif [ \"$1\" = l ]; then for word; do case \"$word\" in " + c.held + ") : > '" +
            held + "'; i=0; while [ ! -e '" + gate +
            "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done;; esac; done; fi\n"
            "exec \"$real\" \"$@\"\n");
    return program + "tessaro";
}

class ExtractDuringOpening : public ::testing::TestWithParam<Case> {
protected:
    // The archive of in/ (a.txt, sub/b.txt) in W/; the tree of in/.
    void SetUp() override {
        const Case& c = GetParam();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "d/";
        fs::create_directories(dir + "in/sub");
        std::ofstream(dir + "in/a.txt") << "alpha";
        std::ofstream(dir + "in/sub/b.txt") << "beta";
        tree = testing_support::TreeSnapshot(dir + "in");
        const platform::ProcessOutcome made = platform::RunAndCapture(c.making, {}, dir + "in");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        fs::create_directories(dir + "W");
        fs::rename(dir + c.archive, dir + "W/" + c.archive);
    }

    // The program on W/'s archive with clicks that wait for the listing to start while the
    // listing waits for them (the dump after them opens the gate): they come while it is under
    // way, however fast the machine. then: the steps after the gate.
    app_test::ProgramEnd RunClickingDuringTheListing(const std::string& clicks,
                                                     const std::string& then) {
        const Case& c = GetParam();
        const std::string held = dir + "held.txt";
        const std::string gate = dir + "clicked.txt";
        return app_test::RunToEnd({.arguments = {"-ext2open", dir + "W/" + c.archive},
                                   .folder = dir,
                                   .steps = c.opened + "waitfor file " + held + "; " + clicks +
                                            "; dump " + gate + "; " + c.extractionQuestion + then,
                                   .limitSeconds = 100,
                                   .program = ProgramWithHeldListings(user.root(), c, held, gate)});
    }

    app_test::ScratchUser user;
    std::string dir;
    std::map<std::string, std::string> tree;
};

// The toolbar's Extract, then OK, while the archive is being listed: the page shows the archive
// once it is listed, and OK extracts it beside the archive.
TEST_P(ExtractDuringOpening, TakesTheArchiveOnceItIsListed) {
    const Case& c = GetParam();
    const app_test::ProgramEnd ended = RunClickingDuringTheListing(
        "click ButtonUn7zaTo; click ButtonExtOk", "waitfor FormGwrap=Done: Extract; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("Nothing to extract"), std::string::npos) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"),
              c.keyQuestions)
        << ended.errors;
    fs::remove(dir + "W/" + c.archive);
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "W"), tree);
}

// Extract here while the archive is being opened (a .tar.gz is browsed from a copy of its TAR in
// the work folder): once it is listed, the items land beside the archive the user opened.
TEST_P(ExtractDuringOpening, ExtractHereLandsBesideTheArchive) {
    const Case& c = GetParam();
    const app_test::ProgramEnd ended = RunClickingDuringTheListing(
        "click shiftctrlaltE", "waitfor file " + dir + "W/sub/b.txt; close");
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("Not extracted"), std::string::npos) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, "other users of this computer can see it"),
              c.keyQuestions)
        << ended.errors;
    fs::remove(dir + "W/" + c.archive);
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "W"), tree);
}

// A small .tar.zst opened in the browser: at the first look, while the copy of its TAR is still
// being made, the list offers no row of that TAR, and Enter pressed at once opens nothing; then
// the archive's own items are shown, and nothing was said in between.
TEST(CompressedTarOpening, ShowsNoRowOfItsTarBeforeItsTree) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    fs::create_directories(dir + "in");
    std::ofstream(dir + "in/a.txt") << "alpha";
    std::ofstream(dir + "in/b.txt") << "beta";
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {"tar", "--zstd", "-cf", "../t.tar.zst", "a.txt", "b.txt"}, {}, dir + "in");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string first = dir + "first.txt";
    const std::string tree = dir + "tree.txt";
    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2open", dir + "t.tar.zst"},
         .folder = dir,
         .steps = "dump " + first + "; key Return; waitfor ListViewBrowser[1]=b.txt; dump " + tree +
                  "; close",
         .limitSeconds = 60});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    const std::string shownFirst = testing_support::ReadWholeFile(first);
    EXPECT_EQ(shownFirst.find("\nListViewBrowser[0]"), std::string::npos) << shownFirst;
    const std::string shownTree = testing_support::ReadWholeFile(tree);
    EXPECT_NE(shownTree.find("\nListViewBrowser[0]\ta.txt\t"), std::string::npos) << shownTree;
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ExtractDuringOpening,
    ::testing::Values(Case{"tar.gz",
                           "t.tar.gz",
                           {"tar", "czf", "../t.tar.gz", "a.txt", "sub"},
                           "7z",
                           "*.tar",
                           "",
                           "",
                           0},
                      Case{"encrypted zpaq",
                           "z.zpaq",
                           {"zpaq", "a", "../z.zpaq", "a.txt", "sub", "-key", kKey},
                           "zpaq",
                           kKey,
                           "set FormPW/EditPWpass=" + kKey +
                               "; click FormPW/ButtonPanelPWOK; waitfor FormDlg/bok; click bok; ",
                           "",
                           1}),
    testing_support::CaseName<Case>);

} // namespace

} // namespace extract_during_opening_program_tests
