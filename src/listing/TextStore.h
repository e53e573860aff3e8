#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace listing {

// Where a text lies in a TextStore: block, offset and length packed in 8 bytes.
// The empty text is the zero value.
class TextRef {
public:
    TextRef() = default;
    bool Empty() const { return bits_ == 0; }
    bool operator==(const TextRef&) const = default;

private:
    friend class TextStore;
    uint64_t bits_ = 0;
};

// Byte storage for the texts of listing rows: large blocks that never move, so a million short
// texts cost their bytes and an 8-byte reference each, and no row owns a heap string.
// Short texts that repeat across rows (attributes, methods) are kept once by Pool.
// Texts are never freed one by one; the store goes as a whole when the last grid using it goes.
class TextStore {
public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    TextRef Store(std::string_view text);
    std::string_view View(TextRef ref) const;
    // The first `length` bytes of a stored text, without a copy where the reference can say so
    // (a folder's path is the start of the path of an item inside it).
    TextRef Prefix(TextRef ref, size_t length);

    // The number of a text kept once (0 is the empty text) and its text.
    uint32_t Pool(std::string_view text);
    std::string_view Pooled(uint32_t id) const;

    // Bytes taken from the system for blocks and the pool.
    size_t MemoryBytes() const;

private:
    static constexpr int kOffsetBits = 20;
    static constexpr int kLengthBits = 20;
    static constexpr size_t kBlockSize = size_t(1) << kOffsetBits;
    static constexpr uint32_t kLongText = (1u << kLengthBits) - 1;

    struct Block {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
    };
    std::vector<Block> blocks_;
    // Pool: texts in their own store, found by their view.
    std::vector<TextRef> pooled_{TextRef()};
    std::unordered_map<std::string_view, uint32_t> poolIndex_;
};

} // namespace listing
