/*
 * Checks where the private temporary folder is placed and that only its owner can enter it. Each
 * test points XDG_RUNTIME_DIR or TMPDIR at a scratch folder, asks for the folder, then inspects
 * the path and mode on disk. The choice goes from the runtime folder to a per-user name under
 * TMPDIR, and from there to a fresh name when the usual one is taken. The variables belong to the
 * whole process, so they are set just before the call and removed after it.
 */
#include "platform/PrivateTempFolder.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
    // The link's target is a real folder, yet the link itself is refused.
    EXPECT_FALSE(platform::EnsurePrivateFolder(base / "link"));

    std::filesystem::create_directory(base / "open");
    ::chmod((base / "open").c_str(), 0755);
    EXPECT_FALSE(platform::EnsurePrivateFolder(base / "open/"));

    // A runtime folder that cannot be used falls back to the system temporary folder.
    setenv("XDG_RUNTIME_DIR", (base / "open/file-not-folder").c_str(), 1);
    // A plain file now stands where the runtime folder should be, so no folder can be made below
    // it. It must exist before the call that follows.
    base.Write("open/file-not-folder", "x");
    setenv("TMPDIR", base.path().c_str(), 1);
    std::string folder = platform::PrivateTempFolder();
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    // The user id keeps users apart in a shared temporary folder: id 1000 gives "tessaro-1000/".
    EXPECT_EQ(folder, base.path() + "tessaro-" + std::to_string(::getuid()) + "/");
}

TEST(PrivateTempFolder, MissingFoldersAboveAreMadePrivateToo) {
    testing_support::TempFolder base;
    ASSERT_TRUE(platform::EnsurePrivateFolderAndParents(base / "a/b/c/"));
    // Each level is checked, since a parent left open would not show in the mode of the last
    // folder.
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((base / folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // A file on the way is no folder.
    base.Write("file", "x");
    EXPECT_FALSE(platform::EnsurePrivateFolderAndParents(base / "file/x/y/"));
}

// Another local user got the usual name first (no runtime folder): this run makes a fresh
// private folder of its own, never a shared or listable one.
TEST(PrivateTempFolder, AHijackedNameGivesAFreshPrivateFolder) {
    struct Case {
        const char* what;
        // Puts something unusable at the usual name, given as path, before the program asks for
        // its folder; base is the scratch folder around it.
        void (*plant)(const std::string& path, const std::string& base);
    };
    const Case cases[] = {
        {"other owner",
         [](const std::string& path, const std::string&) {
             ::mkdir(path.c_str(), 0700);
             // Giving a folder to another user needs root. A failed ASSERT here leaves only the
             // lambda, and the test goes on.
             ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
         }},
        {"open mode",
         [](const std::string& path, const std::string&) {
             ::mkdir(path.c_str(), 0700);
             ::chmod(path.c_str(), 0777);
         }},
        {"link",
         [](const std::string& path, const std::string& base) {
             ::mkdir((base + "theirs").c_str(), 0700);
             // The target is the user's own and has mode 0700, so being a link is the only reason
             // to refuse it.
             ASSERT_EQ(::symlink((base + "theirs").c_str(), path.c_str()), 0);
         }},
    };
    const std::string usual = "tessaro-" + std::to_string(::getuid());
    for (const Case& c : cases) {
        testing_support::TempFolder base;
        c.plant(base.path() + usual, base.path());
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", base.path().c_str(), 1);
        const std::string folder = platform::PrivateTempFolder();
        const std::string again = platform::PrivateTempFolder();
        unsetenv("TMPDIR");
        ASSERT_FALSE(folder.empty()) << c.what;
        EXPECT_EQ(folder.rfind(base.path() + usual + "-", 0), 0u) << c.what << ": " << folder;
        // The 8 characters after the usual name are a dash, six that vary and the closing slash.
        EXPECT_EQ(folder.size(), base.path().size() + usual.size() + 8) << folder;
        // A second call in the same process finds the fresh folder again instead of making
        // another.
        EXPECT_EQ(again, folder) << c.what;
        struct stat info {};
        // The closing slash is cut off because lstat follows a link when the path ends in one,
        // which would hide a link here.
        ASSERT_EQ(::lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
        EXPECT_EQ(info.st_uid, ::getuid()) << c.what;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
        // The work area below it is private too.
        ASSERT_TRUE(platform::EnsurePrivateFolderAndParents(folder + "tessaro-tmp/.tqtmp/"));
        ASSERT_EQ(::lstat((folder + "tessaro-tmp").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
    }
}

} // namespace private_temp_folder_tests
