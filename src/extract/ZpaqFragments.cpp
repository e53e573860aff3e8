#include "extract/ZpaqFragments.h"

#include "crypto/Sha1.h"
#include "extract/UnfinishedEntries.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace extract {

namespace {

// The tag zpaq writes before each block, so that a reader can find blocks in other data.
constexpr uint8_t kLocatorTag[13] = {0x37, 0x6B, 0x53, 0x74, 0xA0, 0x31, 0x83,
                                     0xD3, 0x8C, 0xB2, 0x28, 0xB0, 0xD3};
// As many fragments as about a terabyte of distinct data: a table beyond that costs more memory
// than the estimate is worth.
constexpr size_t kMostFragments = size_t(1) << 24;
// A fragment block lists 24 bytes a fragment of its data block, which holds some thousands at
// most.
constexpr size_t kLongestFragmentBlock = size_t(64) << 20;
constexpr size_t kLongestName = 4096;

// Reads a file forward from any offset through a buffer; any read past its end fails.
class ArchiveCursor {
public:
    explicit ArchiveCursor(const std::string& path)
        : fd_(platform::OpenRegularFileForReading(path)) {
        struct stat info {};
        if (fd_.valid() && ::fstat(fd_.get(), &info) == 0) size_ = uint64_t(info.st_size);
    }
    bool Valid() const { return fd_.valid(); }
    uint64_t Size() const { return size_; }
    uint64_t At() const { return at_; }
    void Seek(uint64_t at) { at_ = at; }

    bool Byte(uint8_t& byte) { return Bytes(&byte, 1); }
    bool Bytes(void* into, size_t count) {
        auto* out = static_cast<uint8_t*>(into);
        while (count > 0) {
            if (at_ < bufferAt_ || at_ >= bufferAt_ + buffered_) {
                if (!Fill()) return false;
            }
            const size_t offset = size_t(at_ - bufferAt_);
            const size_t taken = std::min(count, buffered_ - offset);
            std::memcpy(out, buffer_.data() + offset, taken);
            out += taken;
            count -= taken;
            at_ += taken;
        }
        return true;
    }
    bool Skip(uint64_t count) {
        if (count > size_ - std::min(at_, size_)) return false;
        at_ += count;
        return true;
    }
    // Bytes up to a zero byte (taken, not kept), at most limit of them.
    bool Text(std::string& text, size_t limit) {
        text.clear();
        for (uint8_t byte = 0; Byte(byte);) {
            if (byte == 0) return true;
            if (text.size() >= limit) return false;
            text += char(byte);
        }
        return false;
    }

private:
    bool Fill() {
        if (at_ >= size_) return false;
        bufferAt_ = at_;
        buffered_ = 0;
        for (;;) {
            const ssize_t got = ::pread(fd_.get(), buffer_.data(), buffer_.size(), off_t(at_));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            buffered_ = size_t(got);
            return true;
        }
    }

