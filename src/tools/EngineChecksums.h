#pragma once

#include <string>

// The kiv program's CHECK and COMPARE command lines. The callers quote the paths, test the line
// and start the engine.
namespace tools {

// What the tools settings choose for a plain check: the encoding (0 HEX, 1 BASE64, 2 LSBHEX),
// the algorithm choice (0 the preferred list, 1 all, 2..18 one algorithm) and the preferred list.
struct ChecksumChoices {
    int format = 0;
    int algorithm = 0;
    std::string preferred;
};

// The algorithm words of a plain check by the choices (the preferred list's names in the fixed
// order, "ALL" when the list says ALL or names none).
std::string ChecksumAlgorithmWords(const ChecksumChoices& choices);

// engine " CHECK " format " " algorithms " ON " files. mode "list" and "preview" give LIST and
// PREVIEW; the fixed modes (SHA256SAVE ... SHA256V) give themselves with HEX; any other mode is
// a plain check with the choices. saveFolder (quoted), for a save mode: the check file goes
// there (" TO " folder before " ON ") instead of beside the first file.
std::string BuildChecksumCommand(const std::string& engine, const std::string& files,
                                 const std::string& mode, const ChecksumChoices& choices,
                                 const std::string& saveFolder = "");

// The modes that save a check file ("CRC32SAVE", "MD5SAVE", "SHA1SAVE", "SHA256SAVE",
// "BLAKE2BSAVE").
bool IsChecksumSaveMode(const std::string& mode);

// engine " COMPARE " first " " second (both already quoted).
std::string BuildCompareCommand(const std::string& engine, const std::string& first,
                                const std::string& second);

// The number an extract-and-run of archive items carries for the action word: "check" 0,
// "list" 1, "SHA256G" 2, "SHA256J" 3, "SHA256V" 4, "CRC32SAVE" 5, "MD5SAVE" 6, "SHA1SAVE" 7,
// "SHA256SAVE" 8, "BLAKE2BSAVE" 9; -1 for another word.
int ChecksumActionIndex(const std::string& action);
// The word of an index of ChecksumActionIndex; empty outside 0..9.
std::string ChecksumActionWord(int index);

} // namespace tools
