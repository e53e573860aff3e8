/*
 * Works out what the list columns show for a given mode: captions, sort mark, widths and the
 * labels that go with them. ComputeColumnLayout builds a fresh ColumnLayout from settings and
 * inputs without touching the view, and StoreColumnWidths carries widths the user changed back
 * into the same settings. List columns count from 0 and model columns from 1, which is why
 * SortKeyColumnFor and SetCaptions convert between them.
 */
#include "browser/BrowserColumns.h"

#include "config/Settings.h"

namespace browser {

// The computer view wins over the backend key, whatever that key still holds.
BrowserMode BrowserModeOf(const std::string& backendKey, bool computerView) {
    if (computerView) return BrowserMode::Computer;
    if (backendKey == "FILEBROWSER") return BrowserMode::Folder;
    if (backendKey == "UN7Z") return BrowserMode::SevenZipArchive;
    return BrowserMode::OtherArchive;
}

std::string ChecksumAlgorithmName(int algorithm) {
    static const char* const kNames[] = {
        "Adler32",   "CRC16",   "CRC24",     "CRC32",     "CRC64",       "eDonkey",
        "MD4",       "MD5",     "Ripemd160", "SHA1",      "BLAKE2S",     "SHA256",
        "SHA-3 256", "BLAKE2B", "SHA512",    "SHA-3 512", "Whirlpool512"};
    return algorithm >= 1 && algorithm <= 17 ? kNames[algorithm - 1] : std::string();
}

// List column 0 becomes model column 1 and sorts by key column 13, while list column 1 simply
// gives 2. SetCaptions maps the keys back, so a change here needs the same change there.
int SortKeyColumnFor(int listColumn) {
    const int column = listColumn + 1;
    switch (column) {
    case 1:
        return 13;
    case 3:
        return 14;
    case 4:
        return 15;
    default:
        return column;
    }
}

// The threshold counts units of 1024 rows: 2 means 2048 rows or more. A negative threshold acts as
// 0, so every model then qualifies while the mode is enabled.
bool UsesOwnerDataMode(size_t rows, bool enabled, int thresholdKiloRows) {
    return enabled && rows >= size_t(thresholdKiloRows < 0 ? 0 : thresholdKiloRows) * 1024;
}

namespace {

void SetCaptions(ColumnLayout& out, const ColumnInputs& in, const BrowserTexts& texts) {
    const bool computer = in.mode == BrowserMode::Computer;
    const bool folder = in.mode == BrowserMode::Folder;
    out.captions = {texts.name,
                    texts.type,
                    texts.size,
                    computer ? texts.freeColumn
                    : folder ? texts.info
                             : texts.packed,
                    computer ? texts.fileSystem : texts.modified,
                    texts.created,
                    texts.accessed,
                    texts.method,
                    texts.comment,
                    texts.attributes,
                    folder ? out.algorithmName : texts.checksum,
                    texts.fullName};
    // Turns key columns back into the visible column they sort: 14 becomes 3, so the mark lands on
    // list column 2, the size. Numbers above 15 fall back to the name, which keeps the index
    // inside the captions.
    int s = in.sortColumn;
    if (s == 13)
        s = 1;
    else if (s == 14)
        s = 3;
    else if (s == 15)
        s = 4;
    else if (s > 12)
        s = 1;
    if (s >= 1) {
        out.sortMarkColumn = s - 1;
        out.captions[s - 1] += in.descending ? " >" : " <";
        out.sortColumnCaption = out.captions[s - 1];
    }
}

int Scaled(int base, int percent) {
    // Multiplying before dividing keeps the fraction of the scale: 80 at 125 percent gives 100,
    // while 125 / 100 first would give 1.
    return percent * base / 100;
}

} // namespace

ColumnLayout ComputeColumnLayout(const Settings& settings, const ColumnInputs& in,
                                 const BrowserTexts& texts) {
    ColumnLayout out;
    // Must be set before SetCaptions, which uses the name as the checksum column's caption in
    // folder mode.
    out.algorithmName = ChecksumAlgorithmName(in.checksumAlgorithm);
    out.checksumMenuCaption = texts.checksum + " (" + out.algorithmName + ")";
    SetCaptions(out, in, texts);
    out.displayedLabel =
        in.modeLabel == texts.browsing ? in.summaryText : in.modeLabel + " " + in.summaryText;
    out.extendedMenusEnabled = in.mode == BrowserMode::SevenZipArchive;
    if (in.viewStyle != 0) return out;

    out.applyWidths = true;
    const auto& show = settings.ShowColumn;
    auto& w = out.widths;
    if (in.mode == BrowserMode::Computer) {
        out.computerColumnsShown = true;
        const int p = in.scalePercent;
        // Only five columns are given; the others become 0 and so stay hidden in the computer
        // view.
        w = {Scaled(240, p), Scaled(100, p), Scaled(80, p), Scaled(80, p), Scaled(160, p)};
        if (!show[1]) w[1] = 0;
        if (!show[2]) w[2] = 0;
        if (!settings.ShowDriveColumn[3]) w[3] = 0;
        if (!settings.ShowDriveColumn[4]) w[4] = 0;
        return out;
    }
    const auto& width = settings.BrowserColumnWidths;
    // Columns 5 to 8 start hidden and open only for a 7z archive below, where 5 and 6 borrow the
    // width of the modified column.
    w = {width[0], width[1], width[2], width[3], width[4], 0, 0, 0, 0, width[9], width[10], 0};
    if (in.mode == BrowserMode::SevenZipArchive) {
        w[5] = show[5] ? width[4] : 0;
        w[6] = show[6] ? width[4] : 0;
        w[7] = show[7] ? width[7] : 0;
        w[8] = show[8] ? width[8] : 0;
    }
    w[11] = in.modeLabel == texts.browsing ? 0 : 384;
    for (int column : {1, 2, 3, 4, 9, 10})
        if (!show[column]) w[column] = 0;
    return out;
}

void StoreColumnWidths(Settings& settings, const std::array<int, kListColumnCount>& widths,
                       bool computerView, bool computerColumnsShown, bool firstShowDone) {
    if (!firstShowDone || settings.BrowserViewStyle != 0 || computerView || computerColumnsShown)
        return;
    if (widths[0] > 0) settings.BrowserColumnWidths[0] = widths[0];
    // A hidden column has width 0 in the list; storing that would lose the width it should return
    // with.
    for (int column : {1, 2, 3, 4, 9, 10})
        if (settings.ShowColumn[column]) settings.BrowserColumnWidths[column] = widths[column];
}

} // namespace browser
