/*
 * Checks how edits to extracted preview files are noticed. NewestUnlockedTempTime walks a folder
 * and fills a PreviewFilesStamp; two stamps taken at different moments are compared, and a
 * difference means that something was edited. IsUnlockedTempFile decides about single files,
 * returning 0 for one that counts and 1 for one that does not.
 */
#include "util/PreviewEdits.h"

#include "support/TempFolder.h"
#include "util/SizeFormatting.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace preview_edits_tests {

namespace fs = std::filesystem;

namespace {

PreviewFilesStamp StampOf(const std::string& folder) {
    // A fresh stamp for each walk, because a walk that finds no file leaves the stamp as it was.
    PreviewFilesStamp stamp;
    EXPECT_EQ(NewestUnlockedTempTime(folder, "*", kAttrAll, true, stamp), 0);
    return stamp;
}

void SetModified(const std::string& path, time_t seconds, long nanoseconds) {
    // The first entry is the access time, the second the modification time.
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

TEST(IsUnlockedTempFile, OnlyPlainReadableFilesQualify) {
    testing_support::TempFolder folder;
    EXPECT_EQ(IsUnlockedTempFile(folder.Write("notes.txt", "x")), 0);
    EXPECT_EQ(IsUnlockedTempFile(folder.Write("notes.TMP", "x")), 1);
    EXPECT_EQ(IsUnlockedTempFile(folder.Write("~$report.docx", "x")), 1);
    EXPECT_EQ(IsUnlockedTempFile(folder.path()), 1);
    EXPECT_EQ(IsUnlockedTempFile(folder / "missing.txt"), 1);
    // Opening a named pipe for reading waits for a writer, so it has to be ruled out without a
    // blocking open.
    std::string pipe = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(IsUnlockedTempFile(pipe), 1);
}

TEST(NewestUnlockedTempTime, EmptyFolderLeavesTheStampAlone) {
    testing_support::TempFolder folder;
    PreviewFilesStamp stamp;
    EXPECT_EQ(NewestUnlockedTempTime(folder.path(), "*", kAttrAll, true, stamp), 0);
    EXPECT_EQ(stamp, PreviewFilesStamp{});
}

TEST(NewestUnlockedTempTime, NoticesAnEditWithinTheSameTwoSeconds) {
    testing_support::TempFolder folder;
    std::string file = folder.Write("sub/page.txt", "first");
    folder.Write("editor.tmp", "ignored");
    // The two saves differ by 899900 nanoseconds within one second, so the stamp has to keep the
    // fraction of the second.
    SetModified(file, 1700000000, 100);
    PreviewFilesStamp before = StampOf(folder.path());
    EXPECT_EQ(before.newestSeconds, 1700000000);
    EXPECT_EQ(before.fileCount, 1u);

    // Saved again in the same second: the packed two-second time would not change.
    SetModified(file, 1700000000, 900000);
    PreviewFilesStamp sameSecond = StampOf(folder.path());
    EXPECT_NE(sameSecond, before);

    // Same time to the nanosecond, other size.
    folder.Write("sub/page.txt", "second version");
    // Writing set a new time; putting the old one back leaves the size, 14 bytes instead of 5, as
    // the sole difference.
    SetModified(file, 1700000000, 900000);
    EXPECT_NE(StampOf(folder.path()), sameSecond);

    // Nothing changed: the stamps are equal.
    EXPECT_EQ(StampOf(folder.path()), StampOf(folder.path()));

    // Temporary and office owner files do not count.
    PreviewFilesStamp settled = StampOf(folder.path());
    folder.Write("other.TMP", "x");
    folder.Write("sub/~$page.txt", "x");
    EXPECT_EQ(StampOf(folder.path()), settled);
}

TEST(NewestUnlockedTempTime, LinksAreNotDescendedInto) {
    testing_support::TempFolder folder;
    folder.Write("a/file.txt", "x");
    // The link leads from folder a back to its parent. Following it would meet file.txt again as
    // a/up/a/file.txt, so the count would exceed 1.
    fs::create_directory_symlink("..", folder / "a/up");
    PreviewFilesStamp stamp = StampOf(folder.path());
    EXPECT_EQ(stamp.fileCount, 1u);
}

} // namespace preview_edits_tests
