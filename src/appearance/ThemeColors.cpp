/*
 * Converts theme colours between text and number, resolves system colours to RGB and does the
 * arithmetic for shades and brightness. A colour is a single number whose top bit marks a system
 * colour, so the arithmetic functions pass their input through ResolveColor before splitting it
 * into channels. Their results are plain RGB and no longer follow the user's system colours. One
 * table of names serves both text directions, which lets a written colour be read back as the same
 * value.
 */
#include "appearance/ThemeColors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

struct NamedColor {
    const char* name;
    ThemeColor value;
};

// Being constexpr, it lets the name table below be built at compile time.
constexpr ThemeColor Sys(SystemColor role) {
    return SystemColorValue(role);
}

// Fixed colours first, so that a value with two names is written with the first one.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clScrollBar", Sys(SystemColor::ScrollBar)},
    {"clBackground", Sys(SystemColor::Background)},
    {"clActiveCaption", Sys(SystemColor::ActiveCaption)},
    {"clInactiveCaption", Sys(SystemColor::InactiveCaption)},
    {"clMenu", Sys(SystemColor::Menu)},
    {"clWindow", Sys(SystemColor::Window)},
    {"clWindowFrame", Sys(SystemColor::WindowFrame)},
    {"clMenuText", Sys(SystemColor::MenuText)},
    {"clWindowText", Sys(SystemColor::WindowText)},
    {"clCaptionText", Sys(SystemColor::CaptionText)},
    {"clActiveBorder", Sys(SystemColor::ActiveBorder)},
    {"clInactiveBorder", Sys(SystemColor::InactiveBorder)},
    {"clAppWorkspace", Sys(SystemColor::AppWorkspace)},
    {"clHighlight", Sys(SystemColor::Highlight)},
    {"clHighlightText", Sys(SystemColor::HighlightText)},
    {"clBtnFace", Sys(SystemColor::BtnFace)},
    {"clBtnShadow", Sys(SystemColor::BtnShadow)},
    {"clGrayText", Sys(SystemColor::GrayText)},
    {"clBtnText", Sys(SystemColor::BtnText)},
    {"clInactiveCaptionText", Sys(SystemColor::InactiveCaptionText)},
    {"clBtnHighlight", Sys(SystemColor::BtnHighlight)},
    {"cl3DDkShadow", Sys(SystemColor::DkShadow3D)},
    {"cl3DLight", Sys(SystemColor::Light3D)},
    {"clInfoText", Sys(SystemColor::InfoText)},
    {"clInfoBk", Sys(SystemColor::InfoBk)},
    {"clHotLight", Sys(SystemColor::HotLight)},
    {"clGradientActiveCaption", Sys(SystemColor::GradientActiveCaption)},
    {"clGradientInactiveCaption", Sys(SystemColor::GradientInactiveCaption)},
    {"clMenuHighlight", Sys(SystemColor::MenuHighlight)},
    {"clMenuBar", Sys(SystemColor::MenuBar)},
    {"clForm", Sys(SystemColor::Form)},
};

// Compares the whole text: "CLWHITE" matches "clWhite", while "clWhit" stops at the length check
// and "clWhite2" fails the final size test. The casts to unsigned char are needed because
// std::tolower is undefined for negative values.
bool SameNameIgnoringCase(const std::string& text, const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return i == text.size();
}

int ClampChannel(int value) {
    return std::clamp(value, 0, 255);
}

} // namespace

std::array<ThemeColor, kSystemColorCount> SystemColors::DefaultLight() {
    // Starts zeroed, so a role without a line below would be black.
    std::array<ThemeColor, kSystemColorCount> rgb{};
    auto set = [&rgb](SystemColor role, ThemeColor value) {
        rgb[static_cast<size_t>(role)] = value;
    };
    set(SystemColor::ScrollBar, 0xC8C8C8);
    set(SystemColor::Background, 0x000000);
    set(SystemColor::ActiveCaption, 0xD1B499);
    set(SystemColor::InactiveCaption, 0xDBCDBF);
    set(SystemColor::Menu, 0xF0F0F0);
    set(SystemColor::Window, 0xFFFFFF);
    set(SystemColor::WindowFrame, 0x646464);
    set(SystemColor::MenuText, 0x000000);
    set(SystemColor::WindowText, 0x000000);
    set(SystemColor::CaptionText, 0x000000);
    set(SystemColor::ActiveBorder, 0xB4B4B4);
    set(SystemColor::InactiveBorder, 0xFCF7F4);
    set(SystemColor::AppWorkspace, 0xABABAB);
    set(SystemColor::Highlight, 0xD77800);
    set(SystemColor::HighlightText, 0xFFFFFF);
    set(SystemColor::BtnFace, 0xF0F0F0);
    set(SystemColor::BtnShadow, 0xA0A0A0);
    set(SystemColor::GrayText, 0x6D6D6D);
    set(SystemColor::BtnText, 0x000000);
    set(SystemColor::InactiveCaptionText, 0x000000);
    set(SystemColor::BtnHighlight, 0xFFFFFF);
    set(SystemColor::DkShadow3D, 0x696969);
    set(SystemColor::Light3D, 0xE3E3E3);
    set(SystemColor::InfoText, 0x000000);
    set(SystemColor::InfoBk, 0xE1FFFF);
    set(SystemColor::HotLight, 0xCC6600);
    set(SystemColor::GradientActiveCaption, 0xEAD1B9);
    set(SystemColor::GradientInactiveCaption, 0xF2E4D7);
    set(SystemColor::MenuHighlight, 0xFF9933);
    set(SystemColor::MenuBar, 0xF0F0F0);
    set(SystemColor::Form, 0xF0F0F0);
    return rgb;
}

