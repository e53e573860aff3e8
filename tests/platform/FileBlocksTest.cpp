#include "platform/FileBlocks.h"

#include "support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace file_blocks_tests {

using platform::ReadFileInBlocks;

TEST(FileBlocks, HandsOverEveryByteInBlocksOfTheGivenSize) {
    testing_support::TempFolder folder;
    std::string content;
    for (int i = 0; i < 70000; ++i)
        content += static_cast<char>(i * 7);
    const std::string path = folder.Write("data.bin", content);
    std::string seen;
    std::vector<size_t> sizes;
    EXPECT_TRUE(ReadFileInBlocks(path, 32768, [&](const uint8_t* data, size_t size) {
        seen.append(reinterpret_cast<const char*>(data), size);
        sizes.push_back(size);
    }));
    EXPECT_EQ(seen, content);
    EXPECT_EQ(sizes, (std::vector<size_t>{32768, 32768, 70000 - 65536}));

    int calls = 0;
    EXPECT_TRUE(
        ReadFileInBlocks(folder.Write("empty", ""), 16, [&](const uint8_t*, size_t) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST(FileBlocks, RefusesWhatIsNoPlainFile) {
    testing_support::TempFolder folder;
    auto ignore = [](const uint8_t*, size_t) {};
    EXPECT_FALSE(ReadFileInBlocks(folder / "missing", 16, ignore));
    EXPECT_FALSE(ReadFileInBlocks(folder.path(), 16, ignore));
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadFileInBlocks(fifo, 16, ignore)); // refused without blocking
}

// A file whose middle was never written (a write at a later offset went through, the one before
// it failed) is told by the holes lseek finds, and, where a file system shows no holes, by the
// blocks it allocates; a whole file and an empty one hold nothing unwritten, and a link is never
// followed to the file it names.
TEST(FileBlocks, UnwrittenBytesAreTheHolesOrTheBlocksNeverAllocated) {
    testing_support::TempFolder folder;
    const std::string block(65536, 'x');
    folder.Write("whole.bin", block + block + block);
    folder.Write("empty.bin", "");
    const int holed = ::open((folder / "holed.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holed, 0);
    ASSERT_EQ(::pwrite(holed, block.data(), block.size(), 0), ssize_t(block.size()));
    ASSERT_EQ(::pwrite(holed, block.data(), block.size(), 2 * 65536), ssize_t(block.size()));
    ::close(holed);
    ASSERT_EQ(::symlink("holed.bin", (folder / "link").c_str()), 0);
    const int top = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    const auto unwritten = [&](const std::string& name, bool showsHoles) {
        struct stat info {};
        EXPECT_EQ(::fstatat(top, name.c_str(), &info, AT_SYMLINK_NOFOLLOW), 0) << name;
        return platform::UnwrittenBytesAt(top, name, info, showsHoles);
    };
    // The temporary folder's file system (ext4 or tmpfs here) shows its holes.
    EXPECT_TRUE(platform::FileSystemShowsHoles(top));
    for (const bool showsHoles : {true, false}) {
        SCOPED_TRACE(showsHoles ? "holes shown" : "blocks counted");
        EXPECT_EQ(unwritten("holed.bin", showsHoles), 65536u);
        EXPECT_EQ(unwritten("whole.bin", showsHoles), 0u);
        EXPECT_EQ(unwritten("empty.bin", showsHoles), 0u);
        EXPECT_EQ(unwritten("link", showsHoles), 0u);
    }
    ::close(top);
}

} // namespace file_blocks_tests
