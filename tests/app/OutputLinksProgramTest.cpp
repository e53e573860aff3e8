// Links met by the started program's extractions, checked from outside: a folder of the archive
// whose name the output folder holds as a link or a file is never merged through it nor dropped
// unsaid (also when the folder is swapped for a link while the items move in), and the archive's
// own links are kept where they stay inside the output folder, refused where they could leave it.
#include "ProgramRunSupport.h"
#include "support/ExtractTools.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace output_links_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// The warning at the end of a run that left something out waits for its OK.
// The warning that names what was not extracted, then the task window, which ends the run as an
// error after it.
const char* const kAnswerWarning = "waitfor FormDlg/bok; click bok; waitfor FormGwrap/ButtonOK; "
                                   "click FormGwrap/ButtonOK";

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using testing_support::Tool;
using testing_support::WriteScratchFile;

// small.7z of d/one.txt and e/two.txt, in folder.
std::string MakeSmallArchive(const std::string& folder) {
    WriteScratchFile(folder + "src/d/one.txt", "one\n");
    WriteScratchFile(folder + "src/e/two.txt", "two\n");
    Tool({"7zz", "a", "-bd", "../small.7z", "d", "e"}, folder + "src");
    fs::remove_all(folder + "src");
    return folder + "small.7z";
}

struct Road {
    const char* name;
    const char* word;        // the switch
    bool archiveInOutput;    // extracted beside itself
    const char* stepsBefore; // "@" stands for the output folder
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.name;
}

class FolderMeetingANonFolder : public ::testing::TestWithParam<Road> {};

} // namespace

// The output folder holds a link d (to a folder of the user's) or a file d where the archive has
// the folder d: the run ends with 2, each item of d is named with the reason, the link, its
// target and the file stay as they were, and e comes in.
TEST_P(FolderMeetingANonFolder, IsNamedAndLeftAsItWas) {
    const Road& road = GetParam();
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "file");
        app_test::ScratchUser user;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string dir = fs::canonical(user.root().path()).string() + "/";
        const std::string out = dir + "OUT/";
        fs::create_directories(out);
        WriteScratchFile(dir + "T2/mine.txt", "mine\n");
        std::string archive = MakeSmallArchive(dir);
        if (road.archiveInOutput) {
            fs::rename(archive, out + "small.7z");
            archive = out + "small.7z";
        }
        if (link)
            fs::create_directory_symlink(dir + "T2", out + "d");
        else
            WriteScratchFile(out + "d", "a file\n");

        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {road.word, archive},
             .folder = dir,
             .steps = app_test::Replaced(road.stepsBefore, "@", out) + kAnswerWarning,
             .limitSeconds = 100});

        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors, std::string("Not extracted: d/one.txt: the output holds ") +
                                            (link ? "a link" : "a file") + " named d"))
            << ended.errors;
        EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
        EXPECT_EQ(testing_support::TreeSnapshot(dir + "T2"), (Tree{{"mine.txt", "file:mine\n"}}));
        Tree after = testing_support::TreeSnapshot(out);
        after.erase("small.7z");
        EXPECT_EQ(after, (Tree{{"d", link ? "link:" + dir + "T2" : "file:a file\n"},
                               {"e", "folder"},
                               {"e/two.txt", "file:two\n"}}));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, FolderMeetingANonFolder,
                         ::testing::Values(Road{"ChosenFolder", "-ext2to", false, "file @; "},
                                           Road{"OneShotHere", "-ext2here_", true, ""},
                                           Road{"ExtractPage", "-ext2here", true, ""}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

// The output's folder d is swapped for a link to another folder right before the mover opens it
// (a local user racing the move): nothing goes through the link, the items of d are named, the
// run ends with 2, and the folder moved aside keeps what it held.
TEST(OutputLinksProgram, FolderSwappedForALinkDuringTheMoveIsNeverWrittenThrough) {
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = fs::canonical(user.root().path()).string() + "/";
    const std::string out = dir + "OUT/";
    WriteScratchFile(out + "d/old.txt", "old\n");
    WriteScratchFile(dir + "T2/mine.txt", "mine\n");
    const std::string archive = MakeSmallArchive(dir);
    const std::string shim =
        std::string(TESSARO_BUILD_DIR) + "/tests/app/libtessaro_folder_swap_shim.so";
    ASSERT_TRUE(fs::exists(shim)) << shim;

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2to", archive},
                            .folder = dir,
                            .steps = "file " + out + "; " + kAnswerWarning,
                            .environment = {{"LD_PRELOAD", shim},
                                            {"SWAP_SHIM_IN", dir + "OUT"},
                                            {"SWAP_SHIM_NAME", "d"},
                                            {"SWAP_SHIM_TO", dir + "T2"}},
                            .limitSeconds = 100});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 2) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "Not extracted: d/one.txt: the output holds a link named d"))
        << ended.errors;
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "T2"), (Tree{{"mine.txt", "file:mine\n"}}));
    EXPECT_EQ(testing_support::TreeSnapshot(out), (Tree{{"d", "link:" + dir + "T2"},
                                                        {"d.moved", "folder"},
                                                        {"d.moved/old.txt", "file:old\n"},
                                                        {"e", "folder"},
                                                        {"e/two.txt", "file:two\n"}}));
}

