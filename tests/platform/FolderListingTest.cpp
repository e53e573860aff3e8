/*
 * Lists and describes items in real folders, and moves them. A link is reported as a link, with
 * the kind and size of its target held apart. A missing folder or item gives an empty optional
 * rather than an empty list, so the tests check for a value before looking inside. Moves must
 * refuse a taken name, carry whole folders and work across file systems.
 */
#include "platform/FolderListing.h"

#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folder_listing_tests {

namespace fs = std::filesystem;
using platform::ItemKind;

namespace {

// The pointer leads into the given vector and is valid only while that vector lives unchanged. A
// missing name gives null, which lets the tests check for absence too.
const platform::ItemInfo* Find(const std::vector<platform::ItemInfo>& items,
                               const std::string& name) {
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const platform::ItemInfo& item) { return item.name == name; });
    return it == items.end() ? nullptr : &*it;
}

} // namespace

TEST(FolderListing, DescribesEveryKindWithoutFollowingLinks) {
    testing_support::TempFolder folder;
    folder.Write("file.txt", "12345");
    fs::create_directory(folder / "sub");
    folder.Write("sub/inner.bin", std::string(3000, 'x'));
    fs::create_directory_symlink(folder / "sub", folder / "link-to-sub");
    fs::create_symlink(folder / "file.txt", folder / "link-to-file");
    fs::create_symlink(folder / "missing", folder / "dangling");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    auto items = platform::ListFolder(folder.path());
    ASSERT_TRUE(items.has_value());
    // Six entries lie directly in the folder: one file, one folder, three links and a pipe. The
    // file inside sub is not counted.
    EXPECT_EQ(items->size(), 6u);
    EXPECT_EQ(Find(*items, "."), nullptr);
    EXPECT_EQ(Find(*items, ".."), nullptr);

    const auto* file = Find(*items, "file.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->kind, ItemKind::File);
    EXPECT_EQ(file->size, 5u);
    // This moment lies in September 2020, so the check catches a time left at zero.
    EXPECT_GT(file->modifiedSeconds, 1600000000);

    const auto* sub = Find(*items, "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->kind, ItemKind::Folder);
    // A folder's size is zero, not the 3000 bytes inside it.
    EXPECT_EQ(sub->size, 0u);

    const auto* linkToSub = Find(*items, "link-to-sub");
    ASSERT_NE(linkToSub, nullptr);
    EXPECT_EQ(linkToSub->kind, ItemKind::Link);
    EXPECT_EQ(linkToSub->targetKind, ItemKind::Folder);

    const auto* linkToFile = Find(*items, "link-to-file");
    ASSERT_NE(linkToFile, nullptr);
    EXPECT_EQ(linkToFile->targetKind, ItemKind::File);
    // The link's target is file.txt with its 5 bytes.
    EXPECT_EQ(linkToFile->targetSize, 5u);

    const auto* dangling = Find(*items, "dangling");
    ASSERT_NE(dangling, nullptr);
    EXPECT_EQ(dangling->kind, ItemKind::Link);
    // A target that does not exist is Other, the same value a pipe has as its own kind.
    EXPECT_EQ(dangling->targetKind, ItemKind::Other);

    const auto* pipe = Find(*items, "pipe");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->kind, ItemKind::Other);
}

TEST(FolderListing, LimitMissingFolderAndWritability) {
    testing_support::TempFolder folder;
    for (const char* name : {"a", "b", "c"})
        folder.Write(name, "x");
    // Three files exist, so the limit of 2 cuts the list short without making it a failure.
    EXPECT_EQ(platform::ListFolder(folder.path(), {.checkWritable = false, .limit = 2})->size(),
              2u);
    auto names = platform::ListFolder(folder.path(), {.namesOnly = true});
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), 3u);
    EXPECT_NE(Find(*names, "c"), nullptr);
    EXPECT_FALSE(platform::ListFolder(folder / "missing/").has_value());
    // A plain file is not an empty folder: it gives no list at all.
    EXPECT_FALSE(platform::ListFolder(folder / "a").has_value());
    EXPECT_FALSE(platform::ListFolder("").has_value());

    fs::permissions(folder / "a", fs::perms::owner_read);
    auto items = platform::ListFolder(folder.path(), {.checkWritable = true});
    ASSERT_TRUE(items.has_value());
    // The administrator may write to anything; every other user may not write to a read-only file.
    EXPECT_EQ(Find(*items, "a")->writable, ::geteuid() == 0);
    EXPECT_TRUE(Find(*items, "b")->writable);
}

