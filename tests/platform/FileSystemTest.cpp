/*
 * Checks file access that must not hang, lose data or be misread: reading plain files only,
 * replacing a file as a whole, turning paths into full ones, and handing a path to another
 * program. The tests work on real files, pipes and links in a temporary folder. The path tests
 * compare two ways: one works on the text alone, the other follows the links on disk.
 */
#include "platform/FileSystem.h"

#include "platform/OpenWithApplication.h"
#include "support/FakePrograms.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_system_tests {

namespace fs = std::filesystem;

TEST(ReadRegularFile, RefusesPipesAndFoldersWithoutHanging) {
    testing_support::TempFolder folder;
    std::string pipe = folder / "pipe";
    // Opening a pipe for reading normally blocks until a writer comes, and this one never gets a
    // writer.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(platform::OpenRegularFileForReading(pipe).valid());
    EXPECT_FALSE(platform::ReadRegularFile(pipe).has_value());
    EXPECT_FALSE(platform::ReadRegularFile(folder.path()).has_value());
    // This device has no end, so reading it whole would never finish.
    EXPECT_FALSE(platform::ReadRegularFile("/dev/zero").has_value());
    std::string file = folder.Write("a.txt", "hello");
    EXPECT_EQ(platform::ReadRegularFile(file), "hello");
    EXPECT_EQ(platform::ReadFileHead(file, 3), "hel");
    EXPECT_EQ(platform::ReadFileHead(file, 10), "hello");
}

TEST(WriteFileAtomically, ReplacesWholeOrLeavesTheOldFile) {
    testing_support::TempFolder folder;
    std::string file = folder.Write("conf.txt", "old");
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(platform::WriteFileAtomically(file, "new content"));
    EXPECT_EQ(platform::ReadRegularFile(file), "new content");
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The new content keeps the mode the old file had.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Without write permission on the folder no new file can be made in it. The old file itself is
    // still writable, so this also shows that the call does not fall back to writing in place.
    if (::geteuid() != 0) { // root may write anywhere
        ::chmod(folder.path().c_str(), 0500);
        EXPECT_FALSE(platform::WriteFileAtomically(file, "lost"));
        ::chmod(folder.path().c_str(), 0700);
        EXPECT_EQ(platform::ReadRegularFile(file), "new content");
    }
    EXPECT_FALSE(platform::WriteFileAtomically(folder / "missing/x.txt", "x"));
    // Only conf.txt is left: neither a successful nor a failed write leaves a helper file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(FullPaths, LexicalAndResolved) {
    // Dots and doubled separators are resolved in the text, a final separator stays, and ".." at
    // the root remains at the root.
    EXPECT_EQ(platform::LexicalFullPath("/a/b/../c/./d"), "/a/c/d");
    EXPECT_EQ(platform::LexicalFullPath("/a//b/"), "/a/b/");
    EXPECT_EQ(platform::LexicalFullPath("/a/.."), "/");
    EXPECT_EQ(platform::LexicalFullPath("/../x"), "/x");

    testing_support::TempFolder folder;
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // its resolved form.
    std::string real = fs::canonical(folder.path()).string() + "/";
    fs::create_directory(folder / "inside");
    fs::create_directory_symlink("/usr", folder / "link");
    EXPECT_EQ(platform::ResolvedFullPath(folder / "inside/new/file"), real + "inside/new/file");
    EXPECT_EQ(platform::ResolvedFullPath(folder / "link/not-there"), "/usr/not-there");

    // Links that point nowhere (yet): a write through them lands at their target.
    fs::create_symlink("/nonexistent-tessaro-target/file", folder / "dangling");
    EXPECT_EQ(platform::ResolvedFullPath(folder / "dangling"), "/nonexistent-tessaro-target/file");
    fs::create_symlink("../outside-new", folder / "inside/up-dangling");
    // A link's text counts from the folder that holds it: inside/ plus ../outside-new gives
    // outside-new, and the rest, /x, is appended.
    EXPECT_EQ(platform::ResolvedFullPath(folder / "inside/up-dangling/x"), real + "outside-new/x");
    fs::create_symlink("loop", folder / "loop");
    // A link to itself has no target, so its own path is the result.
    EXPECT_EQ(platform::ResolvedFullPath(folder / "loop"), real + "loop");
    fs::create_symlink("inside/../link", folder / "relative");
    // Two links in a row: relative leads to link, and link to /usr.
    EXPECT_EQ(platform::ResolvedFullPath(folder / "relative/bin/"), "/usr/bin/");

    // A very long path (a theme line of a megabyte) resolves to its text past what exists.
    std::string tail;
    for (int i = 0; i < 100000; ++i)
        tail += "/abcdefghi";
    // The tail is 100000 times 10 characters, far over the 4096 bytes Linux accepts in one path,
    // so system calls cannot take it whole.
    EXPECT_EQ(platform::ResolvedFullPath(folder / "link" + tail), "/usr" + tail);
    EXPECT_EQ(platform::ResolvedFullPath(folder.path() + "inside//./" + tail.substr(1)),
              real + "inside" + tail);
}

TEST(PathArgument, NeverLooksLikeAnOption) {
    // Only a dash at the very start needs the "./" in front, which names the same file.
    EXPECT_EQ(platform::PathArgument("-rf"), "./-rf");
    EXPECT_EQ(platform::PathArgument("/home/a b/-x"), "/home/a b/-x");
    EXPECT_EQ(platform::PathArgument("notes.txt"), "notes.txt");
}

TEST(OpenWithApplication, HandsThePathAsOneArgument) {
    testing_support::TempFolder folder;
    std::string log = folder / "opened.txt";
    // The script logs its argument count and the first argument, so "1|" proves that the blank and
    // the semicolon split nothing.
    std::string opener =
        folder.Write("fake-opener", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + log + "'\n");
    ::chmod(opener.c_str(), 0755);
    ASSERT_TRUE(platform::OpenWithApplication("-my file;rm x", opener));
    // The opener may still be running when the call returns, so the log is polled until it holds
    // text.
    testing_support::WaitUntil(
        [&] { return !platform::ReadRegularFile(log).value_or("").empty(); });
    EXPECT_EQ(platform::ReadRegularFile(log), "1|./-my file;rm x");
    EXPECT_FALSE(platform::OpenWithApplication("x", folder / "no-such-opener"));
}

} // namespace file_system_tests
