/*
 * Fills the listing grid and the summary by reading the archive file directly. For a single-stream
 * file, the backend key decides where the unpacked size is looked up, and the result becomes one
 * row below the header row. For a PAQ archive, the text list at the start of the file is read byte
 * by byte, one row per member, until its end mark or the first irregularity. Both paths finish
 * through SetListingSummary, which overwrites the mode label and summary text, so any special
 * wording has to be set after it.
 */
#include "listing/SingleFileListings.h"

#include "listing/ListingRows.h"
#include "listing/SortKeys.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/SizeFormatting.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace listing {

namespace {

// Opens a regular file for reading only; a pipe or a device never hangs a listing.
struct ReadOnlyFile {
    explicit ReadOnlyFile(const std::string& path) {
        struct stat info {};
        // The type is checked before the open, because opening a pipe with no writer would block.
        // On any failure file stays null and size 0, which callers read as "nothing there".
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
        file = std::fopen(path.c_str(), "rb");
        if (file) size = static_cast<uint64_t>(info.st_size);
    }
    ~ReadOnlyFile() {
        if (file) std::fclose(file);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // A short read counts as failure, though it may already have changed part of the buffer.
    bool ReadAt(long offset, unsigned char* bytes, size_t count) {
        return file && std::fseek(file, offset, SEEK_SET) == 0 &&
               std::fread(bytes, 1, count, file) == count;
    }

    std::FILE* file = nullptr;
    uint64_t size = 0;
};

uint64_t LittleEndian32(const unsigned char* b) {
    // Each byte is widened before its shift, so a high top byte cannot run into the sign of an
    // int. The bytes 10 27 00 00 give 0x2710, or 10000.
    return uint64_t(b[0]) | uint64_t(b[1]) << 8 | uint64_t(b[2]) << 16 | uint64_t(b[3]) << 24;
}

uint64_t LittleEndian64(const unsigned char* b) {
    return LittleEndian32(b) | LittleEndian32(b + 4) << 32;
}

// The size an lzip file gives back: each member ends with its data size and its own size, so the
// members are summed from the last one back. 0 when a member does not read as one.
uint64_t LzipDataSize(ReadOnlyFile& file) {
    constexpr uint64_t kSmallestMember = 36; // header 6, empty stream, trailer 20
    uint64_t end = file.size;
    uint64_t total = 0;
    // Walks backwards: in a file of 300 bytes whose last member takes 100, end goes from 300 to
    // 200, and the next trailer is read from 184. The total is returned only when the members meet
    // exactly at offset 0.
    while (end != 0) {
        unsigned char trailer[16] = {};
        unsigned char magic[4] = {};
        // The size test comes first, so end - 16 cannot wrap below zero.
        if (end < kSmallestMember || !file.ReadAt(long(end - 16), trailer, 16)) return 0;
        const uint64_t data = LittleEndian64(trailer);
        const uint64_t member = LittleEndian64(trailer + 8);
        // The lower bound makes each round move end back, so the loop terminates; the upper bound
        // keeps the subtraction from wrapping.
        if (member < kSmallestMember || member > end) return 0;
        end -= member;
        if (!file.ReadAt(long(end), magic, 4) ||
            std::string_view(reinterpret_cast<char*>(magic), 4) != "LZIP")
            return 0;
        total += data;
    }
    return total;
}

// The most significant byte comes first: 00 00 27 10 gives 10000.
uint64_t BigEndian32(const unsigned char* b) {
    return uint64_t(b[3]) | uint64_t(b[2]) << 8 | uint64_t(b[1]) << 16 | uint64_t(b[0]) << 24;
}

std::string NamePart(const std::string& path) {
    return std::string(NamePartOf(path, false, false)); // a file on disk
}

} // namespace

void SetListingSummary(ListingState& state, const ListingOptions& options,
                       const OtherListingTexts& texts, uint64_t dirs, uint64_t files, uint64_t size,
                       uint64_t packed) {
    state.modeLabel = texts.flatView;
    std::string summary = std::to_string(dirs) + " " + options.texts.dirs + " " +
                          std::to_string(files) + " " + options.texts.files + " " +
                          FormatByteSize(std::to_string(size), options.byteUnit);
    if (packed != 0) summary += " > " + FormatByteSize(std::to_string(packed), options.byteUnit);
    uint64_t ratio = 0;
    // The product is formed in 128 bits because packed * 100 would overflow 64 bits from about
    // 1.8e17 bytes on. The division drops the fraction: 50 packed of 200 gives 25, while 199 of
    // 10000 gives 1 and is not shown.
    if (packed != 0 && size != 0)
        ratio = static_cast<uint64_t>(static_cast<unsigned __int128>(packed) * 100 / size);
    if (ratio >= 2 && ratio <= 199) summary += " (" + std::to_string(ratio) + "%)";
    state.summaryText = summary;
}

uint64_t ReadHeaderSize(const std::string& path, const std::string& backendKey) {
    std::string extension = LowerCaseExtension(path);
    ReadOnlyFile file(path);
    unsigned char bytes[8] = {};
    if (backendKey == "UNQUAD") {
        if (extension == ".quad") return file.ReadAt(0, bytes, 4) ? LittleEndian32(bytes) : 0;
        if (extension == ".bcm") return 0;
        // Any other extension under this key lands here as well, with the size taken from the four
        // bytes after the first one.
        return file.ReadAt(1, bytes, 4) ? LittleEndian32(bytes) : 0; // balz
    }
    if (backendKey == "UNLPAQ") return file.ReadAt(4, bytes, 4) ? BigEndian32(bytes) : 0;
    if (backendKey == "UNLZIP") return LzipDataSize(file);
    return 0;
}

void ListSingleFileArchive(ListingGrid& grid, ListingState& state, const ListingOptions& options,
                           const OtherListingTexts& texts, const SingleFileSource& source) {
    grid.SetRowCount(1);
    grid.SetRowCount(2);
    // The name comes from the path the user opened, whereas both sizes below are measured on
    // openPath.
    std::string shown = NamePart(source.shownPath);
    // A compressed TAR holds its TAR ("x.tzst" holds "x.tar"), which can be opened in turn.
    if (const std::string tar = CompressedTarInnerName(shown); !tar.empty())
        shown = tar;
    else if (source.backendKey != "UNCUSTOM" && source.backendKey != "UNKIV")
        StripShortExtension(shown);

    uint64_t size = ReadHeaderSize(source.openPath, source.backendKey);
    // The temporary closes its file at the end of this statement; only the size outlives it.
    uint64_t packed = ReadOnlyFile(source.openPath).size;

    ListingRow& row = grid.Row(1);
    row.path = grid.Store().Store(shown);
    row.flags = 0;
    grid.SetSizeNumber(1, column::kSize, size);
    grid.SetSizeNumber(1, column::kPacked, packed);
    std::string key =
        state.FileNameKeyPrefix + MakeNameSortKey(grid.NamePart(1), options.smartNameSorting);
    row.nameKey = grid.Store().Store(key);
    grid.SetCell(1, column::kSelection, "1");

    SetListingSummary(state, options, texts, 0, 1, size, packed);
    // Must follow SetListingSummary, which has just written both of these fields.
    if (source.backendKey == "UNKIV") {
        state.modeLabel = texts.browsing;
        state.summaryText = texts.notAvailable;
    }
}

std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and the smallest code point that needs it. A
        // stray continuation byte such as 0x80 matches no case and leaves length 0, which is
        // invalid.
        if ((c & 0xE0) == 0xC0)
            length = 2, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            length = 3, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            length = 4, min = 0x10000;
        bool valid = length != 0 && i + length <= text.size();
        // The mask strips the length bits, leaving 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2
        // 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        uint32_t code = length ? c & (0x7F >> length) : 0;
        for (size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = code << 6 | (next & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past the
        // last Unicode code point.
        if (valid && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so valid text right after a broken lead byte survives: E2
            // 41 becomes U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

bool ListPaqArchive(ListingGrid& grid, ListingState& state, const ListingOptions& options,
                    const OtherListingTexts& texts, const SingleFileSource& source,
                    const std::function<void(const std::string&)>& warn) {
    auto report = [&] {
        if (warn) warn(texts.cannotList);
    };
    grid.SetRowCount(1);
    ReadOnlyFile file(source.shownPath);
    uint64_t packed = ReadOnlyFile(source.openPath).size;
    // The first line is skipped up to its LF; the member list starts right behind it.
    int c = file.file ? std::fgetc(file.file) : EOF;
    while (c != EOF && c != '\n')
        c = std::fgetc(file.file);
    if (c == EOF) {
        report();
        return false;
    }

    uint64_t members = 0;
    ListingTotals totals;
    uint64_t listBytes = 0;
    bool complete = false;
    std::string line;
    TextStore& store = grid.Store();
    // Each entry reads as size, TAB, name, CR, LF, and the byte 0x1A ends the list. A row is added
    // only after its line has passed every check, so a break leaves no half-filled row.
    for (;;) {
        line.clear();
        bool lineEnded = false;
        while ((c = std::fgetc(file.file)) != EOF && ++listBytes <= kPaqMaxListBytes) {
            if (c == 0x1A) break;
            if (c == '\r') {
                lineEnded = true;
                break;
            }
            line += char(c);
        }
        // Checked before lineEnded, which is still false when the end mark arrives. Characters
        // gathered before the mark on the same line are dropped.
        if (c == 0x1A) {
            complete = true;
            break;
        }
        // lineEnded is false here at the end of the file or once the byte limit is passed, so a
        // cut line is never taken for a member.
        if (!lineEnded || members >= kPaqMaxMembers) break;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) break;
        std::string_view sizeText(line.data(), tab);
        std::optional<uint64_t> size = DecimalValue(sizeText);
        if (!size) break;
        size_t row = grid.AppendRow();
        ++members;
        ListingRow& record = grid.Row(row);
        // Only the first TAB separates; later ones stay in the name.
        record.path = store.Store(RepairUtf8(std::string_view(line).substr(tab + 1)));
        record.flags = 0;
        grid.SetSizeNumber(row, column::kSize, *size);
        ListingTotals::AddValue(totals.size, *size);
        grid.SetCell(row, column::kSelection, "0");
        std::fgetc(file.file); // the LF after the CR
        // The LF is counted too, so the byte limit covers what the inner loop does not see.
        ++listBytes;
    }
    if (grid.RowCount() > 1) grid.SetCell(1, column::kSelection, "1");
    // Runs for a list cut short as well, so the summary matches the rows that were kept.
    SetListingSummary(state, options, texts, 0, members, totals.size, packed);
    if (!complete) report();
    return complete;
}

} // namespace listing
