/*
 * Turns a theme path into a theme's identity and values, read from its theme.txt or, for the
 * built-in theme, taken from constants and the system window colour. Loading fills only
 * fileValues; AdoptTheme is the separate step that copies them to current. The theme name steers
 * the process, since it picks the base folder and decides whether a file is read, so it must fit
 * the path before LoadThemeFile runs. Paths from settings and from the file itself are both
 * checked against the themes folder.
 */
#include "appearance/ThemeFile.h"

#include "appearance/ThemeLimits.h"
#include "appearance/ThemeValueBlock.h"
#include "platform/FileSystem.h"
#include "util/PathTextHelpers.h"

#include <vector>

namespace {

constexpr size_t kThemeHeaderLineCount = 3; // name, author, licence

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void SetBuiltInIdentityAndValues(ThemeSettings& theme, const SystemColors& system) {
    theme.themeName = kBuiltInThemeName;
    theme.themeAuthor = kBuiltInThemeAuthor;
    theme.themeLicence = kBuiltInThemeLicence;
    theme.fileValues = BuiltInThemeValues(system);
}

} // namespace

ThemeValues BuiltInThemeValues(const SystemColors& system) {
    ThemeValues values;
    values.color3 = IsLightColor(SystemColorValue(SystemColor::Window), system) ? kTextAccentOnLight
                                                                                : kTextAccentOnDark;
    return values;
}

std::string ThemeNameFromPath(const std::string& themePath) {
    std::string folder = PathBeforeDelimiter(ThemePathText(themePath));
    // Drops the closing delimiter so that the last name left is the folder: "themes/ocean/"
    // becomes "themes/ocean", then "ocean".
    if (!folder.empty()) folder.pop_back();
    return NameAfterDelimiter(folder);
}

std::string GetThemeFolder(ThemeSettings& theme, const ThemeFolders& folders) {
    // A name already set wins over the path, so a caller that changes only the path has to reset
    // the name too.
    if (theme.themeName.empty()) theme.themeName = ThemeNameFromPath(theme.themePath);
    return theme.themeName == kBuiltInThemeName ? folders.shareFolder : folders.confFolder;
}

std::optional<std::string> PathBelowThemesFolder(const std::string& base,
                                                 const std::string& relative) {
    const std::string text = ThemePathText(relative);
    if (base.empty() || !IsBelowThemesFolderText(text)) return std::nullopt;
    // Both sides are resolved, so a themes folder that is itself a link still matches. The closing
    // slash makes the prefix end at a folder boundary: "/c/themes-old/x" does not pass for
    // "/c/themes/".
    const std::string themesRoot =
        WithTrailingSlash(platform::ResolvedFullPath(WithTrailingSlash(base) + "themes"));
    const std::string full = platform::ResolvedFullPath(WithTrailingSlash(base) + text);
    // A link inside a theme may not lead out of the themes folder.
    if (full.size() <= themesRoot.size() || full.compare(0, themesRoot.size(), themesRoot) != 0)
        return std::nullopt;
    return full;
}

bool LoadThemeFile(ThemeSettings& theme, const ThemeFolders& folders, const SystemColors& system) {
    theme.themePath = ThemePathText(theme.themePath);
    if (theme.themePath.empty() || theme.themePath.front() == 'r') {
        theme.themePath = kBuiltInThemePath; // unset, or a path of an older layout
        theme.themeName = kBuiltInThemeName;
    }
    const std::string base = GetThemeFolder(theme, folders);

    if (theme.themeName != kBuiltInThemeName) {
        const auto path = PathBelowThemesFolder(base, theme.themePath);
        if (!path) return false;
        const auto content = platform::ReadRegularFile(*path, kMaxThemeFileBytes);
        if (!content) return false;
        const std::vector<std::string> lines = SplitTextLines(SkipUtf8Bom(*content));
        // A header line beyond the end of a short file reads as empty.
        auto line = [&lines](size_t index) {
            return index < lines.size() ? lines[index] : std::string();
        };
        // Parsing works on a copy, so a bad value line or a refused theme folder leaves
        // theme.fileValues as it was.
        ThemeValues values = theme.fileValues;
        // Both ends are clamped to the line count: a file of two lines gives an empty block
        // instead of iterators past the end.
        const std::vector<std::string> block(
            lines.begin() + std::min(lines.size(), kThemeHeaderLineCount),
            lines.begin() + std::min(lines.size(), kThemeHeaderLineCount + kThemeBlockLineCount));
        if (!ParseThemeValueBlock(block, values)) return false;
        if (!PathBelowThemesFolder(base, WithTrailingSlash(values.themeFolder))) return false;
        theme.themeName = line(0).empty() ? ThemeNameFromPath(theme.themePath) : line(0);
        theme.themeAuthor = line(1);
        theme.themeLicence = line(2);
        theme.fileValues = values;
    }
    // Tested again instead of in an else, because the first line read above may have changed the
    // name to the built-in one.
    if (theme.themeName == kBuiltInThemeName) SetBuiltInIdentityAndValues(theme, system);
    return true;
}

void LoadBuiltInTheme(ThemeSettings& theme, const ThemeFolders& folders,
                      const SystemColors& system) {
    theme.themeName = kBuiltInThemeName;
    theme.themePath = kBuiltInThemePath;
    // The result can be ignored: with the built-in name set, LoadThemeFile skips the file and
    // returns true.
    LoadThemeFile(theme, folders, system);
}

void AdoptTheme(ThemeSettings& theme) {
    theme.current = theme.fileValues;
}

void ReloadBuiltInTheme(ThemeSettings& theme, const ThemeFolders& folders,
                        const SystemColors& system) {
    LoadBuiltInTheme(theme, folders, system);
    AdoptTheme(theme);
}

bool LoadSelectedThemeAtStartUp(ThemeSettings& theme, const ThemeFolders& folders,
                                const SystemColors& system) {
    // Replaces any name left from before, as GetThemeFolder would otherwise keep it.
    theme.themeName = ThemeNameFromPath(theme.themePath);
    if (theme.themeName == kBuiltInThemeName) return true;
    if (!LoadThemeFile(theme, folders, system)) {
        // Unlike the successful path, which does not call AdoptTheme, this also overwrites the
        // current values.
        ReloadBuiltInTheme(theme, folders, system);
        return false;
    }
    ValidateThemeValues(theme);
    return true;
}

int ThemeSelectorIndex(const std::string& themeName) {
    static const char* const kShippedThemes[] = {kBuiltInThemeName, "mac", "main", "ten", "tux"};
    // The bound must equal the length of kShippedThemes, and the order there is the selector's:
    // "ten" gives 3.
    for (int i = 0; i < 5; ++i)
        if (themeName == kShippedThemes[i]) return i;
    return 5; // "Custom"
}

bool CanSaveThemeAsNew(const std::string& themeName) {
    return themeName != kBuiltInThemeName;
}
