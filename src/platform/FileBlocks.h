#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Reads a plain file from start to end in blocks of at most blockSize bytes, handing each block
// to consume right after it was read. False when the file cannot be opened (a pipe, device or
// folder is refused) or a read fails; the blocks consumed before stay consumed.
bool ReadFileInBlocks(const std::string& path, size_t blockSize,
                      const std::function<void(const uint8_t* data, size_t size)>& consume);

// The same with whole blocks (only the last may be shorter); reading stops, with true, as soon
// as consume returns false.
bool ReadFileInBlocksWhile(const std::string& path, size_t blockSize,
                           const std::function<bool(const uint8_t* data, size_t size)>& consume);

} // namespace platform
