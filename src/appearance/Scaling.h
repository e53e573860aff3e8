#pragma once

#include "appearance/ThemeSettings.h"

#include <array>
#include <cstdint>

// Sizes of the interface in pixels, derived once per run from the screen's DPI, the zoom and the
// spacing; a change of zoom, spacing or icon size takes effect through a restart.
struct ScaledSizes {
    int DpiPercent = 100; // the screen's scale, snapped
    int UiSizeBase = 100; // DpiPercent x zoom / 100: icon sizes and image cells
    // Default widths of the browser list's and the job lists' columns.
    std::array<int, 7> DefaultColumnWidths = {240, 72, 72, 72, 144, 48, 100};
    int ProgressPanelHeight = 8;
    int LinkLineSize = 4;
    int BarHeight = 40;
    int PageTitleHeight = 48;
    int ToolbarBarHeight = 44;
    int TitleBarHeight = 36;
    int TabHeight = 24;
    int ActionBarHeight = 48;
    int RowHeight = 24;
    int CellPadding = 4;
    int SmallCellSize = 22;
    int LargeCellSize = 108;
    // The list bar's frame and the square navigation buttons (B), the password button (B2), and
    // the style button's width.
    int ListBarButtonSize = 32;
    int PasswordButtonWidth = 48;
    int StyleButtonWidth = 48;
};

// The screen's scale from the height of a reference control that is 25 pixels high at 96 DPI:
// four times the height, snapped to the usual steps (100, 125, 150, 175, 200, 250, 300, 400, 500,
// 600, 800, 1000), kept as measured from 1100 on. A height below 3 counts as 25.
int SnapScalePercent(int referenceHeight);

// Every size for the reference height and the theme's zoom, spacing, small icon size and tab
// style. For a small icon size outside 0..5 the row height and the small cell size keep the
// values sizes already holds.
void ComputeScaledSizes(ScaledSizes& sizes, int referenceHeight, const ThemeValues& theme);

// The height of the tab bars for the theme's title style at a scale percentage.
int TabBarHeight(int titleStyle, int percent);

// value x percent / 100, truncated, without overflow.
int ScaleByPercent(int64_t value, int64_t percent);
