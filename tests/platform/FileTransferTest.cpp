/*
 * Moves and copies single files and checks that nothing already there is lost: a taken name gives
 * Exists, and both files keep their content. Only RenameReplacing may overwrite. CopyItem also
 * takes a cancel flag and a progress callback, and a copy that is refused or cancelled leaves no
 * file at the target.
 */
#include "platform/FileTransfer.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace file_transfer_tests {

namespace fs = std::filesystem;
using platform::TransferResult;
using testing_support::TempFolder;

TEST(FileTransfer, RenameNeverReplaces) {
    TempFolder folder;
    const std::string a = folder.Write("a", "a");
    const std::string b = folder.Write("b", "b");
    EXPECT_EQ(platform::RenameNoReplace(a, b), TransferResult::Exists);
    EXPECT_EQ(platform::ReadRegularFile(a), "a");
    EXPECT_EQ(platform::ReadRegularFile(b), "b");
    EXPECT_EQ(platform::RenameNoReplace(a, folder / "c"), TransferResult::Done);
    // The content "a" has moved from a to c and now replaces b.
    EXPECT_EQ(platform::RenameReplacing(folder / "c", b), TransferResult::Done);
    EXPECT_EQ(platform::ReadRegularFile(b), "a");
}

TEST(FileTransfer, CopyRefusesTakenNamesAndSpecialFiles) {
    TempFolder folder;
    // The flag stays false throughout this test, so each refusal comes from the names and file
    // kinds alone.
    std::atomic<bool> cancel{false};
    const std::string a = folder.Write("a", "a");
    const std::string b = folder.Write("b", "b");
    EXPECT_EQ(platform::CopyItem(a, b, cancel, {}), TransferResult::Exists);
    EXPECT_EQ(platform::ReadRegularFile(b), "b");
    // A link at the target is not written through.
    fs::create_symlink(folder / "elsewhere", folder / "link");
    EXPECT_EQ(platform::CopyItem(a, folder / "link", cancel, {}), TransferResult::Exists);
    // The link points to a missing file; a copy that followed it would have created that file.
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
    // A named pipe is refused at once instead of blocking the copy.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(platform::CopyItem(folder / "pipe", folder / "pipe-copy", cancel, {}),
              TransferResult::Failed);
    EXPECT_FALSE(fs::exists(folder / "pipe-copy"));
}

TEST(FileTransfer, CancelBetweenBlocksRemovesThePartialCopy) {
    TempFolder folder;
    const std::string big = folder.Write("big.bin", std::string(24u << 20, 'x'));
    std::atomic<bool> cancel{false};
    uint64_t copied = 0;
    // The first report sets the flag from inside the copy, so it must stop at a later check.
    auto progress = [&](uint64_t bytes) {
        copied += bytes;
        cancel = true;
    };
    EXPECT_EQ(platform::CopyItem(big, folder / "copy.bin", cancel, progress),
              TransferResult::Cancelled);
    EXPECT_GT(copied, 0u);
    // Less than the full 24 MiB was reported, so progress comes during the copy and the flag is
    // looked at before the end.
    EXPECT_LT(copied, 24u << 20);
    EXPECT_FALSE(fs::exists(folder / "copy.bin"));
}

} // namespace file_transfer_tests