    platform::ScopedFd fd_;
    uint64_t size_ = 0;
    uint64_t at_ = 0;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
    uint64_t bufferAt_ = 0;
    size_t buffered_ = 0;
};

// A block's first segment as far as its data: its name, and whether the data is stored as it is
// (a block without components is written as lengths and bytes, never coded).
struct SegmentHead {
    std::string name;
    bool stored = false;
};

bool ReadSegmentHead(ArchiveCursor& cursor, SegmentHead& head) {
    uint8_t tag[sizeof kLocatorTag];
    const uint64_t start = cursor.At();
    if (!cursor.Bytes(tag, sizeof tag) || std::memcmp(tag, kLocatorTag, sizeof tag) != 0)
        cursor.Seek(start);
    uint8_t opening[7];
    if (!cursor.Bytes(opening, sizeof opening) || std::memcmp(opening, "zPQ", 3) != 0 ||
        (opening[3] != 1 && opening[3] != 2) || opening[4] != 1)
        return false;
    const size_t headerSize = size_t(opening[5]) | size_t(opening[6]) << 8;
    uint8_t header[5];
    if (headerSize < sizeof header || !cursor.Bytes(header, sizeof header) ||
        !cursor.Skip(headerSize - sizeof header))
        return false;
    head.stored = header[4] == 0;
    uint8_t segment = 0;
    std::string comment;
    uint8_t reserved = 1;
    return cursor.Byte(segment) && segment == 1 && cursor.Text(head.name, kLongestName) &&
           cursor.Text(comment, kLongestName) && cursor.Byte(reserved) && reserved == 0;
}

// A stored segment's length of its next run of bytes: four bytes, the most significant first.
bool ReadRunLength(ArchiveCursor& cursor, uint32_t& count) {
    uint8_t length[4];
    if (!cursor.Bytes(length, sizeof length)) return false;
    count = uint32_t(length[0]) << 24 | uint32_t(length[1]) << 16 | uint32_t(length[2]) << 8 |
            uint32_t(length[3]);
    return true;
}

// The data of a stored segment: runs of a length and that many bytes, up to a length of 0. At
// most limit bytes are kept; more: false.
bool ReadStoredData(ArchiveCursor& cursor, std::string& data, size_t limit) {
    data.clear();
    for (;;) {
        uint32_t count = 0;
        if (!ReadRunLength(cursor, count)) return false;
        if (count == 0) return true;
        if (count > limit - data.size()) return false;
        const size_t had = data.size();
        data.resize(had + count);
        if (!cursor.Bytes(data.data() + had, count)) return false;
    }
}

// Steps over a segment's data: stored, by its lengths; coded, to the four zero bytes that end it
// (a coder never writes them within).
bool SkipSegmentData(ArchiveCursor& cursor, bool stored) {
    if (stored) {
        for (;;) {
            uint32_t count = 0;
            if (!ReadRunLength(cursor, count)) return false;
            if (count == 0) return true;
            if (!cursor.Skip(count)) return false;
        }
    }
    int zeros = 0;
    for (uint8_t byte = 0; zeros < 4;) {
        if (!cursor.Byte(byte)) return false;
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return true;
}

// The end of a segment (its checksum, or none) and of the block it ends; a block of one segment.
bool ReadBlockEnd(ArchiveCursor& cursor) {
    uint8_t mark = 0;
    if (!cursor.Byte(mark)) return false;
    if (mark == 253) {
        if (!cursor.Skip(20)) return false;
    } else if (mark != 254) {
        return false;
    }
    return cursor.Byte(mark) && mark == 255;
}

// "jDC" + 14 digits of a date + the block's kind + 10 digits: the kind ('c', 'd', 'h', 'i'),
// the number in number; 0: not such a name.
char JournalBlockKind(const std::string& name, uint64_t& number) {
    if (name.size() != 28 || name.compare(0, 3, "jDC") != 0) return 0;
    const auto digits = [&name](size_t from, size_t count) {
        return std::all_of(name.begin() + long(from), name.begin() + long(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(3, 14) || !digits(18, 10)) return 0;
    number = std::stoull(name.substr(18));
    return name[17];
}

uint32_t Little32(const std::string& data, size_t at) {
    return uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
           uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 3])) << 24;
}

// Whether a fragment's SHA-1 is that of zeros of its length, from the states after each 64 zero
// bytes up to the longest length asked: one block's work a fragment. zpaq's fragments are far
// shorter than kLongestZeros; a longer one counts as data.
class ZeroDigests {
public:
    ZeroDigests() {
        THashContext start{};
        Sha1Start(start);
        states_.push_back(start);
    }
    bool Zeros(uint32_t length, const uint8_t* digest) {
        if (length > kLongestZeros) return false;
        const size_t blocks = length / 64;
        while (states_.size() <= blocks) {
            THashContext next = states_.back();
            Sha1Feed(next, kZeros, 64);
            states_.push_back(next);
        }
        THashContext context = states_[blocks];
        Sha1Feed(context, kZeros, uint16_t(length % 64));
        TSha1Digest zeros{};
        Sha1Finish(context, zeros);
        return std::memcmp(zeros.data(), digest, zeros.size()) == 0;
    }

private:
    static constexpr uint32_t kLongestZeros = 1 << 20;
    static constexpr uint8_t kZeros[64] = {};
    std::vector<THashContext> states_;
};

// A fragment block's data: the size of its data block, then each fragment's SHA-1 and size.
bool AddFragments(const std::string& data, ZpaqFragmentTable& table, ZeroDigests& zeros) {
    // The first byte says how the block is post-processed: 0, not at all.
    if (data.size() < 5 || data[0] != 0 || (data.size() - 5) % 24 != 0) return false;
    const size_t count = (data.size() - 5) / 24;
    if (table.fragments.size() + count > kMostFragments) return false;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 5 + i * 24;
        const uint32_t size = Little32(data, at + 20);
        if (size > kZpaqFragmentSize) return false;
        const bool allZeros = zeros.Zeros(size, reinterpret_cast<const uint8_t*>(data.data()) + at);
        table.fragments.push_back(size | (allZeros ? kZpaqZeroFragment : 0) |
                                  (i == 0 ? kZpaqBlockStart : 0));
    }
    return true;
}

