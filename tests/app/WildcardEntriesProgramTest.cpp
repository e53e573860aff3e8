// Entries whose names hold "*" or "?" (or are "*") in a 7-Zip archive, extracted from the browser
// as selected entries, on the started program: each reaches 7-Zip as its exact name, so the
// entries selected come out, and no other entry that the name would match as a pattern.
#include "ProgramRunSupport.h"
#include "support/CaseNames.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace wildcard_entries_program_tests {

namespace {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;

struct Selection {
    const char* what;
    std::string steps; // "@out" for the output folder
    Tree delivered;
};

void PrintTo(const Selection& c, std::ostream* out) {
    *out << c.what;
}

// The list, sorted by name: "*", "a*.txt", "a?.txt", "ab.txt".
const Selection kSelections[] = {
    {"a star alone", "click ListViewBrowser[0]; click MenuItemExtAllHere", {{"*", "file:all\n"}}},
    {"a star in a name",
     "click ListViewBrowser[1]; click MenuItemExtAllHere",
     {{"a*.txt", "file:star\n"}}},
    {"a question mark in a name",
     "click ListViewBrowser[2]; click MenuItemExtAllHere",
     {{"a?.txt", "file:question\n"}}},
    {"with a plain name, from the extract page",
     "click ListViewBrowser[1]; click ListViewBrowser[3] ctrl; click MenuItemOpen_ext_selected; "
     "set EditOutExtract=@out; click ButtonExtOk",
     {{"a*.txt", "file:star\n"}, {"ab.txt", "file:plain\n"}}},
};

class WildcardEntries : public ::testing::TestWithParam<Selection> {};

} // namespace

TEST_P(WildcardEntries, TheSelectedEntriesComeOutAlone) {
    const Selection& c = GetParam();
    app_test::ScratchUser user;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string root = user.root().path();
    user.root().Write("src/*", "all\n");
    user.root().Write("src/a*.txt", "star\n");
    user.root().Write("src/a?.txt", "question\n");
    user.root().Write("src/ab.txt", "plain\n");
    const std::string out = root + "out/";
    fs::create_directories(out);
    const platform::ProcessOutcome made = platform::RunAndCapture(
        {"7zz", "a", "-bd", "-spd", out + "w.7z", "*", "a*.txt", "a?.txt", "ab.txt"}, {},
        root + "src");
    ASSERT_EQ(made.exitCode, 0) << made.output;

    const app_test::ProgramEnd ended =
        app_test::RunToEnd({.arguments = {"-ext2open", out + "w.7z"},
                            .folder = root,
                            .steps = "waitfor ListViewBrowser[3]=ab.txt; " +
                                     app_test::Replaced(c.steps, "@out", out) + "; close",
                            .limitSeconds = 120});
    EXPECT_TRUE(ended.byItself) << ended.errors;
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ended.errors.find("dialog:"), std::string::npos) << ended.errors;
    Tree tree = testing_support::TreeSnapshot(out);
    tree.erase("w.7z");
    EXPECT_EQ(tree, c.delivered);
}

INSTANTIATE_TEST_SUITE_P(Selections, WildcardEntries, ::testing::ValuesIn(kSelections),
                         testing_support::CaseName<Selection>);

} // namespace wildcard_entries_program_tests
