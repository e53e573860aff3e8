#pragma once

#include "config/ConfHooks.h"
#include "config/Settings.h"
#include "config/SettingsDefaults.h"

#include <cstdint>
#include <string>
#include <vector>

// One screen's rectangle in desktop coordinates.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Every method name the program knows for 7z archives.
const std::vector<std::string>& AllSevenZipMethods();
// The 7z methods of a 7z program without the extra codecs (Zstd, Brotli, LZ4, LZ5, Lizard,
// FLZMA2): the 7zz this program ships with.
const std::vector<std::string>& StockSevenZipMethods();
// The zip methods the program offers.
const std::vector<std::string>& ZipMethods();

// What the checks need from outside the settings.
struct SettingsValidationInputs {
    // The screens a window may stand on, primary first. Empty: positions are not checked.
    std::vector<ScreenRect> screens;
    // The 7z methods the 7z program in use offers; any other method becomes "LZMA2".
    std::vector<std::string> sevenZipMethods = StockSevenZipMethods();
    std::string homeFolder; // the user's home folder, ending with the separator
    // The desktop folder and the browser's current default column widths.
    SettingsStartValues start;
};

// The longest extension and algorithm lists a load keeps; a longer one takes its built-in list.
inline constexpr size_t kExtractAllExtensionsLimit = 1000;
inline constexpr size_t kRunConfirmExtensionsLimit = 10000;
inline constexpr size_t kPreferredHashAlgorithmsLimit = 1000;

// Brings every setting that conf.txt may hold out of range back into its range after a load:
// numbers outside their range take a fixed value (mostly the default), empty or overlong text
// lists their built-in list, missing folders are replaced or cleared, window positions off every
// screen are reset. Sets the working copies derived from settings and tells the subsystems that
// follow a setting. Reports nothing; the corrected values reach conf.txt at the next save.
void ValidateSettings(Settings& settings, const SettingsValidationInputs& inputs, ConfHooks& hooks);

// Self-check of the range table against the entries of conf.txt: one line for each rule that
// names no number value of the file, and for each header beginning that matches more entries
// than the table tells apart. Empty when table and file agree.
std::vector<std::string> FindRangeRuleMismatches();