// Reads the blocks from the cursor up to the next version's opening block (the cursor left
// there) or the end: fragment blocks go into the table, the list of files is stepped over.
bool ReadVersionIndex(ArchiveCursor& cursor, ZpaqFragmentTable& table, ZeroDigests& zeros) {
    while (cursor.At() < cursor.Size()) {
        const uint64_t start = cursor.At();
        SegmentHead head;
        if (!ReadSegmentHead(cursor, head)) return false;
        uint64_t number = 0;
        const char kind = JournalBlockKind(head.name, number);
        if (kind == 'c') {
            cursor.Seek(start);
            return true;
        }
        if (kind == 'h') {
            std::string data;
            if (!head.stored || number != table.fragments.size() ||
                !ReadStoredData(cursor, data, kLongestFragmentBlock) ||
                !AddFragments(data, table, zeros))
                return false;
        } else if (kind != 'i' || !SkipSegmentData(cursor, head.stored)) {
            return false;
        }
        if (!ReadBlockEnd(cursor)) return false;
    }
    return true;
}

// A fragment number of the listing, or a range of them ("4-9").
bool ReadRange(std::string_view word, uint64_t& first, uint64_t& last) {
    const auto number = [](std::string_view text, uint64_t& value) {
        if (text.empty() || text.size() > 10) return false;
        value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + uint64_t(c - '0');
        }
        return true;
    };
    const size_t dash = word.find('-');
    if (dash == std::string_view::npos) return number(word, first) && (last = first, true);
    return number(word.substr(0, dash), first) && number(word.substr(dash + 1), last) &&
           first <= last;
}

// The disk's blocks that zpaq's writes of one file fill.
class WrittenBlocks {
public:
    explicit WrittenBlocks(uint64_t blockSize) : blockSize_(blockSize) {}
    // A write of [from, to): one that goes on where the last ended joins it.
    void Write(uint64_t from, uint64_t to) {
        if (from != end_) {
            Flush();
            start_ = from;
        }
        end_ = to;
    }
    uint64_t Bytes() {
        Flush();
        return blocks_ * blockSize_;
    }

private:
    void Flush() {
        if (end_ > start_) blocks_ += (end_ + blockSize_ - 1) / blockSize_ - start_ / blockSize_;
        start_ = end_;
    }
    uint64_t blockSize_;
    uint64_t start_ = 0, end_ = 0, blocks_ = 0;
};

