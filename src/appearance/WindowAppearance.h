#pragma once

#include "appearance/Scaling.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <vector>

class QStyle;
class QWidget;

// Puts the program's look and the scaled sizes on windows. Controls are found by their object
// names in the windows given, so a window that does not have a control simply skips it.

// The program's palettes for the Fusion style, chosen once before the first window exists.
QPalette ProgramPalette(bool light);
void ApplyProgramLook(bool light);
// The style the program's look is drawn in (the look keeps made pictures around it): a control
// with a style of its own starts from a copy of it.
QStyle* ProgramBaseStyle();

// Scales a window as the toolkit's scale operation does: its size, its fonts, the fixed and
// minimum sizes of its controls, its layouts' margins and spacing and its grids' row heights, each
// by multiplier / divider.
void ScaleWindowBy(QWidget* window, int multiplier, int divider);

// Every widget of that name in the windows (the windows themselves included).
std::vector<QWidget*> FindNamedWidgets(const std::vector<QWidget*>& windows, const QString& name);
void SetFixedHeightByName(const std::vector<QWidget*>& windows, const QString& name, int height);
void SetFixedWidthByName(const std::vector<QWidget*>& windows, const QString& name, int width);

// The sizes of the interface on the main window, the password manager and the task window; ends
// with the title style for tabStyle.
void ApplyScaledSizes(const std::vector<QWidget*>& windows, const ScaledSizes& sizes, int tabStyle);
// Tab markers get the tab height; links (styles 1 and 4) show their underlines and hide the
// markers, the other styles the reverse.
void ApplyTitleStyleToWindows(const std::vector<QWidget*>& windows, const ScaledSizes& sizes,
                              int tabStyle);
// The colour of the bars that hold title tabs.
void ApplyTitleBarColor(const std::vector<QWidget*>& windows, const QColor& color);
// The alternate row colour of the program's grids.
void ApplyGridAlternateColor(const std::vector<QWidget*>& windows, const QColor& color);
// Alpha blending of a window: on with alpha (0..255), or off (opaque).
void SetWindowBlend(QWidget* window, bool on, int alpha);
