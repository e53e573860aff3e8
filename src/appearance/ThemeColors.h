#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Colours as the theme stores them: 00BBGGRR (red in the low byte), or a system colour, which
// stands for the user's current colour of that role and is resolved before any arithmetic.
using ThemeColor = uint32_t;

// The system colours a theme may name. A system colour value is kSystemColorFlag + its role.
enum class SystemColor : uint32_t {
    ScrollBar,
    Background,
    ActiveCaption,
    InactiveCaption,
    Menu,
    Window,
    WindowFrame,
    MenuText,
    WindowText,
    CaptionText,
    ActiveBorder,
    InactiveBorder,
    AppWorkspace,
    Highlight,
    HighlightText,
    BtnFace,
    BtnShadow,
    GrayText,
    BtnText,
    InactiveCaptionText,
    BtnHighlight,
    DkShadow3D,
    Light3D,
    InfoText,
    InfoBk,
    HotLight,
    GradientActiveCaption,
    GradientInactiveCaption,
    MenuHighlight,
    MenuBar,
    Form,
    Count
};
inline constexpr size_t kSystemColorCount = static_cast<size_t>(SystemColor::Count);
inline constexpr ThemeColor kSystemColorFlag = 0x80000000u;

constexpr ThemeColor SystemColorValue(SystemColor role) {
    return kSystemColorFlag | static_cast<uint32_t>(role);
}
constexpr ThemeColor RgbColor(int red, int green, int blue) {
    return static_cast<ThemeColor>(red) | static_cast<ThemeColor>(green) << 8 |
           static_cast<ThemeColor>(blue) << 16;
}
constexpr int RedOf(ThemeColor rgb) {
    return rgb & 0xFF;
}
constexpr int GreenOf(ThemeColor rgb) {
    return (rgb >> 8) & 0xFF;
}
constexpr int BlueOf(ThemeColor rgb) {
    return (rgb >> 16) & 0xFF;
}

// The user's current RGB value of every system colour. The defaults are a light desktop; the
// window side fills it from the toolkit's palette (SystemColorsFromPalette).
struct SystemColors {
    std::array<ThemeColor, kSystemColorCount> rgb = DefaultLight();

    ThemeColor operator[](SystemColor role) const { return rgb[static_cast<size_t>(role)]; }
    ThemeColor& operator[](SystemColor role) { return rgb[static_cast<size_t>(role)]; }
    static std::array<ThemeColor, kSystemColorCount> DefaultLight();
};

// The RGB value of a colour: system colours from system, any other value's low three bytes.
ThemeColor ResolveColor(ThemeColor color, const SystemColors& system);

// (R + G + B) / 3 of the resolved colour. Above 128 counts as light, 128 or less as dark.
int ColorLuminance(ThemeColor color, const SystemColors& system = {});
bool IsLightColor(ThemeColor color, const SystemColors& system = {});

// Moves the colour toward white (amount > 0) or black (amount < 0), by amount/255 of the way;
// amount is held within -255..255. warmth moves the red channel by a further 2 x warmth.
ThemeColor ShadeColor(ThemeColor color, int amount, int warmth, const SystemColors& system = {});

// Each channel times its factor, truncated and held at most 255.
ThemeColor ScaleColorChannels(ThemeColor color, float redFactor, float greenFactor,
                              float blueFactor, const SystemColors& system = {});

// Colour texts: the name of a named colour ("clWhite", "clWindow"), else "$" and eight upper-case
// hexadecimal digits.
std::string ColorToText(ThemeColor color);
// A name (any letter case), "$" with one to eight hexadecimal digits, or a decimal number.
std::optional<ThemeColor> ColorFromText(const std::string& text);
