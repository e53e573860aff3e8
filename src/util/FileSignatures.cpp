/*
 * Tells what a file is from its first bytes, and uses that to correct what its name says where the
 * two can differ. One routine reads a short head and walks a signature table; the archive and
 * image lookups differ only in the table they pass. The type, class and compression lookups go by
 * the name and open the file only for doubtful cases. The self-extractor test starts from the
 * archive lookup, then searches the program's end and its beginning.
 */
#include "util/FileSignatures.h"

#include "crypto/Checksums.h"
#include "platform/FileSystem.h"
#include "util/ArchiveTypes.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

struct Signature {
    size_t offset;
    std::string_view bytes;
    const char* tag;
};

using namespace std::string_view_literals;

// Tried in order; the first match wins. The AppImage mark sits inside an ELF header, so it is
// tried before the ELF test.
constexpr std::array kArchiveSignatures = {
    Signature{0, "\x50\x4B"sv, "/ZIP"},
    Signature{0, "\x37\x7A\xBC\xAF\x27\x1C"sv, "/7Z"},
    Signature{0, "\x52\x61\x72\x21\x1A\x07\x00"sv, "/RAR4-"},
    Signature{0, "\x52\x61\x72\x21\x1A\x07\x01"sv, "/RAR5+"},
    Signature{8, "\x41\x49\x02"sv, "/APPIMAGE"},
    Signature{0, "\x60\xEA"sv, "/ARJ"},
    Signature{0, "\x42\x43\x4D"sv, "/BCM"},
    Signature{0, "\xE1\x50\xDC"sv, "/BR"},
    Signature{0, "\x42\x5A\x68"sv, "/BZIP2"},
    Signature{0, "\x4D\x53\x43\x46"sv, "/CAB"},
    Signature{0, "\x49\x54\x53\x46\x03\x00\x00\x00"sv, "/CHM"},
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "/COMPOUND"},
    Signature{0, "\x30\x37\x30\x37\x30"sv, "/CPIO"},
    Signature{0, "\x21\x3C\x61\x72\x63\x68\x3E"sv, "/DEB"},
    Signature{0, "\x7F\x45\x4C\x46"sv, "/ELF"},
    Signature{0, "\x4D\x5A"sv, "/EXE"},
    Signature{0, "\x41\x72\x43"sv, "/FREEARC"},
    Signature{0, "\x1F\x8B"sv, "/GZIP"},
    Signature{0, "\x04\x22\x4D\x18"sv, "/LZ4"},
    Signature{2, "\x2D\x6C\x68"sv, "/LZH"},
    Signature{0, "\x4C\x5A\x49\x50"sv, "/LZIP"},
    Signature{0, "\x4F\x67\x67\x53"sv, "/OGG"},
    Signature{0, "\x25\x50\x44\x46\x2D"sv, "/PDF"},
    Signature{0, "\xEA\x01"sv, "/KIV"},
    Signature{0, "\x51\x46\x49"sv, "/QCOW"},
    Signature{0, "\xED\xAB\xEE\xDB"sv, "/RPM"},
    Signature{0, "\x43\x57\x53"sv, "/SWF"},
    Signature{0, "\x46\x57\x53"sv, "/SWF"},
    Signature{0, "\x3C\x3C\x3C\x20\x4F\x72\x61\x63"sv, "/VDI"},
    Signature{0, "\x63\x6F\x6E\x65\x63\x74\x69\x78"sv, "/VHD"},
    Signature{0, "\x76\x68\x64\x78\x66\x69\x6C\x65"sv, "/VHDX"},
    Signature{0, "\x4B\x44\x4D"sv, "/VMDK"},
    Signature{0, "\x49\x57\x41\x44"sv, "/WAD"},
    Signature{0, "\x4D\x53\x57\x49\x4D"sv, "/WIM"},
    Signature{0, "\x78\x61\x72\x21"sv, "/XAR"},
    Signature{0, "\xFD\x37\x7A\x58\x5A\x00"sv, "/XZ"},
    Signature{0, "\x1F\x9D"sv, "/Z"},
    Signature{0, "\x1F\xA0"sv, "/Z"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "/ZST"},
    Signature{0, "\x37\x6B\x53"sv, "/ZPAQ"},
};

