#pragma once

#include <string>
#include <vector>

// The level a compressed stream was written at, as far as its own header tells it, so that a
// stream written again comes out as the archive's maker wanted it, not at some default.
namespace create {

enum class TarStream;

struct StreamLevel {
    int level = -1;                      // -1: the header does not tell; the tool's default then
    std::vector<std::string> extraWords; // what else keeps the stream's shape (zstd's long window)
};

// What the first bytes of a stream say of its level:
// - gzip: the XFL flag (2: best, -9; 4: fastest, -1; else the default);
// - bzip2: the block size digit of "BZh1".."BZh9", which is the level;
// - xz: the dictionary size of the first block's LZMA2 filter, as the presets set it;
// - zstd: the window of the first frame, as the levels set it for large inputs (a frame of known
//   small size carries none).
StreamLevel StreamLevelOfHeader(TarStream stream, const std::string& head);

// The same, of the file archive's first bytes.
StreamLevel StreamLevelOf(TarStream stream, const std::string& archive);

} // namespace create
