#include "platform/FileBlocks.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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

} // namespace file_blocks_tests
