/*
 * Follows the headers of a TAR through a stream that arrives in pieces of any size, keeping only a
 * partial block and a capped copy of an extended header's records. Feed either skips content or
 * gathers a 512-byte block, which goes to Header or, while a sparse map continues, to Extension.
 * Those two set how much Feed skips next. A size read from an extended header waits for the next
 * entry's header. A zero block or a failed checksum ends the walk, and later bytes are ignored.
 */
#include "extract/TarStreamWalk.h"

#include <algorithm>

namespace extract {

namespace {

constexpr size_t kBlock = 512;
// An extended header's records longer than this are no size record the walk needs.
constexpr size_t kLongestPaxData = size_t(1) << 20;

// A number field: octal digits between blanks and NULs, or base-256 with its first bit set.
uint64_t NumberField(std::string_view field) {
    if (!field.empty() && (static_cast<unsigned char>(field[0]) & 0x80)) {
        // The first bit only marks the form, so it is masked out of the value; the bytes follow
        // highest first, so a field ending in 01 00 gives 256.
        uint64_t value = static_cast<unsigned char>(field[0]) & 0x7F;
        for (size_t i = 1; i < field.size(); ++i)
            value = value << 8 | static_cast<unsigned char>(field[i]);
        return value;
    }
    size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\0'))
        ++at;
    uint64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at)
        value = value * 8 + uint64_t(field[at] - '0');
    return value;
}

bool IsZeroBlock(std::string_view block) {
    return block.find_first_not_of('\0') == std::string_view::npos;
}

// The "size" an extended header's records give ("NN size=123\n"); none: 0 and false.
bool PaxSize(std::string_view records, uint64_t& size) {
    while (!records.empty()) {
        size_t at = 0;
        uint64_t length = 0;
        while (at < records.size() && records[at] >= '0' && records[at] <= '9')
            length = length * 10 + uint64_t(records[at++] - '0');
        // A length of 0 would never advance the loop. The zero padding after the last record has
        // no digits, so it ends here too, as does a record cut by the length cap.
        if (length == 0 || length > records.size()) return false;
        const std::string_view record = records.substr(0, length);
        const size_t space = record.find(' ');
        const size_t equals = record.find('=');
        // In "12 size=123\n" the blank is at 2 and the equals sign at 7: the four bytes between
        // are the key, and the digits from 8 give 123.
        if (space != std::string_view::npos && equals != std::string_view::npos &&
            record.substr(space + 1, equals - space - 1) == "size") {
            size = 0;
            for (size_t i = equals + 1; i < record.size() && record[i] >= '0' && record[i] <= '9';
                 ++i)
                size = size * 10 + uint64_t(record[i] - '0');
            return true;
        }
        records.remove_prefix(length);
    }
    return false;
}

uint64_t PaddedSize(uint64_t size) {
    return (size + kBlock - 1) / kBlock * kBlock;
}

} // namespace

bool TarHeaderChecksumHolds(std::string_view block) {
    if (block.size() < kBlock) return false;
    // The sum of the block's bytes, its own field counted as blanks, in octal; some writers
    // summed signed bytes.
    uint64_t sum = 0;
    int64_t signedSum = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        const char c = i >= 148 && i < 156 ? ' ' : block[i];
        sum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    uint64_t stored = 0;
    size_t at = 148;
    while (at < 156 && block[at] == ' ')
        ++at;
    const size_t first = at;
    for (; at < 156 && block[at] >= '0' && block[at] <= '7'; ++at)
        stored = stored * 8 + uint64_t(block[at] - '0');
    // At least one digit is required, since a field without any leaves stored at 0, which a signed
    // sum can equal.
    return at > first && (stored == sum || int64_t(stored) == signedSum);
}

void TarStreamWalk::Feed(std::string_view bytes) {
    while (!bytes.empty() && !done()) {
        if (skip_ > 0) {
            const size_t taken = size_t(std::min<uint64_t>(skip_, bytes.size()));
            if (paxData_ && pax_.size() < kLongestPaxData)
                pax_.append(bytes.substr(0, std::min(taken, kLongestPaxData - pax_.size())));
            skip_ -= taken;
            offset_ += taken;
            bytes.remove_prefix(taken);
            // skip_ counts the padding too, so the records are parsed once their last block has
            // passed, however the stream was cut.
            if (skip_ == 0 && paxData_) {
                paxData_ = false;
                uint64_t size = 0;
                if (PaxSize(pax_, size)) {
                    paxSize_ = size;
                    paxSizeSet_ = true;
                }
                pax_.clear();
            }
            continue;
        }
        const size_t taken = std::min(kBlock - block_.size(), bytes.size());
        block_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (block_.size() < kBlock) continue;
        if (extensions_)
            Extension(block_);
        else
            Header(block_);
        // Counted only after the block is judged, so that Header records the block's start as
        // unreadAt_.
        if (!unread_) offset_ += kBlock;
        block_.clear();
    }
}

void TarStreamWalk::Header(std::string_view block) {
    // Tested before the checksum, which a zero block fails because it has no digits in that field.
    if (IsZeroBlock(block)) {
        ended_ = true;
        return;
    }
    if (!TarHeaderChecksumHolds(block)) {
        unread_ = true;
        unreadAt_ = offset_;
        return;
    }
    const char type = block[156];
    uint64_t size = NumberField(block.substr(124, 12));
    const bool extended = type == 'x' || type == 'X' || type == 'g';
    const bool partOfNext = extended || type == 'L' || type == 'K';
    // With x, L and then a file, the L header keeps its own size and the file takes the one x
    // gave: 1000 makes Feed skip 1024 bytes.
    if (!partOfNext && paxSizeSet_) size = paxSize_;
    // Links, devices, folders and pipes hold no data.
    if (type >= '1' && type <= '6') size = 0;
    // The given size serves one entry; left set, it would misplace the header after the next one.
    if (!partOfNext) {
        ++entries_;
        paxSizeSet_ = false;
    }
    paxData_ = type == 'x' || type == 'X';
    // Old GNU sparse: its map goes on in blocks of their own before the data.
    extensions_ = type == 'S' && block[482] != '\0';
    (extensions_ ? dataAfterExtensions_ : skip_) = PaddedSize(size);
}

void TarStreamWalk::Extension(std::string_view block) {
    extensions_ = block[504] != '\0';
    // The data size waits apart until the last map block, because Feed would skip the map blocks
    // as content if skip_ were already set.
    if (!extensions_) skip_ = dataAfterExtensions_;
}

} // namespace extract
