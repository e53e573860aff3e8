// The resets run by the built program in a scratch home, their questions answered by the steps:
// what each answer removes, and that nothing is lost before the answer.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace resets_program_tests {

using namespace app_test;
namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kCustomBookmark = "0\n/srv/mine/\n*\n\n\n0\n\n2024-01-01 10:00:00\n";
const std::string kCustEdit =
    kBom + "[custom editors/players, override system's file associations, 4.2+]\nMine\n";

struct UserFiles {
    std::string conf, bookmarks, custEdit;
};

// A configured user: the language "xx.txt", a bookmark of their own and their own applications.
// Returns the default bookmarks the first start wrote.
std::string ConfiguredUser(const ScratchUser& user) {
    auto outcome = RunProgramWith("close");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string defaults = ReadText(user.ConfFolder() + "bookmarks.txt");
    std::string conf = ReadText(user.ConfFile());
    const std::string header = "[language]\n";
    const size_t at = conf.find(header);
    EXPECT_NE(at, std::string::npos);
    const size_t value = at + header.size();
    conf.replace(value, conf.find('\n', value) - value, "xx.txt");
    user.root().Write("config/tessaro/conf.txt", conf);
    user.root().Write("config/tessaro/bookmarks.txt", defaults + kCustomBookmark);
    user.root().Write("config/tessaro/custedit.txt", kCustEdit);
    return defaults;
}

UserFiles Files(const ScratchUser& user) {
    return {ReadText(user.ConfFile()), ReadText(user.ConfFolder() + "bookmarks.txt"),
            ReadText(user.ConfFolder() + "custedit.txt")};
}

// A new instance would write custedit.txt and the reset marker's absence would not show it:
// waits long enough for one to have started and closed.
void WaitForAnyNewInstance() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

} // namespace

TEST(ResetsProgram, TotalResetRemovesOnlyWhatEachYesAllows) {
    struct Case {
        const char* answers;
        bool configurationReset, customisationReset;
    };
    const Case cases[] = {
        {"click byes; click byes; click bno", true, true},
        {"click bno; click bno; click bno", false, false},
        {"click bno; click byes; click bno", false, true},
        {"click byes; click bno; click bno", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        ScratchUser user;
        ConfiguredUser(user);
        const UserFiles before = Files(user);
        auto outcome = RunProgramWith(c.answers, {"-tessarototalreset"});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        WaitForAnyNewInstance();
        const UserFiles after = Files(user);
        if (c.configurationReset) {
            EXPECT_EQ(ConfValue(after.conf, "[language]"), "default.txt");
            EXPECT_FALSE(fs::exists(user.ConfFolder() + "conf-lastgood.txt"));
        } else {
            EXPECT_EQ(after.conf, before.conf);
        }
        if (c.customisationReset) {
            EXPECT_EQ(after.bookmarks.find("/srv/mine/"), std::string::npos);
            EXPECT_EQ(after.bookmarks.rfind(kBom + "0\nComputer's root\n*\n", 0), 0u);
            EXPECT_FALSE(fs::exists(user.ConfFolder() + "custedit.txt"));
        } else {
            EXPECT_EQ(after.bookmarks, before.bookmarks);
            EXPECT_EQ(after.custEdit, before.custEdit);
        }
        EXPECT_FALSE(fs::exists(user.ConfFolder() + "tessaro-reset.txt"));
    }
}

TEST(ResetsProgram, AMarkerThatCannotBeWrittenStopsTheResetBeforeAnyLoss) {
    ScratchUser user;
    ConfiguredUser(user);
    const UserFiles before = Files(user);
    // A folder in the marker's place: the marker cannot be written.
    fs::create_directories(user.ConfFolder() + "tessaro-reset.txt/x");
    auto outcome =
        RunProgramWith("click byes; waitfor FormDlg/bok; click bok", {"-tessarototalreset"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("tessaro-reset.txt"), std::string::npos) << outcome.output;
    const UserFiles after = Files(user);
    EXPECT_EQ(after.conf, before.conf);
    EXPECT_EQ(after.bookmarks, before.bookmarks);
    EXPECT_EQ(after.custEdit, before.custEdit);
}

TEST(ResetsProgram, DeletingTheBookmarksAsksFirstAndRestartsAfterYes) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ScratchUser user;
        FirstRun(user);
        const std::string before = ReadText(user.ConfFolder() + "bookmarks.txt");
        auto outcome =
            RunProgramWith(yes ? "click mbreset; click byes" : "click mbreset; click bno; close");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_NE(outcome.output.find("Do you want to delete the list of bookmarked"),
                  std::string::npos)
            << outcome.output;
        AwaitRestartedInstances(user);
        const std::string after = ReadText(user.ConfFolder() + "bookmarks.txt");
        if (yes)
            EXPECT_EQ(after, kBom + " \n"); // the empty list, kept by the restarted instance too
        else
            EXPECT_EQ(after, before);
    }
}

} // namespace resets_program_tests