TEST(FolderListing, DescribeItemIgnoresTrailingSeparator) {
    testing_support::TempFolder folder;
    fs::create_directory(folder / "sub");
    auto sub = platform::DescribeItem(folder / "sub/");
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->name, "sub");
    EXPECT_EQ(sub->kind, ItemKind::Folder);
    EXPECT_FALSE(platform::DescribeItem(folder / "missing").has_value());
    fs::create_directory_symlink(folder / "sub", folder / "link");
    // To the system a final separator means the folder behind the link. It has to be dropped
    // before the lookup for the link itself to be described.
    EXPECT_EQ(platform::DescribeItem(folder / "link/")->kind, ItemKind::Link);
}

TEST(FolderListing, MountPoints) {
    testing_support::TempFolder folder;
    EXPECT_TRUE(platform::IsMountPoint("/proc"));
    EXPECT_FALSE(platform::IsMountPoint(folder.path()));
    // A missing path is simply no mount point.
    EXPECT_FALSE(platform::IsMountPoint(folder / "missing"));
}

TEST(FolderListing, MoveNeverReplaces) {
    testing_support::TempFolder folder;
    std::string source = folder.Write("source.txt", "new");
    std::string target = folder.Write("target.txt", "old");
    EXPECT_FALSE(platform::MoveItemNoReplace(source, target));
    // A refused move leaves the source in place.
    EXPECT_TRUE(fs::exists(source));

    fs::create_directory(folder / "tree");
    folder.Write("tree/inside.txt", "x");
    EXPECT_TRUE(platform::MoveItemNoReplace(folder / "tree", folder / "moved"));
    EXPECT_TRUE(fs::exists(folder / "moved/inside.txt"));
    EXPECT_FALSE(fs::exists(folder / "tree"));
}

TEST(FolderListing, MovesAFileToAnotherFileSystem) {
    // /dev/shm is a memory file system: a rename there from the temporary folder crosses devices.
    testing_support::TempFolder folder;
    std::string source = folder.Write("cross.txt", "content");
    // The target must not exist beforehand, since a taken name is refused; the process number
    // keeps test programs running side by side apart.
    std::string target = "/dev/shm/tessaro-move-test-" + std::to_string(::getpid());
    ASSERT_TRUE(platform::MoveItemNoReplace(source, target));
    // A plain rename cannot cross devices, so here the content has to be copied and the source
    // removed afterwards.
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(fs::file_size(target), 7u);
    // This file lies outside the temporary folder, so the test deletes it itself.
    fs::remove(target);
}

TEST(FolderListing, LocalTimeOfAKnownMoment) {
    // The result depends on the time zone of the process, so it is fixed to UTC; tzset makes the C
    // library read the variable again.
    setenv("TZ", "UTC", 1);
    tzset();
    // The value is above 4294967295, the largest unsigned 32-bit number, so seconds kept in 32
    // bits would wrap to an early year. The parts hold the full year and months from 1, unlike
    // struct tm.
    auto parts = platform::LocalTimeOf(4354819199); // 2107-12-31 23:59:59 UTC
    EXPECT_EQ(parts.year, 2107);
    EXPECT_EQ(parts.month, 12);
    EXPECT_EQ(parts.day, 31);
    EXPECT_EQ(parts.hour, 23);
    EXPECT_EQ(parts.minute, 59);
    EXPECT_EQ(parts.second, 59);
    unsetenv("TZ");
    tzset();
}

} // namespace folder_listing_tests
