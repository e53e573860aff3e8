#include "extract/TarStreamCheck.h"

#include <algorithm>

namespace extract {

namespace {

constexpr size_t kBlock = 512;
// Records larger than these are not read into memory: their entries go unjudged.
constexpr uint64_t kLongestNameRecord = uint64_t(1) << 20;
constexpr uint64_t kLongestExtendedHeader = uint64_t(1) << 20;
constexpr size_t kShownNameBytes = 200;

uint64_t Padded(uint64_t size) {
    return (size + kBlock - 1) / kBlock * kBlock;
}

bool AllZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// An octal field: blanks first, then digits ended by a blank, a NUL or the field's end. An
// empty field reads as 0 where allowed.
bool ReadOctal(std::string_view field, uint64_t& value, bool allowEmpty) {
    size_t at = 0;
    while (at < field.size() && field[at] == ' ')
        ++at;
    if (at == field.size() || field[at] == 0) {
        value = 0;
        return allowEmpty;
    }
    value = 0;
    const size_t first = at;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at) {
        if (value >> 60) return false;
        value = value * 8 + uint64_t(field[at] - '0');
    }
    return at > first && (at == field.size() || field[at] == ' ' || field[at] == 0);
}

// The size field: octal, or GNU's base-256 form for large files.
bool ReadSize(std::string_view field, uint64_t& value) {
    const auto byte = [&field](size_t i) { return static_cast<unsigned char>(field[i]); };
    if (byte(0) & 0x80) {
        if (byte(0) != 0x80 || byte(1) != 0 || byte(2) != 0 || byte(3) != 0) return false;
        value = 0;
        for (size_t i = 4; i < 12; ++i)
            value = value << 8 | byte(i);
        return (value >> 63) == 0;
    }
    return ReadOctal(field, value, true);
}

} // namespace

bool TarHeaderChecksumHolds(std::string_view block) {
    if (block.size() < kBlock) return false;
    uint64_t stored = 0;
    if (!ReadOctal(block.substr(148, 8), stored, false)) return false;
    uint64_t unsignedSum = 0;
    int64_t signedSum = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        const char c = i >= 148 && i < 156 ? ' ' : block[i];
        unsignedSum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    return stored == unsignedSum || int64_t(stored) == signedSum;
}

namespace {

// A name as the words of a message show it: control bytes as "?", a long one cut with "...".
std::string ShownName(std::string_view name) {
    std::string shown(name.substr(0, kShownNameBytes));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return name.size() > kShownNameBytes ? shown + "..." : shown;
}

// The records of an extended header ("LENGTH KEY=VALUE\n", the length counting the whole
// record); false when one does not read. sizeFound and size take a "size" record's value.
bool ReadExtendedRecords(std::string_view text, bool& sizeFound, uint64_t& size) {
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        if (blank == 0 || blank == std::string_view::npos || blank > 20) return false;
        uint64_t length = 0;
        for (size_t i = 0; i < blank; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            length = length * 10 + uint64_t(text[i] - '0');
        }
        if (length <= blank + 2 || length > text.size() || text[length - 1] != '\n') return false;
        const std::string_view record = text.substr(blank + 1, length - blank - 2);
        const size_t equals = record.find('=');
        if (equals == 0 || equals == std::string_view::npos) return false;
        if (record.substr(0, equals) == "size") {
            const std::string_view value = record.substr(equals + 1);
            if (value.empty() || value.size() > 19) return false;
            size = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return false;
                size = size * 10 + uint64_t(c - '0');
            }
            sizeFound = true;
        }
        text.remove_prefix(length);
    }
    return true;
}

} // namespace

void TarStreamCheck::Seen(std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (!bytes.empty() && part_ != Part::Done) {
        if (part_ == Part::Header || part_ == Part::SparseExtension) {
            const size_t taken = std::min(bytes.size(), kBlock - block_.size());
            block_.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            offset_ += taken;
            if (block_.size() == kBlock) TakeBlock();
            continue;
        }
        const size_t taken = size_t(std::min<uint64_t>(remaining_, bytes.size()));
        if (part_ == Part::Record) record_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        offset_ += taken;
        remaining_ -= taken;
        if (remaining_ != 0) continue;
        if (part_ == Part::Record)
            EndRecord();
        else
            part_ = Part::Header;
    }
}

void TarStreamCheck::Ended() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (part_ == Part::Done) return;
    // A TAR ends with blocks of zeros: the stream stopped short of them, inside an entry or
    // between two.
    Damaged(kTarStreamError, "Unexpected end of the TAR at byte " + std::to_string(offset_) +
                                 ": it stops before its end");
}

