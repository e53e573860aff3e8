#pragma once

#include "util/StringGrid.h"

#include <array>
#include <functional>
#include <string>

// The user's own applications: 16 programs that open items, and 8 advanced ones whose command is
// a text before and after the item's name, with an alternative command for runs without an item.
// The names live only in column 1 of the grids; the commands are mirrored in CustomApps.
//
// custedit.txt in the configuration folder: byte-order mark, the header line, then 64 cells one a
// line: the 16 names, the 16 commands, the 8 advanced names, the 8 before texts, the 8 after texts
// and the 8 alternative commands. Lines end with LF when written; LF and CR LF are read.

inline constexpr const char* kCustomEditorsFileName = "custedit.txt";
inline constexpr const char* kCustomEditorsHeader =
    "[custom editors/players, override system's file associations, 4.2+]";
inline constexpr size_t kCustomAppCount = 16;
inline constexpr size_t kAdvancedAppCount = 8;

// Elements [1]..[16] and [1]..[8]; [0] is unused.
struct CustomApps {
    std::array<std::string, kCustomAppCount + 1> commands;
    std::array<std::string, kAdvancedAppCount + 1> before;
    std::array<std::string, kAdvancedAppCount + 1> after;
    std::array<std::string, kAdvancedAppCount + 1> alternative;
};

// StringGridCustEdit: 3 columns (0 fixed, 1 name, 2 command), rows 1..16. StringGridCustEditAdv: 5
// columns (0 fixed, 1 name, 2 before, 3 after, 4 alternative command), rows 1..8.
struct CustomAppsState {
    StringGrid StringGridCustEdit = MakeCustEditGrid();
    StringGrid StringGridCustEditAdv = MakeCustEditAdvGrid();
    CustomApps apps;

    static StringGrid MakeCustEditGrid();
    static StringGrid MakeCustEditAdvGrid();
};

// Grid columns 2.. into CustomApps, and back.
void ReadCustomAppGrids(CustomAppsState& state);
void WriteCustomAppGrids(CustomAppsState& state);

// Where the default applications are looked for: the full path of an installed program by its
// name, or empty. Unset: the programs on PATH.
struct DefaultAppsContext {
    std::function<std::string(const std::string&)> findProgram;
};

// The web search address of the first default application; the item's name is appended.
inline constexpr const char* kDefaultSearchAddress = "https://www.google.com/search?q=";

// Replaces both grids and CustomApps by the default applications found on this computer. Rows whose
// program is missing stay empty; the advanced rows hold the virus scanners found.
void SetDefaultCustomEditors(CustomAppsState& state, const DefaultAppsContext& context);

enum class CustomEditorsLoad {
    File,
    Defaults
};
// Reads custedit.txt from the configuration folder (ends with "/"); a missing or unreadable file,
// or one with another first line, gives the defaults (and nothing is written).
CustomEditorsLoad LoadCustomEditors(CustomAppsState& state, const std::string& confFolder,
                                    const DefaultAppsContext& context);
// The text of custedit.txt. A cell holding CR or LF is written as an empty line.
std::string FormatCustomEditorsFile(const CustomAppsState& state);
// Writes custedit.txt through a temporary file; false when that failed (the old file stays whole).
bool SaveCustomEditors(const CustomAppsState& state, const std::string& confFolder);