// No mark here is the start of another and all begin at offset 0, so their order does not affect
// the result.
constexpr std::array kImageSignatures = {
    Signature{0, "\x42\x4D"sv, "/BMP"},
    Signature{0, "\x47\x49\x46\x38"sv, "/GIF"},
    Signature{0, "\x69\x63\x6E\x73"sv, "/ICNS"},
    Signature{0, "\x00\x00\x01\x00"sv, "/ICO"},
    Signature{0, "\xFF\xD8\xFF"sv, "/JPG"},
    Signature{0, "\x50\x32\x0A"sv, "/PGM-ASCII"},
    Signature{0, "\x50\x35\x0A"sv, "/PGM_BINARY"},
    Signature{0, "\x89\x50\x4E\x47"sv, "/PNG"},
    Signature{0, "\x50\x33\x0A"sv, "/PPM-ASCII"},
    Signature{0, "\x50\x36\x0A"sv, "/PPM_BINARY"},
    Signature{0, "\x4D\x4D"sv, "/TIFF-BE"},
    Signature{0, "\x49\x49"sv, "/TIFF-LE"},
    Signature{0, "\x2F\x2A\x20\x58\x50\x4D"sv, "/XPM"},
};

// The first 8 bytes decide; the AppImage mark needs 3 more.
constexpr size_t kHeadBytes = 8;
// Detect reads no further than this, so a signature's offset plus length may be 11 at most unless
// this grows with it.
constexpr size_t kHeadWithMark = 11;

template <size_t N>
std::string Detect(const std::string& path, const std::array<Signature, N>& signatures) {
    std::string result = LowerCaseExtension(path);
    std::optional<std::string> head = platform::ReadFileHead(path, kHeadWithMark);
    // A file that cannot be read or has fewer than 8 bytes keeps its bare extension, even where a
    // two-byte mark would match.
    if (!head || head->size() < kHeadBytes) return result;
    std::string_view bytes(*head);
    for (const Signature& signature : signatures) {
        if (bytes.size() < signature.offset + signature.bytes.size()) continue;
        if (bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes)
            return result + signature.tag;
    }
    return result;
}

} // namespace

std::string DetectTypeBySignature(const std::string& path) {
    return Detect(path, kArchiveSignatures);
}

std::string DetectImageBySignature(const std::string& path) {
    return Detect(path, kImageSignatures);
}

bool HoldsRarSignature(const std::string& path) {
    return DetectTypeBySignature(path).find("/RAR") != std::string::npos;
}

namespace {

// A ".tlz" that is no lzip file: the LZMA of "xz --format=lzma".
bool IsLzmaShortForm(const std::string& path) {
    if (LowerCaseExtension(path) != ".tlz") return false;
    const std::optional<std::string> head = platform::ReadFileHead(path, 4);
    // An unreadable file or one shorter than 4 bytes does not count as LZMA, so the callers go on
    // by its name.
    return head && head->size() == 4 && *head != "LZIP";
}

} // namespace

int ArchiveTypeCodeOfFile(const std::string& path) {
    constexpr int kRarType = 13;
    if (IsLzmaShortForm(path)) return GetArchiveTypeCode("x.tar.lzma");
    const int code = GetArchiveTypeCode(path);
    // The file is opened for the RAR test only when its name gave no supported type.
    return code == kNotSupportedType && HoldsRarSignature(path) ? kRarType : code;
}

bool OpensZstdStream(std::string_view head) {
    if (head.substr(0, 4) == "\x28\xB5\x2F\xFD"sv) return true;
    // The low four bits of the first byte are free and the number is stored low byte first, so 5A
    // 2A 4D 18 passes as 0x184D2A5A.
    return head.size() >= 4 && (static_cast<unsigned char>(head[0]) & 0xF0) == 0x50 &&
           head.substr(1, 3) == "\x2A\x4D\x18"sv;
}

uint16_t ArchiveClassOfFile(const std::string& path, bool checkFolder) {
    const uint16_t kind = GetArchiveClass(path, checkFolder);
    if (kind == kClassLzip && IsLzmaShortForm(path)) return kClassSevenZip;
    if (kind == kClassZstd) {
        const std::optional<std::string> head = platform::ReadFileHead(path, 4);
        if (head && head->size() == 4 && !OpensZstdStream(*head)) return kClassSevenZip;
    }
    return kind == kClassNone && HoldsRarSignature(path) ? kClassSevenZip : kind;
}

