#include "platform/PrivateTempFolder.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace private_temp_folder_tests {

TEST(PrivateTempFolder, CreatedPrivateUnderRuntimeFolder) {
    testing_support::TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::string folder = platform::PrivateTempFolder();
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(folder, runtime.path() + "tessaro/");
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(PrivateTempFolder, RefusesLinksAndOpenFolders) {
    testing_support::TempFolder base;
    std::filesystem::create_directory(base / "elsewhere");
    std::filesystem::create_directory_symlink(base / "elsewhere", base / "link");
    EXPECT_FALSE(platform::EnsurePrivateFolder(base / "link"));

    std::filesystem::create_directory(base / "open");
    ::chmod((base / "open").c_str(), 0755);
    EXPECT_FALSE(platform::EnsurePrivateFolder(base / "open/"));

    // A runtime folder that cannot be used falls back to the system temporary folder.
    setenv("XDG_RUNTIME_DIR", (base / "open/file-not-folder").c_str(), 1);
    base.Write("open/file-not-folder", "x");
    setenv("TMPDIR", base.path().c_str(), 1);
    std::string folder = platform::PrivateTempFolder();
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    EXPECT_EQ(folder, base.path() + "tessaro-" + std::to_string(::getuid()) + "/");
}

TEST(PrivateTempFolder, MissingFoldersAboveAreMadePrivateToo) {
    testing_support::TempFolder base;
    ASSERT_TRUE(platform::EnsurePrivateFolderAndParents(base / "a/b/c/"));
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((base / folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // A file on the way is no folder.
    base.Write("file", "x");
    EXPECT_FALSE(platform::EnsurePrivateFolderAndParents(base / "file/x/y/"));
}

} // namespace private_temp_folder_tests