namespace {

struct LinkCase {
    const char* name; // below t/
    const char* target;
    bool kept;
};

} // namespace

// The archive's own links, extracted beside it into a folder that already holds t/ with a link of
// the user's (t/held -> a folder elsewhere): a link to a name the archive lacks comes back when
// its path stays inside the output folder through real folders, as do links within the archive;
// one that passes through the user's link is refused and named. (7-Zip itself refuses links that
// climb above the archive's top or pop a name with "..".)
TEST(OutputLinksProgram, ArchiveLinksAreKeptWhereTheyStayInsideTheOutputFolder) {
    const LinkCase kept[] = {
        {"doc/pkg", "sibling", true},       // beside it, not in the archive
        {"doc/deep", "new/file.txt", true}, // below a folder neither holds
        {"doc/top", "../top.txt", true},    // in the archive
    };
    const LinkCase refused[] = {
        {"doc/via", "../held/x", false}, // through the user's link
    };
    for (const bool hostile : {false, true}) {
        SCOPED_TRACE(hostile ? "with links that leave" : "links that stay inside");
        app_test::ScratchUser user;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string dir = fs::canonical(user.root().path()).string() + "/";
        const std::string out = dir + "OUT/";
        WriteScratchFile(dir + "src/t/top.txt", "top\n");
        fs::create_directories(dir + "src/t/doc");
        std::vector<LinkCase> links(std::begin(kept), std::end(kept));
        if (hostile) links.insert(links.end(), std::begin(refused), std::end(refused));
        for (const LinkCase& link : links)
            fs::create_symlink(link.target, dir + "src/t/" + link.name);
        Tool({"7zz", "a", "-bd", "-snl", "../OUT/t.7z", "t"}, dir + "src");
        fs::remove_all(dir + "src");
        WriteScratchFile(dir + "elsewhere/x", "elsewhere\n");
        fs::create_directories(out + "t");
        fs::create_directory_symlink(dir + "elsewhere", out + "t/held");

        const app_test::ProgramEnd ended =
            app_test::RunToEnd({.arguments = {"-ext2here_", out + "t.7z"},
                                .folder = dir,
                                .steps = hostile ? kAnswerWarning : "",
                                .limitSeconds = 100});

        EXPECT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, hostile ? 2 : 0) << ended.errors;
        const Tree tree = testing_support::TreeSnapshot(out + "t");
        for (const LinkCase& link : links) {
            SCOPED_TRACE(link.name);
            const auto found = tree.find(link.name);
            if (link.kept) {
                ASSERT_NE(found, tree.end());
                EXPECT_EQ(found->second, std::string("link:") + link.target);
                EXPECT_FALSE(Holds(ended.errors, std::string("t/") + link.name)) << ended.errors;
            } else {
                EXPECT_EQ(found, tree.end());
                EXPECT_TRUE(Holds(ended.errors, std::string("t/") + link.name)) << ended.errors;
            }
        }
        if (hostile) {
            EXPECT_TRUE(Holds(ended.errors, "links that lead outside the output folder"))
                << ended.errors;
        }
        EXPECT_EQ(tree.at("held"), "link:" + dir + "elsewhere");
        EXPECT_EQ(testing_support::TreeSnapshot(dir + "elsewhere"),
                  (Tree{{"x", "file:elsewhere\n"}}));
    }
}

} // namespace output_links_program_tests
