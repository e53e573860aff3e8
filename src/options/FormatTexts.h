/*
 * Gives names to the numbers under which texts are looked up, so that other code can ask for a
 * text without repeating a bare number. The constants are inline constexpr, so the header can be
 * included in several source files without clashing definitions. A value ties its name to one
 * text: renaming a constant changes nothing on screen, while renumbering it brings up another
 * text.
 */
#pragma once

// Numbers of the language texts that the format choice shows.
namespace format_text {
// The entries stand in ascending order of number, with gaps, which makes a number used twice easy
// to spot when adding one.
inline constexpr int kStandardOptions = 4;
inline constexpr int kRarDescription = 51;
inline constexpr int kAlternateStreams = 53;
inline constexpr int kSingleStreamWarning = 69;
inline constexpr int kBrotliDescription = 300;
inline constexpr int kZstdDescription = 306;
inline constexpr int kWimDescription = 575;
inline constexpr int kXzDescription = 576;
inline constexpr int kOutput = 685;
inline constexpr int kFolderType = 770;
inline constexpr int kSevenZipDescription = 783;
inline constexpr int kArcDescription = 817;
inline constexpr int kBzip2Description = 846;
inline constexpr int kCompressExecutable = 862;
inline constexpr int kCreate = 874;
inline constexpr int kCustom = 883;
inline constexpr int kCustomDescription = 884;
inline constexpr int kEncrypt = 912;
inline constexpr int kFast = 953;
inline constexpr int kFastest = 956;
inline constexpr int kGzipDescription = 988;
inline constexpr int kInput = 1009;
inline constexpr int kLevel = 1034;
inline constexpr int kMaximum = 1050;
inline constexpr int kNormal = 1077;
inline constexpr int kPaqDescription = 1108;
inline constexpr int kKivDescription = 1122;
inline constexpr int kQuadDescription = 1138;
inline constexpr int kSelfExtracting = 1184;
inline constexpr int kSplit = 1206;
inline constexpr int kSplitDescription = 1207;
inline constexpr int kStore = 1211;
inline constexpr int kTarDescription = 1222;
inline constexpr int kUltra = 1248;
inline constexpr int kUpxDescription = 1257;
inline constexpr int kZipDescription = 1273;
inline constexpr int kZipCrypto = 1274;
} // namespace format_text
