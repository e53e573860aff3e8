/*
 * Copies a TAR from front to back while removing, renaming, replacing and adding members.
 * TarCopy::Run drives it: ReadMember gathers a member's headers, the requested change decides its
 * fate, and the headers go out as stored, rebuilt by Rename, or replaced through WriteAddition.
 * Output passes through TarOutput to a sink, which RewriteTarEntries aims at a file and
 * RewriteTarEntriesInto leaves to its caller. Failures travel up as a sentence, an empty string
 * meaning success; bytes leave before the last checks are made, so the output of a failed run must
 * be thrown away.
 */
#include "create/TarEntryRewrite.h"

#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/ItemFacts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace create {

namespace {

// Headers and data both take whole blocks of this size, so reads, skips and writes of member
// content have to be rounded up to it.
constexpr size_t kBlock = 512;
using Block = std::array<char, kBlock>;

// Header fields (offset, length).
constexpr size_t kName = 0, kNameLength = 100;
constexpr size_t kMode = 100, kOwner = 108, kGroup = 116, kIdLength = 8;
constexpr size_t kTime = 136, kTimeLength = 12;
constexpr size_t kSize = 124, kSizeLength = 12;
constexpr size_t kChecksum = 148, kChecksumLength = 8;
constexpr size_t kType = 156;
constexpr size_t kLinkName = 157, kLinkNameLength = 100;
constexpr size_t kMagic = 257;
constexpr size_t kOwnerName = 265, kGroupName = 297, kUserNameLength = 32;
constexpr size_t kPrefix = 345, kPrefixLength = 155;
constexpr size_t kSparseExtended = 482;      // in a GNU sparse header
constexpr size_t kExtensionExtended = 504;   // in each of its extension blocks
// Bounds the allocation in ReadData: a damaged size field could otherwise ask for gigabytes of
// memory before the read fails.
constexpr uint64_t kMetaDataLimit = 1 << 24; // long names and extended records are small
constexpr const char* kNotWritten = "the TAR written for it could not be written whole";

// Rounds up: 0 bytes take 0 blocks, 512 take 1 and 513 take 2.
uint64_t BlocksOf(uint64_t size) {
    return (size + kBlock - 1) / kBlock;
}

bool IsZeroBlock(const Block& block) {
    for (char c : block)
        if (c != 0) return false;
    return true;
}

// A field filled to its last byte has no terminating NUL, so the length bounds the search for one.
std::string FieldText(const Block& block, size_t at, size_t length) {
    const char* begin = block.data() + at;
    return std::string(begin, strnlen(begin, length));
}

// A number field: octal digits, or base-256 when its first bit is set.
std::optional<uint64_t> FieldNumber(const Block& block, size_t at, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data() + at);
    uint64_t value = 0;
    if (bytes[0] & 0x80) {
        if (bytes[0] & 0x40) return std::nullopt; // negative
        // The two top bits are the marker and the sign; the rest of the first byte still belongs
        // to the value.
        value = bytes[0] & 0x3f;
        for (size_t i = 1; i < length; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }
    size_t i = 0;
    while (i < length && bytes[i] == ' ')
        ++i;
    bool any = false;
    for (; i < length && bytes[i] >= '0' && bytes[i] <= '7'; ++i) {
        value = value * 8 + (bytes[i] - '0');
        any = true;
    }
    // A blank field counts as 0, and text after the digits is ignored; refused is a field whose
    // first character past the spaces is neither an octal digit nor NUL. "0000644" reads as 420.
    if (!any && i < length && bytes[i] != 0 && bytes[i] != ' ') return std::nullopt;
    return value;
}

// Fills the field backwards from its last digit, with leading zeros, and closes it with a NUL: 420
// in 8 bytes becomes "0000644". Digits that do not fit are lost at the front, so a value that may
// be too large belongs in SetNumber.
void SetOctal(Block& block, size_t at, size_t length, uint64_t value) {
    std::string digits(length - 1, '0');
    for (size_t i = length - 1; i-- > 0; value /= 8)
        digits[i] = char('0' + value % 8);
    std::memcpy(block.data() + at, digits.data(), length - 1);
    block[at + length - 1] = 0;
}

// An octal field where the value fits, else base-256 as GNU tar writes a large one.
void SetNumber(Block& block, size_t at, size_t length, uint64_t value) {
    // Each digit holds three bits: an 8-byte field has 7 digits and takes values below 2097152, a
    // 12-byte one has 11 and takes sizes below 8 GiB. The test for 22 digits keeps the shift below
    // 64 bits, from where on it would be undefined.
    if (length - 1 >= 22 || value < (uint64_t(1) << (3 * (length - 1)))) {
        SetOctal(block, at, length, value);
        return;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(block.data() + at);
    for (size_t i = length; i-- > 1; value >>= 8)
        bytes[i] = static_cast<unsigned char>(value & 0xff);
    bytes[0] = 0x80;
}

// Clears the field first so that no tail of a longer old text survives. A text that is too long is
// cut silently; callers that need the whole of it must carry it elsewhere.
void SetText(Block& block, size_t at, size_t length, const std::string& text) {
    std::memset(block.data() + at, 0, length);
    std::memcpy(block.data() + at, text.data(), std::min(length, text.size()));
}

// The checksum field itself counts as eight spaces, so the sum is the same before and after it is
// filled in.
uint64_t ChecksumOf(const Block& block, bool asSigned) {
    uint64_t sum = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        const bool inField = i >= kChecksum && i < kChecksum + kChecksumLength;
        const int byte = asSigned ? int(static_cast<signed char>(block[i]))
                                  : int(static_cast<unsigned char>(block[i]));
        sum += uint64_t(inField ? ' ' : byte);
    }
    return sum;
}

// Both sums are accepted because some old tar programs added the bytes up as signed chars; the two
// differ only when a header holds bytes of 0x80 or above.
bool ChecksumHolds(const Block& block) {
    const std::optional<uint64_t> stored = FieldNumber(block, kChecksum, kChecksumLength);
    return stored && (*stored == ChecksumOf(block, false) || *stored == ChecksumOf(block, true));
}

// Writes six digits, a NUL and a space. It has to be the last change to a header, as a later edit
// would break the sum.
void SetChecksum(Block& block) {
    SetOctal(block, kChecksum, 7, ChecksumOf(block, false));
    block[kChecksum + 7] = ' ';
}

// GNU headers carry "ustar" followed by spaces and fail this test, which matters because the name
// prefix at kPrefix belongs to the POSIX form.
bool IsPosixUstar(const Block& block) {
    return std::memcmp(block.data() + kMagic, "ustar\0", 6) == 0;
}

struct PaxRecord {
    std::string key;
    std::string value;
};

// "LENGTH key=value\n" records; false when they are not.
bool ParsePax(const std::string& text, std::vector<PaxRecord>& records) {
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == 0) break; // padding
        const size_t space = text.find(' ', at);
        if (space == std::string::npos) return false;
        size_t length = 0;
        for (size_t i = at; i < space; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            length = length * 10 + size_t(text[i] - '0');
        }
        // The length counts the whole record, its own digits and the newline included: "11
        // path=ab\n" is 11 bytes. A length that does not reach past the space is refused, which
        // also keeps the loop moving forward.
        if (length <= space - at || at + length > text.size() || text[at + length - 1] != '\n')
            return false;
        // For "11 path=ab\n" the space is at 2, so 7 characters from index 3 on are taken, which
        // leaves out the newline.
        const std::string record = text.substr(space + 1, at + length - space - 2);
        const size_t equals = record.find('=');
        if (equals == std::string::npos) return false;
        records.push_back({record.substr(0, equals), record.substr(equals + 1)});
        at += length;
    }
    return true;
}

