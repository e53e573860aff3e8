// Saves of the started program onto a name that another user's link holds in a shared folder,
// checked from outside: the extract page's script and a listing saved as text are refused with
// words, and the file the link leads to keeps what it held. An ordinary user (through setpriv)
// saves in an open folder, root in a sticky one; the kernel's own guard plays no part, as the
// program reads the link itself before anything follows it.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace saves_onto_links_program_tests {

namespace {

namespace fs = std::filesystem;
using app_test::kOrdinaryUser;
using testing_support::ReadWholeFile;
using testing_support::WriteScratchFile;

// Another user who plants links where everybody may write.
constexpr int kOtherUser = 65533;

struct SaveCase {
    const char* name;
    bool asRoot;  // root saves in a sticky folder; else the ordinary user in an open folder
    bool listing; // a listing saved as text; else the extract page's script
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveOntoForeignLink : public ::testing::TestWithParam<SaveCase> {};

} // namespace

TEST_P(SaveOntoForeignLink, IsRefusedWithWordsAndTheTargetKeepsItsText) {
    const SaveCase& c = GetParam();
    app_test::ScratchUser user;
    const std::string dir = user.root().path() + "d/";
    WriteScratchFile(dir + "src/a.txt", "archived");
    const platform::ProcessOutcome made =
        platform::RunAndCapture({"7zz", "a", "-bd", dir + "a.7z", "a.txt"}, {}, dir + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The saver's own file behind the planted link: the ordinary user's shell start file, or a
    // file of root's.
    const std::string target =
        c.asRoot ? WriteScratchFile(dir + "root-owned.conf", "mine\n")
                 : WriteScratchFile(user.root().path() + "home/.bashrc", "mine\n");
    if (!c.asRoot) {
        ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, kOrdinaryUser));
    }
    const std::string shared = dir + "shared/";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), c.asRoot ? 01777 : 0777), 0);
    const std::string link = shared + (c.listing ? "list.txt" : "job.sh");
    fs::create_symlink(target, link);
    const int planter = c.asRoot ? kOrdinaryUser : kOtherUser;
    ASSERT_EQ(::lchown(link.c_str(), uid_t(planter), gid_t(planter)), 0);

    const std::string refused = "waitfor FormDlg/bok; click bok; close";
    const app_test::ProgramRun run =
        c.listing ? app_test::ProgramRun{.arguments = {dir},
                                         .folder = dir,
                                         .steps = "waitfor ListViewBrowser[0]; file " + link +
                                                  "; click pmsaveastxt; " + refused,
                                         .asUser = c.asRoot ? -1 : kOrdinaryUser}
                  : app_test::ProgramRun{.arguments = {"-ext2main", dir + "a.7z"},
                                         .folder = dir,
                                         .steps = "waitfor Formkivch; set EditOutExtract=" + dir +
                                                  "out/; click LabelTitleExtract3; file " + link +
                                                  "; click BtnPjSaveExt; " + refused,
                                         .asUser = c.asRoot ? -1 : kOrdinaryUser};
    const app_test::ProgramEnd ended = app_test::RunToEnd(run);

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("Cannot save " + link +
                                ": it is a link of another user, and a save follows only the "
                                "links of its own user or of the folder's owner"),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(ReadWholeFile(target), "mine\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    // Nothing else was left in the shared folder.
    EXPECT_EQ(testing_support::TreeSnapshot(shared).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EverySaver, SaveOntoForeignLink,
                         ::testing::Values(SaveCase{"ScriptOfAnOrdinaryUser", false, false},
                                           SaveCase{"ListingOfAnOrdinaryUser", false, true},
                                           SaveCase{"ScriptOfRootInAStickyFolder", true, false},
                                           SaveCase{"ListingOfRootInAStickyFolder", true, true}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace saves_onto_links_program_tests
