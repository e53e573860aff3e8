#pragma once

#include <string>

struct AppState;

// The location the browser shows, as the program's state holds it: opening a path there and the
// questions about the archive open in it.

// Opens a path in the browser (an archive, a file of any type, a folder or the computer view).
void OpenArchiveOrFolder(AppState& state, const std::string& path);
// True while an archive (not a folder) is open in the browser.
bool LocationOpenedAsArchive(AppState& state);
bool FlatViewActive(AppState& state);
// The folder of the open archive the browse view shows ("a/b/"; empty at the top).
std::string DeepestArchiveFolderLevel(AppState& state);
std::string CurrentArchiveFolder(AppState& state);
// Retires the open archive's preview folders (at close and before another archive opens).
void DeleteOpenArchiveTempFolders(AppState& state);

// Text `number` of the window's language, else `fallback`.
std::string LanguageText(const AppState& state, int number, const std::string& fallback);
// The listing's words in the language of the window.
void ApplyLanguageTexts(AppState& state);
