// The archive page's Output typed as a bare name, on the started program run by an ordinary user
// from a folder of theirs: the name is taken as the extract page takes its Output (from the
// folder the program was started in, "~" the home folder, a folder typed alone keeps the
// default name, a missing folder made), or refused with words, nothing made.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/ScratchTree.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace typed_archive_name_program_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

struct NameCase {
    const char* what;
    std::string typed;
    std::string made;      // the archive made, "{w}" the working folder, "{home}" the home folder;
                           // empty: none
    std::string says = {}; // what a message says; empty: no message at all
    std::string answer = {}; // the steps that answer the message
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.what;
}

class TypedArchiveName : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(TypedArchiveName, IsTakenAsTheExtractPageTakesItsOutputOrRefusedWithWords) {
    const NameCase& c = GetParam();
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string work = root + "W/";
    const std::string home = root + "home/";
    testing_support::WriteScratchFile(work + "a.txt", "alpha");
    ASSERT_NO_FATAL_FAILURE(app_test::GiveScratchTo(user, app_test::kOrdinaryUser));
    const auto placed = [&](const std::string& text) {
        return app_test::Replaced(app_test::Replaced(text, "{w}", work), "{home}", home);
    };

    const app_test::ProgramEnd ended = app_test::RunToEnd(
        {.arguments = {"-add2archive", work + "a.txt"},
         .folder = work,
         .steps = "waitfor StringGridAdd[1]; set EditAddName=" + c.typed +
                  "; click ButtonArchiveOK" + (c.answer.empty() ? "" : "; " + c.answer),
         .limitSeconds = 120,
         .asUser = app_test::kOrdinaryUser});

    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.errors.find("test step failed"), std::string::npos) << ended.errors;
    Tree workTree = {{"a.txt", "file:alpha"}};
    Tree homeTree;
    if (c.made.empty()) {
        EXPECT_EQ(ended.code, 2) << ended.errors;
    } else {
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const std::string made = placed(c.made);
        EXPECT_TRUE(fs::is_regular_file(made)) << made << "\n" << ended.errors;
        Tree& tree = made.rfind(home, 0) == 0 ? homeTree : workTree;
        const std::string relative = made.substr((made.rfind(home, 0) == 0 ? home : work).size());
        tree[relative] = "file:" + testing_support::ReadWholeFile(made);
        // The folders made on the way.
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            tree[relative.substr(0, slash)] = "folder";
    }
    if (c.says.empty()) {
        EXPECT_EQ(("\n" + ended.errors).find("\ndialog:"), std::string::npos) << ended.errors;
    } else {
        EXPECT_NE(ended.errors.find(placed(c.says)), std::string::npos) << ended.errors;
    }
    EXPECT_EQ(testing_support::TreeSnapshot(work), workTree);
    // The home folder holds what the first start wrote there, and the archive when it goes there.
    for (const auto& [name, kind] : homeTree)
        EXPECT_EQ(testing_support::TreeSnapshot(home).count(name), 1u) << name;
    if (homeTree.empty()) {
        for (const auto& [name, kind] : testing_support::TreeSnapshot(home))
            EXPECT_EQ(name.find(".7z"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedArchiveName,
    ::testing::Values(
        NameCase{.what = "a bare name", .typed = "myname", .made = "{w}myname.7z"},
        NameCase{.what = "the home folder", .typed = "~", .made = "{home}a.7z"},
        NameCase{.what = "a name beginning with a dash", .typed = "-dash", .made = "{w}-dash.7z"},
        NameCase{.what = "a relative path", .typed = "rel/out", .made = "{w}rel/out.7z"},
        // The root folder is a folder too: the ordinary user may not write there.
        NameCase{.what = "the root folder",
                 .typed = "/",
                 .made = "",
                 .says = "dialog: Warning: / path is not writeable",
                 .answer = "waitfor FormDlg/bno; click bno; close"},
        NameCase{.what = "a name not UTF-8",
                 .typed = "caf\xe9",
                 .made = "",
                 .says = "cannot be used as a path: the character U+FFFD stands there for a byte",
                 .answer = "waitfor FormDlg/bok; click bok; close"},
        NameCase{.what = "ten thousand characters",
                 .typed = std::string(10000, 'n'),
                 .made = "",
                 .says = "{w}" + std::string(10000, 'n') + ".7z cannot be made: File name too long",
                 .answer = "waitfor FormDlg/bok; click bok; close"}),
    testing_support::CaseName<NameCase>);

} // namespace typed_archive_name_program_tests
