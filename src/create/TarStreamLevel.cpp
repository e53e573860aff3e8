#include "create/TarStreamLevel.h"

#include "create/TarStreamRewrite.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <unistd.h>

namespace create {

namespace {

// Enough for a zstd frame behind a few skippable frames, and for xz's first block header.
constexpr size_t kHeadBytes = 4096;

uint8_t At(const std::string& head, size_t offset) {
    return offset < head.size() ? uint8_t(head[offset]) : 0;
}

uint32_t Le32(const std::string& head, size_t offset) {
    return uint32_t(At(head, offset)) | uint32_t(At(head, offset + 1)) << 8 |
           uint32_t(At(head, offset + 2)) << 16 | uint32_t(At(head, offset + 3)) << 24;
}

StreamLevel GzipLevel(const std::string& head) {
    if (head.size() < 10) return {};
    switch (At(head, 8)) {
    case 2:
        return {9, {}};
    case 4:
        return {1, {}};
    default:
        return {};
    }
}

StreamLevel Bzip2Level(const std::string& head) {
    if (head.size() < 4 || head.compare(0, 3, "BZh") != 0) return {};
    const char digit = head[3];
    return digit >= '1' && digit <= '9' ? StreamLevel{digit - '0', {}} : StreamLevel{};
}

// Reads a multibyte integer of the xz format at offset; false past the end.
bool XzNumber(const std::string& head, size_t& offset, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 63 && offset < head.size(); shift += 7) {
        const uint8_t byte = At(head, offset++);
        value |= uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// The preset whose dictionary is this size (-3 and -4, -5 and -6 share one: the lighter of two
// with the default -6 kept as it is).
int XzPresetOfDictionary(uint64_t dictionary) {
    constexpr uint64_t MiB = 1 << 20;
    if (dictionary <= MiB / 4) return 0;
    if (dictionary <= MiB) return 1;
    if (dictionary <= 2 * MiB) return 2;
    if (dictionary <= 4 * MiB) return 3;
    if (dictionary <= 8 * MiB) return 6;
    if (dictionary <= 16 * MiB) return 7;
    if (dictionary <= 32 * MiB) return 8;
    return 9;
}

StreamLevel XzLevel(const std::string& head) {
    // Stream header (12 bytes), then the first block's header: its size, its flags, the sizes
    // it may carry, then the filters, LZMA2 last with its dictionary byte.
    constexpr size_t kBlock = 12;
    const uint8_t sizeByte = At(head, kBlock);
    if (head.size() < kBlock + 2 || sizeByte == 0) return {};
    const size_t end = kBlock + (size_t(sizeByte) + 1) * 4;
    const uint8_t flags = At(head, kBlock + 1);
    size_t offset = kBlock + 2;
    uint64_t value = 0;
    if ((flags & 0x40) && !XzNumber(head, offset, value)) return {};
    if ((flags & 0x80) && !XzNumber(head, offset, value)) return {};
    const int filters = (flags & 0x03) + 1;
    for (int filter = 0; filter < filters && offset < end; ++filter) {
        uint64_t id = 0, size = 0;
        if (!XzNumber(head, offset, id) || !XzNumber(head, offset, size)) return {};
        if (id == 0x21 && size == 1 && filter == filters - 1) {
            const uint8_t bits = At(head, offset);
            if (bits > 40 || offset >= end) return {};
            const uint64_t dictionary =
                bits == 40 ? 0xffffffffu : uint64_t(2 | (bits & 1)) << (bits / 2 + 11);
            return {XzPresetOfDictionary(dictionary), {}};
        }
        offset += size;
    }
    return {};
}

// The level that writes a window of 2^log bytes for a large input: 19 for -1, 20 for -2, 21 for
// -3 to -6 (the default -3 kept), 22 for -7 to -16 (-9 taken), 23 for -17 to -19 (-19, the level
// people type). A larger window comes of the --ultra levels or of a long window with any level:
// that window is kept, at the default level.
StreamLevel ZstdLevelOfWindow(int log) {
    if (log <= 18) return {};
    if (log == 19) return {1, {}};
    if (log == 20) return {2, {}};
    if (log == 21) return {3, {}};
    if (log == 22) return {9, {}};
    if (log == 23) return {19, {}};
    if (log <= 27) return {3, {"--long=" + std::to_string(log)}};
    return {};
}

StreamLevel ZstdLevel(const std::string& head) {
    size_t offset = 0;
    // Skippable frames (metadata some writers put first) are passed over.
    while (offset + 8 <= head.size() && (Le32(head, offset) & 0xfffffff0u) == 0x184d2a50u)
        offset += 8 + size_t(Le32(head, offset + 4));
    if (offset + 6 > head.size() || Le32(head, offset) != 0xfd2fb528u) return {};
    const uint8_t descriptor = At(head, offset + 4);
    // A single segment frame's window is its content size: it says nothing of the level.
    if (descriptor & 0x20) return {};
    const uint8_t window = At(head, offset + 5);
    const int log = 10 + (window >> 3);
    return ZstdLevelOfWindow((window & 7) == 0 ? log : log + 1);
}

} // namespace

StreamLevel StreamLevelOfHeader(TarStream stream, const std::string& head) {
    switch (stream) {
    case TarStream::Gzip:
        return GzipLevel(head);
    case TarStream::Bzip2:
        return Bzip2Level(head);
    case TarStream::Xz:
        return XzLevel(head);
    case TarStream::Zstd:
        return ZstdLevel(head);
    default:
        return {};
    }
}

StreamLevel StreamLevelOf(TarStream stream, const std::string& archive) {
    const platform::ScopedFd file = platform::OpenRegularFileForReading(archive);
    if (!file.valid()) return {};
    std::string head(kHeadBytes, '\0');
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(file.get(), head.data() + got, head.size() - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    head.resize(got);
    return StreamLevelOfHeader(stream, head);
}

} // namespace create
