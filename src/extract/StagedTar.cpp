/*
 * Unpacks a compressed TAR into a plain copy on disk and judges what 7-Zip reports about reading
 * it. The archive's name and first bytes decide whether a copy is possible, the container's own
 * size fields give its length, and that length is weighed against free disk space to choose a
 * folder. For gzip a child process writes the copy while the disk is polled, and a copy given up
 * or failed is deleted. The later functions turn 7-Zip's printed text into counts, which are
 * compared with a walk over the TAR's headers or with a listing of the TAR file. Most of this is
 * stateless: the caller owns the stop flag, and the stream watch alone carries a walk from call to
 * call.
 */
#include "extract/StagedTar.h"

#include "extract/TarStreamWalk.h"
#include "listing/SingleFileListings.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/FileTransfer.h"
#include "platform/MachineReadings.h"
#include "util/ArchiveTypes.h"
#include "util/FileSignatures.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace extract {

namespace {

// A regular file opened for reading only (never a device or a pipe that could hang the reader).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) {
        // O_NONBLOCK keeps the open itself from waiting on a pipe that has no writer. The type is
        // then checked on the open descriptor rather than on the path, so the file checked is the
        // file read.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd_);
            // Back to -1, so that the destructor does not close the descriptor a second time and
            // Read returns nothing.
            fd_ = -1;
        }
        // Taken once, at opening. A file that could not be opened keeps size 0, which the
        // minimum-size tests of the callers turn into an unknown size.
        if (fd_ >= 0) size_ = uint64_t(info.st_size);
    }
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    uint64_t size() const { return size_; }
    // count bytes at offset; fewer at the end of the file, none when it cannot be read.
    std::string Read(uint64_t offset, size_t count) const {
        std::string bytes(count, '\0');
        size_t got = 0;
        while (fd_ >= 0 && got < count) {
            // pread may return fewer bytes than asked, hence the loop. It takes its own offset and
            // leaves the file position alone, so reads can come in any order and the method can be
            // const.
            const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, off_t(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // The buffer is cut to what arrived, so callers must compare its size with what they asked
        // for before indexing into it.
        bytes.resize(got);
        return bytes;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Goes from the last byte to the first, so the bytes 34 12 (hex) give 0x1234. The cast to unsigned
// char keeps bytes above 0x7F from being sign-extended. The result holds eight bytes at most; no
// bytes give 0.
uint64_t LittleEndian(std::string_view bytes) {
    uint64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// substr stops at the end of a short text, which then compares unequal, so no length check is
// needed first.
bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// Whether head opens the stream of the compression (".gz", ".zst"...); a compression without a
// signature of its own (lzma, brotli) takes any.
bool OpensStreamOf(const std::string& compression, std::string_view head) {
    using namespace std::string_view_literals;
    if (compression == ".gz" || compression == ".gzip") return StartsWith(head, "\x1F\x8B"sv);
    if (compression == ".bz2" || compression == ".bzip2" || compression == ".bz" ||
        compression == ".bzip")
        return StartsWith(head, "BZh"sv);
    // The literal is split after FD because a hex escape would otherwise take the following 7 as
    // one of its digits. The sv suffix keeps the closing zero byte, which belongs to the
    // signature.
    if (compression == ".xz")
        return StartsWith(head, "\xFD"
                                "7zXZ\0"sv);
    if (compression == ".z") return StartsWith(head, "\x1F\x9D"sv);
    if (compression == ".zst" || compression == ".zstd") return OpensZstdStream(head);
    if (compression == ".lz") return StartsWith(head, "LZIP"sv);
    return true;
}

// The content size of the first zstd frame (after any skippable frames), when its header gives
// one.
std::optional<uint64_t> ZstdFrameContentSize(const ReadOnlyFile& file) {
    uint64_t at = 0;
    // The limit keeps a file made of very many small skippable frames from being walked to its
    // end.
    for (int skipped = 0; skipped < 16; ++skipped) {
        // 18 bytes hold the longest frame header: 4 of magic, 1 descriptor, 1 window, 4 dictionary
        // ID and 8 content size.
        const std::string head = file.Read(at, 18);
        if (head.size() < 6 || !OpensZstdStream(head)) return std::nullopt;
        // A data frame starts with 28 B5 2F FD in hex, so its first byte tells it from a skippable
        // frame.
        if (head[0] == '\x28') {
            const unsigned descriptor = static_cast<unsigned char>(head[4]);
            const unsigned sizeFlag = descriptor >> 6;
            const bool singleSegment = (descriptor & 0x20) != 0;
            static constexpr size_t kDictionaryBytes[] = {0, 1, 2, 4};
            static constexpr size_t kSizeBytes[] = {0, 2, 4, 8};
            // Size flag 0 is ambiguous: with the single-segment bit it means a one-byte field,
            // without it the header gives no size.
            const size_t sizeBytes = sizeFlag == 0 ? (singleSegment ? 1 : 0) : kSizeBytes[sizeFlag];
            if (sizeBytes == 0) return std::nullopt;
            // The window byte is absent in a single-segment frame. Descriptor 0x60 means size flag
            // 1, single segment and no dictionary, so a two-byte size starts at offset 5;
            // descriptor 0x40 puts it at offset 6, after the window byte.
            const size_t start = 5 + (singleSegment ? 0 : 1) + kDictionaryBytes[descriptor & 3];
            if (head.size() < start + sizeBytes) return std::nullopt;
            const uint64_t size = LittleEndian(std::string_view(head).substr(start, sizeBytes));
            // The two-byte form is stored less 256, since smaller sizes fit the one-byte form: a
            // stored 44 means 300 bytes.
            return sizeBytes == 2 ? size + 256 : size;
        }
        // A skippable frame is 4 bytes of magic, 4 bytes of length and then its content, so a
        // length of 100 moves on by 108.
        at += 8 + LittleEndian(std::string_view(head).substr(4, 4));
    }
    return std::nullopt;
}

// A variable-length integer of xz: 7 bits a byte, low bits first.
bool ReadXzNumber(std::string_view bytes, size_t& at, uint64_t& value) {
    value = 0;
    // Nine bytes at most, at shifts 0 to 56, so the value stays within 63 bits.
    for (int shift = 0; shift < 63 && at < bytes.size(); shift += 7) {
        const unsigned char b = static_cast<unsigned char>(bytes[at++]);
        // The high bit says that another byte follows. AC 02 in hex gives 0x2C plus 2 << 7, that
        // is 44 + 256 = 300. The position moves on even when the number turns out to be cut off,
        // so a caller has to give up on failure.
        value |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The sum of the uncompressed sizes the index of an xz file's last stream lists.
std::optional<uint64_t> XzIndexSize(const ReadOnlyFile& file) {
    using namespace std::string_view_literals;
    uint64_t end = file.size();
    // Stream padding: blocks of four zero bytes after the last stream.
    while (end >= 4 && file.Read(end - 4, 4) == "\0\0\0\0"sv)
        end -= 4;
    // A stream has at least a 12-byte header and a 12-byte footer. This also keeps the
    // subtractions of 12 below from wrapping.
    if (end < 24) return std::nullopt;
    const std::string footer = file.Read(end - 12, 12);
    if (footer.size() != 12 || footer.substr(10) != "YZ") return std::nullopt;
    // The footer stores the index size in units of four bytes, less one: a stored 1 means (1 + 1)
    // * 4 = 8 bytes.
    const uint64_t indexSize = (LittleEndian(std::string_view(footer).substr(4, 4)) + 1) * 4;
    constexpr uint64_t kLongestIndexRead = 64 << 20;
    // The index is read into memory whole, so its claimed size is bounded both by the file and by
    // 64 MiB before the read.
    if (indexSize > end - 12 || indexSize > kLongestIndexRead) return std::nullopt;
    const std::string index = file.Read(end - 12 - indexSize, size_t(indexSize));
    size_t at = 0;
    uint64_t records = 0;
    // The index opens with a zero byte, which ++at steps over to reach the record count. The size
    // test must come first: a failed read leaves an empty string.
    if (index.size() != indexSize || index[0] != '\0' || !ReadXzNumber(index, ++at, records))
        return std::nullopt;
    uint64_t total = 0;
    // The record count comes from the file, but a count that is too high ends the loop early,
    // since ReadXzNumber fails once the index has no bytes left.
    for (uint64_t i = 0; i < records; ++i) {
        uint64_t unpadded = 0, uncompressed = 0;
        if (!ReadXzNumber(index, at, unpadded) || !ReadXzNumber(index, at, uncompressed))
            return std::nullopt;
        total += uncompressed;
    }
    return total;
}

} // namespace

// A block of zeros counts as a header because an empty TAR consists of such end blocks. Old TARs
// carry no "ustar" at offset 257, so for them the header checksum decides. Anything shorter than
// one 512-byte block is refused.
bool HoldsTarHeader(const std::string& file) {
    const std::string block = ReadOnlyFile(file).Read(0, 512);
    if (block.size() < 512) return false;
    if (block.find_first_not_of('\0') == std::string::npos) return true;
    return block.compare(257, 5, "ustar") == 0 || TarHeaderChecksumHolds(block);
}

// The name and the content must agree: a file named .tar.gz whose bytes are not gzip is refused
// here. A file that cannot be read gives an empty head, which fails the fixed signatures.
bool ReadsThroughStagedTar(const std::string& archive) {
    const std::string compression = CompressedTarCompressionOfFile(archive);
    if (compression.empty()) return false;
    return OpensStreamOf(compression, ReadOnlyFile(archive).Read(0, 8));
}

std::optional<uint64_t> StagedTarSize(const std::string& archive) {
    const std::string compression = CompressedTarCompressionOfFile(archive);
    const ReadOnlyFile file(archive);
    if (compression == ".zst" || compression == ".zstd") return ZstdFrameContentSize(file);
    if (compression == ".xz") return XzIndexSize(file);
    if (compression == ".lz") {
        // Here 0 stands for an unknown size and must not be passed on as an empty TAR, which would
        // seem to fit on any disk.
        const uint64_t size = listing::ReadHeaderSize(archive, "UNLZIP");
        return size == 0 ? std::nullopt : std::optional<uint64_t>(size);
    }
    // The smallest gzip file is a 10-byte header and an 8-byte trailer. The trailer's last four
    // bytes hold the length modulo 2^32, so a 5 GiB TAR shows as 1 GiB; the free space is
    // therefore still watched while the copy is written.
    if ((compression == ".gz" || compression == ".gzip") && file.size() >= 18)
        return LittleEndian(file.Read(file.size() - 4, 4));
    return std::nullopt;
}

// file_ is given a path only when the folder is valid. The name is appended to heldPath() with no
// separator added here.
TarStage::TarStage(const std::string& folder, const std::string& tarName) : folder_(folder) {
    // Written and read through the folder's handle: another user's rename of the stage in a
    // shared output folder leads no write elsewhere.
    if (folder_.valid()) file_ = folder_.heldPath() + (tarName.empty() ? "archive.tar" : tarName);
}

// One twentieth of the disk, held between 4 MiB and 1 GiB: a 10 GiB disk keeps 512 MiB, a 100 GiB
// disk keeps 1 GiB instead of 5. A disk of unknown size keeps the least.
uint64_t StageRoomKept(const std::string& folder) {
    constexpr uint64_t kLeast = uint64_t(4) << 20, kMost = uint64_t(1) << 30;
    const int64_t total = platform::ReadFileSystemSpace(folder).totalBytes;
    if (total <= 0) return kLeast;
    return std::clamp(uint64_t(total) / 20, kLeast, kMost);
}

// Tries the folders in order of preference and takes the first with room. When none fits,
// place.folder is left unset and lack tells the user why, with the free bytes of each folder
// tried.
TarStagePlace PlaceTarStage(const std::string& archive, const std::string& output,
                            const std::string& work) {
    struct Candidate {
        std::string folder;
        uint64_t times; // what the disk takes: the TAR, or the TAR and its files
        const char* said;
    };
    std::vector<Candidate> candidates;
    // The work folder helps only when it is on another file system than the output. On the same
    // one, the TAR and its files would share one disk anyway, and the output candidate already
    // counts both.
    if (!work.empty() && (output.empty() || !platform::SameFileSystem(work, output)))
        candidates.push_back({work, 1, "in the work folder"});
    if (!output.empty())
        candidates.push_back({output, 2, "in the output folder, which takes its files too"});
    const std::optional<uint64_t> size = StagedTarSize(archive);
    TarStagePlace place;
    std::string room;
    for (const Candidate& candidate : candidates) {
        // With 1 GiB kept free, a 3 GiB TAR needs 3 + 1 = 4 GiB in the work folder, but 2 * 3 + 1
        // = 7 GiB in the output folder.
        const int64_t free = platform::ReadFileSystemSpace(candidate.folder).freeBytes;
        // Room or size not known: the copy is watched as it is written.
        if (!size || free < 0 ||
            uint64_t(free) >= *size * candidate.times + StageRoomKept(candidate.folder)) {
            place.folder = candidate.folder;
            place.roomKept = StageRoomKept(candidate.folder);
            place.withFiles = candidate.times == 2;
            // A copy of unknown size in the work folder (the home disk, most often) keeps well
            // clear of what other programs write there: it takes half its free room at most.
            if (!size && candidate.times == 1 && free > 0)
                place.roomKept = std::max(place.roomKept, uint64_t(free) / 2);
            return place;
        }
        // Reached only when both the size and the free space are known, so free is not negative
        // here.
        room += std::string(room.empty() ? "" : ", ") + std::to_string(free) + " bytes free " +
                candidate.said + " (" + candidate.folder + ")";
    }
    // An unknown size accepts the first candidate, so without a size this point means that there
    // was no candidate at all.
    if (size)
        place.lack = "its TAR takes " + std::to_string(*size) +
                     " bytes: " + (room.empty() ? "no folder for it" : room);
    else
        place.lack = "no folder for it";
    return place;
}

// An empty result means that there is no quick way: not gzip by name and content, or no pigz.
// WriteQuickTarStage takes the empty list and returns false, so the caller need not test it first.
std::vector<std::string> QuickTarStageWords(const std::string& archive,
                                            const ToolLocations& tools) {
    const std::string compression = CompressedTarCompressionOfFile(archive);
    if ((compression != ".gz" && compression != ".gzip") || !ReadsThroughStagedTar(archive))
        return {};
    const ResolvedTool pigz = ResolveBundledTool(tools, "pigz", "pigz");
    if (pigz.path.empty() || !ToolExists(pigz)) return {};
    // -c sends the TAR to standard output, which WriteQuickTarStage directs into the stage file.
    // After "--", an archive name that begins with a dash is not read as an option.
    return {pigz.path, "-d", "-c", "-v", "--", archive};
}

// Blocks until the child ends, the stop flag is set or the disk runs short. True means a complete
// TAR at file; on each failure after the start was tried, the file is removed.
bool WriteQuickTarStage(const std::vector<std::string>& words, const std::string& file,
                        const TarStagePlace& place, const std::atomic<bool>& stop) {
    if (words.empty()) return false;
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::Discard;
    child.outputFile = file;
    if (!child.Start()) {
        ::unlink(file.c_str());
        return false;
    }
    bool givenUp = false;
    while (child.Running()) {
        struct stat info {};
        // st_blocks counts 512-byte units, so this is the space the copy really takes on disk, not
        // its length.
        const uint64_t written =
            ::stat(file.c_str(), &info) == 0 ? uint64_t(info.st_blocks) * 512 : 0;
        const int64_t free = platform::ReadFileSystemSpace(place.folder).freeBytes;
        // The extracted files will need about as much room again as the TAR. With 1 GiB kept free
        // and 2 GiB written so far, the copy in the output folder goes on only while 3 GiB are
        // free.
        const uint64_t kept = place.roomKept + (place.withFiles ? written : 0);
        // Free space that cannot be read comes back negative and is no reason to stop; without the
        // sign test, the cast would turn it into a huge number.
        if (stop || (free >= 0 && uint64_t(free) < kept)) {
            child.Terminate(100);
            givenUp = true;
            break;
        }
        child.WaitForEnd(50);
    }
    const bool written = !givenUp && child.WaitForExit() == 0;
    // Part of a TAR must not stay behind, where it could be read as a whole one.
    if (!written) ::unlink(file.c_str());
    return written;
}

std::string WritingTarOf(const std::string& archive) {
    return "Writing the TAR of " + NameAfterDelimiter(archive);
}

std::string StreamReadWords(const std::string& archive, const std::string& why) {
    return "Read as a stream, without the program's copy of its TAR (" + why + "): " + archive +
           ". Read so, 7-Zip does not see what lies after the TAR's end, and cannot read sparse "
           "files (made by tar -S).";
}

// A system error explains the end by itself, so the free space is added only when there was none,
// and only when it is known.
std::string CopyGivenUpWords(const std::string& folder, const platform::FeederCopyEnd& end) {
    std::string words =
        "the copy in " + folder + " was given up at " + std::to_string(end.bytes) + " bytes";
    if (end.error != 0) return words + ": " + std::strerror(end.error);
    if (end.freeBytes >= 0)
        words += ", when its disk had " + std::to_string(end.freeBytes) + " bytes left";
    return words;
}

namespace {
// Shared by RoomRunOutWords, which writes it, and RoomRunOutLine, which finds the message by it
// again in captured output. Changing the text in one place only would break the search.
constexpr std::string_view kRoomRunOut = "Stopped before its disk was full: ";
}

std::string RoomRunOutWords(const std::string& folder, int64_t freeBytes) {
    return std::string(kRoomRunOut) + "the program's copy in " + folder + " left the disk " +
           std::to_string(freeBytes) + " bytes, less than it keeps free";
}

std::string RoomRunOutLine(std::string_view output) {
    const size_t at = output.rfind(kRoomRunOut);
    if (at == std::string_view::npos) return {};
    // Without a newline after it, find gives npos, and npos - at is still long enough for substr
    // to take everything up to the end.
    return std::string(output.substr(at, output.find('\n', at) - at));
}

namespace {

// A line of 7-Zip's output as it stands: what progress erased before it (CR, BS) taken off.
std::string_view ShownPart(std::string_view line) {
    // A line such as "45%", some backspaces and "Everything is Ok" is cut after the last
    // backspace. A line that ends in a carriage return comes out empty.
    const size_t erased = line.find_last_of("\r\b");
    if (erased != std::string_view::npos) line.remove_prefix(erased + 1);
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    return line;
}

// The views point into text, which must outlive them. Empty lines in between are kept, but a
// closing newline adds none: "a\n" gives one line.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The decimal number a text holds, blanks around it; none for anything else.
std::optional<uint64_t> NumberIn(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Nineteen nines still fit in 64 bits, so the sum below cannot overflow; a longer number is
    // refused, leading zeros included.
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

bool IsCountLine(std::string_view line) {
    for (std::string_view head : {"Folders: ", "Files: ", "Size: "})
        if (StartsWith(line, head)) return true;
    return false;
}

} // namespace

// Works by a list of what is usual: one line that starts like none of these heads makes the answer
// false, so an unfamiliar message counts as trouble. "Everything is Ok" must also stand as a whole
// line at least once, so empty output is not well either.
bool SevenZipSaidAllWell(std::string_view output) {
    static constexpr std::string_view kUsual[] = {"7-Zip ",
                                                  "64-bit ",
                                                  "Scanning the drive",
                                                  "1 file, ",
                                                  "Extracting archive:",
                                                  "Testing archive:",
                                                  "--",
                                                  "Path = ",
                                                  "Type = tar",
                                                  "Physical Size = ",
                                                  "Headers Size = ",
                                                  "Code Page = ",
                                                  "Characteristics = ",
                                                  "Everything is Ok",
                                                  "Compressed: "};
    bool allWell = false;
    for (const std::string_view raw : LinesOf(output)) {
        const std::string_view line = ShownPart(raw);
        if (line.find_first_not_of(' ') == std::string_view::npos || IsCountLine(line)) continue;
        bool usual = false;
        for (std::string_view head : kUsual)
            usual = usual || StartsWith(line, head);
        if (!usual) return false;
        allWell = allWell || line == "Everything is Ok";
    }
    return allWell;
}

std::optional<TarCounts> SevenZipCounts(std::string_view output) {
    TarCounts counts;
    bool files = false, size = false;
    for (const std::string_view raw : LinesOf(output)) {
        const std::string_view line = ShownPart(raw);
        if (!IsCountLine(line)) continue;
        const size_t colon = line.find(':');
        const std::optional<uint64_t> value = NumberIn(line.substr(colon + 1));
        // One count that cannot be read discards them all, since a partial result could match by
        // chance in a later comparison.
        if (!value) return std::nullopt;
        if (StartsWith(line, "Folders: ")) counts.folders = *value;
        if (StartsWith(line, "Files: ")) {
            counts.files = *value;
            files = true;
        }
        if (StartsWith(line, "Size: ")) {
            counts.size = *value;
            size = true;
        }
    }
    // One file alone is counted by its size only.
    if (!files && size) counts.files = 1;
    // A folder count alone is not enough for a result.
    return files || size ? std::optional<TarCounts>(counts) : std::nullopt;
}

// Reads the output of 7-Zip's list command. A line that starts with a word of trouble, a missing
// "Type = tar" or a missing summary gives no counts.
std::optional<TarCounts> ListedTarCounts(std::string_view output) {
    static constexpr std::string_view kSaysTrouble[] = {
        "ERROR",  "WARNING",   "Warnings:",     "Errors:",    "Open ",    "Can not",
        "Cannot", "Sub items", "Archives with", "Unexpected", "There are"};
    bool tar = false;
    // Two rulers of dashes enclose the table of entries, and the first line with text after the
    // second is the summary. The "--" above the archive's properties is too short to be taken for
    // a ruler.
    int rulers = 0;
    std::string_view summary;
    for (const std::string_view raw : LinesOf(output)) {
        const std::string_view line = ShownPart(raw);
        for (std::string_view trouble : kSaysTrouble)
            if (StartsWith(line, trouble)) return std::nullopt;
        tar = tar || line == "Type = tar";
        if (StartsWith(line, "-------------------"))
            ++rulers;
        else if (rulers == 2 && summary.empty() && !line.empty())
            summary = line;
    }
    if (!tar || summary.empty()) return std::nullopt;
    // "DATE TIME   SIZE   COMPRESSED  N files[, F folders]" (no date for an empty TAR).
    std::vector<std::string_view> words;
    for (size_t at = 0; at < summary.size();) {
        // For the last word find gives npos; min turns it into the end of the text, so that end +
        // 1 ends the loop.
        const size_t end = std::min(summary.find(' ', at), summary.size());
        if (end > at) words.push_back(summary.substr(at, end - at));
        at = end + 1;
    }
    TarCounts counts;
    // Starts at 3 because the size stands three words before "files". In "DATE TIME 1500 700 3
    // files, 2 folders" the match is at word 5: word 4 gives 3 files, word 2 gives 1500 bytes,
    // word 6 gives 2 folders. In "0 0 0 files" the match is at word 3 and the size is word 0.
    for (size_t i = 3; i < words.size(); ++i) {
        if (words[i] != "files" && words[i] != "files,") continue;
        const std::optional<uint64_t> files = NumberIn(words[i - 1]);
        const std::optional<uint64_t> size = NumberIn(words[i - 3]);
        if (!files || !size) return std::nullopt;
        counts.files = *files;
        counts.size = *size;
        // The comma promises a folder count, so a summary without a readable one is refused
        // instead of being taken as no folders.
        if (words[i] == "files,") {
            const std::optional<uint64_t> folders =
                i + 2 < words.size() && words[i + 2] == "folders" ? NumberIn(words[i + 1])
                                                                  : std::nullopt;
            if (!folders) return std::nullopt;
            counts.folders = *folders;
        }
        return counts;
    }
    return std::nullopt;
}

platform::StreamWatch TarStreamWatch() {
    // Both lambdas hold the same walk, so judge sees the state that see built up from the bytes,
    // and the walk lives as long as either of them.
    const auto walk = std::make_shared<TarStreamWalk>();
    platform::StreamWatch watch;
    watch.see = [walk](std::string_view bytes) {
        walk->Feed(bytes);
        return !walk->done();
    };
    watch.judge = [walk](int exitCode,
                         std::string_view output) -> std::optional<platform::WatchedVerdict> {
        // Steps in only when 7-Zip reported success although the walk stopped at a header it could
        // not read.
        if (exitCode != 0 || !walk->stoppedAtUnreadHeader()) return std::nullopt;
        // The output may come from an extraction or test, which prints count lines, or from a
        // listing, which prints a summary, so both forms are tried.
        std::optional<TarCounts> counts = SevenZipCounts(output);
        if (!counts) counts = ListedTarCounts(output);
        // The counts must show that 7-Zip ended where the walk did: after 5 entries walked, 1
        // folder and 4 files lead to the verdict, while any other sum gives none.
        if (!counts || counts->folders + counts->files != walk->entries()) return std::nullopt;
        return platform::WatchedVerdict{2, std::string("ERRORS:\n") + kTarHeadersError + "\n"};
    };
    return watch;
}

std::vector<std::string> TarFileListingWords(const ToolLocations& tools, const std::string& tar) {
    std::vector<std::string> words =
        platform::SplitCommandWords(ResolveSevenZip(tools).command, false);
    // No 7-Zip command gives an empty list, which TarFileListsAsStreamRead answers with false.
    if (words.empty()) return words;
    // "-spd": the TAR's name comes from the archive's and may hold "*" or "?".
    for (const char* word : {"l", "-bb0", "-bse1", "-bsp0", "-spd", "--"})
        words.push_back(word);
    words.push_back(tar);
    return words;
}

// A listing that failed, or counts missing on either side, is taken as disagreement, so true needs
// positive proof from both outputs.
bool ListingAgreesWithStream(int listingExitCode, std::string_view listing,
                             std::string_view streamOutput) {
    if (listingExitCode != 0) return false;
    const std::optional<TarCounts> listed = ListedTarCounts(listing);
    const std::optional<TarCounts> read = SevenZipCounts(streamOutput);
    return listed && read && *listed == *read;
}

// Lists the staged TAR in a child process and compares the result with what the stream read
// printed. A stop, a failed start and a real difference all give false, so false alone does not
// prove that the two differ.
bool TarFileListsAsStreamRead(const ToolLocations& tools, const std::string& tar,
                              std::string_view streamOutput, const std::atomic<bool>& stop) {
    const std::vector<std::string> words = TarFileListingWords(tools, tar);
    if (words.empty()) return false;
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.output = platform::OutputMode::CaptureMerged;
    if (!child.Start()) return false;
    std::string output;
    while (child.Running()) {
        if (stop) {
            child.Terminate(100);
            return false;
        }
        if (!child.WaitForOutput(100)) child.WaitForEnd(20);
        // Output is taken while the child runs; left until the end, a long listing could fill the
        // pipe and block the child for good.
        child.ReadAvailable(output);
    }
    const int exitCode = child.WaitForExit(&output);
    return ListingAgreesWithStream(exitCode, output, streamOutput);
}

} // namespace extract
