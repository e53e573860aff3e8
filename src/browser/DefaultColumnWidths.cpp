/*
 * Computes default column widths per browser mode and copies them into the settings, where hidden
 * columns keep their saved width.
 */
#include "browser/DefaultColumnWidths.h"

#include "config/Settings.h"

namespace browser {

std::array<int, kListColumnCount> DefaultColumnWidths(BrowserMode mode, bool browsingMode,
                                                      int scalePercent) {
    // Multiplies before dividing so integer arithmetic keeps the scale: 80 at 125 percent gives
    // 100.
    const auto scaled = [scalePercent](int base) { return scalePercent * base / 100; };
    const int name = scaled(240), narrow = scaled(80), date = scaled(160), attributes = scaled(60),
              wide = scaled(100);
    if (mode == BrowserMode::Computer)
        return {name, wide, narrow, narrow, date, 0, 0, 0, 0, 0, 0, 0};
    // A width of 0 stands for a column this mode does not show.
    std::array<int, kListColumnCount> w{};
    if (mode == BrowserMode::SevenZipArchive)
        w = {name, narrow, narrow, narrow, date, date, date, wide, wide, attributes, wide, 0};
    else
        w = {name, narrow, narrow, narrow, date, 0, 0, 0, 0, attributes, wide, 0};
    w[11] = browsingMode ? 0 : 384;
    return w;
}

void StoreDefaultColumnWidths(Settings& settings, const std::array<int, kListColumnCount>& widths) {
    settings.BrowserColumnWidths[0] = widths[0];
    // Columns 5, 6 and 11 are not in the list, so their saved widths stay as they were.
    for (size_t column : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u})
        if (settings.ShowColumn[column]) settings.BrowserColumnWidths[column] = widths[column];
}

} // namespace browser
