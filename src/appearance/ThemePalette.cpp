/*
 * Derives a palette from three colours by shifting each with ShadeColor by a signed amount.
 * Whether the form colour is light is decided once and picks from every light/dark pair, for the
 * accent and text accent too. Temperature affects only shades of the form colour, and contrast
 * only its numbered text steps.
 */
#include "appearance/ThemePalette.h"

int ContrastStep(int contrast) {
    // Rises by one per level up to 4, then by two: 3 gives 6, 4 gives 7, 5 gives 9 and 8 gives 15.
    return contrast < 4 ? contrast + 3 : 2 * contrast - 1;
}

void ComputeThemeShades(ThemePalette& palette, ThemeColor accent, ThemeColor form,
                        ThemeColor textAccent, int temperature, int contrast,
                        const SystemColors& system) {
    const int k = ContrastStep(contrast);
    const bool light = IsLightColor(form, system);
    auto shadeA = [&](int lightAmount, int darkAmount) {
        return ShadeColor(accent, light ? lightAmount : darkAmount, 0, system);
    };
    auto shadeF = [&](int lightAmount, int darkAmount) {
        return ShadeColor(form, light ? lightAmount : darkAmount, temperature, system);
    };
    // At contrast 4, k is 7, so step 8 shifts a light form by -56 and a dark one by 80.
    auto formStepText = [&](int steps) { return ColorToText(shadeF(-steps * k, steps * k + 24)); };

    palette.paletteAccent = accent;
    palette.accentContrast = shadeA(-60, 80);
    palette.accentShade1 = shadeA(100, -40);
    palette.accentShade2 = shadeA(140, -60);
    palette.accentShade3 = shadeA(160, -80);
    palette.accentShade4 = shadeA(185, -90);
    palette.accentShade5 = shadeA(210, -100);
    palette.accentShade6 = shadeA(225, -110);
    palette.accentShade7 = shadeA(240, -120);
    palette.accentShadeText = ColorToText(shadeA(80, -30));
    palette.formShade1Text = formStepText(1);
    palette.formShade2Text = formStepText(2);
    palette.formShade3Text = formStepText(3);
    palette.formShade4Text = formStepText(4);
    palette.formShade6Text = formStepText(6);
    palette.formShade8Text = formStepText(8);
    palette.formShade64 = shadeF(-64, 64);
    palette.formShade128 = shadeF(-128, 128);
    palette.paletteTextAccent = textAccent;
    palette.textAccentShade = ShadeColor(textAccent, light ? 160 : -80, 0, system);
}
