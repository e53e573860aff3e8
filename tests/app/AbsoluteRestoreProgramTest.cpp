// zpaq's "Restore to absolute paths" on the started program, checked from outside: before a run
// writes outside the chosen folder the user is asked once, with the folders it writes into, and
// the answer holds (write there, keep everything in the chosen folder, or extract nothing); on
// the way there, a link is followed only when root or the user owns it.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/ExtractTools.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace absolute_restore_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// An ordinary user of the machine (root follows and writes anything), and another one who
// plants links where both may write.
using app_test::kOrdinaryUser;
constexpr int kOtherUser = 65533;

const char* const kQuestion = "Restore to absolute paths: this archive writes outside";

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using testing_support::Tool;
using testing_support::WriteScratchFile;

// The box "Restore to absolute paths" ticked in the user's conf.txt, kept as it is between runs;
// existing files are skipped.
void TickAbsolutePaths(const app_test::ScratchUser& user) {
    app_test::FirstRun(user);
    std::string conf = testing_support::ReadWholeFile(user.ConfFile());
    for (size_t i = 0; i < 3; ++i)
        conf = app_test::WithConfValue(conf, "[ZPAQ advanced extraction options]",
                                       i == 1 ? "1" : "0", i + 1);
    conf = app_test::WithConfValue(conf, "[overwrite / skip policy using 7z binary]", "0");
    WriteScratchFile(user.ConfFile(), conf);
}

// Everything below folder but the archives.
Tree WithoutArchives(const std::string& folder) {
    Tree tree = testing_support::TreeSnapshot(folder);
    for (auto it = tree.begin(); it != tree.end();)
        it = fs::path(it->first).extension() == ".zpaq" ? tree.erase(it) : std::next(it);
    return tree;
}

struct Answer {
    const char* name;
    const char* button;
    int code;
    bool restored; // at the absolute paths; else, when the run went on, in the chosen folder
    bool extracted;
};

void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.name;
}

class AbsoluteQuestion : public ::testing::TestWithParam<Answer> {};

struct LinkOwner {
    const char* name;
    int owner;
    bool followed;
};

void PrintTo(const LinkOwner& owner, std::ostream* out) {
    *out << owner.name;
}

class LinkOnTheWay : public ::testing::TestWithParam<LinkOwner> {};

} // namespace

// Two archives of the same absolute folder, extracted by the extract page's road: one question
// names that folder; Yes restores both there, No puts them in the chosen folder as a one-shot
// extraction does, Cancel extracts nothing; none of them writes outside unasked.
TEST_P(AbsoluteQuestion, NamesTheFoldersOutsideOnceAndItsAnswerHolds) {
    const Answer& c = GetParam();
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = fs::canonical(user.root().path()).string() + "/w/";
    // Both store the folder asrc with its absolute path: one z.txt, the other the rest.
    WriteScratchFile(dir + "asrc/z.txt", "zed");
    fs::create_directories(dir + "A");
    Tool({"zpaq", "a", "A/abs2.zpaq", dir + "asrc"}, dir);
    fs::remove(dir + "asrc/z.txt");
    WriteScratchFile(dir + "asrc/x.txt", "ex");
    WriteScratchFile(dir + "asrc/sub/y.txt", "why");
    Tool({"zpaq", "a", "A/abs.zpaq", dir + "asrc"}, dir);
    fs::remove_all(dir + "asrc");
    TickAbsolutePaths(user);

    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-ext2here", dir + "A/abs.zpaq", dir + "A/abs2.zpaq"},
         .folder = dir,
         .steps = std::string("waitfor FormDlg/") + c.button + "; click " + c.button,
         .limitSeconds = 150});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, c.code) << ended.errors;
    EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
    EXPECT_EQ(app_test::Occurrences(ended.errors, kQuestion), 1u) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "\\n" + dir + "asrc")) << ended.errors;
    const Tree all = {
        {"sub", "folder"}, {"sub/y.txt", "file:why"}, {"x.txt", "file:ex"}, {"z.txt", "file:zed"}};
    Tree below;
    for (const auto& [name, what] : all)
        below["asrc/" + name] = what;
    below["asrc"] = "folder";
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "asrc"), c.restored ? all : Tree{});
    EXPECT_EQ(WithoutArchives(dir + "A"), c.extracted && !c.restored ? below : Tree{});
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, AbsoluteQuestion,
                         ::testing::Values(Answer{"Yes", "byes", 0, true, true},
                                           Answer{"No", "bno", 0, false, true},
                                           Answer{"Cancel", "bcancel", 255, false, false}),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.name);
                         });

