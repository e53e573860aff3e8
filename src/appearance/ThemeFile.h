#pragma once

#include "appearance/ThemeColors.h"
#include "appearance/ThemeSettings.h"

#include <optional>
#include <string>

// Where themes live: the built-in theme below the program's share folder, installed themes below
// the configuration folder. Both texts end with "/".
struct ThemeFolders {
    std::string shareFolder;
    std::string confFolder;
};

// The author shown for the built-in theme.
inline constexpr const char* kBuiltInThemeAuthor = "Tessaro";
inline constexpr const char* kBuiltInThemeLicence = "LGPLv3";
// theme.txt is a few hundred bytes; anything larger is not a theme file.
inline constexpr uint64_t kMaxThemeFileBytes = 64 * 1024;

// The built-in theme's values; its text accent depends on how light the system window colour is.
ThemeValues BuiltInThemeValues(const SystemColors& system);

// The name of the folder that holds theme.txt, from a theme path such as "themes/ocean/theme.txt".
std::string ThemeNameFromPath(const std::string& themePath);

// The base folder of the selected theme: the share folder for the built-in theme, else the
// configuration folder. An empty theme name is first derived from the theme path.
std::string GetThemeFolder(ThemeSettings& theme, const ThemeFolders& folders);

// base + relative when relative lies below base's "themes" folder, also after every link on the
// way is resolved; nothing otherwise. relative may use either separator.
std::optional<std::string> PathBelowThemesFolder(const std::string& base,
                                                 const std::string& relative);

// Loads the selected theme's identity and file values from its theme.txt, or the built-in values
// (the built-in theme, or a theme.txt whose first line names it). False when the file is missing,
// unreadable or outside the themes folder, when a value line cannot be converted, or when its
// theme folder does not lie below the themes folder; theme is then unchanged but for its name.
bool LoadThemeFile(ThemeSettings& theme, const ThemeFolders& folders, const SystemColors& system);

// Selects the built-in theme and sets its file values.
void LoadBuiltInTheme(ThemeSettings& theme, const ThemeFolders& folders,
                      const SystemColors& system);

// The theme's file values become the current values.
void AdoptTheme(ThemeSettings& theme);

// The fallback after a failed theme: the built-in theme, adopted. The caller reloads the theme
// graphics and applies the colours.
void ReloadBuiltInTheme(ThemeSettings& theme, const ThemeFolders& folders,
                        const SystemColors& system);

// The theme steps of the start-up, after conf.txt gave the current values and the theme path:
// a theme other than the built-in one is loaded and validated, and a failure falls back to the
// built-in theme. False when it fell back.
bool LoadSelectedThemeAtStartUp(ThemeSettings& theme, const ThemeFolders& folders,
                                const SystemColors& system);

// The entry of the theme selector for a theme name: the shipped themes 0 to 4, any other 5.
int ThemeSelectorIndex(const std::string& themeName);
// Only a theme other than the built-in one can be saved as a new theme.
bool CanSaveThemeAsNew(const std::string& themeName);
