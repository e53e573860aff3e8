#include "platform/FileBlocks.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {

bool ReadFileInBlocks(const std::string& path, size_t blockSize,
                      const std::function<void(const uint8_t* data, size_t size)>& consume) {
    if (blockSize == 0) return false;
    ScopedFd fd = OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    std::vector<uint8_t> block(blockSize);
    for (;;) {
        ssize_t got = ::read(fd.get(), block.data(), blockSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        consume(block.data(), static_cast<size_t>(got));
    }
}

bool ReadFileInBlocksWhile(const std::string& path, size_t blockSize,
                           const std::function<bool(const uint8_t* data, size_t size)>& consume) {
    if (blockSize == 0) return false;
    ScopedFd fd = OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    std::vector<uint8_t> block(blockSize);
    for (;;) {
        size_t filled = 0;
        while (filled < blockSize) {
            ssize_t got = ::read(fd.get(), block.data() + filled, blockSize - filled);
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (got == 0) break;
            filled += static_cast<size_t>(got);
        }
        if (filled > 0 && !consume(block.data(), filled)) return true;
        if (filled < blockSize) return true;
    }
}

} // namespace platform