std::string CompressedTarCompressionOfFile(const std::string& path) {
    return IsLzmaShortForm(path) ? ".lzma" : CompressedTarCompression(path);
}

namespace {

constexpr size_t kStubSearchBytes = 4u << 20;
// 22 bytes of end record plus a comment of up to 65535 bytes make 65557.
constexpr size_t kZipEndSearchBytes = 65557; // the end record and the longest comment

// Works down from the highest byte: 34 12 gives 0x12, then 0x1234. The index is not checked, so
// the caller must keep at + count inside bytes.
uint64_t LittleEndian(std::string_view bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i > 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// A 7z start header after the code: signature, version 0.x, and a start header whose CRC holds
// and whose next header lies inside the file.
bool HoldsSevenZipAfterStub(std::string_view head, uint64_t fileSize) {
    constexpr std::string_view kSignature = "\x37\x7A\xBC\xAF\x27\x1C"sv;
    // The search starts at 1, because a signature at 0 would make the file itself a 7z, not a
    // program carrying one.
    for (size_t at = head.find(kSignature, 1); at != std::string_view::npos;
         at = head.find(kSignature, at + 1)) {
        // The start header takes 32 bytes: 6 of signature, 2 of version, 4 of CRC and the 20 that
        // the CRC covers.
        if (at + 32 > head.size() || head[at + 6] != 0) continue;
        uint32_t crc = 0;
        Crc32Start(crc);
        Crc32Feed(crc, head.data() + at + 12, 20);
        Crc32Finish(crc);
        if (crc != LittleEndian(head, at + 8, 4)) continue;
        const uint64_t next = LittleEndian(head, at + 12, 8), size = LittleEndian(head, at + 20, 8);
        // The next header's offset counts from the end of the start header: with at 1000, next
        // 5000 and size 100 it ends at 6132, which must not exceed the file size.
        if (size > 0 && at + 32 + next + size <= fileSize) return true;
    }
    return false;
}

// A zip's end record whose central directory lies right before it.
bool HoldsZipAtEnd(std::string_view tail) {
    constexpr std::string_view kEnd = "PK\x05\x06"sv;
    // Walks backwards from the last end record. Position 0 needs its own exit, since at - 1 would
    // wrap round to npos and rfind would start from the end again, without ever finishing.
    for (size_t at = tail.rfind(kEnd); at != std::string_view::npos && at + 22 <= tail.size();
         at = at == 0 ? std::string_view::npos : tail.rfind(kEnd, at - 1)) {
        const uint64_t directory = LittleEndian(tail, at + 12, 4);
        // An empty zip has a directory size of 0 and is passed over. A size above at would make at
        // - directory wrap; with at 500 and directory 120 the next line looks at 380.
        if (directory == 0 || directory > at) continue;
        if (tail.substr(at - directory, 4) == "PK\x01\x02"sv) return true;
    }
    return false;
}

} // namespace

bool HoldsSelfExtractingArchive(const std::string& path) {
    const std::string type = DetectTypeBySignature(path);
    // An AppImage stops here, as its own tag was matched before the ELF one.
    if (!type.ends_with("/ELF") && !type.ends_with("/EXE")) return false;
    uint64_t size = 0;
    // This read also delivers the file size that the 7z search needs, so it comes first. The far
    // larger head is read only when no zip was found.
    const std::optional<std::string> tail = platform::ReadFileTail(path, kZipEndSearchBytes, size);
    if (tail && HoldsZipAtEnd(*tail)) return true;
    const std::optional<std::string> head = platform::ReadFileHead(path, kStubSearchBytes);
    return head && HoldsSevenZipAfterStub(*head, size);
}

bool IsWorkTempName(const std::string& path) {
    for (const char* marker : {".qtmp", "tessaro-tmp", ".qstmp", ".qetmp", ".qdtmp", ".tqtmp"})
        if (path.find(marker) != std::string::npos) return true;
    return false;
}
