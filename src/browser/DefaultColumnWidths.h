#pragma once

#include "browser/BrowserColumns.h"

#include <array>

struct Settings;

namespace browser {

// The default widths of the twelve list columns (Ctrl+Alt+A) for the mode at the interface scale;
// the full-name column shows (384, unscaled) outside the plain browsing mode.
std::array<int, kListColumnCount> DefaultColumnWidths(BrowserMode mode, bool browsingMode,
                                                      int scalePercent);
// Stores default widths as the saved widths: the name column always, the type, size, packed,
// date, method, comment, attributes and checksum columns while their visibility flag is on.
void StoreDefaultColumnWidths(Settings& settings, const std::array<int, kListColumnCount>& widths);

} // namespace browser
