#include "listing/TextStore.h"

#include <cstring>

namespace listing {

TextRef TextStore::Store(std::string_view text) {
    TextRef ref;
    if (text.empty()) return ref;
    bool longText = text.size() >= kLongText;
    if (longText || blocks_.empty() ||
        blocks_.back().capacity - blocks_.back().size < text.size()) {
        // A long text gets a block of its own; a short one starts a fresh shared block.
        Block block;
        block.capacity = longText ? text.size() : kBlockSize;
        block.data = std::make_unique_for_overwrite<char[]>(block.capacity);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    uint64_t offset = block.size;
    std::memcpy(block.data.get() + offset, text.data(), text.size());
    block.size += text.size();
    uint64_t length = longText ? kLongText : text.size();
    uint64_t index = blocks_.size() - 1;
    ref.bits_ = (index << (kOffsetBits + kLengthBits)) | (offset << kLengthBits) | length;
    if (longText) {
        // Nothing else may share its block: the length is the block's.
        blocks_.back().capacity = blocks_.back().size;
    }
    return ref;
}

std::string_view TextStore::View(TextRef ref) const {
    if (ref.bits_ == 0) return {};
    uint64_t length = ref.bits_ & ((uint64_t(1) << kLengthBits) - 1);
    uint64_t offset = (ref.bits_ >> kLengthBits) & ((uint64_t(1) << kOffsetBits) - 1);
    const Block& block = blocks_[ref.bits_ >> (kOffsetBits + kLengthBits)];
    if (length == kLongText) return {block.data.get(), block.size};
    return {block.data.get() + offset, length};
}

TextRef TextStore::Prefix(TextRef ref, size_t length) {
    std::string_view whole = View(ref);
    if (length >= whole.size()) return ref;
    if (length == 0) return TextRef();
    if (length >= kLongText) return Store(whole.substr(0, length));
    // A long text's block holds it from offset 0, so its prefix is an ordinary reference.
    uint64_t lengthMask = (uint64_t(1) << kLengthBits) - 1;
    TextRef prefix;
    prefix.bits_ = (ref.bits_ & ~lengthMask) | uint64_t(length);
    return prefix;
}

uint32_t TextStore::Pool(std::string_view text) {
    if (text.empty()) return 0;
    auto found = poolIndex_.find(text);
    if (found != poolIndex_.end()) return found->second;
    TextRef ref = Store(text);
    uint32_t id = static_cast<uint32_t>(pooled_.size());
    pooled_.push_back(ref);
    poolIndex_.emplace(View(ref), id);
    return id;
}

std::string_view TextStore::Pooled(uint32_t id) const {
    return id < pooled_.size() ? View(pooled_[id]) : std::string_view();
}

size_t TextStore::MemoryBytes() const {
    size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_)
        bytes += block.capacity;
    bytes += pooled_.capacity() * sizeof(TextRef);
    // Each pool entry: a node with its view and number, and its bucket.
    bytes += poolIndex_.size() * (sizeof(void*) * 2 + sizeof(std::string_view) + 8);
    bytes += poolIndex_.bucket_count() * sizeof(void*);
    return bytes;
}

} // namespace listing