// An ordinary user restores shared/app/x.txt below a shared folder that is not sticky, where a
// link shared/app to a folder of that user's was planted: followed when the user or root owns it,
// never when another user does. Then x.txt is named with the reason, the run ends with 2, and
// the folder the link leads to stays as it was.
TEST_P(LinkOnTheWay, IsFollowedOnlyWhenRootOrTheUserOwnsIt) {
    const LinkOwner& c = GetParam();
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string root = fs::canonical(user.root().path()).string() + "/";
    const std::string dir = root + "w/";
    WriteScratchFile(dir + "shared/app/x.txt", "ex");
    fs::create_directories(dir + "A");
    Tool({"zpaq", "a", "A/abs.zpaq", dir + "shared/app"}, dir);
    fs::remove_all(dir + "shared");
    WriteScratchFile(dir + "victim/mine.txt", "mine");
    TickAbsolutePaths(user);
    // The scratch home is the ordinary user's; the shared folder is root's, open to all.
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, kOrdinaryUser));
    fs::create_directories(dir + "shared");
    ASSERT_EQ(::chmod((dir + "shared").c_str(), 0777), 0);
    fs::create_directory_symlink(dir + "victim", dir + "shared/app");
    ASSERT_EQ(::lchown((dir + "shared/app").c_str(), uid_t(c.owner), gid_t(c.owner)), 0);

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2here", dir + "A/abs.zpaq"},
                            .folder = dir,
                            .steps = std::string("waitfor FormDlg/byes; click byes") +
                                     (c.followed ? ""
                                                 : "; waitfor FormDlg/bok; click bok; waitfor "
                                                   "FormGwrap/ButtonOK; click FormGwrap/ButtonOK"),
                            .limitSeconds = 150,
                            .asUser = kOrdinaryUser});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_FALSE(Holds(ended.errors, "test step failed")) << ended.errors;
    EXPECT_TRUE(Holds(ended.errors, "\\n" + dir + "shared/app")) << ended.errors;
    EXPECT_EQ(fs::read_symlink(dir + "shared/app"), dir + "victim");
    Tree victim = {{"mine.txt", "file:mine"}};
    if (c.followed) {
        EXPECT_EQ(ended.code, 0) << ended.errors;
        victim["x.txt"] = "file:ex";
    } else {
        EXPECT_EQ(ended.code, 2) << ended.errors;
        EXPECT_TRUE(Holds(ended.errors, "Not written to their absolute paths: " + dir +
                                            "shared/app/x.txt: " + dir +
                                            "shared/app leads through a link of another user"))
            << ended.errors;
    }
    EXPECT_EQ(testing_support::TreeSnapshot(dir + "victim"), victim);
    EXPECT_EQ(WithoutArchives(dir + "A"), Tree{});
}

INSTANTIATE_TEST_SUITE_P(EveryOwner, LinkOnTheWay,
                         ::testing::Values(LinkOwner{"AnotherUser", kOtherUser, false},
                                           LinkOwner{"TheUser", kOrdinaryUser, true},
                                           LinkOwner{"Root", 0, true}),
                         [](const ::testing::TestParamInfo<LinkOwner>& info) {
                             return std::string(info.param.name);
                         });

} // namespace absolute_restore_program_tests
