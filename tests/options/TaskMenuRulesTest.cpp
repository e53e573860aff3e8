/*
 * Checks the path rules behind the task menus by calling them with fixed inputs, without windows
 * or real files. The functions return strings or lists, and LastUsedOutputFolder also changes its
 * first argument, so that test looks at both. Folder results keep a trailing slash, which lets a
 * file name be appended directly.
 */
#include "options/TaskMenuRules.h"

#include <gtest/gtest.h>

namespace task_menu_rules_tests {

TEST(TaskMenuRules, ItemFolderOfFolderAndFileRows) {
    const struct {
        const char* path;
        bool folder;
        const char* expected;
    } cases[] = {
        {"/data/photos", true, "/data/photos/"},
        {"/data/photos/", true, "/data/photos/"},
        {"/data/photos/a.jpg", false, "/data/photos/"},
        {"a.jpg", false, ""},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JobListItemFolder(c.path, c.folder), c.expected) << c.path;
}

// An empty setting is replaced by the desktop and stored through the reference; a filled one wins
// and stays as it is.
TEST(TaskMenuRules, LastUsedFallsBackToTheDesktopAndStoresIt) {
    std::string last;
    EXPECT_EQ(LastUsedOutputFolder(last, "/home/u/Desktop/"), "/home/u/Desktop/");
    EXPECT_EQ(last, "/home/u/Desktop/");
    last = "/srv/out/";
    EXPECT_EQ(LastUsedOutputFolder(last, "/home/u/Desktop/"), "/srv/out/");
    EXPECT_EQ(last, "/srv/out/");
}

TEST(TaskMenuRules, ArchiveToCreateSkipsPlaceholdersAndTheComputerRoot) {
    EXPECT_EQ(ArchiveToCreatePath("/out/", "docs", "docs.7z", "Computer"), "/out/docs.7z");
    EXPECT_EQ(ArchiveToCreatePath("", "", "", "Computer"), "");
    EXPECT_EQ(ArchiveToCreatePath("", "<none>", "<none>.7z", "Computer"), "");
    EXPECT_EQ(ArchiveToCreatePath("", "Computer", "Computer.zip", "Computer"), "");
    EXPECT_TRUE(IsOutputPlaceholder("<choose>"));
    EXPECT_FALSE(IsOutputPlaceholder("/tmp/"));
}

TEST(TaskMenuRules, PlacesInMenuOrderWithoutPublicDocuments) {
    KnownPlaces places;
    places.HomeFolder = "/home/u/";
    places.DropboxFolder = "/home/u/Dropbox/";
    places.PublicDocumentsFolder = "/srv/public/Documents/";
    const auto list = OutputPlaces(places, "/home/u/Desktop/");
    // Places that were not set keep their entry with an empty folder, so positions stay fixed. The
    // last one is blank although its folder was set above.
    ASSERT_EQ(list.size(), 14u);
    EXPECT_STREQ(list[0].extractItem, "MenuItemOpen_home1");
    EXPECT_EQ(list[0].folder, "/home/u/");
    EXPECT_STREQ(list[1].archiveItem, "mpathdesk1");
    EXPECT_EQ(list[1].folder, "/home/u/Desktop/");
    EXPECT_EQ(list[7].folder, "/home/u/Dropbox/");
    EXPECT_STREQ(list[13].archiveItem, "MenuItemArchive_pubdoc");
    EXPECT_EQ(list[13].folder, "");
}

TEST(TaskMenuRules, NewInstanceArgumentsKeepThePathOneWord) {
    EXPECT_EQ(NewInstanceArguments("/a b/$(x).7z"),
              (std::vector<std::string>{"-ext2open", "/a b/$(x).7z"}));
    // The ./ prefix still names the same file but keeps a leading dash from being read as an
    // option.
    EXPECT_EQ(NewInstanceArguments("-rf"), (std::vector<std::string>{"-ext2open", "./-rf"}));
}

TEST(TaskMenuRules, CustomExtensionFromTheExecutable) {
    EXPECT_EQ(CustomExtensionOf("/opt/x/rar"), "rar");
    EXPECT_EQ(CustomExtensionOf("/opt/x/RAR.EXE"), "rar");
    EXPECT_EQ(CustomExtensionOf("gcab"), "gcab");
}

} // namespace task_menu_rules_tests