// For example, clWindow is 0x80000005; clearing the flag leaves role 5, whose table entry is
// returned. A role beyond the table gives black instead of reading past its end. The masks drop
// the top byte, so the result never carries the system flag.
ThemeColor ResolveColor(ThemeColor color, const SystemColors& system) {
    if ((color & kSystemColorFlag) != 0) {
        const uint32_t role = color & ~kSystemColorFlag;
        return role < kSystemColorCount ? system.rgb[role] & 0xFFFFFF : 0;
    }
    return color & 0xFFFFFF;
}

// The three channels weigh the same: pure red gives 255 / 3 = 85 and counts as dark, yellow gives
// 170 and counts as light. Mid grey, 0x808080, gives exactly 128 and is still dark.
int ColorLuminance(ThemeColor color, const SystemColors& system) {
    const ThemeColor rgb = ResolveColor(color, system);
    return (RedOf(rgb) + GreenOf(rgb) + BlueOf(rgb)) / 3;
}

bool IsLightColor(ThemeColor color, const SystemColors& system) {
    return ColorLuminance(color, system) > 128;
}

// A grey of 100 with amount 51 and warmth 10 has a red amount of 71: red becomes 100 + 155 * 71 /
// 255 = 143, green and blue 131. With amount -51 the red amount is -31, giving red 88 and the
// others 80.
ThemeColor ShadeColor(ThemeColor color, int amount, int warmth, const SystemColors& system) {
    const ThemeColor rgb = ResolveColor(color, system);
    const int r = RedOf(rgb), g = GreenOf(rgb), b = BlueOf(rgb);
    // Limits the amount before warmth is added; the sum is then limited again, in 64 bits so that
    // a large warmth cannot overflow.
    const int a = std::clamp(amount, -255, 255);
    // Warmth only moves the red channel: warmer lights redder, and darkens with more red left.
    const int ar = static_cast<int>(std::clamp(a + 2LL * warmth, -255LL, 255LL));
    int r2, g2, b2;
    // The sign of the amount, not of the red amount, picks the formula for all three channels.
    // Amount 0 takes this branch, where warmth can still move red.
    if (a >= 0) {
        r2 = r + (255 - r) * ar / 255;
        g2 = g + (255 - g) * a / 255;
        b2 = b + (255 - b) * a / 255;
    } else {
        r2 = r + r * ar / 255;
        g2 = g + g * a / 255;
        b2 = b + b * a / 255;
    }
    // Red can leave the range when warmth outweighs the amount: black with amount 5 and warmth -20
    // gives -35. Unclamped, RgbColor would let such a value spill into the other channels.
    return RgbColor(ClampChannel(r2), ClampChannel(g2), ClampChannel(b2));
}

ThemeColor ScaleColorChannels(ThemeColor color, float redFactor, float greenFactor,
                              float blueFactor, const SystemColors& system) {
    const ThemeColor rgb = ResolveColor(color, system);
    auto scale = [](int channel, float factor) {
        const float scaled = static_cast<float>(channel) * factor;
        if (!(scaled > 0.0f)) return 0; // negative factors and NaN give no light
        // Limits before the cast, because converting a float that does not fit an int is
        // undefined. 200 * 1.5 gives 255, 101 * 0.5 gives 50.
        return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
    };
    return RgbColor(scale(RedOf(rgb), redFactor), scale(GreenOf(rgb), greenFactor),
                    scale(BlueOf(rgb), blueFactor));
}

// The match is on the exact number, so a system colour is written by its name even if its current
// RGB equals a fixed colour. 0x808080 is written as clGray, which stands before clDkGray.
std::string ColorToText(ThemeColor color) {
    for (const NamedColor& named : kNamedColors)
        if (named.value == color) return named.name;
    // Holds "$", eight digits and the terminating zero, with nothing to spare.
    char text[10];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
    return text;
}

// Names are tried first, then "$" selects hexadecimal and anything else is read as decimal: "255"
// is 0x0000FF, pure red. The top byte is kept, so "$80000005" gives the same system colour as
// "clWindow".
std::optional<ThemeColor> ColorFromText(const std::string& text) {
    for (const NamedColor& named : kNamedColors)
        if (SameNameIgnoringCase(text, named.name)) return named.value;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int base = 10;
    if (begin != end && *begin == '$') {
        ++begin;
        base = 16;
        // Counts digits, not magnitude, so nine digits are refused even with leading zeros.
        if (end - begin > 8) return std::nullopt;
    }
    // Stops an empty text, a lone "$" and a leading sign or space. A letter without "$", as in
    // "FF", gets past this test but fails the decimal conversion.
    if (begin == end || !std::isxdigit(static_cast<unsigned char>(*begin))) return std::nullopt;
    uint32_t value = 0;
    auto [ptr, error] = std::from_chars(begin, end, value, base);
    // Both tests are needed: the error catches numbers above 32 bits such as 4294967296, and the
    // end pointer catches trailing characters as in "12px", which from_chars alone would accept as
    // 12.
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}
