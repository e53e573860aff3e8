/*
 * Works out what the page switch needs from strings, numbers and PageState, without touching a
 * widget. The caption functions share SavedWindowCaption: entering the extract page fills it,
 * entering the browser uses it up, and the archive and settings pages empty it. The other
 * functions depend on their arguments alone.
 */
#include "app/window/MainPageRules.h"

#include "util/PathTextHelpers.h"
#include "util/SizeFormatting.h"

#include <algorithm>
#include <array>

MainPage MainPageOfWord(const std::string& word) {
    if (word == "archive") return MainPage::Archive;
    if (word == "extract") return MainPage::Extract;
    if (word == "open") return MainPage::Open;
    if (word == "defaults") return MainPage::Defaults;
    return MainPage::None;
}

std::string CaptionEnteringBrowser(PageState& pages) {
    // Copied before the field is emptied, so a second call in a row gives the product caption.
    std::string caption =
        pages.SavedWindowCaption.empty() ? kProductCaption : pages.SavedWindowCaption;
    pages.SavedWindowCaption.clear();
    return caption;
}

void NoteCaptionEnteringArchive(PageState& pages) {
    pages.SavedWindowCaption.clear();
}

void NoteCaptionEnteringExtract(PageState& pages, const std::string& currentCaption) {
    pages.SavedWindowCaption = currentCaption;
}

std::string CaptionEnteringSettings(PageState& pages, const std::string& currentCaption) {
    // When the settings are entered with the product caption already showing, the caption kept
    // earlier stays.
    if (currentCaption != kProductCaption) pages.CaptionBeforeSettings = currentCaption;
    pages.SavedWindowCaption.clear();
    return kProductCaption;
}

int ArchiveFormatIndexForPage(int chosenThisRun, uint8_t defaultFormat, uint8_t lastUsedFormat) {
    // A negative number means that no format was chosen in this run. With -1, default 18 and last
    // used 3 the result is 3; with default 5 it is 5.
    if (chosenThisRun >= 0) return chosenThisRun;
    return defaultFormat < 18 ? defaultFormat : lastUsedFormat;
}

std::string ArchiveListStatusText(const LanguageState& language, uint64_t folders, uint64_t files,
                                  uint64_t bytes, int sizeUnitMode) {
    return std::to_string(folders) + " " + language.Text(897) + " " + std::to_string(files) + " " +
           language.Text(961) + " " + FormatByteSize(std::to_string(bytes), sizeUnitMode);
}

std::string PaddedTitleCaption(const std::string& text) {
    return "      " + text + "      ";
}

std::string ExtractOutputFolderForPage(bool useDefaultFolder, const std::string& defaultFolder,
                                       const std::string& fieldText,
                                       const std::string& desktopFolder) {
    std::string folder = useDefaultFolder ? defaultFolder : fieldText;
    // Applies to both sources, so an empty default folder also ends at the desktop folder.
    if (folder.empty() || IsDevicePath(folder)) folder = desktopFolder;
    return folder;
}

bool ReopensAsArchive(const std::string& location) {
    const size_t dot = location.rfind('.');
    const size_t slash = location.rfind('/');
    // A dot before the last slash belongs to a folder name: "/my.zip/docs" has no extension of its
    // own.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = location.substr(dot);
    // Upper case lets "a.zip" and "a.ZIP" both match. Only the last extension counts, so
    // "a.tar.gz" is compared as ".GZ" and is not relisted.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    constexpr std::array<const char*, 6> kRelisted = {".7Z",  ".RAR", ".TAR",
                                                      ".WIM", ".ZIP", ".ZIPX"};
    return std::any_of(kRelisted.begin(), kRelisted.end(),
                       [&](const char* e) { return extension == e; });
}
