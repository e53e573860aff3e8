/*
 * Connects the program's state with the archive browser it holds. Before opening a path or
 * deleting temporary folders it copies the current folders into the browser, because the browser
 * works from its own copies; opening also refreshes the listing's words. The remaining functions
 * answer questions about the open archive and give an empty folder when none is open.
 */
#include "app/frame/ArchiveLocation.h"

#include "app/frame/AppState.h"

std::string LanguageText(const AppState& state, int number, const std::string& fallback) {
    const auto& texts = state.language.texts;
    // Text numbers start at 1 and the vector at 0, so number 844 reads texts[843]. A number out of
    // range or an empty translation gives the fallback.
    if (number >= 1 && size_t(number) <= texts.size() && !texts[number - 1].empty())
        return texts[number - 1];
    return fallback;
}

// The listing's words in the language of the window.
void ApplyLanguageTexts(AppState& state) {
    // Each word is its own fallback, so a text the language lacks keeps its present value, which
    // may come from the language applied before.
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    listing::OtherListingTexts& other = browser.texts.other;
    other.browsing = LanguageText(state, 844, other.browsing);
    other.flatView = LanguageText(state, 967, other.flatView);
    other.notAvailable = LanguageText(state, 1061, other.notAvailable);
    other.noMatch = LanguageText(state, 1073, other.noMatch);
    other.possibleSolutions = LanguageText(state, 667, other.possibleSolutions);
    other.cannotList = LanguageText(state, 850, other.cannotList);
    browser.texts.backend.pluginMissing =
        LanguageText(state, 373, browser.texts.backend.pluginMissing);
    listing::ListingTexts& words = browser.options.texts;
    words.folder = LanguageText(state, 770, words.folder);
    words.dirs = LanguageText(state, 897, words.dirs);
    words.files = LanguageText(state, 961, words.files);
    // The runner keeps its own copies, so they are set after the words above have been replaced.
    browser.Runner().texts.browsing = other.browsing;
    browser.Runner().texts.flatView = other.flatView;
    browser.Runner().texts.noMatch = other.noMatch;
    browser.Runner().texts.possibleSolutions = other.possibleSolutions;
}

// Folders, words and the path must be in place before the final call, which takes no arguments and
// works from these fields.
void OpenArchiveOrFolder(AppState& state, const std::string& path) {
    listing::ArchiveBrowser& browser = state.archiveBrowser;
    browser.tools.BinFolder = state.folders.BinFolder;
    browser.tools.ProgramFolder = state.folders.ProgramFolder;
    browser.workFolder = state.folders.WorkFolder;
    ApplyLanguageTexts(state);
    browser.browse.dialogFileName = path;
    browser.OpenArchiveOrFolder();
    // The extract page's console offers the open archive's job only for these backends.
    state.taskMenus.ConsoleJobMenuAttached =
        state.BackendKey == "UN7Z" || state.BackendKey == "UNARC";
}

bool LocationOpenedAsArchive(AppState& state) {
    return state.BackendKey != "FILEBROWSER" && state.archiveBrowser.LocationOpenedAsArchive();
}

bool FlatViewActive(AppState& state) {
    return state.archiveBrowser.FlatViewActive();
}

std::string DeepestArchiveFolderLevel(AppState& state) {
    if (!LocationOpenedAsArchive(state)) return {};
    const auto& targets = state.addressBar.ArchiveLevelTargets;
    // Searches from the deepest level up and skips empty entries: {"a/", "a/b/", ""} gives "a/b/".
    // If every entry is empty, the listing's current level is the answer.
    for (auto level = targets.rbegin(); level != targets.rend(); ++level)
        if (!level->empty()) return *level;
    return state.listingState.currentLevel;
}

std::string CurrentArchiveFolder(AppState& state) {
    return LocationOpenedAsArchive(state) ? state.archiveBrowser.CurrentArchiveFolder()
                                          : std::string();
}

void DeleteOpenArchiveTempFolders(AppState& state) {
    // Set again here so that the deletion uses the present folders even if no path was opened
    // since they changed.
    state.archiveBrowser.tools.ProgramFolder = state.folders.ProgramFolder;
    state.archiveBrowser.workFolder = state.folders.WorkFolder;
    state.archiveBrowser.DeleteOpenArchiveTempFolders();
}
