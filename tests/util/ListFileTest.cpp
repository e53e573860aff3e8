/*
 * Checks how a list of paths is put into a temporary file, one path to an LF-ended line, and how
 * it is cleaned up. WriteListFile returns a ListFileResult, which a ScopedListFile takes over;
 * that object answers ok() and path(), and the file is gone once it leaves its scope. A refusal
 * comes back as a status, with an offending path in badPath.
 */
#include "util/ListFile.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace list_file_tests {

namespace {

using testing_support::TempFolder;

TEST(ListFile, WritesEachPathOnItsOwnLfLineWithOwnerOnlyMode) {
    TempFolder folder;
    const std::vector<std::string> paths = {"/data/a b.txt", "-starts-with-dash", "@at",
                                            "/data/\xC3\xA9t\xC3\xA9/*?.txt"};
    ScopedListFile list(WriteListFile(paths, "list-", folder.path()));
    ASSERT_TRUE(list.ok());
    // rfind with start 0 can match at offset 0 alone, so this is a starts-with test.
    EXPECT_EQ(list.path().rfind(folder.path(), 0), 0u);
    EXPECT_EQ(*platform::ReadRegularFile(list.path()),
              "/data/a b.txt\n-starts-with-dash\n@at\n/data/\xC3\xA9t\xC3\xA9/*?.txt\n");
    struct stat info {};
    ASSERT_EQ(::stat(list.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ListFile, EachCallGetsANewFileAndScopeRemovesIt) {
    TempFolder folder;
    std::string first;
    {
        ScopedListFile a(WriteListFile({"x"}, "list-", folder.path()));
        ScopedListFile b(WriteListFile({"y"}, "list-", folder.path()));
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_NE(a.path(), b.path());
        first = a.path();
        EXPECT_TRUE(std::filesystem::exists(first));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(ListFile, RefusesLineBreaksEmptyListsAndFoldersOthersCanRead) {
    TempFolder folder;
    for (const std::string bad : {"/a\nb", "/a\rb"}) {
        const ListFileResult result = WriteListFile({"/ok", bad}, "list-", folder.path());
        EXPECT_EQ(result.status, ListFileStatus::LineBreakInPath);
        EXPECT_EQ(result.badPath, bad);
        EXPECT_TRUE(result.path.empty());
    }
    // "/ok" precedes the bad path in the list, so an empty folder shows that no half-written list
    // stays behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_EQ(WriteListFile({}, "list-", folder.path()).status, ListFileStatus::EmptyList);

    const std::string open = folder / "open";
    // The mode is set by a separate chmod because the one create_directory gives depends on the
    // umask; 0755 lets group and others read the folder.
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0755);
    EXPECT_EQ(WriteListFile({"x"}, "list-", open).status, ListFileStatus::NoPrivateFolder);
}

TEST(ListFile, DefaultFolderIsThePrivateTemporaryFolder) {
    TempFolder folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    ScopedListFile list(WriteListFile({"one", "two"}));
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.path().rfind(folder.path() + "tessaro/", 0), 0u);
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace

} // namespace list_file_tests
