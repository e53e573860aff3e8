#include "config/ThemeSection.h"

#include "appearance/ThemeLimits.h"
#include "appearance/ThemeValueBlock.h"

#include <vector>

namespace {

void WriteBlock(ConfLineWriter& writer, const ThemeValues& values) {
    for (const std::string& line : FormatThemeValueBlock(values))
        writer.Text(line);
}

} // namespace

bool ReadThemeSection(ConfLineReader& reader, ThemeSettings& theme, bool systemWindowIsLight) {
    std::vector<std::string> lines(kThemeBlockLineCount);
    for (std::string& line : lines)
        if (!reader.ReadText(line)) return false;

    if (lines[0].empty()) {
        reader.Fail();
        return false;
    }
    if (lines[0].front() == 'r') lines[0] = kBuiltInThemeFolder;
    // The built-in text accent is chosen for the system's window colour; the comparison is on the
    // exact text, so a colour the user picked by hand stays as it is.
    if (theme.themeName == kBuiltInThemeName) {
        std::string& textAccent = lines[4];
        if (systemWindowIsLight && textAccent == kTextAccentOnDark) textAccent = kTextAccentOnLight;
        if (!systemWindowIsLight && textAccent == kTextAccentOnLight)
            textAccent = kTextAccentOnDark;
    }
    if (!ParseThemeValueBlock(lines, theme.current)) {
        reader.Fail();
        return false;
    }
    LimitThemeValues(theme.current);
    if (!IsBelowThemesFolderText(theme.current.themeFolder))
        theme.current.themeFolder = kBuiltInThemeFolder;
    return true;
}

void WriteThemeSection(ConfLineWriter& writer, const ThemeSettings& theme) {
    WriteBlock(writer, theme.current);
}

void WriteDefaultThemeSection(ConfLineWriter& writer, const ThemeSettings& theme) {
    WriteBlock(writer, theme.fileValues);
}
