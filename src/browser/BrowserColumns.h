#pragma once

#include "browser/BrowserTexts.h"

#include <array>
#include <cstdint>
#include <string>

struct Settings;

namespace browser {

inline constexpr int kListColumnCount = 12;

// What the browser shows: the computer view, a folder, an archive listed by 7z ("UN7Z"), or an
// archive listed by another backend.
enum class BrowserMode {
    Folder,
    SevenZipArchive,
    OtherArchive,
    Computer
};
BrowserMode BrowserModeOf(const std::string& backendKey, bool computerView);

struct ColumnInputs {
    BrowserMode mode = BrowserMode::Folder;
    int viewStyle = 0; // 0 report; only the report view has columns
    int scalePercent = 100;
    int sortColumn = 13;
    bool descending = false;
    int checksumAlgorithm = 4;
    std::string modeLabel;
    std::string summaryText;
};

// Captions, widths and the texts that follow them. A hidden column has width 0.
struct ColumnLayout {
    std::array<std::string, kListColumnCount> captions;
    std::array<int, kListColumnCount> widths{};
    bool applyWidths = false; // false outside the report view: the widths stay as they are
    int sortMarkColumn = -1;  // list column that carries " <" or " >"
    std::string sortColumnCaption;
    bool extendedMenusEnabled = false; // created, accessed, method and comment items
    std::string displayedLabel;        // the caption of the displayed-items label
    std::string checksumMenuCaption;   // "Checksum/hash (CRC32)"
    std::string algorithmName;
    bool computerColumnsShown = false;
};

// "Adler32" .. "Whirlpool512" for 1..17; empty otherwise.
std::string ChecksumAlgorithmName(int algorithm);

ColumnLayout ComputeColumnLayout(const Settings& settings, const ColumnInputs& in,
                                 const BrowserTexts& texts);

// The model column a click on list column k sorts by: the name, size and packed columns sort by
// their keys (13, 14, 15), every other by its own text.
int SortKeyColumnFor(int listColumn);

// Whether a model of `rows` rows (header included) is shown in owner-data mode.
bool UsesOwnerDataMode(size_t rows, bool enabled, int thresholdKiloRows);

// Stores the list's widths in the width settings (report view of a folder or archive only; the
// name column only when above 0, the others only while shown). Nothing before the first show.
void StoreColumnWidths(Settings& settings, const std::array<int, kListColumnCount>& widths,
                       bool computerView, bool computerColumnsShown, bool firstShowDone);

} // namespace browser
