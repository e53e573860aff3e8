#pragma once

#include "appearance/ThemeColors.h"
#include "appearance/ThemeFile.h"
#include "appearance/ThemeSettings.h"
#include "util/ToolResolver.h"

#include <string>
#include <utility>
#include <vector>

// Installing a theme archive, switching the theme and saving the current look as a new theme.
// Theme archives are outside input: they are unpacked through the extraction staging road and
// only a plain tree (one folder named as the theme, regular files and folders) is taken in.

// The shipped theme archives of the selector's entries 1 to 4, in ShareFolder + "themes/".
inline constexpr const char* kShippedThemeArchives[] = {"mac.theme.7z", "main.theme.7z",
                                                        "ten.theme.7z", "tux.theme.7z"};
// The selector's last entry: an archive the user picks.
inline constexpr int kCustomThemeEntry = 5;

struct ThemeToolContext {
    ThemeFolders folders;
    ToolLocations tools;
    SystemColors system;
    int metacharacterMode = 0;
    std::string desktopFolder;  // where saved themes are packed; ends with "/"
    int toolRuns = 0;           // how many times 7z was started
    std::string refusedCommand; // the command the safety check refused, when one was
};

// The theme name of an archive: its file name without its two last extensions
// ("ocean.theme.7z" -> "ocean").
std::string ThemeNameOfArchive(const std::string& archive);

// Unpacks a theme archive into ConfFolder + "themes/" + name + "/" and loads its theme.txt into
// theme (file values, not adopted). 0 installed and loaded; 1 the name holds no ".theme"; 2 the
// extension is not ".zip", ".7z" or ".rar" (any case); -1 the archive could not be unpacked, holds
// anything but one folder of that name with its theme.txt, regular files and folders, or its
// theme.txt cannot be loaded. On 1 and 2 the theme path and name already name the archive's theme.
int InstallTheme(const std::string& archive, ThemeSettings& theme, ThemeToolContext& context);

// Selects the theme of a selector entry: 0 the built-in theme (7z never runs), 1 to 4 the shipped
// archives, 5 customArchive. 0 when the theme was loaded and adopted; 1 nothing changed (entry 5
// without an archive); -1 the theme failed and the built-in theme was loaded and adopted instead.
// The caller then records conf.txt and applies colours and graphics.
int ChangeTheme(int entry, const std::string& customArchive, ThemeSettings& theme,
                ThemeToolContext& context);

struct SaveThemeRequest {
    std::string name;
    std::string author;
    std::string licence; // "LGPLv3" when empty
    // The folder of the theme in use (the hint of LabelTheme1), ends with "/".
    std::string sourceFolder;
    // The built-in theme has no folder: its pictures (file, place in the theme folder) are
    // written instead.
    std::vector<std::pair<std::string, std::string>> builtInPictures;
};

enum class SaveThemeOutcome {
    Done,          // detail: the packed archive
    AlreadyExists, // detail: the theme folder or archive that already exists
    Refused,       // detail: the command the safety check refused
    Failed,        // a bad name, a copy, write or 7z failure
};

struct SaveThemeResult {
    SaveThemeOutcome outcome = SaveThemeOutcome::Failed;
    std::string detail;
    std::string licence;        // the licence written
    std::string newThemeFolder; // ConfFolder + "themes/" + name + "/"
};

// Copies the theme in use into ConfFolder + "themes/" + name + "/", writes its theme.txt from the
// current values and packs it as desktopFolder + name + ".theme.7z". The theme path and theme
// folder switch to the new theme only when all of that succeeded; an existing theme folder or
// archive of that name is never touched.
SaveThemeResult SaveTheme(const SaveThemeRequest& request, ThemeSettings& theme,
                          ThemeToolContext& context);