// The bytes one file takes.
std::optional<uint64_t> FileBytesOnDisk(const ListedEntry& entry, std::string_view numbers,
                                        const ZpaqFragmentTable& table, uint64_t blockSize) {
    WrittenBlocks written(blockSize);
    // The run of fragments in a row being read: where it starts, whether it holds more than
    // zeros, and the number of its last fragment.
    uint64_t offset = 0, runStart = 0, last = 0;
    bool runHoldsData = false, inRun = false;
    size_t at = 0;
    while (at < numbers.size()) {
        const size_t end = std::min(numbers.find(' ', at), numbers.size());
        uint64_t first = 0, final = 0;
        if (!ReadRange(numbers.substr(at, end - at), first, final) || first == 0 ||
            final >= table.fragments.size())
            return std::nullopt;
        for (uint64_t number = first; number <= final; ++number) {
            const uint32_t fragment = table.fragments[number];
            const bool goesOn = inRun && number == last + 1 && !(fragment & kZpaqBlockStart);
            if (!goesOn) {
                if (inRun && runHoldsData) written.Write(runStart, offset);
                runStart = offset;
                runHoldsData = false;
                inRun = true;
            }
            runHoldsData = runHoldsData || !(fragment & kZpaqZeroFragment);
            last = number;
            offset += fragment & kZpaqFragmentSize;
        }
        at = end + 1;
    }
    if (offset != entry.size) return std::nullopt;
    // The last run is written whatever it holds: it gives the file its size.
    if (inRun) written.Write(runStart, offset);
    return written.Bytes();
}

} // namespace

std::optional<ZpaqFragmentTable> ReadZpaqFragmentTable(const std::string& path) {
    ArchiveCursor cursor(path);
    if (!cursor.Valid()) return std::nullopt;
    ZpaqFragmentTable table;
    ZeroDigests zeros;
    bool opened = false;
    while (cursor.At() < cursor.Size()) {
        SegmentHead head;
        uint64_t number = 0;
        std::string data;
        // Each version opens with the size of the data blocks that come before its index.
        if (!ReadSegmentHead(cursor, head) || JournalBlockKind(head.name, number) != 'c' ||
            !head.stored || !ReadStoredData(cursor, data, 64) || data.size() < 9 || data[0] != 0 ||
            !ReadBlockEnd(cursor))
            return std::nullopt;
        int64_t dataSize = 0;
        for (int i = 8; i >= 1; --i)
            dataSize = int64_t(uint64_t(dataSize) << 8 | uint8_t(data[size_t(i)]));
        // A version zpaq did not finish is no part of the archive, nor is anything after it.
        if (dataSize < 0) break;
        if (!cursor.Skip(uint64_t(dataSize)) || !ReadVersionIndex(cursor, table, zeros))
            return std::nullopt;
        opened = true;
    }
    if (!opened) return std::nullopt;
    return table;
}

std::optional<std::vector<std::string>>
ZpaqFragmentNumbers(const std::string& summaryListing, const std::vector<ListedEntry>& entries) {
    std::vector<ListedEntry> withNumbers;
    if (!ZpaqListingEntries(summaryListing, withNumbers) || withNumbers.size() != entries.size())
        return std::nullopt;
    std::vector<std::string> numbers;
    numbers.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        const std::string& named = withNumbers[i].name;
        if (named.compare(0, name.size(), name) != 0) return std::nullopt;
        if (named.size() == name.size()) {
            numbers.emplace_back();
        } else if (named[name.size()] == ' ') {
            numbers.push_back(named.substr(name.size() + 1));
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

std::optional<uint64_t> ZpaqFileBytesOnDisk(const std::vector<ListedEntry>& entries,
                                            const std::vector<std::string>& fragmentNumbers,
                                            const ZpaqFragmentTable& table, uint64_t blockSize) {
    if (entries.size() != fragmentNumbers.size() || blockSize == 0) return std::nullopt;
    uint64_t bytes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!ZpaqWritesFile(entries[i])) continue;
        const std::optional<uint64_t> taken =
            FileBytesOnDisk(entries[i], fragmentNumbers[i], table, blockSize);
        if (!taken) return std::nullopt;
        bytes += *taken;
    }
    return bytes;
}

} // namespace extract
