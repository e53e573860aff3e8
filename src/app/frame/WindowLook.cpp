/*
 * Puts the current theme's sizes, tab look, title and row colours and opacity on the program's
 * windows. Sizes and tab colours are first computed into form.state and then applied from there.
 * ApplyTitleStyle and ScaleMainWindow compute no sizes, so ApplyScaling must have filled
 * state.sizes before them. Functions that alter the tab style or colours end in HandTabLook, which
 * passes them on to the two windows that hold a look of their own.
 */
#include "app/frame/WindowLook.h"

#include "app/frame/MainWindow.h"
#include "app/frame/OptionsPages.h"
#include "appearance/InterfaceLook.h"
#include "appearance/SystemColors.h"
#include "appearance/WindowAppearance.h"
#include "options/UnitPM.h"
#include "tasks/UnitGwrap.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Copies the values as they are at this moment, so it has to run after state.tabColors is set; run
// earlier it would hand over the former colours.
void HandTabLook(TFormKivch& form) {
    const ThemeValues& theme = form.state.theme.current;
    for (TabLook* look : {&form.windows.FormPM->tabLook, &form.windows.FormGwrap->tabLook}) {
        look->tabStyle = theme.digit(ThemeDigit::TabStyle);
        look->tabHighlightStyle = theme.digit(ThemeDigit::TabHighlightStyle);
        look->colors = form.state.tabColors;
    }
    // The task window resolves the theme's colour names against the look in use.
    form.windows.FormGwrap->systemColors = form.state.systemColors;
}

QColor Resolved(const AppState& state, ThemeColor color) {
    return ToQColor(color, state.systemColors);
}

} // namespace

void ApplyScaling(TFormKivch& form) {
    AppState& state = form.state;
    ComputeScaledSizes(state.sizes, form.ButtonRefSize->height(), state.theme.current);
    ApplyScaledSizes(WindowsWithScaledControls(form), state.sizes,
                     state.theme.current.digit(ThemeDigit::TabStyle));
    HandTabLook(form);
}

void ApplyTitleStyle(TFormKivch& form) {
    ApplyTitleStyleToWindows(WindowsWithScaledControls(form), form.state.sizes,
                             form.state.theme.current.digit(ThemeDigit::TabStyle));
    HandTabLook(form);
}

void ApplyGridAltColor(TFormKivch& form) {
    const AppState& state = form.state;
    const ThemeColor color = GridAlternateColor(state.theme.current.digit(ThemeDigit::AltGridColor),
                                                state.palette.paletteFormColor, state.palette);
    ApplyGridAlternateColor(WindowsWithScaledControls(form), Resolved(state, color));
}

void ApplyTabColors(TFormKivch& form) {
    AppState& state = form.state;
    // When no colours come back for a highlight style, state.tabColors keeps its former values and
    // the title bars below are painted with those.
    if (auto colors = ComputeTabColors(state.theme.current.digit(ThemeDigit::TabHighlightStyle),
                                       state.palette.paletteFormColor, state.palette))
        state.tabColors = *colors;
    ApplyTitleBarColor(WindowsWithScaledControls(form), Resolved(state, state.tabColors.titleBar));
    HandTabLook(form);
}

void ScaleWindowsByZoom(TFormKivch& form) {
    const int zoom = form.state.theme.current.zoom;
    // The zoom goes on as a ratio, 125 as 125/100; at 100 there is nothing to scale.
    if (zoom == 100) return;
    for (QWidget* window : WindowsInScalingOrder(form))
        ScaleWindowBy(window, zoom, 100);
}

void ScaleMainWindow(TFormKivch& form) {
    const ThemeValues& theme = form.state.theme.current;
    ApplyScaledSizes({&form}, form.state.sizes, theme.digit(ThemeDigit::TabStyle));
    if (theme.zoom != 100) ScaleWindowBy(&form, theme.zoom, 100);
}

void ApplyOpacity(TFormKivch& form) {
    AppState& state = form.state;
    const int opacity = state.theme.current.opacity;
    const bool blend = opacity < 100;
    const int alpha = OpacityAlpha(opacity);
    // At 100 no blending is needed, so the main window is touched only if opacityChanged is set.
    // That is how a step from 80 back to 100 still switches the blending off.
    if (blend || state.opacityChanged) {
        SetWindowBlend(&form, blend, alpha);
        state.opacityChanged = false;
    }
    {
        // The blocker keeps the control's change signal from going out while its value is merely
        // brought in line with the state.
        const QSignalBlocker quiet(form.options->SpinEditOpacity);
        form.options->SpinEditOpacity->setValue(opacity);
    }
    for (QWidget* window : WindowsFollowingOpacity(form))
        SetWindowBlend(window, blend, alpha);
}

void SpinEditOpacityChange(TFormKivch& form, int value) {
    AppState& state = form.state;
    // Refusing other values before the cast also keeps uint8_t from wrapping: 300 would be stored
    // as 44.
    if (value < 1 || value > 100) return;
    state.theme.current.opacity = static_cast<uint8_t>(value);
    // Before the start is over the controls are only being filled.
    if (!state.flags.MainWindowReady) return;
    // Has to be set before the call, or ApplyOpacity would pass over the main window at a value of
    // 100.
    state.opacityChanged = true;
    ApplyOpacity(form);
}
