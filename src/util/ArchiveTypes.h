#pragma once

#include <cstdint>
#include <string>

// What kind of file a path is, from its extension: the numeric type code that the whole program
// uses, the backend class that picks the listing, extraction and test commands, and small
// extension tables (text preview, expected compressed size).

inline constexpr int kNotSupportedType = -1;
inline constexpr int kSplitFileType = 10000;
inline constexpr int kKivType = 10001;

inline constexpr uint16_t kClassNone = 0;
inline constexpr uint16_t kClassKiv = 1;
inline constexpr uint16_t kClassSevenZip = 3;
inline constexpr uint16_t kClassSplit = 4;
inline constexpr uint16_t kClassPaq = 5;
inline constexpr uint16_t kClassQuadBalzBcm = 6;
inline constexpr uint16_t kClassAce = 7;
inline constexpr uint16_t kClassLpaq = 8;
inline constexpr uint16_t kClassArc = 9;
inline constexpr uint16_t kClassZpaq = 10;
inline constexpr uint16_t kClassBrotli = 11;
inline constexpr uint16_t kClassZstd = 12;
inline constexpr uint16_t kClassLzip = 13;
inline constexpr uint16_t kClassFolder = 1000;

// The extension of the last component, from its last dot on, ASCII lower-cased; empty when the
// name has no dot.
std::string LowerCaseExtension(const std::string& path);
std::string AsciiLowerCase(std::string text);

int GetArchiveTypeCode(const std::string& path);
// checkFolder: an existing folder whose name carries no supported extension is class 1000.
uint16_t GetArchiveClass(const std::string& path, bool checkFolder);
// A TAR compressed as one stream, by its name: "name.tar" and a compression's extension
// ("x.tar.gz", "x.TAR.zst"), or a short form ("x.tgz", "x.tzst", "x.tlz"). The name of the TAR
// it holds ("x.tar", "x.TAR"); "" for any other name (".tar.gz" alone is a hidden TAR's name).
std::string CompressedTarInnerName(const std::string& path);
// Its compression as the extension of the long form (".gz" for "x.tgz" and "x.tar.gz", ".zst"
// for "x.tzst"); "" for any other name.
std::string CompressedTarCompression(const std::string& path);
bool IsCompressedTarName(const std::string& path);
bool IsTextFileExtension(const std::string& ext);
int EstimateCompressedPercent(const std::string& path);

// A FIFO, a socket or a device under an archive's name would hold a tool at its open or first
// read for good, and the tool would outlive the program: every road that hands an archive to a
// tool asks this first. The words that refuse it (written: the archive to be written); empty for
// any other item.
std::string RefusalOfNonArchiveFile(const std::string& archive, bool written = false);
