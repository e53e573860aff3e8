/*
 * Fills the theme's system colour table from a Qt palette and converts colours in both directions.
 * PaletteEntryOf decides which palette entry supplies each role, and SystemColorsFromPalette runs
 * it over the whole enumeration. The resulting table is a snapshot, so it has to be rebuilt after
 * the palette changes before ToQColor can give the new colours.
 */
#include "appearance/SystemColors.h"

// Several roles share one entry because the palette has fewer distinct ones; a theme naming the
// menu or the scroll bar colour gets the same value as the form colour.
PaletteEntry PaletteEntryOf(SystemColor color) {
    using G = QPalette::ColorGroup;
    using R = QPalette::ColorRole;
    // There is no default label, so compilers that check enum switches can point out a newly added
    // role that has no entry here.
    switch (color) {
    case SystemColor::Window:
        return {G::Active, R::Base}; // list and edit backgrounds
    case SystemColor::WindowText:
        return {G::Active, R::Text};
    case SystemColor::Form:
    case SystemColor::Menu:
    case SystemColor::MenuBar:
    case SystemColor::ScrollBar:
    case SystemColor::ActiveBorder:
    case SystemColor::InactiveBorder:
        return {G::Active, R::Window};
    case SystemColor::MenuText:
    case SystemColor::CaptionText:
    case SystemColor::InactiveCaptionText:
        return {G::Active, R::WindowText};
    case SystemColor::BtnFace:
        return {G::Active, R::Button};
    case SystemColor::BtnText:
        return {G::Active, R::ButtonText};
    case SystemColor::BtnHighlight:
        return {G::Active, R::Light};
    case SystemColor::Light3D:
        return {G::Active, R::Midlight};
    case SystemColor::BtnShadow:
        return {G::Active, R::Dark};
    case SystemColor::DkShadow3D:
    case SystemColor::WindowFrame:
        return {G::Active, R::Shadow};
    case SystemColor::AppWorkspace:
    case SystemColor::Background:
        return {G::Active, R::Mid};
    case SystemColor::Highlight:
    case SystemColor::MenuHighlight:
    case SystemColor::ActiveCaption:
    case SystemColor::GradientActiveCaption:
        return {G::Active, R::Highlight};
    // The inactive group keeps these captions apart from the active ones, which read the same
    // role.
    case SystemColor::InactiveCaption:
    case SystemColor::GradientInactiveCaption:
        return {G::Inactive, R::Highlight};
    case SystemColor::HighlightText:
        return {G::Active, R::HighlightedText};
    case SystemColor::GrayText:
        return {G::Disabled, R::Text};
    case SystemColor::InfoText:
        return {G::Active, R::ToolTipText};
    case SystemColor::InfoBk:
        return {G::Active, R::ToolTipBase};
    case SystemColor::HotLight:
        return {G::Active, R::Link};
    case SystemColor::Count:
        break;
    }
    // Reached for Count and for values outside the enumeration, which therefore read as the form
    // colour.
    return {G::Active, R::Window};
}

// Converts to RGB first, since a QColor may be held in another model such as HSV. Alpha is
// dropped, as ThemeColor has no place for it.
ThemeColor FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return RgbColor(rgb.red(), rgb.green(), rgb.blue());
}

SystemColors SystemColorsFromPalette(const QPalette& palette) {
    SystemColors system;
    // The cast relies on the enumerators running from 0 without gaps and on Count staying last.
    for (size_t i = 0; i < kSystemColorCount; ++i) {
        const PaletteEntry entry = PaletteEntryOf(static_cast<SystemColor>(i));
        system.rgb[i] = FromQColor(palette.color(entry.group, entry.role));
    }
    return system;
}

QColor ToQColor(ThemeColor color, const SystemColors& system) {
    // Resolving comes first because the low bytes of a system colour value hold a role number, not
    // channels.
    const ThemeColor rgb = ResolveColor(color, system);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// Judges the palette's Base colour, the background of lists and edits, because that is where
// SystemColor::Window is mapped; QPalette::Window plays no part.
bool SystemWindowIsLight(const QPalette& palette) {
    return IsLightColor(SystemColorValue(SystemColor::Window), SystemColorsFromPalette(palette));
}
