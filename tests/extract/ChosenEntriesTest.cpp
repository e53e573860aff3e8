// What a tool wrote beyond the entries chosen goes from its folder: a name that only begins like
// a chosen one, another case of it, and a link that leads to a chosen entry's folder.
#include "extract/ChosenEntries.h"

#include "support/ScratchTree.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace chosen_entries_tests {

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

TEST(ChosenEntries, OnlyTheChosenEntriesAndTheFoldersOnTheirWayStay) {
    testing_support::TempFolder tmp;
    const std::string folder = tmp.path() + "staged/";
    testing_support::WriteScratchTree(folder, {{"Tz/a.txt", "a"},
                                               {"Tz/a.txt.bak", "bak"},
                                               {"TZ/A.TXT", "upper"},
                                               {"Tz/sub/c.txt", "c"},
                                               {"Tz/sub/deep/d.txt", "d"},
                                               {"Tz/subway.txt", "w"},
                                               {"Tz/b.txt", "b"},
                                               {"top.txt", "t"}});
    fs::create_directory_symlink("sub", folder + "Tz/via");
    const std::vector<std::string> removed =
        extract::KeepOnlyChosenEntries(folder, {"Tz/a.txt", "./Tz//sub"});
    EXPECT_EQ(testing_support::TreeSnapshot(folder), (Tree{{"Tz", "folder"},
                                                           {"Tz/a.txt", "file:a"},
                                                           {"Tz/sub", "folder"},
                                                           {"Tz/sub/c.txt", "file:c"},
                                                           {"Tz/sub/deep", "folder"},
                                                           {"Tz/sub/deep/d.txt", "file:d"}}));
    EXPECT_EQ(removed, (std::vector<std::string>{"TZ", "Tz/a.txt.bak", "Tz/b.txt", "Tz/subway.txt",
                                                 "Tz/via", "top.txt"}));
    // The link went as a link: what it led to stays.
    EXPECT_TRUE(fs::exists(folder + "Tz/sub/c.txt"));
}

} // namespace

} // namespace chosen_entries_tests
