#pragma once

#include "config/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The main window's place on the screen when conf.txt is written.
struct MainWindowPlacement {
    bool normalState = true; // false: maximised, minimised or full screen
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// What the browser list shows when conf.txt is written.
struct BrowserListColumns {
    bool showsFolderOrArchive = false; // false while the computer view is shown
    std::string backendKey;            // listing backend of an open archive, e.g. "UN7Z"
    std::array<int32_t, 11> widths{};  // current width of each list column
};

// Where reading and writing conf.txt meet the rest of the program: the calls that reading makes
// into other subsystems, and the values that writing takes from the windows. Every member does
// nothing (or reports no window value) by default, so the file can be read and written with the
// model alone; the main window overrides what it has.
class ConfHooks {
public:
    virtual ~ConfHooks() = default;

    // --- reading, in file order; each is called right after the value it names was stored
    virtual void LoadLanguage(const std::string& /*languageName*/) {}
    // The computer view's name in the current language.
    virtual std::string ComputerRootText() { return "Computer's root"; }
    virtual void SetFlatArchives(uint8_t /*archiveBrowserStyle*/) {}
    virtual void ApplyBrowserLevel(uint8_t /*browserSpeedLevel*/) {}
    virtual void SyncRenderingMenu(int32_t /*iconInterpolation*/) {}
    // Keeps the archives that still exist, compacted to the top.
    virtual void PurgeMissingRecentArchives(std::array<std::string, 8>& /*recentArchives*/) {}
    // Selects the default algorithm (ChecksumOptions[2]) in the checksum tool's list.
    virtual void ReadcbHash(uint8_t /*algorithmIndex*/) {}
    virtual void SetBrowserSortOrder(bool /*ascending*/) {}
    // The working folder mode leaves no relative place to extract to.
    virtual void DisableRelativeExtractionCheckBox() {}
    virtual void UpdateSearchHistoryMenus() {}
    // Keeps the folders that still exist, compacted to the top.
    virtual void PurgeMissingRecentFolders(std::array<std::string, 8>& /*recentFolders*/) {}
    virtual void UpdateRecentPathMenus() {}
    virtual void FillRecentGrid() {}
    virtual void MarkVolatileOptions(int32_t /*showVolatileOptions*/) {}
    virtual void EnableForcedTypeList(bool /*enabled*/) {}
    virtual void EnableDragTimer(bool /*enabled*/) {}
    virtual void ParseEvaluateExtensions(const std::string& /*extensions*/) {}
    // Loads a saved job list into the archive page's list; the file exists.
    virtual void LoadLayout(const std::string& /*path*/) {}
    virtual void ApplyToolbarStyle() {}
    virtual void SetDirsBeforeFiles(int32_t /*dirsBeforeFiles*/) {}
    virtual void SetSevenZipSyntaxTag(uint8_t /*syntaxLevel*/) {}
    virtual void DetectRar() {}
    virtual void CheckTabSaveMenu(bool /*checked*/) {}
    virtual void SetCodePageMenus() {}
    virtual void ApplyTarPipeOption() {}
    virtual void ApplyUntarPipeOption() {}
    virtual void ParseEvaluateExtensionsSecondary(const std::string& /*extensions*/) {}
    // Hidden items are left out of every folder scan while this is false.
    virtual void SetIncludeHiddenItems(bool /*include*/) {}
    virtual void SetVirtualModeDefaultCaption() {}
    virtual void ApplyLogMenuState(uint8_t /*keepTaskLog*/) {}
    virtual void SetKeyfileWindowSizeLimit(int32_t /*keyfileSizeLimit*/) {}
    // Run-time values of the listing and the browser commands that start over with the defaults.
    virtual void ResetRunTimeValues() {}

    // --- writing: values the windows hold; nothing means the model's own value is written
    // nullopt while the main window is not visible.
    virtual std::optional<MainWindowPlacement> MainWindowPlacementNow() { return std::nullopt; }
    virtual std::optional<bool> BrowserListSortedAscending() { return std::nullopt; }
    // The browser list's columns; nullopt when there is no list to ask.
    virtual std::optional<BrowserListColumns> BrowserListColumnsNow() { return std::nullopt; }
    virtual std::optional<bool> ExtractToNewFolderChecked() { return std::nullopt; }
    virtual std::optional<bool> ParallelJobsChecked() { return std::nullopt; }
    virtual std::optional<bool> RestartableCopyChecked() { return std::nullopt; }
    // Once the command line was dispatched: the keyfile window's "letters and digits" box
    // (true when it cannot be read); before that: true.
    virtual std::optional<bool> PasswordLettersDigitsOnlyNow() { return std::nullopt; }
    // Item indexes of the 7z dictionary, word size, passes and solid-block lists.
    virtual std::optional<std::array<int32_t, 4>> SevenZipAdvancedIndexes() { return std::nullopt; }
    // The archive page's action index, unless the update layout is shown.
    virtual std::optional<int32_t> ArchiveCreationActionIndex() { return std::nullopt; }
    virtual std::optional<bool> TaskWindowCompactChecked() { return std::nullopt; }
};

// The compression choices a preset run changed for itself only: while one is active, the values
// saved before it are written in place of the preset's.
struct CompressionPresetStash {
    bool sevenZipActive = false;
    uint8_t sevenZipLevel = 0;
    std::string sevenZipMethod;
    bool zipActive = false;
    uint8_t zipLevel = 0;
    std::string zipMethod;
};
