#include "util/FolderDeletion.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace folder_deletion_tests {

namespace fs = std::filesystem;

namespace {

class FolderDeletion : public ::testing::Test {
protected:
    testing_support::TempFolder temp_;
};

bool Succeeds(const std::vector<std::string>& command) {
    return platform::RunAndCapture(command).exitCode == 0;
}

} // namespace

TEST_F(FolderDeletion, RefusesWhatIsNoFolder) {
    EXPECT_EQ(DeleteFolderTree(""), -1);
    EXPECT_EQ(DeleteFolderTree(temp_ / "missing"), -1);
    const std::string file = temp_.Write("plain.txt", "x");
    EXPECT_EQ(DeleteFolderTree(file), -1);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(FolderDeletion, RemovesReadOnlyAndHiddenItemsAtAnyDepth) {
    temp_.Write("work/a.txt", "a");
    temp_.Write("work/.hidden", "h");
    temp_.Write("work/sub/deeper/b.bin", "b");
    temp_.Write("work/locked/c.txt", "c");
    ::chmod((temp_ / "work/a.txt").c_str(), 0444);
    ::chmod((temp_ / "work/sub/deeper/b.bin").c_str(), 0400);
    ::chmod((temp_ / "work/locked").c_str(), 0555); // its file cannot go until it is writable
    ::chmod((temp_ / "work/sub/deeper").c_str(), 0000);
    ::mkfifo((temp_ / "work/pipe").c_str(), 0600);
    EXPECT_EQ(DeleteFolderTree(temp_ / "work/"), 0); // folder texts end with the separator
    EXPECT_FALSE(fs::exists(temp_ / "work"));
}

TEST_F(FolderDeletion, LinksInsideAreRemovedAndTheirTargetsKept) {
    temp_.Write("outside/keep.txt", "keep");
    temp_.Write("outside/nested/also.txt", "also");
    const std::string outsideFile = temp_.Write("lonely.txt", "lonely");
    temp_.Write("work/own.txt", "own");
    fs::create_directory_symlink(temp_ / "outside", temp_ / "work/to-outside");
    fs::create_symlink(outsideFile, temp_ / "work/to-file");
    fs::create_symlink(temp_ / "nowhere", temp_ / "work/dangling");
    ::chmod((temp_ / "outside").c_str(), 0555);

    EXPECT_EQ(DeleteFolderTree(temp_ / "work"), 0);
    EXPECT_FALSE(fs::exists(temp_ / "work"));
    EXPECT_TRUE(fs::exists(temp_ / "outside/keep.txt"));
    EXPECT_TRUE(fs::exists(temp_ / "outside/nested/also.txt"));
    EXPECT_TRUE(fs::exists(outsideFile));
    // Not even the permissions of the target changed.
    EXPECT_EQ(fs::status(temp_ / "outside").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

TEST_F(FolderDeletion, APathThatIsALinkToAFolderIsLeftAlone) {
    temp_.Write("target/keep.txt", "keep");
    fs::create_directory_symlink(temp_ / "target", temp_ / "link");
    EXPECT_EQ(DeleteFolderTree(temp_ / "link"), -1);
    EXPECT_EQ(DeleteFolderTree(temp_ / "link/"), -1);
    EXPECT_TRUE(fs::exists(temp_ / "target/keep.txt"));
}

// A file system mounted inside the tree is not entered: its files stay and the deletion fails.
TEST_F(FolderDeletion, NeverEntersAMountPoint) {
    temp_.Write("work/before.txt", "x");
    fs::create_directories(temp_ / "work/mounted");
    if (!Succeeds({"mount", "-t", "tmpfs", "tmpfs", temp_ / "work/mounted"}))
        GTEST_SKIP() << "mounting needs privileges this run does not have";
    std::ofstream(temp_ / "work/mounted/inside.txt") << "inside";
    int result = DeleteFolderTree(temp_ / "work");
    bool insideKept = fs::exists(temp_ / "work/mounted/inside.txt");
    Succeeds({"umount", temp_ / "work/mounted"});
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(insideKept);
}

// A bind mount of an outside folder of the same file system has the same device number as the
// tree: it must not be entered either.
TEST_F(FolderDeletion, NeverEntersABindMountOfAnOutsideFolder) {
    temp_.Write("outside/keep.txt", "keep");
    temp_.Write("work/before.txt", "x");
    fs::create_directories(temp_ / "work/bound");
    if (!Succeeds({"mount", "--bind", temp_ / "outside", temp_ / "work/bound"}))
        GTEST_SKIP() << "mounting needs privileges this run does not have";
    int result = DeleteFolderTree(temp_ / "work");
    bool outsideKept = fs::exists(temp_ / "outside/keep.txt");
    Succeeds({"umount", temp_ / "work/bound"});
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(outsideKept);
}

// A file that cannot be deleted (the immutable attribute stands in for a file another program
// holds) makes both tries fail.
TEST_F(FolderDeletion, RetryReportsAFolderThatStays) {
    const std::string stuck = temp_.Write("work/stuck.txt", "x");
    if (!Succeeds({"chattr", "+i", stuck}))
        GTEST_SKIP() << "the immutable attribute needs privileges this run does not have";
    int result = DeleteWithRetry(temp_ / "work");
    bool stayed = fs::exists(stuck);
    Succeeds({"chattr", "-i", stuck});
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(stayed);

    temp_.Write("free/a.txt", "a");
    EXPECT_EQ(DeleteWithRetry(temp_ / "free"), 0);
    EXPECT_FALSE(fs::exists(temp_ / "free"));
    EXPECT_EQ(DeleteWithRetry(temp_ / "free"), -1);
}

} // namespace folder_deletion_tests
