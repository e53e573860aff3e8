#pragma once

#include "app/frame/AppState.h"

#include <cstdint>
#include <string>

// The rules of the main window's page switch that do not need a window: page words, captions,
// the format the archive page opens with, its status line and the extraction folder.

inline constexpr const char* kProductCaption = "Tessaro";

enum class MainPage {
    None, // any other word: every page stays hidden
    Archive,
    Extract,
    Open,
    Defaults, // the settings pages
};
MainPage MainPageOfWord(const std::string& word);

// Window captions by page. The browser restores the caption saved by the extract page (or shows
// the product caption) and forgets it; the archive page forgets it; the extract page saves the
// caption it replaces; the settings pages keep a caption other than the product caption for
// their OK and Cancel and show the product caption.
std::string CaptionEnteringBrowser(PageState& pages);
void NoteCaptionEnteringArchive(PageState& pages);
void NoteCaptionEnteringExtract(PageState& pages, const std::string& currentCaption);
std::string CaptionEnteringSettings(PageState& pages, const std::string& currentCaption);

// The archive page's format row: the format chosen earlier in this run, else the default format
// setting below 18, else the last used format.
int ArchiveFormatIndexForPage(int chosenThisRun, uint8_t defaultFormat, uint8_t lastUsedFormat);

// "<folders> dir(s), <files> file(s), <size>" with the language's words and the size unit.
std::string ArchiveListStatusText(const LanguageState& language, uint64_t folders, uint64_t files,
                                  uint64_t bytes, int sizeUnitMode);

// A title tab's caption: the text between six blanks on each side.
std::string PaddedTitleCaption(const std::string& text);

// The extraction folder the extract page opens with: the default extraction folder when it is to
// be used, else the field's folder; an empty field or a device path becomes the desktop folder.
std::string ExtractOutputFolderForPage(bool useDefaultFolder, const std::string& defaultFolder,
                                       const std::string& fieldText,
                                       const std::string& desktopFolder);

// Extensions that a task page returns to by relisting the open archive at its folder, rather
// than opening the location afresh.
bool ReopensAsArchive(const std::string& location);
