// "Here" inside an open archive is the folder of the archive the user opened. A .tar.gz, .tar.xz
// or .tar.zst is browsed from a copy of its TAR in the program's work folder: each road that
// extracts "here" from the browser leaves beside the compressed archive what it leaves beside a
// plain TAR of the same items, checked on the started program.
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace here_inside_archives_program_tests {

namespace {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;

struct Road {
    const char* what;
    const char* steps; // once the archive's items are listed
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.what;
}

const Road kRoads[] = {
    {"tool bar", "click LabelExtHere"},
    {"context menu here", "click MenuItemExtAllHere"},
    {"context menu new folder", "click MenuItemExtAllHereNew"},
    {"shortcut", "key Ctrl+Shift+Alt+E"},
    {"selected here new folder", "click ListViewBrowser[1]; click pmextherenew"},
    {"selected here smart", "click ListViewBrowser[1]; click pmextheresmart"},
};

// The plain TAR first: the tree the others are held to.
const char* const kFormats[] = {"tar", "tar.gz", "tar.xz", "tar.zst"};

class HereInsideArchives : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        root = user.root().path();
        user.root().Write("src/a.txt", "alpha\n");
        user.root().Write("src/sub/b.txt", "beta\n");
        made = root + "made/";
        fs::create_directories(made);
        Tool({"tar", "-cf", made + "t.tar", "a.txt", "sub"}, root + "src");
        Tool({"7zz", "a", "-bd", "-tgzip", "t.tar.gz", "t.tar"}, made);
        Tool({"7zz", "a", "-bd", "-txz", "t.tar.xz", "t.tar"}, made);
        Tool({"zstd", "-q", "t.tar", "-o", "t.tar.zst"}, made);
    }

    void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
        const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
        ASSERT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
    }

    // The road inside t.EXT, opened in a folder of its own (the program started elsewhere); the
    // folder's tree afterwards, the archive left out.
    Tree ExtractHere(const Road& road, const std::string& format) {
        const std::string archive = "t." + format;
        const std::string w = root + "w/" + format + "/";
        fs::create_directories(w);
        fs::copy_file(made + archive, w + archive);
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2open", w + archive},
             .folder = root,
             // The TAR's own caption comes once it is opened, its rows marked as the user marks
             // them from then on.
             .steps = "waitfor Formkivch=| .tar; waitfor ListViewBrowser[1]=a.txt; " +
                      std::string(road.steps) + "; close",
             .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
        EXPECT_EQ(ended.errors.find("Not extracted"), std::string::npos) << ended.errors;
        Tree tree = testing_support::TreeSnapshot(w);
        tree.erase(archive);
        return tree;
    }

    app_test::ScratchUser user;
    std::string root, made;
};

} // namespace

TEST_P(HereInsideArchives, DeliversBesideTheArchiveAsForAPlainTar) {
    const Road& road = GetParam();
    const Tree plain = ExtractHere(road, "tar");
    // The road delivers the item beside a plain TAR, in a new folder or not.
    EXPECT_TRUE(plain.count("a.txt") == 1 || plain.count("t/a.txt") == 1) << road.what;
    for (const char* format : kFormats) {
        if (std::string(format) == "tar") continue;
        SCOPED_TRACE(format);
        EXPECT_EQ(ExtractHere(road, format), plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, HereInsideArchives, ::testing::ValuesIn(kRoads),
                         testing_support::CaseName<Road>);

} // namespace here_inside_archives_program_tests
