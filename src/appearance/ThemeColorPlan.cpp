/*
 * Works out the colours of the bars and the address field from the theme values.
 * ComputeThemeColors first has the palette's shades computed, then looks up the bar and address
 * styles in that palette, and last writes the chosen address colours back into it. The two address
 * bar functions at the end read such a finished palette, so they must be given one that has been
 * through this step. Colours may still be system colour values; resolving them is left to the user
 * of the plan.
 */
#include "appearance/ThemeColorPlan.h"

namespace {

// An unreadable shade text becomes 0, which is black, whereas ColorOr lets the caller choose the
// fallback.
ThemeColor TextColor(const std::string& text) {
    return ColorFromText(text).value_or(0);
}

ThemeColor ColorOr(const std::string& text, ThemeColor fallback) {
    return ColorFromText(text).value_or(fallback);
}

// One column of the address field table, by address field style.
struct AddressStyleColors {
    // Also serves as the field's pen when the frame style is not 2.
    ThemeColor brush;
    // Used when the frame style is 2.
    ThemeColor penFullFrame;
    ThemeColor framePen;
    ThemeColor searchSplitter;
    ThemeColor hoverWithCrumbs; // the breadcrumb layouts that are not compact
    ThemeColor hover;
    ThemeColor rest;
    std::string barColorText;
};

// Each row is filled by position, so its order must follow the fields of AddressStyleColors.
AddressStyleColors AddressStyle(const ThemePalette& p, int style) {
    const ThemeColor f = p.paletteFormColor;
    const ThemeColor s1 = TextColor(p.formShade1Text), s2 = TextColor(p.formShade2Text),
                     s3 = TextColor(p.formShade3Text), s4 = TextColor(p.formShade4Text),
                     s6 = TextColor(p.formShade6Text);
    switch (style) {
    case 0: // window and button colour
        return {f, s3, s6, s3, s3, s2, s1, p.formShade8Text};
    case 2: // accent colour
        return {p.accentShade5, p.accentShade3, p.accentShade1, p.accentShade1,
                p.accentShade2, p.accentShade3, p.accentShade4, p.accentShadeText};
    case 3: // window and accent colour
        return {f,
                p.accentShade5,
                p.accentShade1,
                p.accentShade1,
                p.accentShade3,
                p.accentShade6,
                p.accentShade7,
                p.accentShadeText};
    // Takes in out-of-range styles too, so a damaged style digit still gives a complete set of
    // colours.
    default: // 1, button colour
        return {s2, s3, s6, s6, s6, s4, s3, p.formShade8Text};
    }
}

} // namespace

// Styles 0 to 4 step from the form colour through its shades; 5 to 8 step through the accent
// shades 7, 5, 3 and 1. Each separator comes from a different palette entry than its background.
std::optional<BarColors> BarColorsForStyle(const ThemePalette& p, int style) {
    const ThemeColor f = p.paletteFormColor;
    const ThemeColor s1 = TextColor(p.formShade1Text), s2 = TextColor(p.formShade2Text),
                     s3 = TextColor(p.formShade3Text), s4 = TextColor(p.formShade4Text),
                     s6 = TextColor(p.formShade6Text);
    switch (style) {
    case 0:
        return BarColors{f, s3};
    case 1:
        return BarColors{s1, s3};
    case 2:
        return BarColors{s2, s3};
    case 3:
        return BarColors{s3, s4};
    case 4:
        return BarColors{s4, s6};
    case 5:
        return BarColors{p.accentShade7, p.accentShade3};
    case 6:
        return BarColors{p.accentShade5, p.accentShade3};
    case 7:
        return BarColors{p.accentShade3, p.accentShade1};
    case 8:
        return BarColors{p.accentShade1, p.paletteAccent};
    default:
        return std::nullopt;
    }
}

ThemeColor AccentColorOf(const ThemeValues& values) {
    return ColorOr(values.color1, RgbColor(0xFF, 0x8A, 0x00));
}

// The fallback is a system colour value, not RGB, so it follows the user's window colour once
// resolved.
ThemeColor FormColorOf(const ThemeValues& values) {
    return ColorOr(values.color2, SystemColorValue(SystemColor::Window));
}

ThemeColor TextAccentColorOf(const ThemeValues& values, const SystemColors& system) {
    const bool light = IsLightColor(SystemColorValue(SystemColor::Window), system);
    // The optional is dereferenced unchecked, so both built-in constants must remain texts that
    // ColorFromText can read.
    const ThemeColor builtIn = *ColorFromText(light ? kTextAccentOnLight : kTextAccentOnDark);
    return ColorOr(values.color3, builtIn);
}

ThemeColorPlan ComputeThemeColors(ThemeValues& current, const SystemColors& system,
                                  int addressBarLayout, bool addressBarCompact) {
    // Has to precede TextAccentColorOf, which would otherwise read "clForm" as the system form
    // colour. The change is made in the caller's values and outlasts this call.
    if (current.color3 == "clForm") current.color3 = kTextAccentOnLight;
    ThemeColorPlan plan;
    ThemePalette& p = plan.palette;
    const ThemeColor form = FormColorOf(current);
    ComputeThemeShades(p, AccentColorOf(current), form, TextAccentColorOf(current, system),
                       current.temperature, current.digit(ThemeDigit::Contrast), system);
    // Must be set before the lookups below, since BarColorsForStyle and AddressStyle take the form
    // colour from the palette, not from the theme values.
    p.paletteFormColor = form;

    plan.toolbar = BarColorsForStyle(p, current.digit(ThemeDigit::ToolbarColorStyle));
    plan.listBar = BarColorsForStyle(p, current.digit(ThemeDigit::AddressBarColorStyle));

    const int frame = current.digit(ThemeDigit::AddressBarFrame);
    const AddressStyleColors style = AddressStyle(p, current.digit(ThemeDigit::AddressFieldStyle));
    plan.addressField.fieldBrush = style.brush;
    // With a frame style other than 2 the pen equals the brush, so the shape shows no outline of
    // its own. Style 1 thus shows the outer frame alone.
    plan.addressField.fieldPen = frame == 2 ? style.penFullFrame : style.brush;
    plan.addressField.framePen = style.framePen;
    plan.addressField.searchSplitter = style.searchSplitter;
    plan.addressFrameVisible = frame > 0;
    // Layout 1 or 2 counts only when not compact. For address field style 0 the hover colour is
    // then form shade 3 instead of shade 2.
    const bool crumbs = addressBarLayout > 0 && !addressBarCompact;
    p.addressHoverColor = crumbs ? style.hoverWithCrumbs : style.hover;
    p.addressRestColor = style.rest;
    p.addressBarColorText = style.barColorText;
    return plan;
}

std::optional<ThemeColor> AddressBarColor(const ThemePalette& palette, int addressFieldStyle) {
    // Checked here because AddressStyle would answer an unknown style with the colours of style 1.
    if (addressFieldStyle < 0 || addressFieldStyle > 3) return std::nullopt;
    return AddressStyle(palette, addressFieldStyle).brush;
}

// Reads the text ComputeThemeColors stored for the address field style: form shade 8 for styles 0
// and 1, the accent shade text for 2 and 3.
ThemeColor WorkFolderBarColor(const ThemePalette& palette) {
    return TextColor(palette.addressBarColorText);
}
