/*
 * Builds the text of the engine's CHECK and COMPARE lines from a mode word and the settings, and
 * maps action words to numbers and back. A check line is put together from an encoding word,
 * algorithm words and the files; a fixed mode replaces the first two whatever the settings say.
 * Nothing is run or quoted here and no state is kept between calls, so the order of calls does not
 * matter.
 */
#include "tools/EngineChecksums.h"

#include <array>

namespace tools {

namespace {

struct NamedAlgorithm {
    const char* upper; // as searched in the upper-cased preferred list
    const char* word;  // as the engine reads it
};

// The fixed order of the preferred list and of the choice box items 2..18.
constexpr std::array<NamedAlgorithm, 17> kAlgorithms = {{
    {"ADLER32", "Adler32"},
    {"CRC16", "CRC16"},
    {"CRC24", "CRC24"},
    {"CRC32", "CRC32"},
    {"CRC64", "CRC64"},
    {"EDONKEY", "eDonkey"},
    {"MD4", "MD4"},
    {"MD5", "MD5"},
    {"RIPEMD160", "Ripemd160"},
    {"SHA1", "SHA1"},
    {"BLAKE2S", "BLAKE2S"},
    {"SHA256", "SHA256"},
    {"SHA-3 256", "SHA-3 256"},
    {"BLAKE2B", "BLAKE2B"},
    {"SHA512", "SHA512"},
    {"SHA-3 512", "SHA-3 512"},
    {"WHIRLPOOL512", "Whirlpool512"},
}};

// Modes that serve as their own algorithm word in the command. Their order is free, unlike that of
// kActionWords.
constexpr std::array<const char*, 8> kFixedModes = {"SHA256SAVE",  "SHA256G", "CRC32SAVE",
                                                    "BLAKE2BSAVE", "MD5SAVE", "SHA1SAVE",
                                                    "SHA256J",     "SHA256V"};

// The position of a word is the number ChecksumActionIndex gives out and ChecksumActionWord reads
// back, so moving a word changes what a number means.
constexpr std::array<const char*, 10> kActionWords = {
    "check",     "list",    "SHA256G",  "SHA256J",    "SHA256V",
    "CRC32SAVE", "MD5SAVE", "SHA1SAVE", "SHA256SAVE", "BLAKE2BSAVE"};

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string FormatWord(int format) {
    switch (format) {
    case 0:
        return "HEX";
    case 1:
        return "BASE64";
    case 2:
        return "LSBHEX";
    default:
        return "";
    }
}

} // namespace

std::string ChecksumAlgorithmWords(const ChecksumChoices& choices) {
    if (choices.algorithm == 1) return "ALL";
    // Choice 2 is the first table entry, so choice 9 reads kAlgorithms[7], which is MD5.
    if (choices.algorithm >= 2 && choices.algorithm <= 18)
        return kAlgorithms[size_t(choices.algorithm - 2)].word;
    if (choices.algorithm != 0) return "";
    const std::string upper = UpperAscii(choices.preferred);
    std::string words;
    // Walking the table instead of the list fixes the order and drops duplicates: "sha256, crc32,
    // sha256" becomes "CRC32 SHA256".
    for (const NamedAlgorithm& algorithm : kAlgorithms) {
        if (upper.find(algorithm.upper) == std::string::npos) continue;
        if (!words.empty()) words += " ";
        words += algorithm.word;
    }
    // Only "ALL" as typed asks for every algorithm; a list naming nothing known does too.
    if (choices.preferred.find("ALL") != std::string::npos || words.empty()) words = "ALL";
    return words;
}

bool IsChecksumSaveMode(const std::string& mode) {
    return mode == "CRC32SAVE" || mode == "MD5SAVE" || mode == "SHA1SAVE" || mode == "SHA256SAVE" ||
           mode == "BLAKE2BSAVE";
}

std::string BuildChecksumCommand(const std::string& engine, const std::string& files,
                                 const std::string& mode, const ChecksumChoices& choices,
                                 const std::string& saveFolder) {
    std::string format = FormatWord(choices.format);
    std::string algorithms;
    if (mode == "list")
        algorithms = "LIST";
    else if (mode == "preview")
        algorithms = "PREVIEW";
    else
        algorithms = ChecksumAlgorithmWords(choices);
    // Comes after the choices are read so that it overrides them: MD5SAVE with format 1 still
    // gives HEX, not BASE64.
    for (const char* fixed : kFixedModes) {
        if (mode == fixed) {
            format = "HEX";
            algorithms = mode;
        }
    }
    // A folder given with any other mode is ignored. MD5SAVE with one ends as engine CHECK HEX
    // MD5SAVE TO folder ON files.
    if (!saveFolder.empty() && IsChecksumSaveMode(mode)) algorithms += " TO " + saveFolder;
    return engine + " CHECK " + format + " " + algorithms + " ON " + files;
}

std::string BuildCompareCommand(const std::string& engine, const std::string& first,
                                const std::string& second) {
    return engine + " COMPARE " + first + " " + second;
}

int ChecksumActionIndex(const std::string& action) {
    for (size_t i = 0; i < kActionWords.size(); ++i)
        if (action == kActionWords[i]) return int(i);
    return -1;
}

std::string ChecksumActionWord(int index) {
    // The bounds are tested before the cast, so the -1 of an unknown action gives an empty word
    // instead of a huge index.
    return index >= 0 && index < int(kActionWords.size()) ? kActionWords[size_t(index)] : "";
}

} // namespace tools