std::string PaxText(const std::vector<PaxRecord>& records) {
    std::string text;
    for (const PaxRecord& record : records) {
        const std::string body = " " + record.key + "=" + record.value + "\n";
        // The length includes its own digits, so it is corrected until it agrees with itself: the
        // 9-byte body " path=ab\n" starts at 10, needs two digits and settles at 11.
        size_t length = body.size() + 1;
        while (std::to_string(length).size() + body.size() != length)
            length = std::to_string(length).size() + body.size();
        text += std::to_string(length) + body;
    }
    return text;
}

// The pointer leads into records and is void once the vector changes, so take what is needed
// before dropping or adding a record.
const std::string* PaxValue(const std::vector<PaxRecord>& records, const std::string& key) {
    for (const PaxRecord& record : records)
        if (record.key == key) return &record.value;
    return nullptr;
}

void DropPax(std::vector<PaxRecord>& records, const std::string& key) {
    std::erase_if(records, [&](const PaxRecord& record) { return record.key == key; });
}

// The blocks start out zeroed, so the rest of the last one is valid padding; empty data gives no
// block at all.
std::vector<Block> DataBlocks(const std::string& data) {
    std::vector<Block> blocks(BlocksOf(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        blocks[i / kBlock][i % kBlock] = data[i];
    return blocks;
}

// A header of GNU's that carries a long name ('L') or link name ('K') for the member after it.
std::vector<Block> GnuLongHeader(char type, const std::string& text) {
    Block header{};
    SetText(header, kName, kNameLength, "././@LongLink");
    SetOctal(header, 100, 8, 0);
    SetOctal(header, 108, 8, 0);
    SetOctal(header, 116, 8, 0);
    // The size counts the closing NUL, which is also part of the data: a 120-byte name is stored
    // as 121 bytes in one block after the header.
    SetOctal(header, kSize, kSizeLength, text.size() + 1);
    SetOctal(header, 136, 12, 0);
    header[kType] = type;
    std::memcpy(header.data() + kMagic, "ustar  ", 8);
    SetChecksum(header);
    std::vector<Block> blocks{header};
    for (const Block& block : DataBlocks(text + '\0'))
        blocks.push_back(block);
    return blocks;
}

// One member as stored: the headers before it that carry its long names or extended records,
// its own header with the blocks that extend a sparse one, then its data.
struct Member {
    std::vector<Block> stored; // every header block as read, for a member left as it is
    std::optional<Block> paxHeader;
    std::vector<PaxRecord> pax;
    std::vector<Block> longName; // 'L' header and its data
    std::vector<Block> longLink; // 'K' header and its data
    Block header{};
    std::vector<Block> extensions;
    // Bytes of data as stored in the TAR, without the padding; this is what CopyData and SkipData
    // round up.
    uint64_t dataSize = 0;
    // The full name after all overrides, still with the trailing slash a folder may have;
    // Unslashed makes the key for comparisons.
    std::string name;
    std::string linkName;
};

// Lets a folder stored as "a/" be compared with "a". A name of nothing but slashes shrinks to "/"
// rather than to an empty key.
std::string Unslashed(const std::string& name) {
    std::string key = name;
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

// The slash after the prefix tells "a/b", which is below "a", from "ab", which is not. The path
// must come without a trailing slash, or the items below it do not match.
bool IsAtOrBelow(const std::string& key, const std::string& path) {
    return key == path || (key.size() > path.size() && key.compare(0, path.size(), path) == 0 &&
                           key[path.size()] == '/');
}

// The bytes of the new TAR, gathered into large pieces for the sink; once the sink takes no more,
// nothing more goes to it.
class TarOutput {
public:
    // Only a reference to the sink is held, so the sink must outlive this object. The reserve lets
    // the buffer fill to a whole piece without reallocating.
    explicit TarOutput(const TarBytesSink& sink) : sink_(sink) { buffer_.reserve(kPiece); }
    void write(const char* data, std::streamsize size) {
        for (size_t left = size_t(size); ok_ && left > 0;) {
            // Going past the buffer is allowed only while it is empty; otherwise these bytes would
            // overtake the earlier ones.
            if (buffer_.empty() && left >= kPiece) { // a large piece goes as it is
                ok_ = sink_(data, left);
                return;
            }
            const size_t taken = std::min(left, kPiece - buffer_.size());
            buffer_.insert(buffer_.end(), data, data + taken);
            data += taken;
            left -= taken;
            if (buffer_.size() == kPiece) flush();
        }
    }
    // Has to be called once at the end: nothing flushes on destruction, and almost a megabyte may
    // still be waiting in the buffer.
    void flush() {
        if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    explicit operator bool() const { return ok_; }

private:
    static constexpr size_t kPiece = 1 << 20;
    const TarBytesSink& sink_;
    std::vector<char> buffer_;
    bool ok_ = true;
};

class TarCopy {
public:
    // The used flags start out false, one per requested change, and record which requests have
    // been met. The sink, the callback and the change are kept by reference and must outlive the
    // copy.
    TarCopy(const std::string& from, const TarBytesSink& sink, const TarEntryChange& change,
            const std::function<void(uint64_t)>& consumed)
        : in_(from, std::ios::binary), out_(sink), consumed_(consumed), change_(change),
          removedUsed_(change.removed.size()), renamedUsed_(change.renamed.size()),
          addedUsed_(change.added.size()) {}

    std::string Run();

private:
    // After a failure, gcount tells a clean end of the input (0) from a block cut short.
    bool ReadBlock(Block& block) {
        return bool(in_.read(block.data(), kBlock)) && in_.gcount() == std::streamsize(kBlock);
    }
    bool ReadData(uint64_t size, std::string& data);
    std::string ReadMember(Block block, Member& member);
    std::string CopyData(uint64_t size);
    bool SkipData(uint64_t size) {
        return bool(in_.seekg(std::streamoff(BlocksOf(size) * kBlock), std::ios::cur));
    }
    void Write(const std::vector<Block>& blocks) {
        for (const Block& block : blocks)
            out_.write(block.data(), kBlock);
    }
    std::string Rename(Member& member, const std::string* newName, const std::string* newLink);
    const std::string* NewNameOf(const std::string& key, bool markUsed);
    std::optional<size_t> AdditionNamed(const std::string& key) const;
    std::string WriteAddition(const TarAddition& addition);
    std::string WriteAdditionsLeft();

    std::ifstream in_;
    TarOutput out_;
    const std::function<void(uint64_t)>& consumed_;
    const TarEntryChange& change_;
    std::vector<bool> removedUsed_;
    std::vector<bool> renamedUsed_;
    std::vector<bool> addedUsed_;
    // Backs the pointer that NewNameOf returns.
    std::string renamedTo_;
    // The data's way through, made once: a fresh megabyte for each of many members costs more
    // than their copy.
    std::vector<char> buffer_ = std::vector<char>(size_t(1) << 20);
};

// Passes over additions already marked as used, so that none is written twice.
std::optional<size_t> TarCopy::AdditionNamed(const std::string& key) const {
    for (size_t i = 0; i < change_.added.size(); ++i)
        if (!addedUsed_[i] && Unslashed(change_.added[i].name) == key) return i;
    return std::nullopt;
}

// One member from a file on disk, as GNU tar writes it: its headers, then its data.
std::string TarCopy::WriteAddition(const TarAddition& addition) {
    const std::optional<platform::ItemFacts> facts = platform::FactsOfItem(addition.source);
    const std::string unreadable = addition.source + " could not be read";
    if (!facts || facts->kind == platform::ItemFacts::Kind::Other) return unreadable;
    const bool folder = facts->kind == platform::ItemFacts::Kind::Folder;
    const bool link = facts->kind == platform::ItemFacts::Kind::Link;
    // Folders are stored with one trailing slash, whatever the given name ends with.
    const std::string name = Unslashed(addition.name) + (folder ? "/" : "");
    const uint64_t size = folder || link ? 0 : facts->size;
    Block header{};
    SetText(header, kName, kNameLength, name);
    SetOctal(header, kMode, kIdLength, facts->mode);
    SetNumber(header, kOwner, kIdLength, facts->owner);
    SetNumber(header, kGroup, kIdLength, facts->group);
    SetNumber(header, kSize, kSizeLength, size);
    // Times before 1970 become 0, since the cast would turn a negative number into a huge one.
    SetNumber(header, kTime, kTimeLength, uint64_t(std::max<int64_t>(facts->modifiedSeconds, 0)));
    header[kType] = folder ? '5' : link ? '2' : '0';
    SetText(header, kLinkName, kLinkNameLength, facts->linkTarget);
    std::memcpy(header.data() + kMagic, "ustar  ", 8);
    // One byte less than the field, so that a NUL remains at the end even of a name that is cut.
    SetText(header, kOwnerName, kUserNameLength - 1, facts->ownerName);
    SetText(header, kGroupName, kUserNameLength - 1, facts->groupName);
    SetChecksum(header);
    // The long-name headers describe the next real member and so must precede it. A text of
    // exactly 100 bytes still fits the field, which needs no NUL.
    if (facts->linkTarget.size() > kLinkNameLength) Write(GnuLongHeader('K', facts->linkTarget));
    if (name.size() > kNameLength) Write(GnuLongHeader('L', name));
    Write({header});
    if (size == 0) return {};
    std::ifstream file(addition.source, std::ios::binary);
    if (!file) return unreadable;
    // The header has already promised this size, so exactly that many bytes must follow. A file
    // that has grown is cut there; one that has shrunk ends the whole rewrite, since its member
    // cannot be completed.
    uint64_t left = size;
    while (left > 0) {
        const size_t chunk = size_t(std::min<uint64_t>(left, buffer_.size()));
        if (!file.read(buffer_.data(), std::streamsize(chunk)))
            return addition.source + " grew shorter while it was read";
        out_.write(buffer_.data(), std::streamsize(chunk));
        left -= chunk;
    }
    // A 700-byte file takes two blocks and so needs 324 zeros; a size that fills its last block
    // needs none.
    const size_t padding = size_t(BlocksOf(size) * kBlock - size);
    const Block zeros{};
    out_.write(zeros.data(), std::streamsize(padding));
    return {};
}

// Keeps the order of the request, so a folder listed before its contents is also written before
// them.
std::string TarCopy::WriteAdditionsLeft() {
    for (size_t i = 0; i < change_.added.size(); ++i) {
        if (addedUsed_[i]) continue;
        addedUsed_[i] = true;
        if (std::string why = WriteAddition(change_.added[i]); !why.empty()) return why;
    }
    return {};
}

bool TarCopy::ReadData(uint64_t size, std::string& data) {
    if (size > kMetaDataLimit) return false;
    // Reads the padding along with the data, which leaves the stream at the next header, then cuts
    // the text to its true size.
    data.resize(BlocksOf(size) * kBlock);
    if (!in_.read(data.data(), std::streamsize(data.size()))) return false;
    data.resize(size);
    return true;
}

// Consumes the headers that precede a member and the member's own, leaving the stream at the first
// byte of its data. The caller has already read the first block.
std::string TarCopy::ReadMember(Block block, Member& member) {
    constexpr const char* damaged = "its TAR is damaged (a header does not hold)";
    std::optional<std::string> longName, longLink;
    for (;;) {
        // A zero block is damage here rather than the end: Run has already checked the first block
        // for that, so one can only follow a prefix header that lacks its member.
        if (IsZeroBlock(block) || !ChecksumHolds(block)) return damaged;
        const std::optional<uint64_t> size = FieldNumber(block, kSize, kSizeLength);
        if (!size) return damaged;
        const char type = block[kType];
        if (type != 'L' && type != 'K' && type != 'x' && type != 'X') break;
        std::string data;
        if (!ReadData(*size, data)) return damaged;
        std::vector<Block> blocks{block};
        for (const Block& dataBlock : DataBlocks(data))
            blocks.push_back(dataBlock);
        member.stored.insert(member.stored.end(), blocks.begin(), blocks.end());
        if (type == 'L') {
            // Going through c_str() ends the name at its first NUL, as the stored data includes
            // the terminator.
            longName = std::string(data.c_str());
            member.longName = blocks;
        } else if (type == 'K') {
            longLink = std::string(data.c_str());
            member.longLink = blocks;
        } else {
            member.paxHeader = block;
            if (!ParsePax(data, member.pax)) return damaged;
        }
        if (!ReadBlock(block)) return damaged;
    }
    const Block& first = block;
    member.header = first;
    member.stored.push_back(first);
    // The extension blocks sit between header and data and are not counted in the size field, so
    // they must be taken here or they would be read as data.
    if (first[kType] == 'S' && first[kSparseExtended] != 0) {
        Block extension{};
        do {
            if (!ReadBlock(extension)) return damaged;
            member.extensions.push_back(extension);
            member.stored.push_back(extension);
        } while (extension[kExtensionExtended] != 0);
    }
    member.dataSize = *FieldNumber(first, kSize, kSizeLength);
    // A pax size overrides the header field; copying by the wrong one would lose the place of the
    // next header.
    if (const std::string* size = PaxValue(member.pax, "size"))
        member.dataSize = std::strtoull(size->c_str(), nullptr, 10);
    // The sources in falling priority: pax path, GNU long name, ustar prefix joined by a slash
    // ("a/b" and "c" give "a/b/c"), then the plain field.
    if (const std::string* path = PaxValue(member.pax, "path"))
        member.name = *path;
    else if (longName)
        member.name = *longName;
    else if (IsPosixUstar(first) && first[kPrefix] != 0)
        member.name =
            FieldText(first, kPrefix, kPrefixLength) + "/" + FieldText(first, kName, kNameLength);
    else
        member.name = FieldText(first, kName, kNameLength);
    if (const std::string* link = PaxValue(member.pax, "linkpath"))
        member.linkName = *link;
    else if (longLink)
        member.linkName = *longLink;
    else
        member.linkName = FieldText(first, kLinkName, kLinkNameLength);
    return {};
}

// Moves data and padding together, so 700 bytes are copied as 1024. After each chunk the callback,
// if there is one, gets the position reached in the input, not the amount written.
std::string TarCopy::CopyData(uint64_t size) {
    for (uint64_t left = BlocksOf(size) * kBlock; left > 0;) {
        const size_t chunk = size_t(std::min<uint64_t>(left, buffer_.size()));
        if (!out_) return kNotWritten;
        if (!in_.read(buffer_.data(), std::streamsize(chunk)))
            return "its TAR ends within an entry";
        out_.write(buffer_.data(), std::streamsize(chunk));
        left -= chunk;
        if (consumed_) consumed_(uint64_t(in_.tellg()));
    }
    return {};
}

// The first rename that covers the key wins, and the part below it is kept: with "a" to "b", "a/c"
// becomes "b/c". Copy the result before calling again, because the next match overwrites it.
const std::string* TarCopy::NewNameOf(const std::string& key, bool markUsed) {
    for (size_t i = 0; i < change_.renamed.size(); ++i) {
        const auto& [from, to] = change_.renamed[i];
        if (!IsAtOrBelow(key, from)) continue;
        if (markUsed) renamedUsed_[i] = true;
        renamedTo_ = to + key.substr(from.size());
        return &renamedTo_;
    }
    return nullptr;
}

// The member's headers again, with its new name and link name where given.
std::string TarCopy::Rename(Member& member, const std::string* newName,
                            const std::string* newLink) {
    Block header = member.header;
    std::vector<Block> longName = member.longName;
    std::vector<Block> longLink = member.longLink;
    std::vector<PaxRecord> pax = member.pax;
    if (newName) {
        // A folder's trailing slash is not part of the new name and is carried over from the old
        // one.
        const std::string slashes = member.name.substr(Unslashed(member.name).size());
        const std::string name = *newName + slashes;
        // The old long-name header has to go even when the new name is short, as readers prefer it
        // to the header field.
        longName.clear();
        const bool inPax = PaxValue(pax, "path") != nullptr;
        DropPax(pax, "path");
        SetText(header, kName, kNameLength, name);
        const bool posix = IsPosixUstar(header);
        // An old prefix left in place would be joined to the new name.
        if (posix) SetText(header, kPrefix, kPrefixLength, "");
        // Searching back from index 155 keeps the prefix within its field. A 120-byte name with
        // its last slash at 60 splits into a 60-byte prefix and a 59-byte name, the slash itself
        // being implied.
        const size_t split = name.size() > kNameLength ? name.rfind('/', kPrefixLength) : 0;
        // A name that came from a pax record goes back into one, whatever its length. Others use
        // the plain field up to 100 bytes, then prefix and name, and a GNU long-name header as the
        // last resort.
        if (inPax)
            pax.push_back({"path", name});
        else if (name.size() <= kNameLength)
            ;
        else if (posix && split != std::string::npos && split > 0 &&
                 name.size() - split - 1 <= kNameLength) {
            SetText(header, kPrefix, kPrefixLength, name.substr(0, split));
            SetText(header, kName, kNameLength, name.substr(split + 1));
        } else {
            longName = GnuLongHeader('L', name);
        }
    }
    if (newLink) {
        longLink.clear();
        const bool inPax = PaxValue(pax, "linkpath") != nullptr;
        DropPax(pax, "linkpath");
        SetText(header, kLinkName, kLinkNameLength, *newLink);
        if (inPax)
            pax.push_back({"linkpath", *newLink});
        else if (newLink->size() > kLinkNameLength)
            longLink = GnuLongHeader('K', *newLink);
    }
    SetChecksum(header);
    // The records may have changed length, so the pax header gets a new size and checksum of its
    // own before it goes out ahead of the member.
    if (member.paxHeader && !pax.empty()) {
        Block paxHeader = *member.paxHeader;
        const std::string text = PaxText(pax);
        SetOctal(paxHeader, kSize, kSizeLength, text.size());
        SetChecksum(paxHeader);
        Write({paxHeader});
        Write(DataBlocks(text));
    }
    Write(longLink);
    Write(longName);
    Write({header});
    Write(member.extensions);
    return {};
}

std::string TarCopy::Run() {
    if (!in_) return "its TAR could not be read";
    Block block{};
    bool ended = false;
    while (!ended) {
        if (!out_) return kNotWritten;
        if (!ReadBlock(block)) {
            if (in_.gcount() != 0) return "its TAR ends within a header";
            break; // a TAR cut after a whole member: tar and 7-Zip read it so
        }
        if (IsZeroBlock(block)) {
            // The zero block stays in block and is written only after the additions below.
            ended = true;
            break;
        }
        if (block[kType] == 'g') { // global records belong to no one member
            const std::optional<uint64_t> size = FieldNumber(block, kSize, kSizeLength);
            if (!ChecksumHolds(block) || !size)
                return "its TAR is damaged (a header does not hold)";
            Write({block});
            if (std::string why = CopyData(*size); !why.empty()) return why;
            continue;
        }
        Member member;
        if (std::string why = ReadMember(block, member); !why.empty()) return why;
        const std::string key = Unslashed(member.name);
        bool removed = false;
        // There is no early exit, so each removal that covers this member is marked as used, even
        // where several overlap.
        for (size_t i = 0; i < change_.removed.size(); ++i)
            if (IsAtOrBelow(key, change_.removed[i])) removedUsed_[i] = removed = true;
        std::optional<size_t> replaced = AdditionNamed(key);
        if (removed || replaced) {
            if (replaced && change_.added[*replaced].folder && member.header[kType] == '5') {
                addedUsed_[*replaced] = true; // the folder is there already
                replaced.reset();
                if (!removed) {
                    // The stored folder member serves as it is, with its old headers, and renames
                    // are not considered for it.
                    Write(member.stored);
                    if (std::string why = CopyData(member.dataSize); !why.empty()) return why;
                    continue;
                }
            }
            if (!SkipData(member.dataSize)) return "its TAR ends within an entry";
            if (!replaced) continue;
            // The new content takes the old member's place.
            addedUsed_[*replaced] = true;
            if (std::string why = WriteAddition(change_.added[*replaced]); !why.empty()) return why;
            continue;
        }
        // NewNameOf reuses its string, so the name is copied out before the call for the link;
        // from there on the two pointers serve only as flags.
        const std::string* renamed = NewNameOf(key, true);
        const std::string newName = renamed ? *renamed : std::string();
        // A hard link names another member of the TAR, so its target has to follow a rename of
        // that member, while a symbolic link's target is left alone. A match on the link name does
        // not count as use of the rename.
        const bool hardLink = member.header[kType] == '1';
        const std::string* linked =
            hardLink ? NewNameOf(Unslashed(member.linkName), false) : nullptr;
        const std::string newLink = linked ? *linked : std::string();
        if (renamed || linked)
            Rename(member, renamed ? &newName : nullptr, linked ? &newLink : nullptr);
        else
            Write(member.stored);
        if (std::string why = CopyData(member.dataSize); !why.empty()) return why;
    }
    // Additions have to go before the end marker, since readers stop there.
    if (std::string why = WriteAdditionsLeft(); !why.empty()) return why;
    if (ended) {
        // The end of the TAR and whatever pads it after that stay as they were.
        out_.write(block.data(), kBlock);
        std::vector<char> buffer(1 << 16);
        // The last read usually falls short and fails, yet still delivers bytes; the gcount test
        // keeps that tail from being lost.
        while (in_.read(buffer.data(), std::streamsize(buffer.size())) || in_.gcount() > 0)
            out_.write(buffer.data(), in_.gcount());
    } else {
        // The input had no end marker, so the two zero blocks that close a TAR are supplied.
        Write({Block{}, Block{}});
    }
    // Known only after the full pass: a request that met no member fails the run, although most of
    // the output may have gone out by then.
    for (size_t i = 0; i < change_.removed.size(); ++i)
        if (!removedUsed_[i]) return "no entry of it is named " + change_.removed[i];
    for (size_t i = 0; i < change_.renamed.size(); ++i)
        if (!renamedUsed_[i]) return "no entry of it is named " + change_.renamed[i].first;
    // The check below means something only after the flush, since the sink may refuse the last
    // buffered piece.
    out_.flush();
    if (!out_) return kNotWritten;
    return {};
}

} // namespace

// Lists an item and, for a folder, everything below it, parents first. An empty result means
// failure: one item below whose facts or listing cannot be had discards the whole list.
std::vector<TarAddition> TarAdditionsOf(const std::string& source, const std::string& name) {
    const std::optional<platform::ItemFacts> facts = platform::FactsOfItem(source);
    if (!facts) return {};
    const bool folder = facts->kind == platform::ItemFacts::Kind::Folder;
    std::vector<TarAddition> additions{{source, name, folder}};
    if (!folder) return additions;
    const auto items = platform::ListFolder(source, {.namesOnly = true});
    if (!items) return {};
    std::vector<std::string> names;
    for (const platform::ItemInfo& item : *items)
        names.push_back(item.name);
    // Sorting makes the order of members independent of the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    const std::string parent = source.back() == '/' ? source : source + "/";
    for (const std::string& inner : names) {
        // With source "/d/x" and name "x", an inner "a" is read from "/d/x/a" and stored as "x/a".
        std::vector<TarAddition> below = TarAdditionsOf(parent + inner, name + "/" + inner);
        if (below.empty()) return {};
        additions.insert(additions.end(), below.begin(), below.end());
    }
    return additions;
}

std::string RewriteTarEntries(const std::string& from, const std::string& to,
                              const TarEntryChange& change) {
    // The new TAR is private until it takes the archive's mode at its place.
    if (!platform::MakePrivateFile(to))
        return "the file for it could not be made beside it (" + std::string(std::strerror(errno)) +
               ")";
    // Truncating an existing file keeps its permissions, so the mode it was made with holds.
    std::ofstream file(to, std::ios::binary | std::ios::trunc);
    if (!file) return "no file could be written for it";
    const TarBytesSink sink = [&file](const char* data, size_t size) {
        return bool(file.write(data, std::streamsize(size)));
    };
    // After a failure the file keeps what was written so far; nothing here deletes it.
    std::string why = RewriteTarEntriesInto(from, sink, change);
    // Buffered bytes may fail only when they are handed to the system, and the stream's destructor
    // would not report that.
    if (why.empty() && !file.flush()) why = kNotWritten;
    return why;
}

std::string RewriteTarEntriesInto(const std::string& from, const TarBytesSink& sink,
                                  const TarEntryChange& change,
                                  const std::function<void(uint64_t)>& consumed) {
    TarCopy copy(from, sink, change, consumed);
    return copy.Run();
}

// Compares old and new names alike, each with all the others. "a" to "b" with "b" to "c" fails
// because "b" occurs twice, and "a" to "a/b" fails on its own. Without such overlap, the
// first-match rule of NewNameOf does not depend on the order of the list.
bool RenamesTouchDistinctEntries(const std::vector<std::pair<std::string, std::string>>& renames) {
    std::vector<std::string> touched;
    for (const auto& [from, to] : renames) {
        touched.push_back(Unslashed(from));
        touched.push_back(Unslashed(to));
    }
    for (size_t i = 0; i < touched.size(); ++i)
        for (size_t j = 0; j < touched.size(); ++j)
            if (i != j && IsAtOrBelow(touched[i], touched[j])) return false;
    return true;
}

} // namespace create