platform::StreamFault TarStreamCheck::Fault() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return fault_;
}

void TarStreamCheck::TakeBlock() {
    blockStart_ = offset_ - kBlock;
    if (part_ == Part::SparseExtension) {
        // Each block of a sparse file's map says in its last flag whether another follows.
        const char more = block_[504];
        block_.clear();
        if (more != 0 && more != 1) {
            Damaged(kTarStreamError, "Headers Error in the TAR at byte " +
                                         std::to_string(blockStart_) +
                                         ": a sparse file's map that does not read");
            return;
        }
        if (more == 0) part_ = remaining_ != 0 ? Part::Data : Part::Header;
        return;
    }
    ReadHeader();
    block_.clear();
}

void TarStreamCheck::ReadHeader() {
    const std::string at = "Headers Error in the TAR at byte " + std::to_string(blockStart_);
    if (AllZero(block_)) {
        if (namesPending_)
            Damaged(kTarStreamError, at + ": a long name or extended header with no entry");
        else
            part_ = Part::Done; // the end of the archive: what follows is no part of it
        return;
    }
    uint64_t size = 0;
    if (!TarHeaderChecksumHolds(block_)) {
        Damaged(kTarStreamError, at + ": a header whose checksum fails");
        return;
    }
    if (!ReadSize(std::string_view(block_).substr(124, 12), size)) {
        Damaged(kTarStreamError, at + ": a header whose size does not read");
        return;
    }
    const char type = block_[156];
    if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
        const uint64_t longest =
            type == 'x' || type == 'g' ? kLongestExtendedHeader : kLongestNameRecord;
        if (size > longest) {
            part_ = Part::Done; // not read here: the rest of the archive goes unjudged
            return;
        }
        recordType_ = type;
        recordSize_ = size;
        remaining_ = Padded(size);
        record_.clear();
        part_ = Part::Record;
        if (remaining_ == 0) EndRecord();
        return;
    }
    // An entry: the size an extended header gave stands for its own.
    if (extendedSize_) size = nextSize_;
    extendedSize_ = false;
    namesPending_ = false;
    // Links and folders carry no content, whatever their size says.
    if (type == '1' || type == '5') size = 0;
    remaining_ = Padded(size);
    if (type == 'S') {
        const char more = block_[482];
        if (more != 0 && more != 1) {
            Damaged(kTarStreamError, at + ": a sparse file's map that does not read");
            return;
        }
        if (more == 1) {
            part_ = Part::SparseExtension;
            return;
        }
    }
    part_ = remaining_ != 0 ? Part::Data : Part::Header;
}

void TarStreamCheck::EndRecord() {
    part_ = Part::Header;
    namesPending_ = namesPending_ || recordType_ != 'g';
    const std::string at = "Headers Error in the TAR at byte " + std::to_string(blockStart_);
    const std::string_view content = std::string_view(record_).substr(0, size_t(recordSize_));
    const std::string_view padding = std::string_view(record_).substr(size_t(recordSize_));
    if (recordType_ == 'L' || recordType_ == 'K') {
        // The name and one NUL fill the record exactly, and the rest of its block is zeros:
        // anything else is a name cut short or run together with other bytes.
        const size_t end = content.find('\0');
        if (end == 0 || end == std::string_view::npos || end + 1 != content.size() ||
            !AllZero(padding)) {
            Damaged(kTarStreamWarning,
                    at +
                        (recordType_ == 'L' ? ": a long name cut or damaged: "
                                            : ": a long link target cut or damaged: ") +
                        ShownName(content.substr(0, end)));
        }
        return;
    }
    bool sizeFound = false;
    uint64_t size = 0;
    if (content.empty() || content.find('\0') != std::string_view::npos || !AllZero(padding) ||
        !ReadExtendedRecords(content, sizeFound, size)) {
        Damaged(kTarStreamWarning, at + ": an extended header that does not read");
        return;
    }
    if (recordType_ == 'x' && sizeFound) {
        extendedSize_ = true;
        nextSize_ = size;
    }
}

std::shared_ptr<platform::StreamWatch> FeederWatchOf(const ExtractResult& built) {
    if (built.FeederCmd.empty()) return nullptr;
    return std::make_shared<TarStreamCheck>();
}

void TarStreamCheck::Damaged(int exitCode, const std::string& words) {
    if (fault_.words.empty()) fault_ = {exitCode, words};
    part_ = Part::Done;
}

} // namespace extract
