#include "platform/KeptArchiveMode.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kept_archive_mode_tests {

namespace {

namespace fs = std::filesystem;

// The umask a tool runs with, as it tells it; the archive's path given after its own words.
std::string UmaskOfToolGiven(const std::string& path) {
    return platform::RunAndCapture({"/bin/sh", "-c", "umask", "sh", path}).output;
}

} // namespace

// While an archive's mode is kept, a tool started with the archive among its arguments (by any
// path to its folder) runs with a umask that takes away what the archive's mode does not give,
// and the group's bits where its new file would fall in another group; other tools run as
// before, and so does every tool once the mode is no longer kept.
TEST(KeptArchiveMode, TheToolThatWritesTheArchiveRunsWithItsUmask) {
    testing_support::TempFolder folder;
    const std::string archive = folder.path() + "t.7z";
    platform::WriteFileAtomically(archive, "7z");
    ASSERT_EQ(::chown(archive.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);
    const mode_t own = ::umask(022);
    {
        platform::KeptArchiveMode kept(archive);
        EXPECT_EQ(UmaskOfToolGiven(archive), "0137\n");
        EXPECT_EQ(UmaskOfToolGiven(folder.path() + "./t.7z"), "0137\n");
        EXPECT_EQ(UmaskOfToolGiven(folder.path() + "other.7z"), "0022\n");
        // The new file of a writer of another group: the group's bits go too.
        ASSERT_EQ(::chown(archive.c_str(), 0, 61000), 0);
        EXPECT_EQ(platform::ToolMaskFor(platform::ArchiveModeOf(archive), folder.path()), 0177u);
    }
    EXPECT_EQ(UmaskOfToolGiven(archive), "0022\n");
    ::umask(own);
}

// The new file takes the archive's mode, group and owner; a group that cannot be given takes
// the group's bits away.
TEST(KeptArchiveMode, TheNewFileTakesTheArchivesModeOwnerAndGroup) {
    testing_support::TempFolder folder;
    // The ordinary user below reaches the files.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string archive = folder.path() + "t.7z";
    platform::WriteFileAtomically(archive, "old");
    ASSERT_EQ(::chown(archive.c_str(), 65534, 61000), 0);
    ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);
    const platform::ArchiveMode kept = platform::ArchiveModeOf(archive);
    const std::string made = folder.path() + "new";
    platform::WriteFileAtomically(made, "new");
    ::chmod(made.c_str(), 0600);
    platform::GiveArchiveMode(made, kept);
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 61000u);

    // An ordinary user who is no member of the archive's group.
    const std::string other = folder.path() + "other";
    platform::WriteFileAtomically(other, "new");
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(other.c_str(), 0600), 0);
    const platform::ProcessOutcome given = platform::RunAndCapture(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
         "chgrp 61000 \"$1\" 2>/dev/null; echo $?", "sh", other});
    ASSERT_EQ(given.output, "1\n");
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    platform::GiveArchiveMode(other, kept);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    ASSERT_EQ(::stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_gid, 65534u);
}

} // namespace kept_archive_mode_tests
